// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translate/ServiceProfile.h"
#include "translate/TranslationJob.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <bitset>

// The online translation services Lexorant speaks beside its offline engine: a LibreTranslate
// server (the user's own or a hosted one) and DeepL. Each is one request function of the job's
// RequestFn shape with a ServiceProfile, built from the service's settings; keys are handed in
// from the keyring and never written anywhere by this code.

enum class ServiceKind {
    LibreTranslate,
    DeepL,
};

// One configured service. The order of a list of them is the order routing tries them in.
struct OnlineService
{
    ServiceKind kind = ServiceKind::LibreTranslate;
    // Scheme, host, port and an optional path prefix. Empty for DeepL: the host follows the key.
    QString address;
    // The API key, from the keyring; empty when the service needs none.
    QString key;
    bool enabled = true;
};

// "LibreTranslate", "DeepL".
QString ServiceName(ServiceKind kind);
// The account name of a service's key in the keyring.
QString KeyringAccount(ServiceKind kind);

// How a service wants its text: plain text with "\n" line ends, in chunks the service accepts
// (never more than a charLimit it gave).
ServiceProfile ProfileOf(ServiceKind kind, int charLimit = 0);

// DeepL's API host for a key: keys ending in ":fx" belong to the free API.
QString DeepLAddressForKey(const QString &key);
// Where requests to service go: its address without trailing "/", or DeepL's host by its key.
QString ServiceAddress(const OnlineService &service);

// Why an address may not carry a key or a text, in English, or empty when it may: it must be
// http or https with a host and nothing after the path; plain http only to this machine or a
// private network (127.0.0.0/8, ::1, localhost, 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16,
// 169.254.0.0/16, fc00::/7, fe80::/10), since the text and the key would cross the internet
// readable by anyone on the way.
QString AddressProblem(const QString &address);
// The service may be asked at all: switched on, at an address that may carry its text and key
// (AddressProblem), and for DeepL with a key.
bool ServiceUsable(const OnlineService &service);
// The host is this machine, by the client's IsLoopbackAddress() (127.0.0.0/8, ::1, localhost).
bool IsLoopbackHost(const QString &host);

// Which pairs of the catalogue's languages (LanguageIndex 1..52) a translator offers.
class PairSet
{
public:
    void add(int source, int target);
    bool has(int source, int target) const;
    // Every language that appears as a target of some source.
    QList<int> targets() const;
    bool isEmpty() const { return m_bits.none(); }
    // Every pair of two different languages.
    static PairSet all();
    bool operator==(const PairSet &other) const { return m_bits == other.m_bits; }

private:
    std::bitset<52 * 52> m_bits;
};

// The languages a service offers, with the codes it knows them by.
struct ServiceLanguages
{
    // False until the service's list came in; routing then assumes it offers every pair.
    bool known = false;
    PairSet pairs;
    // The service's code of each language (index LanguageIndex; empty: not offered), as a
    // source and as a target.
    QStringList sourceCodes = QStringList(53);
    QStringList targetCodes = QStringList(53);
    // The most characters the service takes in one request when it says so (a LibreTranslate
    // server's charLimit), else 0.
    int charLimit = 0;
};

// The codes a service may know the catalogue's language by, best first (LanguageIndex 1..52).
QStringList LibreTranslateCodes(int language);
QStringList DeepLSourceCodes(int language);
QStringList DeepLTargetCodes(int language);
// The catalogue's language that a code of the catalogue's own (LoadText(1..52)) names, or 0.
int LanguageOfCode(const QString &code);

// Reads a LibreTranslate GET /languages answer, [{"code", "name", "targets": [...]}]. A service
// that gives no targets offers every listed language to every other. Throws TranslationError
// for anything else.
ServiceLanguages ParseLibreTranslateLanguages(const QByteArray &json);
// Reads DeepL's GET /v2/languages?type=source and ?type=target answers, [{"language", "name"}].
ServiceLanguages ParseDeepLLanguages(const QByteArray &sources, const QByteArray &targets);

// How often and how long an adapter waits and tries again after a 429 (too many requests):
// firstDelayMs, then twice that each time, never more than maxDelayMs; a Retry-After of the
// service wins when it asks for longer, up to maxDelayMs.
struct RetryPolicy
{
    int retries = 3;
    int firstDelayMs = 1000;
    int maxDelayMs = 20000;
};
void SetRetryPolicy(const RetryPolicy &policy);
RetryPolicy CurrentRetryPolicy();

// The request function of service: translates one chunk between two of the catalogue's codes
// ("en", "zh-CN") with the codes the service knows them by. Blocks; throws TranslationError with
// the service's name and a plain reason. An empty text is answered empty without a request.
RequestFn MakeRequestFn(const OnlineService &service, const ServiceLanguages &languages);

// Asks service for its languages: one or two GET requests (a LibreTranslate server also for its
// character limit, GET /frontend/settings, where it has one). Throws TranslationError.
ServiceLanguages FetchLanguages(const OnlineService &service);

// One small request that shows whether service works: its languages, then "Hello" from English
// into the first of German, French, Spanish it offers (or any target). Gives the answer
// ("Hallo") and fills languages; throws TranslationError with the service's error.
QString TestService(const OnlineService &service, ServiceLanguages *languages);

// The saved form of a list of services, without keys: "LibreTranslate http://10.0.0.5:5000;DeepL"
// (a "-" before the name: configured but switched off). Unknown entries are dropped on reading.
QString ServicesToText(const QList<OnlineService> &services);
QList<OnlineService> ServicesFromText(const QString &text);
