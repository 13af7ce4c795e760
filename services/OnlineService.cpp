// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/OnlineService.h"

#include "languages/StringTable.h"
#include "services/HttpCall.h"
#include "translate/ServiceClient.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

using nlohmann::json;

namespace {

// Guards the object that Policy() returns. A function-local static is built on first use, and C++
// makes that thread-safe, so it does not depend on the order in which globals are initialised.
std::mutex &PolicyMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared policy without locking, so the caller must hold
// PolicyMutex() for as long as it uses it. SetRetryPolicy and CurrentRetryPolicy do so.
RetryPolicy &Policy()
{
    static RetryPolicy policy;
    return policy;
}

// The codes that differ from the catalogue's own; every other language goes by its own code.
struct CodeRow
{
    const char *code;
    const char *libre;       // LibreTranslate's codes, best first, "," between
    const char *deeplSource; // empty: DeepL has no such language
    const char *deeplTarget;
};

// DeepL's languages (its documented list) and the codes LibreTranslate servers use. DeepL takes
// a source without a variant; as a target English, Portuguese and Chinese need one.
constexpr CodeRow CodeRows[] = {
    {"en", "en", "EN", "EN-US,EN-GB,EN"},
    {"fr", "fr", "FR", "FR"},
    {"es", "es", "ES", "ES"},
    {"zh-CN", "zh-Hans,zh,zh-CN", "ZH", "ZH-HANS,ZH"},
    {"zh-TW", "zh-Hant,zt,zh-TW", "ZH", "ZH-HANT"},
    {"pt", "pt,pt-PT,pt-BR", "PT", "PT-PT,PT-BR,PT"},
    {"de", "de", "DE", "DE"},
    {"ru", "ru", "RU", "RU"},
    {"it", "it", "IT", "IT"},
    {"ja", "ja", "JA", "JA"},
    {"ko", "ko", "KO", "KO"},
    {"ar", "ar", "AR", "AR"},
    {"iw", "he,iw", "HE", "HE"},
    {"bg", "bg", "BG", "BG"},
    {"cs", "cs", "CS", "CS"},
    {"da", "da", "DA", "DA"},
    {"nl", "nl", "NL", "NL"},
    {"et", "et", "ET", "ET"},
    {"tl", "tl,fil", "", ""},
    {"fi", "fi", "FI", "FI"},
    {"el", "el", "EL", "EL"},
    {"hu", "hu", "HU", "HU"},
    {"id", "id", "ID", "ID"},
    {"lv", "lv", "LV", "LV"},
    {"lt", "lt", "LT", "LT"},
    {"no", "nb,no", "NB", "NB"},
    {"pl", "pl", "PL", "PL"},
    {"ro", "ro", "RO", "RO"},
    {"sk", "sk", "SK", "SK"},
    {"sl", "sl", "SL", "SL"},
    {"sv", "sv", "SV", "SV"},
    {"tr", "tr", "TR", "TR"},
    {"uk", "uk", "UK", "UK"},
    {"vi", "vi", "VI", "VI"},
    {"th", "th", "TH", "TH"},
};

// Finds the row through the catalogue's code, not by position, so the order of CodeRows does not
// matter. nullptr means no row: LibreTranslateCodes then falls back to the catalogue's code, while
// the DeepL lists stay empty.
const CodeRow *RowOf(int language)
{
    const QString code = LoadText(language);
    for (const CodeRow &row : CodeRows) {
        if (code == QLatin1String(row.code))
            return &row;
    }
    return nullptr;
}

// Empty parts are skipped so that an empty field gives an empty list and not a list with one empty
// code, which would look like a candidate.
QStringList Split(const char *list)
{
    return QString::fromLatin1(list).split(u',', Qt::SkipEmptyParts);
}

// The first of candidates that offered holds (compared case-insensitively), as offered spells it.
QString FirstOffered(const QStringList &candidates, const QStringList &offered)
{
    // Candidates are the outer loop so that their order decides, not the service's. With
    // candidates EN-US, EN-GB, EN and the offer "EN", "en-gb", the result is "en-gb".
    for (const QString &candidate : candidates) {
        for (const QString &code : offered) {
            if (code.compare(candidate, Qt::CaseInsensitive) == 0)
                return code;
        }
    }
    return QString();
}

json ParseJson(const QByteArray &bytes, const QString &service)
{
    // The last argument turns off the parser's exceptions; bad input gives a discarded value
    // instead. Callers therefore see a TranslationError and not an exception of the JSON library.
    json value = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (value.is_discarded())
        throw TranslationError(QStringLiteral("%1: the service's answer is not JSON").arg(service));
    return value;
}

QString Text(const json &value)
{
    // The type is tested first because get<std::string>() throws on a number, null or object. Such
    // values become an empty string.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The service's own words from an error answer: LibreTranslate's "error", DeepL's "message".
QString ErrorDetail(const QByteArray &body)
{
    const json value =
        json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    // A body that is not JSON, such as an HTML error page, is discarded by the parser and so is
    // not an object either. The message then goes out without a detail.
    if (!value.is_object())
        return QString();
    for (const char *member : {"error", "message", "detail"}) {
        const auto found = value.find(member);
        // A member of another type is passed over: if "error" holds an object, "message" is tried
        // next.
        if (found != value.end() && found->is_string())
            return Text(*found).trimmed();
    }
    return QString();
}

QString WithDetail(const QString &what, const QString &detail)
{
    return detail.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, detail);
}

// The message for an answer that is no translation, per service.
[[noreturn]] void ThrowForStatus(ServiceKind kind, const HttpAnswer &answer)
{
    const QString name = ServiceName(kind);
    const QString detail = ErrorDetail(answer.body);
    QString what;
    // Every case only fills in the wording; the single throw after the switch adds the service's
    // name. Callers come here for any status other than 200, so other 2xx codes also end in the
    // default branch.
    switch (answer.status) {
    case 400:
        what = WithDetail(QStringLiteral("the service refused the request"), detail);
        break;
    case 401:
    case 403:
        what = kind == ServiceKind::DeepL
                   ? QStringLiteral("the key was refused; check it under Options > Translation "
                                    "services")
                   : WithDetail(QStringLiteral("access refused; check the API key under Options > "
                                               "Translation services"),
                                detail);
        break;
    case 404:
        what = QStringLiteral("the address does not lead to the translation API (404)");
        break;
    case 413:
        what = QStringLiteral("the text is too long for the service");
        break;
    case 429:
    case 529:
        what = QStringLiteral("too many requests; try again in a while");
        break;
    case 456:
        what = QStringLiteral("the quota of the key is used up");
        break;
    default:
        // A redirect is reported and not followed here: a 301 gives a message with that number.
        // The address has passed CheckAddress, but the one it points to has not.
        if (answer.status >= 300 && answer.status < 400)
            what = QStringLiteral("the service sent the request elsewhere (HTTP %1); enter the "
                                  "address it moved to")
                       .arg(answer.status);
        else
            what = WithDetail(QStringLiteral("the service failed (HTTP %1)").arg(answer.status),
                              detail);
        break;
    }
    throw TranslationError(QStringLiteral("%1: %2").arg(name, what));
}

void WaitBeforeRetry(int ms)
{
    // The steady clock keeps the wait right when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (RequestCancelScope::cancelledHere())
            throw TranslationError(QStringLiteral("the translation was cancelled"));
        // Sleeps in slices of at most 20 ms so that a cancelled request is noticed soon, even
        // during a wait of many seconds. A wait shorter than that is slept in slices of its own
        // length.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
    }
}

