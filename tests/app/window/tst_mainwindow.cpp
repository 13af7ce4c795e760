// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/window/MainLayout.h"
#include "app/window/TFrmMain.h"
#include "languages/InterfaceLanguage.h"
#include "languages/LanguagePicker.h"
#include "languages/StringTable.h"
#include "panes/TextFileDialog.h"
#include "translate/ServiceClient.h"

#include "tests/support/TestHttpServer.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// Collects the data of the checked items in menu order. Comparing the result with a one-element
// list therefore proves two things at once: the expected item is marked, and no other item is.
QStringList checkedTags(QMenu *menu)
{
    QStringList tags;
    for (QAction *item : menu->actions()) {
        if (item->isChecked())
            tags << item->data().toString();
    }
    return tags;
}

// A menu caption as it reads, without the "&" that marks its access key.
QString withoutAccessKey(QString caption)
{
    // The order matters. The pattern first takes off a whole trailing "(&F)", and only then do the
    // remaining "&" signs go. The other way round, "X(&F)" would end as "X(F)" instead of "X". A
    // caption such as "&Fichier" is left alone by the first step and becomes "Fichier" in the
    // second.
    return caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)$"))).remove(QLatin1Char('&'));
}
} // namespace

// Qt Test runs the private slots as test functions, with init() before and cleanup() after every
// one and every data row. A slot ending in _data fills the table that the slot of the same name
// reads with QFETCH.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layoutAtDesignSize();
    void paneSplit_data();
    void paneSplit();
    void namedControls();
    void focusOrderSkipsTools();
    void firstShowSetsPickersPanesAndMarks();
    void laterShowKeepsUserState();
    void switchInterfaceLanguage_data();
    void switchInterfaceLanguage();
    void closeWritesLanguages();
    void closeWithoutStoreWritesNothing();
    void failedCloseWriteShowsMessageAndCloses();

    void translateWithoutAService_data();
    void translateWithoutAService();
    void ctrlEnterTranslatesFromEitherPane();
    void newPairClearsStatusLine_data();
    void newPairClearsStatusLine();
    void swapEmptyingIsUndoable();
    void statusLineNamesLanguages_data();
    void statusLineNamesLanguages();
    void splitterSharesThePanes();

private:
    // Holds the settings directory of the current test. init() puts a new one in its place, which
    // deletes the previous directory, so no stored value passes from one test to the next.
    std::unique_ptr<QTemporaryDir> m_config;
};

// Gives every test a new settings store and the same starting values: English interface, English
// into Spanish. Tests that need other values change Settings() before they make or show their
// window.
void TestMainWindow::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // Must come before OpenSettings(), so that the store opened there is the one in the temporary
    // directory and not the user's own.
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    QVERIFY(OpenSettings());
    // Settings() is shared by the whole program, so what the test before left in it is replaced as
    // a whole. The fields below are set afterwards because this assignment would overwrite them.
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    // Language numbers start at 1 while picker indexes start at 0, so 1 shows as index 0 and 3 as
    // index 2.
    Settings().FromLang = 1;
    Settings().ToLang = 3;
    Settings().StoreOpen = true;
}

void TestMainWindow::cleanup()
{
    CloseSettings();
    // The hook of failedCloseWriteShowsMessageAndCloses() writes to a list local to that test. It
    // has to go before another test could raise an error box.
    Application::setErrorBoxHook(nullptr);
}

