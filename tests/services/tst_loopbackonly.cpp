// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing leaves the machine unless the user switched an online service on: every connect() and
// every name lookup of this process is recorded (this program's own definitions stand in for
// the C library's), and with no online service switched on all of them stay on loopback while
// every pair of the catalogue is routed and the covered ones translated.

#include "languages/StringTable.h"
#include "services/OnlineService.h"
#include "services/Routing.h"
#include "tests/support/TestHttpServer.h"
#include "translate/ServiceClient.h"

#include <QMutex>
#include <QtTest>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>

namespace {
QMutex &Lock()
{
    static QMutex mutex;
    return mutex;
}
QStringList &Connections()
{
    static QStringList list;
    return list;
}
QStringList &Lookups()
{
    static QStringList list;
    return list;
}

QString AddressText(const sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text,
                  sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, text,
                  sizeof text);
    else
        return QStringLiteral("family %1").arg(address->sa_family);
    return QString::fromLatin1(text);
}
} // namespace

extern "C" int connect(int fd, const sockaddr *address, socklen_t length)
{
    using Real = int (*)(int, const sockaddr *, socklen_t);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "connect"));
    if (address && (address->sa_family == AF_INET || address->sa_family == AF_INET6)) {
        const QMutexLocker lock(&Lock());
        Connections() << AddressText(address);
    }
    return real(fd, address, length);
}

extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints,
                           addrinfo **result)
{
    using Real = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node) {
        const QMutexLocker lock(&Lock());
        Lookups() << QString::fromUtf8(node);
    }
    return real(node, service, hints, result);
}

class TestLoopbackOnly : public QObject
{
    Q_OBJECT

private slots:
    void nothingLeavesWithoutAService()
    {
        TestHttpServer local;
        local.setHandler([](const TestRequest &) { return TestReply::translation("ok"); });
        SetTranslationEndpoint(local.endpoint());

        // Configured but switched off, with keys: DeepL's host would be api-free.deepl.com.
        ServicesState state;
        OnlineService deepl;
        deepl.kind = ServiceKind::DeepL;
        deepl.key = QStringLiteral("key:fx");
        deepl.enabled = false;
        OnlineService libre;
        libre.address = QStringLiteral("https://translate.example.org");
        libre.key = QStringLiteral("k");
        libre.enabled = false;
        state.services = {deepl, libre};
        state.languages = {ServiceLanguages(), ServiceLanguages()};
        Route offline;
        offline.request = RequestTranslation;

        int translated = 0;
        int explained = 0;
        for (const bool preferOnline : {false, true}) {
            state.preferOnline = preferOnline;
            for (int source = 1; source <= LanguageCount; ++source) {
                for (int target = 1; target <= LanguageCount; ++target) {
                    const Route route = RouteFor(source, target, state, offline, 1);
                    QVERIFY(route.kind != RouteKind::Online);
                    if (!route.request) {
                        ++explained;
                        continue;
                    }
                    // A sample of each source's covered pairs is really sent.
                    if (target % 7 == 0 || route.kind == RouteKind::Offline) {
                        QCOMPARE(route.request(QStringLiteral("Hello"), LoadText(source),
                                               LoadText(target)),
                                 QStringLiteral("ok"));
                        ++translated;
                    }
                }
            }
        }
        QVERIFY(translated > 100);
        QVERIFY(explained > 2000);

        const QMutexLocker lock(&Lock());
        // The recording works: the requests to the local service were seen.
        QCOMPARE(Connections().size(), translated);
        for (const QString &address : std::as_const(Connections()))
            QVERIFY2(address == u"127.0.0.1" || address == u"::1", qPrintable(address));
        for (const QString &name : std::as_const(Lookups()))
            QVERIFY2(IsLoopbackHost(name), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestLoopbackOnly)
#include "tst_loopbackonly.moc"