// Runs call, and again after a wait while the service answers 429 (DeepL: also 529).
HttpAnswer CallWithRetries(ServiceKind kind, const HttpCall &call)
{
    // Takes one copy for the whole call, so a SetRetryPolicy from another thread affects later
    // calls and not the count or delays of this one.
    const RetryPolicy policy = CurrentRetryPolicy();
    int delay = policy.firstDelayMs;
    for (int attempt = 0;; ++attempt) {
        const HttpAnswer answer = PerformHttpCall(call, ServiceName(kind));
        const bool busy =
            answer.status == 429 || (kind == ServiceKind::DeepL && answer.status == 529);
        // retries counts the repeats after the first request: with 3, up to 4 requests are sent.
        // When they run out, the busy answer itself is returned, and the caller turns its status
        // into an error.
        if (!busy || attempt >= policy.retries)
            return answer;
        int wait = std::min(delay, policy.maxDelayMs);
        // A negative value means there is no Retry-After to follow. With a delay of 1000 ms and a
        // cap of 20000 ms, Retry-After 5 gives 5000, 60 gives 20000, and 0 leaves 1000.
        if (answer.retryAfterSeconds >= 0)
            wait = std::min(std::max(wait, answer.retryAfterSeconds * 1000), policy.maxDelayMs);
        WaitBeforeRetry(wait);
        // Doubles the planned delay, not the wait that Retry-After may have lengthened. The
        // defaults give 1000, 2000 and 4000 ms over the three retries.
        delay = std::min(delay * 2, policy.maxDelayMs);
    }
}

