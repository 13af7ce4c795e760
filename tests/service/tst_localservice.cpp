// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Lexorant's own client and translation job against the real local translation service.
#include "translate/ServiceClient.h"
#include "translate/TranslationJob.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Characters and markup the round trip keeps, whatever the engine does with the words. The
// engine's own marks ("*", "#", "@", "~") would show as extra ones.
const QStringList Kept = {"&", "<", ">", "\"", "'", "%", "+", "#", "@", "*", "~", "<b>", "</b>"};

// Counts overlap, since each mark is counted on its own: "<b>love</b>" gives 2 for "<", 2 for ">",
// 1 for "<b>" and 1 for "</b>". A mark that does not occur gets no entry, so two maps are equal
// only when neither text has a mark the other lacks.
QMap<QString, int> KeptCounts(const QString &text)
{
    QMap<QString, int> counts;
    for (const QString &mark : Kept) {
        if (const int n = int(text.count(mark)); n > 0) {
            counts.insert(mark, n);
        }
    }
    return counts;
}

JobInput Input(const QStringList &lines, const QString &source, const QString &target)
{
    JobInput input;
    input.lines = lines;
    for (const QString &line : lines) {
        input.textLength += int(line.size());
    }
    // The line breaks between lines count as two characters each, as in CR LF: "ab", "" and "c"
    // give 3 + 2 * 2 = 7. Without qMax an empty list would give -2.
    input.textLength += 2 * int(qMax(0, int(lines.size()) - 1));
    input.sourceCode = source;
    input.targetCode = target;
    return input;
}

} // namespace

// Runs translations through one service process, which initTestCase() starts and cleanupTestCase()
// stops, so the tests share it and the endpoint set from its first line of output.
class TestLocalService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void helloWorld();
    void roundTripKeepsCharacters_data();
    void roundTripKeepsCharacters();
    void longTextInManyChunks();
    void unsupportedPairFailsWithTheServicesReason();

private:
    QProcess m_service;
};

void TestLocalService::initTestCase()
{
    // Cleared before the service starts, because the child inherits this environment; a proxy
    // setting must not divert requests meant for 127.0.0.1.
    for (const char *name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
        qunsetenv(name);
    }
    const QString server = qEnvironmentVariable("LEXORANT_SOURCE_DIR") + "/service/server.py";
    // Only the error channel is passed through, which leaves standard output to be read below.
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Should this test die, the service stops too instead of holding the test's output open.
    m_service.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_service.start("/usr/bin/python3", {server, "--port", "0", "--idle-seconds", "0"});
    QVERIFY2(m_service.waitForStarted(), qPrintable(m_service.errorString()));
    QVERIFY2(m_service.waitForReadyRead(60000), "the service did not start");
    // The port is not fixed here, so the address is taken from what the service prints.
    const QString ready = QString::fromUtf8(m_service.readLine());
    const QRegularExpressionMatch match =
        QRegularExpression("(http://127\\.0\\.0\\.1:\\d+)").match(ready);
    QVERIFY2(match.hasMatch(), qPrintable(ready));
    SetTranslationEndpoint(match.captured(1));
}

void TestLocalService::cleanupTestCase()
{
    SetTranslationEndpoint(QString());
    if (m_service.state() == QProcess::NotRunning) {
        return;
    }
    // This sends SIGTERM, which the service has to handle itself: a process killed by the signal
    // would report CrashExit and fail the check below.
    m_service.terminate();
    QVERIFY(m_service.waitForFinished(15000));
    QCOMPARE(m_service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_service.exitCode(), 0);
}

void TestLocalService::helloWorld()
{
    const QString translation = RequestTranslation("Hello world", "en", "es");
    QVERIFY2(translation.compare("Hola mundo", Qt::CaseInsensitive) == 0, qPrintable(translation));
}

void TestLocalService::roundTripKeepsCharacters_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // The empty lines, one of them last, show whether lines keep their places. The entity line has
    // four "&" and one "#"; decoded once it would read "& < # &", with two "&" and a new "<", so
    // the counts would differ.
    const QStringList symbols = {
        "Tom & Jerry <b>love</b> cheese, 5 > 3 and 2 < 4.",
        "She said \"yes\" and 'no'; it is 100% sure: 1+1 #2 @home a*b.",
        "",
        "Entities stay text: &amp; &lt; &#35; &",
        "",
    };
    QTest::newRow("English to Spanish") << symbols << "en"
                                        << "es";
    QTest::newRow("chain English to French") << symbols << "en"
                                             << "fr";
    QTest::newRow("Spanish to English")
        << QStringList{"¿Qué tal? \"Bien\" & <i>mejor</i> 50%", "", "Adiós #1 @todos"} << "es"
        << "en";
}

void TestLocalService::roundTripKeepsCharacters()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, source);
    QFETCH(QString, target);
    const JobResult result = RunTranslationJob(Input(lines, source, target), RequestTranslation);
    QVERIFY2(result.complete, qPrintable(result.failure));
    // Every line comes back followed by one line break.
    QVERIFY2(result.text.endsWith("\r\n"), qPrintable(result.text));
    // Only the final break is cut off, so a trailing empty line survives: five lines end in five
    // breaks, four remain, and the split gives five parts again.
    const QStringList shown = result.text.chopped(2).split("\r\n");
    QCOMPARE(shown.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(KeptCounts(shown[i]), KeptCounts(lines[i]));
        // Works both ways: an empty line must come back blank, and a line with text must not.
        QCOMPARE(shown[i].trimmed().isEmpty(), lines[i].isEmpty());
    }
}

void TestLocalService::longTextInManyChunks()
{
    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        // The number in each line lets the check below tie a translated line to its position.
        lines << QString("Line %1: the cat sleeps on the mat & the dog <b>barks</b>.").arg(i);
    }
    const JobResult result = RunTranslationJob(Input(lines, "en", "es"), RequestTranslation);
    QVERIFY2(result.complete, qPrintable(result.failure));
    // Makes sure the text really was split, or the test would say nothing about joining chunks.
    QVERIFY(result.chunksTotal > 5);
    const QStringList shown = result.text.chopped(2).split("\r\n");
    QCOMPARE(shown.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY2(shown[i].contains(QString::number(i)) && shown[i].contains("gato") &&
                     shown[i].contains("& ") && shown[i].contains("<b>"),
                 qPrintable(shown[i]));
    }
}

void TestLocalService::unsupportedPairFailsWithTheServicesReason()
{
    // The service answers in the error shape; the client fails with the reason it gives.
    for (const char *target : {"ja", "xx"}) {
        try {
            RequestTranslation("Hello", "en", target);
            // Reached only when the request returns normally; an exception of another type is not
            // caught here.
            QFAIL("no error for an unsupported pair");
        } catch (const TranslationError &error) {
            QVERIFY2(error.message().contains(QLatin1String(target)), qPrintable(error.message()));
        }
    }
}

// Creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestLocalService)
#include "tst_localservice.moc"