// Pins the layout pixel by pixel at the design size. Positions are relative to the parent widget,
// which is why the buttons inside the panels have small coordinates.
void TestMainWindow::layoutAtDesignSize()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The heights add up from top to bottom: 33 + 243 + 33 + 244 + 33 = 586. A change to one
    // panel's height has to be matched in the panes and in the positions below it.
    QCOMPARE(window.centralWidget()->size(), QSize(742, 586));
    QCOMPARE(window.windowTitle(), QStringLiteral("Lexorant"));
    // The minimum holds for the window with its frame.
    QCOMPARE(window.minimumSize() + (window.frameGeometry().size() - window.size()),
             QSize(625, 500));

    QCOMPARE(window.Panel1->geometry(), QRect(0, 0, 742, 33));
    QCOMPARE(window.LangComboBox1->geometry().topLeft(), QPoint(4, 5));
    QCOMPARE(window.LangComboBox1->width(), 193);
    // The gap after the picker is 5 pixels: 4 + 193 + 5 = 202.
    QCOMPARE(window.ExchangeBtn->geometry(), QRect(202, 5, 23, 23));
    // Right-anchored with a margin of 4: 528 + 210 = 738, and 742 - 738 = 4.
    QCOMPARE(window.Panel4->geometry(), QRect(528, 5, 210, 23));
    QCOMPARE(window.PrintBtn1->geometry(), QRect(184, 0, 23, 23));
    QCOMPARE(window.Memo1->geometry(), QRect(0, 33, 742, 243));
    QCOMPARE(window.Panel2->geometry(), QRect(0, 276, 742, 33));
    QCOMPARE(window.LangComboBox2->geometry().topLeft(), QPoint(4, 5));
    QCOMPARE(window.Panel5->geometry(), QRect(550, 5, 188, 23));
    QCOMPARE(window.PrintBtn2->geometry(), QRect(161, 0, 23, 23));
    QCOMPARE(window.Memo2->geometry(), QRect(0, 309, 742, 244));
    QCOMPARE(window.Panel3->geometry(), QRect(0, 553, 742, 33));
    QCOMPARE(window.TransBtn->geometry(), QRect(655, 4, 80, 25));
    // The status line fills the bottom panel's left part without reaching the button.
    QVERIFY(window.statusLine()->geometry().right() < window.TransBtn->x());
    QVERIFY(window.statusLine()->width() > 500);
}

// The three panels take 3 * 33 = 99 pixels and the panes share the rest, the lower one getting the
// odd pixel. For 586 that leaves 487, split into 243 and 244; for 587 it leaves 488, split into
// 244 and 244. At 99 nothing is left and both panes are 0 high.
void TestMainWindow::paneSplit_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("lower");
    QTest::newRow("design size") << QSize(742, 586) << 243 << 244;
    QTest::newRow("even free height") << QSize(742, 587) << 244 << 244;
    QTest::newRow("small") << QSize(625, 480) << 190 << 191;
    QTest::newRow("large") << QSize(1200, 901) << 401 << 401;
    QTest::newRow("panels only") << QSize(742, 99) << 0 << 0;
}

// Checks the split twice: first in the plain calculation of MainLayout::compute(), then in a real
// window of the same client size, whose widgets must land where the calculation puts them.
void TestMainWindow::paneSplit()
{
    QFETCH(QSize, client);
    QFETCH(int, upper);
    QFETCH(int, lower);

    const MainLayout layout = MainLayout::compute(client);
    QCOMPARE(layout.memo1.height(), upper);
    QCOMPARE(layout.memo2.height(), lower);
    // QRect::bottom() is the last row inside the rectangle, so a panel that ends flush with the
    // client area has its bottom at height - 1. The same holds for right(), hence the extra - 1 in
    // the checks below.
    QCOMPARE(layout.panel3.bottom(), client.height() - 1);
    // Right-anchored parts keep their distance to the right edge.
    QCOMPARE(client.width() - layout.panel4.right() - 1, 742 - 738);
    QCOMPARE(client.width() - layout.panel5.right() - 1, 742 - 738);
    QCOMPARE(client.width() - layout.transBtn.right() - 1, 742 - 735);

    // Only the row of height 99 ends here, with the calculation checked but no window made.
    if (client.height() < 400)
        return; // below the window's minimum
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // resize() sets the size of the whole window without its frame, menu bar included. The bar's
    // height is added so that the central widget is left with exactly the client size.
    window.resize(client.width(), client.height() + window.menuBar()->height());
    QTRY_COMPARE(window.centralWidget()->size(), client);
    QCOMPARE(window.Memo1->height(), upper);
    QCOMPARE(window.Memo2->height(), lower);
    QCOMPARE(window.Panel3->geometry(), layout.panel3);
    QCOMPARE(window.TransBtn->geometry(), layout.transBtn);
}

