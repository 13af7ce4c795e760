// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Listen through a real speech-dispatcher started by the test: the button starts and stops
// speech (seen through Qt TextToSpeech's state), and is disabled with a reason where no voice
// speaks the language.
#include "app/settings/Settings.h"
#include "app/speech/ListenButton.h"
#include "app/speech/Speaker.h"

#include "tests/support/SpeechService.h"

#include <QSignalSpy>
#include <QTextToSpeech>
#include <QtTest>

#include <memory>

class TestSpeaker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void voicesOfTheService();
    void buttonStartsAndStopsSpeech();
    void textEndsByItselfPieceByPiece();
    void anotherButtonTakesOver();
    void disabledWithoutAVoice();
    void speakerMadeOnFirstUse();

private:
    static QString longText();
    SpeechService m_service;
    std::unique_ptr<Speaker> m_speaker;
};

void TestSpeaker::initTestCase()
{
    Settings().UiLang = 1;
    QVERIFY2(m_service.start(), "speech-dispatcher did not start");
    m_speaker = std::make_unique<Speaker>(QStringLiteral("speechd"));
    // The service answers on the speaker's own thread; the test goes on meanwhile.
    QVERIFY(!m_speaker->isReady());
    QTRY_VERIFY_WITH_TIMEOUT(m_speaker->isReady(), 30000);
    QVERIFY(m_speaker->hasEngine());
}

void TestSpeaker::cleanupTestCase()
{
    m_speaker.reset();
    m_service.stop();
}

QString TestSpeaker::longText()
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text +=
            QStringLiteral("This is sentence number %1 of a long text that takes a while to say. ")
                .arg(i + 1);
    return text;
}

void TestSpeaker::voicesOfTheService()
{
    for (const char *code : {"en", "es", "de", "fr", "ar", "iw", "pt"})
        QVERIFY2(m_speaker->hasVoice(QLatin1String(code)), code);
    // espeak-ng has no Yiddish; a code no locale stands for has no voice either.
    for (const char *code : {"yi", "qqq", ""})
        QVERIFY2(!m_speaker->hasVoice(QLatin1String(code)), code);
}

void TestSpeaker::buttonStartsAndStopsSpeech()
{
    QString text = longText();
    ListenButton button([&text] { return text; }, [] { return 1; }, nullptr, m_speaker.get());
    QVERIFY(button.isEnabled());
    QCOMPARE(button.toolTip(), QStringLiteral("Listen"));

    QSignalSpy states(m_speaker.get(), &Speaker::engineStateChanged);
    button.click();
    QVERIFY(button.isSpeaking());
    QCOMPARE(button.toolTip(), QStringLiteral("Stop"));
    QTRY_COMPARE(m_speaker->engineState(), QTextToSpeech::Speaking);
    // The text goes out a few sentences at a time, not all at once.
    QVERIFY(m_speaker->piecesLeft() > 5);

    button.click();
    QVERIFY(!button.isSpeaking());
    QCOMPARE(m_speaker->piecesLeft(), 0);
    QCOMPARE(button.toolTip(), QStringLiteral("Listen"));
    QTRY_COMPARE(m_speaker->engineState(), QTextToSpeech::Ready);
    // Stopped for good: nothing more is said.
    QTest::qWait(1500);
    QCOMPARE(m_speaker->engineState(), QTextToSpeech::Ready);
    QVERIFY(states.contains(QVariantList{QVariant::fromValue(QTextToSpeech::Speaking)}));
}

// Each piece is handed over when the one before has been said, until the text ends.
void TestSpeaker::textEndsByItselfPieceByPiece()
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("Hola, esta es la frase número %1 de un texto corto. ").arg(i + 1);
    ListenButton button([&text] { return text; }, [] { return 3; }, nullptr, m_speaker.get());
    QSignalSpy changes(m_speaker.get(), &Speaker::speakingChanged);
    QSignalSpy states(m_speaker.get(), &Speaker::engineStateChanged);
    button.click();
    QVERIFY(button.isSpeaking());
    QTRY_VERIFY_WITH_TIMEOUT(!button.isSpeaking(), 60000);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(m_speaker->engineState(), QTextToSpeech::Ready);
    int begun = 0;
    for (const QVariantList &state : std::as_const(states)) {
        QVERIFY(state.first().value<QTextToSpeech::State>() != QTextToSpeech::Error);
        begun += state.first().value<QTextToSpeech::State>() == QTextToSpeech::Speaking;
    }
    QCOMPARE(begun, 3); // 12 sentences of 52 characters in pieces of at most 250
}