// Must run on the address ServiceAddress returns, before a request is built from it, since this
// check is what keeps the key and the text from going to an address AddressProblem rejects.
void CheckAddress(const OnlineService &service, const QString &address)
{
    const QString problem = AddressProblem(address);
    if (!problem.isEmpty())
        throw TranslationError(QStringLiteral("%1: %2").arg(ServiceName(service.kind), problem));
}

HttpAnswer Get(const OnlineService &service, const QString &path)
{
    const QString address = ServiceAddress(service);
    CheckAddress(service, address);
    HttpCall call;
    call.url = address + path;
    call.headers << "Accept: application/json";
    // For a LibreTranslate server no key is sent with these GET requests; TranslateLibre puts it
    // into the JSON body of a translation.
    if (service.kind == ServiceKind::DeepL)
        call.headers << "Authorization: DeepL-Auth-Key " + service.key.toUtf8();
    const HttpAnswer answer = CallWithRetries(service.kind, call);
    if (answer.status != 200)
        ThrowForStatus(service.kind, answer);
    return answer;
}

// The service's code of the catalogue's code, from the service's list when it came, else its
// best candidate.
QString ServiceCode(const OnlineService &service, const ServiceLanguages &languages,
                    const QString &code, bool asTarget)
{
    const int language = LanguageOfCode(code);
    // A code outside the catalogue is passed on unchanged, leaving it to the service to accept or
    // refuse it.
    if (language == 0)
        return code;
    // A list that came in but lacks this language does not end the search; the built-in candidates
    // are still used. value() also gives an empty string for an index outside the list.
    if (languages.known) {
        const QString known =
            (asTarget ? languages.targetCodes : languages.sourceCodes).value(language);
        if (!known.isEmpty())
            return known;
    }
    const QStringList candidates =
        service.kind == ServiceKind::DeepL
            ? (asTarget ? DeepLTargetCodes(language) : DeepLSourceCodes(language))
            : LibreTranslateCodes(language);
    // Without a list, the target "zh-CN" goes out as "ZH-HANS" to DeepL and as "zh-Hans" to
    // LibreTranslate. With no candidates at all, the catalogue's code is sent.
    return candidates.value(0, code);
}