// Looks the controls up by object name at any depth. The window is not shown here, so the names,
// menu entries and icons have to be in place once the constructor is done.
void TestMainWindow::namedControls()
{
    TFrmMain window;
    const char *names[] = {
        "MainMenu1",
        "N1",
        "N101",
        "S101",
        "N102",
        "N2",
        "N3",
        "N301",
        "N302",
        "N4",
        "N403",
        "N404",
        "Panel1",
        "Panel2",
        "Panel3",
        "Panel4",
        "Panel5",
        "LangComboBox1",
        "LangComboBox2",
        "ExchangeBtn",
        "OpenBtn1",
        "SaveBtn1",
        "NewBtn1",
        "CutBtn1",
        "CopyBtn1",
        "PasteBtn1",
        "UndoBtn1",
        "FontBtn1",
        "PrintBtn1",
        "SaveBtn2",
        "NewBtn2",
        "CutBtn2",
        "CopyBtn2",
        "PasteBtn2",
        "UndoBtn2",
        "FontBtn2",
        "PrintBtn2",
        "Memo1",
        "Memo2",
        "TransBtn",
        "PopupMenu1",
        "P2",
        "S1",
        "P3",
        "P4",
        "S2",
        "P5",
        "P6",
    };
    // The name doubles as the failure message, so a failing run tells which control is absent.
    for (const char *name : names)
        QVERIFY2(window.findChild<QObject *>(QLatin1String(name)), name);
    QCOMPARE(window.N302->actions().size(), 52);
    QCOMPARE(window.P4->actions().size(), 52);
    // Icons of the menus: open, set hotkey and website (shared with the popup), user interface.
    for (QAction *item :
         {window.N101, window.N301, window.N403, window.P2, window.P3, window.P4->menuAction()})
        QVERIFY2(!item->icon().isNull(), qPrintable(item->objectName()));
    QVERIFY(window.N102->icon().isNull());
}

// Walks the Tab chain once round from the source picker. The last step has to come back to the
// picker it started from, which shows that nothing else sits in the chain.
void TestMainWindow::focusOrderSkipsTools()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.LangComboBox1->setFocus();
    const QList<QWidget *> expected = {window.Memo1, window.LangComboBox2, window.Memo2,
                                       window.TransBtn, window.LangComboBox1};
    for (QWidget *next : expected) {
        // The key goes to whichever widget has the focus now, so each step builds on the one
        // before. Leaving Memo1 and Memo2 this way also shows that the panes pass Tab on instead
        // of typing it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // NoFocus keeps a click from taking the focus too, so the pane being edited keeps it when a
    // tool button is used.
    QCOMPARE(window.OpenBtn1->focusPolicy(), Qt::NoFocus);
    QCOMPARE(window.ExchangeBtn->focusPolicy(), Qt::NoFocus);
}

void TestMainWindow::firstShowSetsPickersPanesAndMarks()
{
    Settings().UiLang = 2;
    Settings().FromLang = 12; // Arabic
    Settings().ToLang = 1;
    TFrmMain window;
    // Nothing is selected before the first show: the stored languages reach the pickers when the
    // window is shown, not when it is built.
    QCOMPARE(window.LangComboBox1->currentIndex(), -1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.LangComboBox1->currentIndex(), 11);
    QCOMPARE(window.LangComboBox2->currentIndex(), 0);
    // Direction follows the language of each pane: Arabic turns the source pane round while the
    // English target pane stays left to right.
    QCOMPARE(window.Memo1->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(window.Memo2->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(checkedTags(window.N302), QStringList{QStringLiteral("2")});
    QCOMPARE(checkedTags(window.P4), QStringList{QStringLiteral("2")});
    QCOMPARE(window.N1->title(), QStringLiteral("&Fichier"));
    // Text numbers are 1000 times the language number plus the number of the text, so 2125 is text
    // 125 in language 2, French.
    QCOMPARE(window.LangComboBox1->toolTip(), LoadText(2125));
}

// Only the first show may apply the stored languages. Applying them again would put the pickers
// back to indexes 0 and 2 and lose what the user chose.
void TestMainWindow::laterShowKeepsUserState()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.LangComboBox1->setCurrentIndex(6);
    // No selection at all is a state of its own and has to survive hiding and showing as well.
    window.LangComboBox2->setCurrentIndex(-1);
    window.Memo1->setPlainText(QStringLiteral("Guten Tag"));
    QTextCursor cursor = window.Memo1->textCursor();
    // A caret in mid-text, after "Guten", shows that the pane is not filled again: setting its
    // text anew would move the caret to 0.
    cursor.setPosition(5);
    window.Memo1->setTextCursor(cursor);

    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.LangComboBox1->currentIndex(), 6);
    QCOMPARE(window.LangComboBox2->currentIndex(), -1);
    QCOMPARE(window.Memo1->textCursor().position(), 5);
}

