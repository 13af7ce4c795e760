// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/Routing.h"

#include "languages/StringTable.h"
#include "services/InterfaceTexts.h"
#include "translate/ServiceClient.h"

namespace {
// service/server.py --list-pairs; tests check that the two agree.
constexpr char OfflineTable[] =
    "en:fr*,es,pt*,it*,ca,hr,gl,sr,sl*;fr:en*,es,pt*,it*,ca,hr*,gl*,sr*;"
    "es:en,fr,pt,it,ca,hr*,gl,sr*,sl*;pt:en*,fr*,es,it*,ca,hr*,gl,sr*;"
    "it:en*,fr*,es,pt*,ca,hr*,gl*,sr*;af:nl;be:ru;bg:en*,es*,ca*,hr*,gl*,mk,sr*,sl*;"
    "ca:en,fr,es,pt,it,hr*,gl*,sr*,sl*;hr:en,fr*,es*,pt*,it*,ca*,gl*,sl;da:en*,is*,no,sv;nl:af;"
    "gl:en,fr*,es,pt,it*,ca*,hr*,sr*,sl*;is:en,fr*,es*,pt*,it*,ca*,hr*,da*,gl*,no*,sr*,sl*,sv;"
    "id:ms;mk:en,fr*,es*,pt*,it*,bg,ca*,hr,gl*,sr,sl*;ms:id;no:en*,da,is*,sv;"
    "ro:en*,fr*,es,pt*,it*,ca*,hr*,gl*,sr*;sr:en,fr*,es*,pt*,it*,ca*,gl*,sl;"
    "sl:en*,es*,ca*,hr,gl*,sr;sv:en*,es*,ca*,hr*,da,gl*,is,no,sr*";
} // namespace

// Each row gives one source and its targets, and a pair counts one way only: "en:fr*,es" adds en
// to fr and en to es, while fr to en needs a row of its own. Empty rows and empty targets are
// skipped, so a trailing ';' does no harm.
PairSet ParseOfflinePairs(const QString &table)
{
    PairSet pairs;
    for (const QString &row : table.split(u';', Qt::SkipEmptyParts)) {
        const int colon = row.indexOf(u':');
        const int source = LanguageOfCode(row.left(colon).trimmed());
        for (QString target : row.mid(colon + 1).split(u',', Qt::SkipEmptyParts)) {
            target = target.trimmed();
            // The star has to go before the code is looked up. The set does not record it, so
            // routing treats direct and chained pairs alike.
            if (target.endsWith(u'*'))
                target.chop(1);
            pairs.add(source, LanguageOfCode(target));
        }
    }
    return pairs;
}

PairSet BuiltInOfflinePairs()
{
    // The table is parsed on the first call and kept for the life of the process; the language
    // guarantees that this happens once even with several threads.
    static const PairSet pairs = ParseOfflinePairs(QString::fromLatin1(OfflineTable));
    return pairs;
}

PairSet OfflinePairsForEndpoint(const QString &endpoint)
{
    // The texts are compared as they stand, so another spelling of the same address counts as
    // another server and gets every pair. ServicesStateFrom() goes round this test when told that
    // the service is the program's own.
    return endpoint == DefaultEndpoint() ? BuiltInOfflinePairs() : PairSet::all();
}

RouteChoice ChooseRoute(int source, int target, const PairSet &offline,
                        const QList<PairSet> &online, bool preferOnline)
{
    // Languages are numbered 1 to 52; 0, or anything else outside that range, means no language.
    const bool pair =
        source >= 1 && source <= 52 && target >= 1 && target <= 52 && source != target;
    if (!pair)
        return {RouteKind::Offline, -1};
    int service = -1;
    // The loop ends at the first service that has the pair, so the order of the list is the order
    // of preference.
    for (int i = 0; i < online.size() && service < 0; ++i) {
        if (online[i].has(source, target))
            service = i;
    }
    const bool offlineCovers = offline.has(source, target);
    // For en to fr, which the shipped table covers, a service at index 0 that also offers it is
    // passed over by default and chosen as {Online, 0} when preferOnline is set.
    if (service >= 0 && (preferOnline || !offlineCovers))
        return {RouteKind::Online, service};
    if (offlineCovers)
        return {RouteKind::Offline, -1};
    // Reached only with two different, valid languages that neither side covers.
    return {RouteKind::None, -1};
}