QString TranslateLibre(const OnlineService &service, const QString &address, const QString &text,
                       const QString &source, const QString &target)
{
    json body = {{"q", text.toStdString()},
                 {"source", source.toStdString()},
                 {"target", target.toStdString()},
                 {"format", "text"}};
    // The member is left out when there is no key, so a server without keys does not receive an
    // empty one.
    if (!service.key.isEmpty())
        body["api_key"] = service.key.toStdString();
    HttpCall call;
    call.method = "POST";
    call.url = address + QStringLiteral("/translate");
    call.headers << "Content-Type: application/json"
                 << "Accept: application/json";
    // dump() needs valid UTF-8 in its strings, which is what toStdString() produces from a
    // QString.
    call.body = QByteArray::fromStdString(body.dump());
    const HttpAnswer answer = CallWithRetries(service.kind, call);
    if (answer.status != 200)
        ThrowForStatus(service.kind, answer);
    const json reply = ParseJson(answer.body, ServiceName(service.kind));
    // end() stands both for an answer that is no object and for a missing member, so the one test
    // below covers both.
    const auto found = reply.is_object() ? reply.find("translatedText") : reply.end();
    if (found == reply.end() || !found->is_string())
        throw TranslationError(QStringLiteral("LibreTranslate: the answer holds no translation"));
    return Text(*found);
}

QString TranslateDeepL(const OnlineService &service, const QString &address, const QString &text,
                       const QString &source, const QString &target)
{
    // The text goes out as an array of one element, which is why only the first element of
    // "translations" is read from the answer.
    const json body = {{"text", json::array({text.toStdString()})},
                       {"source_lang", source.toStdString()},
                       {"target_lang", target.toStdString()},
                       {"preserve_formatting", true}};
    HttpCall call;
    call.method = "POST";
    call.url = address + QStringLiteral("/v2/translate");
    call.headers << "Content-Type: application/json"
                 << "Accept: application/json"
                 << "Authorization: DeepL-Auth-Key " + service.key.toUtf8();
    call.body = QByteArray::fromStdString(body.dump());
    const HttpAnswer answer = CallWithRetries(service.kind, call);
    if (answer.status != 200)
        ThrowForStatus(service.kind, answer);
    const json reply = ParseJson(answer.body, ServiceName(service.kind));
    const auto list = reply.is_object() ? reply.find("translations") : reply.end();
    // The order of these tests matters: each one makes the next access valid. On a const json
    // value, [] with a missing member or index is undefined behaviour and not an exception.
    if (list == reply.end() || !list->is_array() || list->empty() || !(*list)[0].is_object() ||
        !(*list)[0].contains("text") || !(*list)[0]["text"].is_string())
        throw TranslationError(QStringLiteral("DeepL: the answer holds no translation"));
    return Text((*list)[0]["text"]);
}

bool ParseIpv4(const QString &host, quint32 *address)
{
    // inet_pton accepts only the full dotted form of four decimal numbers, and 1 is its only
    // success value. The result is turned into host byte order so that IsPrivateHost can shift it;
    // *address is left alone on failure.
    in_addr parsed{};
    if (inet_pton(AF_INET, host.toLatin1().constData(), &parsed) != 1)
        return false;
    *address = ntohl(parsed.s_addr);
    return true;
}

bool ParseIpv6(const QString &host, in6_addr *address)
{
    // Expects the literal without brackets, such as fe80::1, which is how QUrl::host() gives it.
    return inet_pton(AF_INET6, host.toLatin1().constData(), address) == 1;
}

// Judges the host as written and looks up no names. Apart from loopback names, a host name gives
// false even if it would resolve to a private address.
bool IsPrivateHost(const QString &host)
{
    if (IsLoopbackHost(host))
        return true;
    quint32 v4 = 0;
    if (ParseIpv4(host, &v4)) {
        return (v4 >> 24) == 10 || (v4 >> 20) == (172u << 4 | 1u) ||
               (v4 >> 16) == (192u << 8 | 168u) || (v4 >> 16) == (169u << 8 | 254u);
    }
    in6_addr v6{};
    if (ParseIpv6(host, &v6)) {
        const unsigned char first = v6.s6_addr[0];
        // The mask 0xFE drops the eighth bit, so fc and fd both match fc00::/7. For fe80::/10 the
        // top two bits of the second byte must be 10, which covers fe80 to febf.
        return (first & 0xFE) == 0xFC || (first == 0xFE && (v6.s6_addr[1] & 0xC0) == 0x80);
    }
    return false;
}

} // namespace

