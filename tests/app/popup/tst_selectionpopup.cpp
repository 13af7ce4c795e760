// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Translate anywhere, end to end under a real X server with a window manager: another X client
// (xsel) owns the selection, xdotool presses the selection hotkey, and the real local translation
// service translates. The popup opens next to the pointer and on screen, never takes the focus
// from the program in front, and closes on Esc, a click outside or the hotkey again.
#include "app/hotkey/GlobalHotkey.h"
#include "app/hotkey/HotkeyTray.h"
#include "app/popup/SelectionPopup.h"
#include "app/popup/TranslatePopup.h"
#include "app/services/TranslationServices.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/LanguagePicker.h"
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include "tests/support/WindowJobFixture.h"
#include "tests/support/XSession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <sys/prctl.h>

#include <csignal>
#include <memory>

namespace {

// Runs a program to its end and gives what it printed.
QString run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return QString();
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// xsel takes the selection and keeps it from a process of its own, as another program would.
void selectText(const QString &text)
{
    run(QStringLiteral("xsel"), {QStringLiteral("--primary"), QStringLiteral("--input")},
        text.toUtf8());
}

void clearSelections()
{
    run(QStringLiteral("xsel"), {QStringLiteral("--primary"), QStringLiteral("--clear")});
    run(QStringLiteral("xsel"), {QStringLiteral("--clipboard"), QStringLiteral("--clear")});
}

QString activeWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
}

void moveTo(QPoint point)
{
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

void clickOn(QWidget *widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

void pressHotkey()
{
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+e")});
}

} // namespace

class TestSelectionPopup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void translatesTheSelectionNearThePointer();
    void clipboardWhenNothingIsSelected();
    void emptySelectionSaysSo();
    void failureShowsTheServicesReason();
    void secondPressWhileRunningReplaces();
    void staysOnScreen_data();
    void staysOnScreen();
    void clickOutsideCloses();
    void swapAndOpenInWindow();
    void openInWindowKeepsMaximized();
    void sameCombinationAsShowHideIsLeftToIt();

private:
    TranslatePopup *popup() const { return m_window->selectionPopup()->popup(); }
    // Presses the hotkey and waits for the translation (or the failure) in the popup.
    void translateSelection();

    QProcess m_windowManager;
    QProcess m_service;
    QProcess m_typist; // the program the user is typing in
    std::unique_ptr<QTemporaryDir> m_config;
    TFrmMain *m_window = nullptr;
};

void TestSelectionPopup::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    for (const char *name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
        qunsetenv(name);
    }
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(m_windowManager.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerReady(), 10000);

    const QString server = qEnvironmentVariable("LEXORANT_SOURCE_DIR") + "/service/server.py";
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_service.start("/usr/bin/python3", {server, "--port", "0", "--idle-seconds", "0"});
    QVERIFY2(m_service.waitForStarted(), qPrintable(m_service.errorString()));
    QVERIFY2(m_service.waitForReadyRead(60000), "the service did not start");
    const QRegularExpressionMatch match = QRegularExpression("(http://127\\.0\\.0\\.1:\\d+)")
                                              .match(QString::fromUtf8(m_service.readLine()));
    QVERIFY(match.hasMatch());
    qputenv("LEXORANT_TEST_ENDPOINT", match.captured(1).toUtf8());

    // Another program in front, with the keyboard focus.
    m_typist.start(QStringLiteral("xmessage"),
                   {QStringLiteral("-geometry"), QStringLiteral("+40+40"),
                    QStringLiteral("The program the user is typing in")});
    QVERIFY(m_typist.waitForStarted());
}

