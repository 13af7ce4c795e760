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

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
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
    return caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)$"))).remove(QLatin1Char('&'));
}
} // namespace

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

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestMainWindow::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    QVERIFY(OpenSettings());
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 3;
    Settings().StoreOpen = true;
}

void TestMainWindow::cleanup()
{
    CloseSettings();
    Application::setErrorBoxHook(nullptr);
}

void TestMainWindow::layoutAtDesignSize()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.centralWidget()->size(), QSize(742, 586));
    QCOMPARE(window.windowTitle(), QStringLiteral("Lexorant"));
    // The minimum holds for the window with its frame.
    QCOMPARE(window.minimumSize() + (window.frameGeometry().size() - window.size()),
             QSize(625, 500));

    QCOMPARE(window.Panel1->geometry(), QRect(0, 0, 742, 33));
    QCOMPARE(window.LangComboBox1->geometry().topLeft(), QPoint(4, 5));
    QCOMPARE(window.LangComboBox1->width(), 193);
    QCOMPARE(window.ExchangeBtn->geometry(), QRect(202, 5, 23, 23));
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

void TestMainWindow::paneSplit()
{
    QFETCH(QSize, client);
    QFETCH(int, upper);
    QFETCH(int, lower);

    const MainLayout layout = MainLayout::compute(client);
    QCOMPARE(layout.memo1.height(), upper);
    QCOMPARE(layout.memo2.height(), lower);
    QCOMPARE(layout.panel3.bottom(), client.height() - 1);
    // Right-anchored parts keep their distance to the right edge.
    QCOMPARE(client.width() - layout.panel4.right() - 1, 742 - 738);
    QCOMPARE(client.width() - layout.panel5.right() - 1, 742 - 738);
    QCOMPARE(client.width() - layout.transBtn.right() - 1, 742 - 735);

    if (client.height() < 400)
        return; // below the window's minimum
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(client.width(), client.height() + window.menuBar()->height());
    QTRY_COMPARE(window.centralWidget()->size(), client);
    QCOMPARE(window.Memo1->height(), upper);
    QCOMPARE(window.Memo2->height(), lower);
    QCOMPARE(window.Panel3->geometry(), layout.panel3);
    QCOMPARE(window.TransBtn->geometry(), layout.transBtn);
}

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

void TestMainWindow::focusOrderSkipsTools()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.LangComboBox1->setFocus();
    const QList<QWidget *> expected = {window.Memo1, window.LangComboBox2, window.Memo2,
                                       window.TransBtn, window.LangComboBox1};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QCOMPARE(window.OpenBtn1->focusPolicy(), Qt::NoFocus);
    QCOMPARE(window.ExchangeBtn->focusPolicy(), Qt::NoFocus);
}

void TestMainWindow::firstShowSetsPickersPanesAndMarks()
{
    Settings().UiLang = 2;
    Settings().FromLang = 12; // Arabic
    Settings().ToLang = 1;
    TFrmMain window;
    QCOMPARE(window.LangComboBox1->currentIndex(), -1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.LangComboBox1->currentIndex(), 11);
    QCOMPARE(window.LangComboBox2->currentIndex(), 0);
    QCOMPARE(window.Memo1->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(window.Memo2->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(checkedTags(window.N302), QStringList{QStringLiteral("2")});
    QCOMPARE(checkedTags(window.P4), QStringList{QStringLiteral("2")});
    QCOMPARE(window.N1->title(), QStringLiteral("&Fichier"));
    QCOMPARE(window.LangComboBox1->toolTip(), LoadText(2125));
}

void TestMainWindow::laterShowKeepsUserState()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.LangComboBox1->setCurrentIndex(6);
    window.LangComboBox2->setCurrentIndex(-1);
    window.Memo1->setPlainText(QStringLiteral("Guten Tag"));
    QTextCursor cursor = window.Memo1->textCursor();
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

    Settings().UiLang = 7;
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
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
    QCOMPARE(window.SaveTextFileDialog1->Encodings(), window.EncodingNames);

    // Fixed in every language: the caption and the interface-language items; the menus holding
    // them are named in the interface language.
    QCOMPARE(window.windowTitle(), QStringLiteral("Lexorant"));
    QCOMPARE(withoutAccessKey(window.N302->title()), LoadText(1000 * k + 307));
    QCOMPARE(withoutAccessKey(window.P4->title()), LoadText(1000 * k + 307));
    QCOMPARE(window.N302->actions().at(1)->text(), QStringLiteral("français"));
    // Window, menus and pickers stay left to right, right-to-left interface or not.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{&window, window.MainMenu1, window.N1, window.PopupMenu1,
                                          window.LangComboBox1, window.LangComboBox2, window.Memo1})
        QCOMPARE(widget->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(window.ExchangeBtn->x(), window.LangComboBox1->geometry().right() + 1 + 5);
}

void TestMainWindow::closeWritesLanguages()
{
    TFrmMain window;
    QSignalSpy closed(&window, &TFrmMain::closed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.UiChangeProc(5);
    window.LangComboBox1->setCurrentIndex(0);
    window.LangComboBox2->setCurrentIndex(1);
    window.hide(); // closing from the tray, with the window hidden, writes the same
    QVERIFY(window.close());

    QCOMPARE(ReadSettingInteger(QStringLiteral("UiLang")), 5);
    QCOMPARE(ReadSettingInteger(QStringLiteral("FromLang")), 1);
    QCOMPARE(ReadSettingInteger(QStringLiteral("ToLang")), 2);
    QCOMPARE(closed.size(), 1);
}

void TestMainWindow::closeWithoutStoreWritesNothing()
{
    Settings().StoreOpen = false;
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.close());
    QVERIFY_THROWS_EXCEPTION(AppError, ReadSettingInteger(QStringLiteral("FromLang")));
}

void TestMainWindow::failedCloseWriteShowsMessageAndCloses()
{
    QStringList shown;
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
    QCOMPARE(shown, QStringList{QStringLiteral("Failed to set data for 'UiLang'")});
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