void TestMainWindow::switchInterfaceLanguage_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("translate");
    QTest::addColumn<QString>("english");
    QTest::newRow("French") << 2 << QStringLiteral("Fichier") << QStringLiteral("Traduire")
                            << QStringLiteral("anglais");
    // The Arabic texts come from the string table by number: 12 * 1000 plus 101, 124 and 1.
    QTest::newRow("Arabic") << 12 << LoadText(12101) << LoadText(12124) << LoadText(12001);
    QTest::newRow("back to English")
        << 1 << QStringLiteral("File") << QStringLiteral("Translate") << QStringLiteral("English");
}

void TestMainWindow::switchInterfaceLanguage()
{
    QFETCH(int, k);
    QFETCH(QString, file);
    QFETCH(QString, translate);
    QFETCH(QString, english);

    // Starts from a language that is in none of the rows, so that the row for English is a real
    // switch too.
    Settings().UiLang = 7;
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Made after the first show, so that it counts only the signal of the switch itself.
    QSignalSpy encodings(&window, &TFrmMain::encodingNamesChanged);

    // Chosen in the tray popup's submenu: both menus carry the one mark.
    window.uiLanguageItems()->item(1, k)->trigger();

    QCOMPARE(Settings().UiLang, k);
    QCOMPARE(window.uiLang(), k);
    QCOMPARE(checkedTags(window.N302), QStringList{QString::number(k)});
    QCOMPARE(checkedTags(window.P4), QStringList{QString::number(k)});
    QCOMPARE(withoutAccessKey(window.N1->title()), file);
    QCOMPARE(window.TransBtn->text(), translate);
    QCOMPARE(window.TransBtn->toolTip(), translate);
    QCOMPARE(window.LangComboBox1->itemText(0), english);
    QCOMPARE(withoutAccessKey(window.N102->text()), LoadText(1000 * k + 105));
    QCOMPARE(withoutAccessKey(window.P5->text()), LoadText(1000 * k + 136));
    QCOMPARE(window.SaveBtn2->toolTip(), LoadText(1000 * k + 114));
    QCOMPARE(window.LangComboBox2->toolTip(), LoadText(1000 * k + 126));
    QCOMPARE(window.EncodingNames.size(), 18);
    QCOMPARE(window.EncodingNames.last(), LoadText(1000 * k + 218));
    QCOMPARE(encodings.size(), 1);
    // The file dialogs are made on first use, with the names of the language in force.
    QVERIFY(!window.SaveTextFileDialog1.ifMade());
    // The arrow makes the dialog, so the check that it is not made yet has to come first.
    QCOMPARE(window.SaveTextFileDialog1->Encodings(), window.EncodingNames);

    // Fixed in every language: the caption and the interface-language items; the menus holding
    // them are named in the interface language.
    QCOMPARE(window.windowTitle(), QStringLiteral("Lexorant"));
    QCOMPARE(withoutAccessKey(window.N302->title()), LoadText(1000 * k + 307));
    QCOMPARE(withoutAccessKey(window.P4->title()), LoadText(1000 * k + 307));
    // The item for French keeps its own name whatever k is, so that users can find their language
    // in an interface they can't read.
    QCOMPARE(window.N302->actions().at(1)->text(), QStringLiteral("français"));
    // Window, menus and pickers stay left to right, right-to-left interface or not.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{&window, window.MainMenu1, window.N1, window.PopupMenu1,
                                          window.LangComboBox1, window.LangComboBox2, window.Memo1})
        QCOMPARE(widget->layoutDirection(), Qt::LeftToRight);
    // right() is the last pixel inside the picker: + 1 steps outside it and 5 is the gap. In a
    // mirrored layout the button would not be on this side.
    QCOMPARE(window.ExchangeBtn->x(), window.LangComboBox1->geometry().right() + 1 + 5);
}