void TestSelectionPopup::init()
{
    m_config = PrepareWindowJobs();
    SetTranslationEndpoint(qEnvironmentVariable("LEXORANT_TEST_ENDPOINT"));
    Settings().Hotkey = QStringLiteral("Ctrl+O");
    Settings().SelectionHotkey = QStringLiteral("Ctrl+Alt+E");
    m_window = new TFrmMain;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->selectionPopup()->hotkey()->status(), GlobalHotkey::Status::Active);
    // The window is hidden and another program has the focus, as when the user reads elsewhere.
    m_window->hide();
    QString typist;
    QTRY_VERIFY_WITH_TIMEOUT(!(typist = run(QStringLiteral("xdotool"),
                                            {QStringLiteral("search"), QStringLiteral("--class"),
                                             QStringLiteral("Xmessage")}))
                                  .isEmpty(),
                             10000);
    typist = typist.section(QLatin1Char('\n'), 0, 0);
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), typist});
    QTRY_COMPARE(activeWindow(), typist);
}

void TestSelectionPopup::cleanup()
{
    delete m_window;
    m_window = nullptr;
    EndWindowJobs();
    m_config.reset();
}

void TestSelectionPopup::cleanupTestCase()
{
    for (QProcess *process : {&m_typist, &m_service, &m_windowManager}) {
        process->terminate();
        if (!process->waitForFinished(10000))
            process->kill();
    }
    clearSelections();
}

void TestSelectionPopup::translateSelection()
{
    QSignalSpy shown(m_window->selectionPopup(), &SelectionPopup::shown);
    pressHotkey();
    QTRY_VERIFY(popup()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() == 1, 60000);
}

void TestSelectionPopup::translatesTheSelectionNearThePointer()
{
    const QString typist = activeWindow();
    selectText(QStringLiteral("Hello world"));
    moveTo(QPoint(500, 400));
    QSignalSpy shown(m_window->selectionPopup(), &SelectionPopup::shown);
    pressHotkey();
    // At once: the pair and the progress line, while the service works.
    QTRY_VERIFY(popup()->isVisible());
    QCOMPARE(popup()->PairLabel->text(), QStringLiteral("English \u2192 Spanish"));
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() == 1, 60000);

    QVERIFY2(popup()->translation().compare("Hola mundo", Qt::CaseInsensitive) == 0,
             qPrintable(popup()->translation()));
    QCOMPARE(popup()->TranslationView->toPlainText(), popup()->translation());
    QVERIFY(popup()->statusText().isEmpty());
    // The route's translator, and where the offline engine runs.
    const Route route = m_window->translationServices()->route(1, 3, Settings().UiLang);
    QCOMPARE(route.kind, RouteKind::Offline);
    QVERIFY2(popup()->ServiceLabel->text().contains(route.profile.name + QStringLiteral(" (")) &&
                 popup()->ServiceLabel->text().contains(
                     QUrl(qEnvironmentVariable("LEXORANT_TEST_ENDPOINT")).host()),
             qPrintable(popup()->ServiceLabel->text()));
    QTRY_COMPARE(popup()->frameGeometry().topLeft(), QPoint(512, 418));
    // The window stays hidden and the program in front keeps the focus.
    QVERIFY(!m_window->isVisible());
    QTest::qWait(300);
    QCOMPARE(activeWindow(), typist);
    QVERIFY(!popup()->isActiveWindow());

    // Copy, a click that still leaves the focus where it was; then Esc closes.
    clickOn(popup()->CopyBtn);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), popup()->translation());
    QVERIFY(popup()->isVisible());
    QCOMPARE(activeWindow(), typist);
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_VERIFY(!popup()->isVisible());
    QCOMPARE(activeWindow(), typist);

    // The hotkey again over the same translation closes the popup too.
    translateSelection();
    pressHotkey();
    QTRY_VERIFY(!popup()->isVisible());
}

void TestSelectionPopup::clipboardWhenNothingIsSelected()
{
    clearSelections();
    run(QStringLiteral("xsel"), {QStringLiteral("--clipboard"), QStringLiteral("--input")},
        "Good morning");
    translateSelection();
    QCOMPARE(popup()->source(), QStringLiteral("Good morning"));
    QVERIFY2(popup()->translation().contains("Buenos", Qt::CaseInsensitive),
             qPrintable(popup()->translation()));
}