void TestSpeaker::anotherButtonTakesOver()
{
    const QString text = longText();
    ListenButton first([&text] { return text; }, [] { return 1; }, nullptr, m_speaker.get());
    ListenButton second([&text] { return text; }, [] { return 1; }, nullptr, m_speaker.get());
    first.click();
    QTRY_COMPARE(m_speaker->engineState(), QTextToSpeech::Speaking);
    second.click();
    QVERIFY(!first.isSpeaking());
    QVERIFY(second.isSpeaking());
    QCOMPARE(first.toolTip(), QStringLiteral("Listen"));
    second.click();
    QTRY_COMPARE(m_speaker->engineState(), QTextToSpeech::Ready);
}

// Without a service nothing has a voice: the button is disabled and says for which language.
void TestSpeaker::disabledWithoutAVoice()
{
    const QByteArray address = qgetenv("SPEECHD_ADDRESS");
    qputenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/speechd.sock");
    Speaker silent(QStringLiteral("speechd"));
    qputenv("SPEECHD_ADDRESS", address);
    QVERIFY(silent.isReady());
    QVERIFY(!silent.hasEngine());
    QVERIFY(!silent.hasVoice(QStringLiteral("en")));

    int language = 3;
    ListenButton button([] { return QStringLiteral("Hola"); }, [&language] { return language; },
                        nullptr, &silent);
    QVERIFY(!button.isEnabled());
    QCOMPARE(button.toolTip(), QStringLiteral("No voice is installed for Spanish."));
    button.Click();
    QVERIFY(!button.isSpeaking());

    // A language the running service has no voice for (Yiddish), on a speaker that has voices;
    // choosing another language enables the button again.
    ListenButton pane([] { return QStringLiteral("text"); }, [&language] { return language; },
                      nullptr, m_speaker.get());
    language = 52;
    pane.refresh();
    QVERIFY(!pane.isEnabled());
    QCOMPARE(pane.toolTip(), QStringLiteral("No voice is installed for Yiddish."));
    language = 1;
    pane.refresh();
    QVERIFY(pane.isEnabled());
    QCOMPARE(pane.toolTip(), QStringLiteral("Listen"));
}

// A button without a speaker of its own asks for the program's only when the pointer comes onto
// it or it is pressed, never for being shown; a press that comes before the service has
// answered is read once it has, and a second press meanwhile takes it back.
void TestSpeaker::speakerMadeOnFirstUse()
{
    QString text = longText();
    ListenButton hovered([&text] { return text; }, [] { return 1; }, nullptr);
    ListenButton pressed([&text] { return text; }, [] { return 1; }, nullptr);
    // Painted, as in the window's first frame.
    QVERIFY(!pressed.grab().isNull());
    QTest::qWait(100);
    QVERIFY(!pressed.speaker());
    QCOMPARE(pressed.toolTip(), QStringLiteral("Listen"));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&hovered, &enter);
    QVERIFY(hovered.speaker());
    Speaker *speaker = hovered.speaker();
    QVERIFY(!speaker->isReady());

    pressed.Click();
    QCOMPARE(pressed.speaker(), speaker);
    QVERIFY(pressed.isSpeaking());
    QCOMPARE(pressed.toolTip(), QStringLiteral("Stop"));
    pressed.Click();
    QVERIFY(!pressed.isSpeaking());
    QCOMPARE(pressed.toolTip(), QStringLiteral("Listen"));

    pressed.Click();
    QTRY_VERIFY_WITH_TIMEOUT(speaker->speakingFor() == &pressed, 30000);
    QTRY_COMPARE(speaker->engineState(), QTextToSpeech::Speaking);
    pressed.Click();
    QVERIFY(!pressed.isSpeaking());
    QTRY_COMPARE(speaker->engineState(), QTextToSpeech::Ready);
}

QTEST_MAIN(TestSpeaker)
#include "tst_speaker.moc"