QList<PairSet> ServicesState::onlinePairs() const
{
    QList<PairSet> pairs;
    for (int i = 0; i < services.size(); ++i) {
        // value() gives a default entry when languages is shorter than services, where operator[]
        // would be out of range.
        const ServiceLanguages known = languages.value(i);
        // An unusable service gets an empty set instead of being left out: ChooseRoute() returns a
        // position in this list, and RouteFor() uses it as an index into services.
        pairs << (!ServiceUsable(services[i]) ? PairSet()
                  : known.known               ? known.pairs
                                              : PairSet::all());
    }
    return pairs;
}

Route RouteFor(int source, int target, const ServicesState &state, const Route &offline, int uiLang)
{
    const RouteChoice choice =
        ChooseRoute(source, target, state.offline, state.onlinePairs(), state.preferOnline);
    switch (choice.kind) {
    case RouteKind::Offline: {
        // The copy keeps the caller's profile and request. Its doneText also stays unless a
        // service is enabled below; OfflineRoute() leaves that text empty.
        Route route = offline;
        route.kind = RouteKind::Offline;
        // Beside online services the status line tells which one translated; alone the
        // offline engine needs no mention.
        for (const OnlineService &service : state.services) {
            if (service.enabled)
                route.doneText = ServicesText(uiLang, ServicesTextId::TranslatedOffline);
        }
        return route;
    }
    case RouteKind::Online: {
        // The index is valid here, since ChooseRoute() answers Online only with a position it
        // found in onlinePairs(), which has one entry per service.
        const OnlineService &service = state.services[choice.service];
        Route route;
        route.kind = RouteKind::Online;
        route.profile = ProfileOf(service.kind, state.languages.value(choice.service).charLimit);
        route.request = MakeRequestFn(service, state.languages.value(choice.service));
        route.doneText = ServicesText(uiLang, ServicesTextId::TranslatedBy).arg(route.profile.name);
        return route;
    }
    case RouteKind::None:
        break;
    }
    // The kind stays None and the request stays empty, so a caller has to check for this before it
    // calls the request.
    Route route;
    route.message = NeedsOnlineMessage(source, target, uiLang);
    return route;
}

RouteKind TargetReach(int source, int target, const ServicesState &state)
{
    // ChooseRoute() would give the same answer with preferOnline false; asking first saves
    // building the pair sets of the services.
    if (state.offline.has(source, target))
        return RouteKind::Offline;
    return ChooseRoute(source, target, state.offline, state.onlinePairs(), false).kind;
}

QString NeedsOnlineMessage(int source, int target, int uiLang)
{
    // Texts are numbered in blocks of 1000 per interface language, with the language names at the
    // start: English (1) in a German interface (7) is 7001. Passing both names to one arg() call
    // fills both places at once, so a '%' in the first name is not taken for a place marker.
    return ServicesText(uiLang, ServicesTextId::NeedsOnline)
        .arg(LoadText(1000 * uiLang + source), LoadText(1000 * uiLang + target));
}

ServicesState ServicesStateFrom(const QString &endpoint, const QString &servicesText,
                                bool preferOnline, bool ownService)
{
    ServicesState state;
    state.offline = ownService ? BuiltInOfflinePairs() : OfflinePairsForEndpoint(endpoint);
    state.services = ServicesFromText(servicesText);
    // Both services always have a place in the order.
    for (const ServiceKind kind : {ServiceKind::LibreTranslate, ServiceKind::DeepL}) {
        bool found = false;
        for (const OnlineService &service : std::as_const(state.services))
            found = found || service.kind == kind;
        // A service the settings text does not name is appended switched off, so it can be listed
        // without taking part in routing.
        if (!found) {
            OnlineService service;
            service.kind = kind;
            service.enabled = false;
            state.services << service;
        }
    }
    // This comes after the loop that appends services, so that both lists have the same length.
    // The entries are defaults until the lists of languages are filled in.
    state.languages = QList<ServiceLanguages>(state.services.size());
    state.preferOnline = preferOnline;
    return state;
}

Route OfflineRoute(int uiLang)
{
    // The kind stays None here; RouteFor() sets it to Offline when it picks this route.
    Route offline;
    offline.profile.name = ServicesText(uiLang, ServicesTextId::OfflineEngine);
    offline.request = RequestTranslation;
    return offline;
}