void TestSelectionPopup::emptySelectionSaysSo()
{
    clearSelections();
    pressHotkey();
    QTRY_VERIFY(popup()->isVisible());
    QCOMPARE(popup()->statusText(),
             QStringLiteral("Nothing is selected. Select a text in any program, then press "
                            "Ctrl+Alt+E."));
    QVERIFY(popup()->translation().isEmpty());
    QVERIFY(!popup()->CopyBtn->isEnabled());
    pressHotkey();
    QTRY_VERIFY(!popup()->isVisible());
}

void TestSelectionPopup::failureShowsTheServicesReason()
{
    m_window->LangComboBox2->setCurrentIndex(9); // Japanese: no pair from English
    selectText(QStringLiteral("Hello world"));
    translateSelection();
    QVERIFY2(popup()->statusText().startsWith(QStringLiteral("Translation failed: ")) &&
                 popup()->statusText().contains(QStringLiteral("Japanese")),
             qPrintable(popup()->statusText()));
    QCOMPARE(popup()->PairLabel->text(), QStringLiteral("English \u2192 Japanese"));

    // In a Spanish interface the service's reason is told in Spanish, languages named.
    const int uiLang = Settings().UiLang;
    Settings().UiLang = 3;
    m_window->selectionPopup()->close();
    translateSelection();
    Settings().UiLang = uiLang;
    QCOMPARE(popup()->statusText(), QStringLiteral("Error en la traducción: no hay ningún par ni "
                                                   "cadena instalados de inglés a japonés"));
}

// The second press reads the new selection while the first translation still runs; only the
// second reaches the popup.
void TestSelectionPopup::secondPressWhileRunningReplaces()
{
    // Long enough that the first job is still under way when the second press comes, however
    // fast the service is.
    QString longText;
    for (int i = 0; i < 3000; ++i)
        longText += QStringLiteral("The house is big and the garden is very green in summer.\n");
    selectText(longText);
    QSignalSpy shown(m_window->selectionPopup(), &SelectionPopup::shown);
    pressHotkey();
    QTRY_VERIFY(popup()->isVisible());
    QVERIFY(popup()->isWorking());
    QPointer<TMyThread> first = m_window->selectionPopup()->runningJob();
    QVERIFY(first);
    auto firstResult = std::make_shared<JobResult>();
    auto firstEnded = std::make_shared<bool>(false);
    connect(
        first, &TMyThread::finished, this,
        [firstResult, firstEnded](const JobResult &result) {
            *firstResult = result;
            *firstEnded = true;
        },
        Qt::QueuedConnection);
    selectText(QStringLiteral("The black dog"));
    pressHotkey();
    QTRY_COMPARE(popup()->source(), QStringLiteral("The black dog"));
    // The replaced job was told to stop: its requests are cancelled and it ends early, with
    // only part of its text translated.
    QTRY_VERIFY_WITH_TIMEOUT(*firstEnded, 20000);
    QVERIFY(firstResult->stopped);
    QVERIFY(!firstResult->complete);
    QVERIFY(firstResult->chunksDone < firstResult->chunksTotal);
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() == 1, 60000);
    QVERIFY2(popup()->translation().contains("perro", Qt::CaseInsensitive),
             qPrintable(popup()->translation()));
    // The first job's end changed nothing. It has reached the popup already: its queued call
    // there was posted before the one to this test, which has run.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(popup()->source(), QStringLiteral("The black dog"));
}

void TestSelectionPopup::staysOnScreen_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("top") << QPoint(640, 0);
    QTest::newRow("top right") << QPoint(1279, 0);
    QTest::newRow("right") << QPoint(1279, 512);
    QTest::newRow("bottom right") << QPoint(1279, 1023);
    QTest::newRow("bottom") << QPoint(640, 1023);
    QTest::newRow("bottom left") << QPoint(0, 1023);
    QTest::newRow("left") << QPoint(0, 512);
}