void TestMainWindow::closeWritesLanguages()
{
    TFrmMain window;
    QSignalSpy closed(&window, &TFrmMain::closed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The three values chosen here are held by the window and the settings in memory; the store is
    // read back only after close().
    window.UiChangeProc(5);
    window.LangComboBox1->setCurrentIndex(0);
    window.LangComboBox2->setCurrentIndex(1);
    window.hide(); // closing from the tray, with the window hidden, writes the same
    QVERIFY(window.close());

    QCOMPARE(ReadSettingInteger(QStringLiteral("UiLang")), 5);
    QCOMPARE(ReadSettingInteger(QStringLiteral("FromLang")), 1);
    // Picker index 1 is stored as language number 2. It differs from the 3 set in init(), so the
    // value must come from the picker.
    QCOMPARE(ReadSettingInteger(QStringLiteral("ToLang")), 2);
    QCOMPARE(closed.size(), 1);
}

void TestMainWindow::closeWithoutStoreWritesNothing()
{
    // The store itself is open, as init() opened it. The flag alone has to keep close() from
    // writing.
    Settings().StoreOpen = false;
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.close());
    // Reading a value that was not written throws, which is how the test sees that the store
    // stayed empty. The values init() assigns live in memory only.
    QVERIFY_THROWS_EXCEPTION(AppError, ReadSettingInteger(QStringLiteral("FromLang")));
}

void TestMainWindow::failedCloseWriteShowsMessageAndCloses()
{
    QStringList shown;
    // The list is declared before the window and so outlives it, which the capture by reference
    // needs.
    Application::setErrorBoxHook([&shown](const QString &text) { shown << text; });
    TFrmMain window;
    QSignalSpy closed(&window, &TFrmMain::closed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CloseSettings(); // every write now fails

    // The user learns that the languages were not stored, and can still quit.
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QCOMPARE(closed.size(), 1);
    // Closing stores three values, yet the user gets a single message, about the first of them,
    // and not one box per value.
    QCOMPARE(shown, QStringList{QStringLiteral("Failed to set data for 'UiLang'")});
}

void TestMainWindow::translateWithoutAService_data()
{
    // Source and target are picker indexes, counted from 0: 0 is English, 2 Spanish and 11 Arabic.
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("translation"); // what the lower pane then holds
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("requests");
    // A language into itself: the text as it stands, no request, no message (an old one goes).
    QTest::newRow("English into English") << 0 << 0 << QStringLiteral("Hello\nworld")
                                          << QStringLiteral("Hello\nworld") << QString() << 0;
    QTest::newRow("Arabic into Arabic")
        << 11 << 11 << QStringLiteral("مرحبا") << QStringLiteral("مرحبا") << QString() << 0;
    // An empty pane: nothing happens, nothing is said; the panes and the old message stay.
    QTest::newRow("empty pane") << 0 << 2 << QString() << QStringLiteral("before")
                                << QStringLiteral("old message") << 0;
    QTest::newRow("empty pane, same language")
        << 0 << 0 << QString() << QStringLiteral("before") << QStringLiteral("old message") << 0;
    QTest::newRow("English into Spanish")
        << 0 << 2 << QStringLiteral("Hello") << QStringLiteral("Hola") << QString() << 1;
}

// Each row starts with "before" in the lower pane and an old message in the status line, so a
// press that does nothing can be told from one that clears or replaces them.
void TestMainWindow::translateWithoutAService()
{
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(QString, text);
    QFETCH(QString, translation);
    QFETCH(QString, status);
    QFETCH(int, requests);
    TestHttpServer server;
    // The answer is "Hola" whatever is asked, so a request sent by mistake would show in the pane
    // as well as in the count.
    server.setHandler([](const TestRequest &) { return TestReply::translation("Hola"); });
    SetTranslationEndpoint(server.endpoint());
    SetRequestsCancelled(false); // closing an earlier window cancelled its requests
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.LangComboBox1->setCurrentIndex(source);
    window.LangComboBox2->setCurrentIndex(target);
    window.Memo1->setPlainText(text);
    window.Memo2->setPlainText(QStringLiteral("before"));
    window.statusLine()->setText(QStringLiteral("old message"));

    window.TransBtn->click();
    QTRY_COMPARE(window.Memo2->toPlainText(), translation);
    // Where the pane is meant to stay as it is, the check above passes at once. The wait gives a
    // late result time to arrive before the pane is checked again.
    QTest::qWait(100);
    QCOMPARE(window.Memo2->toPlainText(), translation);
    QCOMPARE(window.statusLine()->text(), status);
    QCOMPARE(int(server.requests().size()), requests);
    // The endpoint is global and this server ends with the test, so later tests must not be left
    // pointing at it.
    SetTranslationEndpoint(QString());
}

void TestMainWindow::ctrlEnterTranslatesFromEitherPane()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.LangComboBox2->setCurrentIndex(0); // English into English: no service needed
    window.Memo1->setPlainText(QStringLiteral("keyboard"));
    // Key_Return is the main key and Key_Enter the one on the number pad; both have to work.
    const std::pair<QPlainTextEdit *, Qt::Key> presses[] = {{window.Memo1, Qt::Key_Return},
                                                            {window.Memo2, Qt::Key_Return},
                                                            {window.Memo1, Qt::Key_Enter}};
    for (const auto &[pane, key] : presses) {
        // Put back before every press, so that a copy left from the previous round can't pass for
        // a new one.
        window.Memo2->setPlainText(QStringLiteral("old"));
        pane->setFocus();
        QTest::keyClick(pane, key, Qt::ControlModifier);
        QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("keyboard"));
    }
    // Enter alone still starts a new line.
    window.Memo1->setFocus();
    // The caret goes to the end first, so that the new line lands after the word, as the expected
    // text has it.
    window.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(window.Memo1, Qt::Key_Return);
    QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("keyboard\n"));
}