// Used for messages and also as the name in the saved list: ServicesToText writes it and
// ServicesFromText compares with it, so a changed name would make saved entries unreadable.
QString ServiceName(ServiceKind kind)
{
    return kind == ServiceKind::DeepL ? QStringLiteral("DeepL") : QStringLiteral("LibreTranslate");
}

// Kept apart from ServiceName because it identifies stored keys; with another string, keys saved
// under the old one would no longer be found.
QString KeyringAccount(ServiceKind kind)
{
    return kind == ServiceKind::DeepL ? QStringLiteral("deepl") : QStringLiteral("libretranslate");
}

ServiceProfile ProfileOf(ServiceKind kind, int charLimit)
{
    ServiceProfile profile;
    profile.name = ServiceName(kind);
    profile.classic = false;
    // DeepL takes up to 128 KiB a request; LibreTranslate servers commonly limit a request's
    // characters (its --char-limit), and public ones to a few thousand.
    profile.maxChars = kind == ServiceKind::DeepL ? 5000 : 2000;
    // A limit can lower the size but not raise it: for LibreTranslate, 1000 gives 1000 and 5000
    // leaves 2000. Zero or less counts as no limit.
    if (charLimit > 0)
        profile.maxChars = std::min(profile.maxChars, charLimit);
    profile.inFlight = 2;
    return profile;
}

QString DeepLAddressForKey(const QString &key)
{
    return key.trimmed().endsWith(QLatin1String(":fx"))
               ? QStringLiteral("https://api-free.deepl.com")
               : QStringLiteral("https://api.deepl.com");
}