void TestSelectionPopup::staysOnScreen()
{
    QFETCH(QPoint, pointer);
    // A long text: the popup is as large as it gets and scrolls.
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("The cat sleeps on the warm window sill all afternoon. ");
    selectText(text);
    moveTo(pointer);
    translateSelection();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTRY_VERIFY2(screen.contains(popup()->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(popup()->frameGeometry().x())
                                .arg(popup()->frameGeometry().y())
                                .arg(popup()->frameGeometry().width())
                                .arg(popup()->frameGeometry().height())));
    QVERIFY(!popup()->frameGeometry().contains(pointer));
    QVERIFY(popup()->TranslationView->height() <= TranslatePopup::MaxTextHeight);
    QVERIFY(popup()->TranslationView->verticalScrollBar()->maximum() > 0);
}

void TestSelectionPopup::clickOutsideCloses()
{
    selectText(QStringLiteral("Hello world"));
    moveTo(QPoint(300, 600));
    translateSelection();
    // A click on the popup keeps it; one anywhere else closes it.
    clickOn(popup()->TranslationView);
    QTest::qWait(300);
    QVERIFY(popup()->isVisible());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("1100"), QStringLiteral("900"),
             QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY(!popup()->isVisible());
}

void TestSelectionPopup::swapAndOpenInWindow()
{
    selectText(QStringLiteral("Buenos días"));
    moveTo(QPoint(400, 300));
    translateSelection();
    // The selection was Spanish: swap the pair and translate again.
    QSignalSpy shown(m_window->selectionPopup(), &SelectionPopup::shown);
    clickOn(popup()->SwapBtn);
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() == 1, 60000);
    QCOMPARE(popup()->PairLabel->text(), QStringLiteral("Spanish \u2192 English"));
    QCOMPARE(popup()->from(), 3);
    QCOMPARE(popup()->to(), 1);
    QVERIFY2(popup()->translation().contains("morning", Qt::CaseInsensitive) ||
                 popup()->translation().contains("day", Qt::CaseInsensitive),
             qPrintable(popup()->translation()));

    const QString translation = popup()->translation();
    clickOn(popup()->OpenBtn);
    QTRY_VERIFY(m_window->isVisible());
    QVERIFY(!popup()->isVisible());
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("Buenos días"));
    QCOMPARE(m_window->Memo2->toPlainText(), translation);
    QCOMPARE(m_window->LangComboBox1->currentIndex(), 2);
    QCOMPARE(m_window->LangComboBox2->currentIndex(), 0);
}

// A window that was maximized before it was minimized comes back maximized.
void TestSelectionPopup::openInWindowKeepsMaximized()
{
    m_window->showMaximized();
    QTRY_VERIFY(m_window->isMaximized());
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->showMinimized();
    QTRY_VERIFY(m_window->isMinimized());
    selectText(QStringLiteral("Hello world"));
    moveTo(QPoint(400, 300));
    translateSelection();
    clickOn(popup()->OpenBtn);
    QTRY_VERIFY(!popup()->isVisible());
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("Hello world"));
    QTRY_VERIFY(!m_window->isMinimized());
    QVERIFY(m_window->isMaximized());
}

// A settings file that gives both hotkeys one combination: the show/hide hotkey keeps it.
void TestSelectionPopup::sameCombinationAsShowHideIsLeftToIt()
{
    delete m_window;
    Settings().SelectionHotkey = QStringLiteral("Ctrl+O");
    m_window = new TFrmMain;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->hotkeyTray()->hotkey()->status(), GlobalHotkey::Status::Active);
    QCOMPARE(m_window->selectionPopup()->hotkey()->status(), GlobalHotkey::Status::None);
    selectText(QStringLiteral("Hello world"));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
    QTRY_VERIFY(!m_window->isVisible());
    QTest::qWait(500);
    QVERIFY(!popup()->isVisible());
}

QTEST_MAIN(TestSelectionPopup)
#include "tst_selectionpopup.moc"