// The number picks the branch of the switch in newPairClearsStatusLine(); the target picker, 3, is
// its default branch.
void TestMainWindow::newPairClearsStatusLine_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("swap button") << 0;
    QTest::newRow("Languages menu") << 1;
    QTest::newRow("source picker") << 2;
    QTest::newRow("target picker") << 3;
}

void TestMainWindow::newPairClearsStatusLine()
{
    QFETCH(int, way);
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.statusLine()->setText(QStringLiteral("Translation failed: an old reason"));
    switch (way) {
    case 0:
        window.ExchangeBtn->click();
        break;
    case 1:
        window.LangMenuClick(2, 7);
        break;
    case 2:
        window.LangComboBox1->setCurrentIndex(4);
        // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice made by
        // the user. The test emits it by hand to stand in for that choice.
        emit window.LangComboBox1->activated(4);
        break;
    default:
        window.LangComboBox2->setCurrentIndex(4);
        emit window.LangComboBox2->activated(4);
        break;
    }
    QCOMPARE(window.statusLine()->text(), QString());
}

// The starting pair is English and Spanish, indexes 0 and 2, so the swap gives 2 and 0 and empties
// both panes.
void TestMainWindow::swapEmptyingIsUndoable()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Memo1->setPlainText(QStringLiteral("source text"));
    window.Memo2->setPlainText(QStringLiteral("translation"));
    // The panes must be emptied by an edit that the undo history records. setPlainText(), used
    // above to fill them, clears that history and would leave nothing to bring back.
    window.ExchangeBtn->click();
    QCOMPARE(window.LangComboBox1->currentIndex(), 2);
    QCOMPARE(window.LangComboBox2->currentIndex(), 0);
    QCOMPARE(window.Memo1->toPlainText(), QString());
    QCOMPARE(window.Memo2->toPlainText(), QString());
    // Each pane's Undo brings its own text back: the tool button and Ctrl+Z alike.
    window.UndoBtn1->click();
    QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("source text"));
    // The panes have separate undo histories, so undoing in the upper one leaves the lower one
    // empty.
    QCOMPARE(window.Memo2->toPlainText(), QString());
    window.Memo2->setFocus();
    QTest::keyClick(window.Memo2, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.Memo2->toPlainText(), QStringLiteral("translation"));
}