QString ServiceAddress(const OnlineService &service)
{
    QString address = service.address.trimmed();
    // An explicit address wins over DeepL's own host. For LibreTranslate an empty address stays
    // empty, and AddressProblem then reports it.
    if (address.isEmpty() && service.kind == ServiceKind::DeepL)
        return DeepLAddressForKey(service.key);
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

bool IsLoopbackHost(const QString &host)
{
    // The client's own rule, which also keeps a request to this machine from being redirected.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    return IsLoopbackAddress(url.toString());
}

bool ServiceUsable(const OnlineService &service)
{
    // Tests the address requests would really go to, so DeepL with an empty address field passes
    // by way of its default host. No request is made, so true does not mean that the service
    // answers.
    return service.enabled && AddressProblem(ServiceAddress(service)).isEmpty() &&
           (service.kind != ServiceKind::DeepL || !service.key.isEmpty());
}

QString AddressProblem(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("no address is given");
    // Strict mode rejects malformed input instead of repairing it. "localhost:5000" fails on the
    // scheme, since the part before the colon is read as one.
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return QStringLiteral("\"%1\" is not an http or https address").arg(trimmed);
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return QStringLiteral("\"%1\" holds more than scheme, host, port and path").arg(trimmed);
    if (scheme == u"http" && !IsPrivateHost(url.host()))
        return QStringLiteral("\"%1\" must begin with https:// (plain http only on this machine or "
                              "a private network)")
            .arg(trimmed);
    return QString();
}

void PairSet::add(int source, int target)
{
    // The bit index is row by source, column by target: (1, 2) is bit 1 and (2, 1) is bit 52.
    // Pairs out of range or of one language are dropped silently, so callers may add without
    // checking.
    if (source >= 1 && source <= 52 && target >= 1 && target <= 52 && source != target)
        m_bits.set(std::size_t((source - 1) * 52 + (target - 1)));
}

bool PairSet::has(int source, int target) const
{
    // The range has to be tested before the index is formed: source 1 with target 53 would give
    // bit 52, which belongs to the pair (2, 1). Because 0 is answered with false, a result of
    // LanguageOfCode can be passed straight in.
    if (source < 1 || source > 52 || target < 1 || target > 52)
        return false;
    return m_bits.test(std::size_t((source - 1) * 52 + (target - 1)));
}

QList<int> PairSet::targets() const
{
    QList<int> found;
    for (int target = 1; target <= 52; ++target) {
        for (int source = 1; source <= 52; ++source) {
            if (has(source, target)) {
                found << target;
                // One source is enough, so each target is listed once, and the list is in
                // ascending order.
                break;
            }
        }
    }
    return found;
}

PairSet PairSet::all()
{
    // Built once, on the first call, and then copied to each caller. add() leaves out equal
    // languages, so 52 * 51 = 2652 bits are set.
    static const PairSet every = [] {
        PairSet set;
        for (int s = 1; s <= 52; ++s)
            for (int t = 1; t <= 52; ++t)
                set.add(s, t);
        return set;
    }();
    return every;
}

QStringList LibreTranslateCodes(int language)
{
    const CodeRow *row = RowOf(language);
    QStringList codes = row ? Split(row->libre) : QStringList();
    const QString own = LoadText(language);
    // Comes last so that the codes of the row are preferred. For "iw" the list "he", "iw" already
    // holds it and nothing is added; a language without a row gets its own code alone.
    if (!own.isEmpty() && !codes.contains(own))
        codes << own; // the local service and other servers that speak the catalogue's codes
    return codes;
}

// An empty list means that DeepL lacks the language. FirstOffered then finds nothing, and
// ParseDeepLLanguages makes no pair with it.
QStringList DeepLSourceCodes(int language)
{
    const CodeRow *row = RowOf(language);
    return row ? Split(row->deeplSource) : QStringList();
}

// Differs from the source list where DeepL wants a variant: English is "EN" as a source, but
// "EN-US" is tried first as a target.
QStringList DeepLTargetCodes(int language)
{
    const CodeRow *row = RowOf(language);
    return row ? Split(row->deeplTarget) : QStringList();
}

// The comparison is exact, including case, unlike FirstOffered. A service's own spelling such as
// "zh-Hans" must not be passed here, since only the catalogue's codes are known.
int LanguageOfCode(const QString &code)
{
    for (int language = 1; language <= LanguageCount; ++language) {
        if (LoadText(language) == code)
            return language;
    }
    return 0;
}

ServiceLanguages ParseLibreTranslateLanguages(const QByteArray &bytes)
{
    const json list = ParseJson(bytes, QStringLiteral("LibreTranslate"));
    if (!list.is_array())
        throw TranslationError(QStringLiteral("LibreTranslate: the language list is not a list"));
    // Each language the service lists, and the codes it translates it into.
    QStringList codes;
    QList<QStringList> targets;
    bool anyTargets = false;
    for (const json &entry : list) {
        // An entry that cannot be used is skipped and the rest of the list still counts. Each
        // entry kept adds one element to codes and one to targets, so both lists share their
        // index.
        if (!entry.is_object() || !entry.contains("code") || !entry["code"].is_string())
            continue;
        codes << Text(entry["code"]);
        QStringList into;
        const auto found = entry.find("targets");
        if (found != entry.end() && found->is_array()) {
            // One entry with a target list decides for the whole answer: an entry without one then
            // translates into nothing, and not into every language.
            anyTargets = true;
            for (const json &target : *found)
                into << Text(target);
        }
        targets << into;
    }
    // A language may be a target only, without an entry of its own.
    QStringList named = codes;
    for (const QStringList &into : std::as_const(targets)) {
        for (const QString &code : into) {
            if (!named.contains(code))
                named << code;
        }
    }
    ServiceLanguages languages;
    languages.known = true;
    // Sources are looked up in codes and targets in named. If the only entry is "en" with the
    // target "de", German gets a target code but no source code.
    for (int language = 1; language <= LanguageCount; ++language) {
        languages.sourceCodes[language] = FirstOffered(LibreTranslateCodes(language), codes);
        languages.targetCodes[language] = FirstOffered(LibreTranslateCodes(language), named);
    }
    for (int source = 1; source <= LanguageCount; ++source) {
        // An exact search is enough because FirstOffered returns the code as codes spells it. The
        // position found selects the same entry in targets.
        const int at = codes.indexOf(languages.sourceCodes[source]);
        if (languages.sourceCodes[source].isEmpty() || at < 0)
            continue;
        const QStringList &into = anyTargets ? targets[at] : codes;
        for (int target = 1; target <= LanguageCount; ++target) {
            const QString code = languages.targetCodes[target];
            // Services may list a language among its own targets; add() drops that pair.
            if (!code.isEmpty() && into.contains(code, Qt::CaseInsensitive))
                languages.pairs.add(source, target);
        }
    }
    return languages;
}

ServiceLanguages ParseDeepLLanguages(const QByteArray &sourceBytes, const QByteArray &targetBytes)
{
    // Both of DeepL's answers have the same form, so one reader serves both. Entries without a
    // "language" member are skipped.
    auto codesOf = [](const QByteArray &bytes) {
        const json list = ParseJson(bytes, QStringLiteral("DeepL"));
        if (!list.is_array())
            throw TranslationError(QStringLiteral("DeepL: the language list is not a list"));
        QStringList codes;
        for (const json &entry : list) {
            if (entry.is_object() && entry.contains("language"))
                codes << Text(entry["language"]);
        }
        return codes;
    };
    const QStringList sources = codesOf(sourceBytes);
    const QStringList targets = codesOf(targetBytes);
    ServiceLanguages languages;
    languages.known = true;
    for (int language = 1; language <= LanguageCount; ++language) {
        languages.sourceCodes[language] = FirstOffered(DeepLSourceCodes(language), sources);
        languages.targetCodes[language] = FirstOffered(DeepLTargetCodes(language), targets);
    }
    // The two lists do not say which source goes with which target, so every source is paired with
    // every target. Both Chinese languages share the source code "ZH" but keep separate targets,
    // so "zh-CN" into "zh-TW" is a pair.
    for (int source = 1; source <= LanguageCount; ++source) {
        for (int target = 1; target <= LanguageCount; ++target) {
            if (!languages.sourceCodes[source].isEmpty() &&
                !languages.targetCodes[target].isEmpty())
                languages.pairs.add(source, target);
        }
    }
    return languages;
}

void SetRetryPolicy(const RetryPolicy &policy)
{
    const std::lock_guard lock(PolicyMutex());
    Policy() = policy;
}

RetryPolicy CurrentRetryPolicy()
{
    // The copy is made under the lock, so a reader cannot see a policy that is half replaced.
    const std::lock_guard lock(PolicyMutex());
    return Policy();
}

RequestFn MakeRequestFn(const OnlineService &service, const ServiceLanguages &languages)
{
    // Captures copies, so the function stays valid after the caller's objects are gone. Later
    // changes to the settings or the language list do not reach it; a new function has to be made.
    return [service, languages](const QString &text, const QString &source,
                                const QString &target) -> QString {
        // Comes before the address check, so an empty text is answered even when the service is
        // not set up properly.
        if (text.isEmpty())
            return QString();
        const QString address = ServiceAddress(service);
        CheckAddress(service, address);
        const QString from = ServiceCode(service, languages, source, false);
        const QString into = ServiceCode(service, languages, target, true);
        if (service.kind == ServiceKind::DeepL)
            return TranslateDeepL(service, address, text, from, into);
        return TranslateLibre(service, address, text, from, into);
    };
}

ServiceLanguages FetchLanguages(const OnlineService &service)
{
    if (service.kind == ServiceKind::DeepL) {
        // Both lists are needed, so a failure of either request throws and no partial result is
        // returned.
        const HttpAnswer sources = Get(service, QStringLiteral("/v2/languages?type=source"));
        const HttpAnswer targets = Get(service, QStringLiteral("/v2/languages?type=target"));
        return ParseDeepLLanguages(sources.body, targets.body);
    }
    ServiceLanguages languages =
        ParseLibreTranslateLanguages(Get(service, QStringLiteral("/languages")).body);
    // Servers that limit a request's characters say so here; older ones have no such page.
    try {
        // The page is optional: Get throws on a 404, the catch below drops the error, and
        // charLimit stays 0. Parsing is done without exceptions because that catch takes only
        // TranslationError.
        const HttpAnswer settings = Get(service, QStringLiteral("/frontend/settings"));
        const json value =
            json::parse(settings.body.constData(), settings.body.constData() + settings.body.size(),
                        nullptr, false);
        // Only a positive integer counts. It is capped at 1000000 while still a long long, so a
        // huge value cannot overflow when it is narrowed to int.
        if (value.is_object() && value.contains("charLimit") &&
            value["charLimit"].is_number_integer() && value["charLimit"].get<long long>() > 0)
            languages.charLimit =
                int(std::min<long long>(value["charLimit"].get<long long>(), 1000000));
    } catch (const TranslationError &) {
    }
    return languages;
}

// languages must not be null. It is filled before the trial translation, so the caller has the
// list even if that translation then throws.
QString TestService(const OnlineService &service, ServiceLanguages *languages)
{
    *languages = FetchLanguages(service);
    const int english = 1;
    int target = 0;
    for (const char *code : {"de", "fr", "es"}) {
        const int candidate = LanguageOfCode(QString::fromLatin1(code));
        if (languages->pairs.has(english, candidate)) {
            target = candidate;
            break;
        }
    }
    // Does nothing when a preferred target was found. It starts at 2 because 1 is English itself,
    // and the condition on target ends it at the first match.
    for (int other = 2; target == 0 && other <= LanguageCount; ++other) {
        if (languages->pairs.has(english, other))
            target = other;
    }
    if (target == 0)
        throw TranslationError(QStringLiteral("%1: the service offers no translation from English")
                                   .arg(ServiceName(service.kind)));
    // Takes the same path as a real translation, with the codes just fetched, so the address, the
    // key and the code mapping are all tried together.
    return MakeRequestFn(service, *languages)(QStringLiteral("Hello"), LoadText(english),
                                              LoadText(target));
}

QString ServicesToText(const QList<OnlineService> &services)
{
    QStringList entries;
    for (const OnlineService &service : services) {
        QString entry =
            (service.enabled ? QString() : QStringLiteral("-")) + ServiceName(service.kind);
        // The address is left out when blank, so DeepL without an address is saved as "DeepL", or
        // as "-DeepL" when it is switched off.
        if (!service.address.trimmed().isEmpty())
            entry += u' ' + service.address.trimmed();
        entries << entry;
    }
    return entries.join(u';');
}

QList<OnlineService> ServicesFromText(const QString &text)
{
    QList<OnlineService> services;
    for (const QString &raw : text.split(u';', Qt::SkipEmptyParts)) {
        QString entry = raw.trimmed();
        OnlineService service;
        // The mark is removed before the name is read, since it would otherwise be part of the
        // name and the entry would be dropped.
        if (entry.startsWith(u'-')) {
            service.enabled = false;
            entry.remove(0, 1);
        }
        const int space = entry.indexOf(u' ');
        const QString name = space < 0 ? entry : entry.left(space);
        service.address = space < 0 ? QString() : entry.mid(space + 1).trimmed();
        // Case is ignored, so an entry written as "deepl" is accepted too. The services kept stay
        // in the order of the text.
        if (name.compare(ServiceName(ServiceKind::LibreTranslate), Qt::CaseInsensitive) == 0)
            service.kind = ServiceKind::LibreTranslate;
        else if (name.compare(ServiceName(ServiceKind::DeepL), Qt::CaseInsensitive) == 0)
            service.kind = ServiceKind::DeepL;
        else
            continue;
        services << service;
    }
    return services;
}
