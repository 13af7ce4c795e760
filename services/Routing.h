// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/OnlineService.h"
#include "translate/ServiceProfile.h"
#include "translate/TranslationJob.h"

#include <QList>
#include <QString>

// Routing per language pair: offline first. A pair goes to the offline engine when it covers
// the pair (directly or through a chain), else to the first configured online service that
// offers it; "prefer online services" tries the services first. Nothing is sent to an online
// service unless the user configured and switched it on.

// The pairs of the offline engine as the local service ships them (its --list-pairs table), used
// until the service's own list (GET /languages) is in.
PairSet BuiltInOfflinePairs();
// Reads "en:fr*,es;fr:en*" ("*": through a chain) with the catalogue's codes.
PairSet ParseOfflinePairs(const QString &table);
// The pairs the translation service at endpoint covers: the shipped table for the built-in
// endpoint (Lexorant's own service), every pair for another server that the user chose with the
// "Endpoint" setting or --endpoint, which is asked for every pair as before.
PairSet OfflinePairsForEndpoint(const QString &endpoint);

enum class RouteKind {
    Offline,
    Online,
    None,
};

struct RouteChoice
{
    RouteKind kind = RouteKind::None;
    // Index into the list of online pair sets, for RouteKind::Online.
    int service = -1;
    bool operator==(const RouteChoice &other) const
    {
        return kind == other.kind && service == other.service;
    }
};

// The route of source -> target (LanguageIndex). online holds, in order, the pairs of each
// online service, empty for one that is switched off. A pair of a language with itself, or with
// no language, stays with the offline engine, which tells the user why it cannot translate it.
RouteChoice ChooseRoute(int source, int target, const PairSet &offline,
                        const QList<PairSet> &online, bool preferOnline);

// What routing knows: the offline engine's pairs and the configured services in order, each
// with its languages (same length as services).
struct ServicesState
{
    PairSet offline = BuiltInOfflinePairs();
    QList<OnlineService> services;
    QList<ServiceLanguages> languages;
    bool preferOnline = false;

    // The pairs of each service as routing sees them: none for one switched off (or a DeepL
    // without key), every pair for one whose list has not come in yet.
    QList<PairSet> onlinePairs() const;
};

// What a job needs: the profile and the request function of the chosen translator, or, when
// nothing covers the pair, the message for the status line (request empty).
struct Route
{
    ServiceProfile profile;
    RequestFn request;
    QString message;
    RouteKind kind = RouteKind::None;
    // What the status line says once the translation is in: "Translated by DeepL".
    QString doneText;
};

// The route of source -> target. offline is the offline engine's route (its profile and request
// function); uiLang picks the language of the message.
Route RouteFor(int source, int target, const ServicesState &state, const Route &offline,
               int uiLang);

// What routing knows from the settings: the offline engine of endpoint, the services of the
// "Services" text in their order (one missing from it comes last, switched off) and the "prefer
// online services" choice. ownService: the endpoint is Lexorant's own service, whatever its port,
// which offers the shipped pairs. The keys are not in yet: they come from the keyring.
ServicesState ServicesStateFrom(const QString &endpoint, const QString &servicesText,
                                bool preferOnline, bool ownService = false);

// The offline engine's route for the window's and the popup's jobs, which ask the endpoint how it
// wants its text on their own thread: its name in uiLang and the classic request.
Route OfflineRoute(int uiLang);

// How a target is reached from a source, for the target picker's marks.
RouteKind TargetReach(int source, int target, const ServicesState &state);

// "English → German needs an online service: Options > Translation services" in uiLang.
QString NeedsOnlineMessage(int source, int target, int uiLang);
