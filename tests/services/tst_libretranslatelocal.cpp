// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The LibreTranslate adapter against a real server: the local translation service, which speaks
// LibreTranslate's /translate and /languages beside its classic route.

#include "services/OnlineService.h"
#include "services/Routing.h"
#include "translate/ServiceClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

// Starts the project's Python translation service on a free loopback port and drives it through
// the same LibreTranslate adapter that a remote server would get. initTestCase reads the address
// from the service's output into m_libre, and languagesAreTheOfflinePairs fills m_languages, which
// the two later slots pass to MakeRequestFn, so the order of the slots matters.
class TestLibreTranslateLocal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString server =
            qEnvironmentVariable("LEXORANT_SOURCE_DIR") + QStringLiteral("/service/server.py");
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs in the child before Python starts: the kernel sends it SIGTERM when its parent
        // dies, so a crashed test leaves no server behind.
        m_service.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // Port 0 lets the system choose a free port, so the real one has to be read from the
        // output below.
        m_service.start(QStringLiteral("/usr/bin/python3"),
                        {server, QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--idle-seconds"), QStringLiteral("0")});
        QVERIFY2(m_service.waitForStarted(), qPrintable(m_service.errorString()));
        QVERIFY2(m_service.waitForReadyRead(60000), "the service did not start");
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("(http://127\\.0\\.0\\.1:\\d+)"))
                .match(QString::fromUtf8(m_service.readLine()));
        QVERIFY(match.hasMatch());
        m_libre.address = match.captured(1);
        // The local service is expected to work with a key set, too.
        m_libre.key = QStringLiteral("ignored-by-the-local-service");
    }

    void cleanupTestCase()
    {
        m_service.terminate();
        if (!m_service.waitForFinished(10000))
            m_service.kill();
    }

    // Its language list is the offline engine's: the same pairs as the built-in table.
    void languagesAreTheOfflinePairs()
    {
        m_languages = FetchLanguages(m_libre);
        QVERIFY(m_languages.known);
        // Compares whole pair sets, so a missing pair and an extra one both fail.
        QVERIFY(m_languages.pairs == BuiltInOfflinePairs());
    }

    void translates()
    {
        const RequestFn request = MakeRequestFn(m_libre, m_languages);
        const QString answer = request(QStringLiteral("Good morning.\nThe house is big."),
                                       QStringLiteral("en"), QStringLiteral("es"));
        QCOMPARE(answer.count(u'\n'), 1); // plain text keeps its line breaks
        // One expected word is enough, as the wording depends on the installed model.
        QVERIFY2(answer.contains(u"casa"), qPrintable(answer));
        QVERIFY(!answer.contains(u"<br>"));
    }

    void refusesAPairItLacks()
    {
        // The offline pairs have no English to German, so the error must arrive as a
        // TranslationError that names the service.
        try {
            MakeRequestFn(m_libre, m_languages)(QStringLiteral("Hello"), QStringLiteral("en"),
                                                QStringLiteral("de"));
            QFAIL("no error");
        } catch (const TranslationError &e) {
            QVERIFY2(e.message().startsWith(u"LibreTranslate: "), qPrintable(e.message()));
        }
    }

private:
    QProcess m_service;
    OnlineService m_libre;
    ServiceLanguages m_languages;
};

QTEST_GUILESS_MAIN(TestLibreTranslateLocal)
#include "tst_libretranslatelocal.moc"