void TestMainWindow::statusLineNamesLanguages_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shown");
    QTest::newRow("English") << 1 << QStringLiteral("no installed pair or chain from en to ja")
                             << QStringLiteral("Translation failed: no installed pair or chain "
                                               "from English to Japanese");
    QTest::newRow("German") << 7 << QStringLiteral("no installed pair or chain from en to ja")
                            << QStringLiteral("Übersetzung fehlgeschlagen: kein installiertes Paar "
                                              "und keine Kette von Englisch nach Japanisch");
    // Only the codes after "from" and "to" turn into names; the "fr-es" inside the sentence stays.
    // A reason without a wording in the interface language is shown as it came, after the
    // translated opening.
    QTest::newRow("French, a reason of its own")
        << 2 << QStringLiteral("the fr-es engine failed on text from fr to es")
        << QStringLiteral("Échec de la traduction : the fr-es engine failed on text from français "
                          "to espagnol");
}

// The service refuses with the row's reason. The names shown come from the codes in that reason,
// not from the pickers: the French row names French and Spanish though the source picker is on
// English.
void TestMainWindow::statusLineNamesLanguages()
{
    QFETCH(int, k);
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    TestHttpServer server;
    // The reason is captured by value, so the handler keeps its own copy for as long as the server
    // holds it.
    server.setHandler([reason](const TestRequest &) {
        return TestReply::json(QStringLiteral(R"({"responseData": null, "responseDetails": "%1", )"
                                              R"("responseStatus": 400})")
                                   .arg(reason)
                                   .toUtf8());
    });
    SetTranslationEndpoint(server.endpoint());
    SetRequestsCancelled(false);
    // Set before the window is shown, because the first show takes the interface language from
    // here.
    Settings().UiLang = k;
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.LangComboBox2->setCurrentIndex(9);
    window.Memo1->setPlainText(QStringLiteral("Hello"));
    window.TransBtnClick();
    QTRY_COMPARE(window.statusLine()->text(), shown);
    SetTranslationEndpoint(QString());
}

void TestMainWindow::splitterSharesThePanes()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int upper = window.Memo1->height();
    // A negative share means that the bar has not been dragged and the panes split the height
    // evenly.
    QCOMPARE(window.upperShare(), -1.0);
    // Dragging the bar between the panes down by 100 pixels.
    const QPoint grab(window.Panel2->width() / 2 - 100, 10);
    QTest::mousePress(window.Panel2, Qt::LeftButton, Qt::NoModifier, grab);
    // Built by hand to look like a move during a drag: no button causes the event, but the left
    // one is reported as held. sendEvent() delivers it before returning, so the heights can be
    // checked straight after.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(0, 100)),
                     QPointF(window.Panel2->mapToGlobal(grab + QPoint(0, 100))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.Panel2, &move);
    QTest::mouseRelease(window.Panel2, Qt::LeftButton, Qt::NoModifier, grab + QPoint(0, 100));
    QCOMPARE(window.Memo1->height(), upper + 100);
    // The panes and panels must still meet without a gap or overlap after the drag.
    QCOMPARE(window.Panel2->y(), window.Memo1->geometry().bottom() + 1);
    QCOMPARE(window.Memo2->geometry().bottom() + 1, window.Panel3->y());
    // The share stays when the window grows; no pane goes below its least height.
    window.resize(window.width(), window.height() + 200);
    // The upper pane has to grow with the window. Had the drag fixed a height in pixels instead of
    // a share, it would stay at upper + 100.
    QTRY_VERIFY(window.Memo1->height() > upper + 100);
    QMouseEvent far(QEvent::MouseMove, QPointF(grab + QPoint(0, 5000)),
                    QPointF(window.Panel2->mapToGlobal(grab + QPoint(0, 5000))), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    // The same point on the bar is pressed again, at the bar's new place, and dragged far past the
    // bottom of the window.
    QTest::mousePress(window.Panel2, Qt::LeftButton, Qt::NoModifier, grab);
    QCoreApplication::sendEvent(window.Panel2, &far);
    QCOMPARE(window.Memo2->height(), MainLayout::MinimumPaneHeight);
}

// The application object has to exist before any window is made. The exit code is what qExec()
// returns, 0 when every test passed.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
