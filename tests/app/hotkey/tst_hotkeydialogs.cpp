// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The Set Hotkey dialog and the About box on the offscreen platform.
#include "FakeGlobalHotkey.h"

#include "app/Application.h"
#include "app/Website.h"
#include "app/hotkey/HotkeyEdit.h"
#include "app/hotkey/TFrmKey.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmLogo.h"
#include "languages/StringTable.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The name under which the show/hide hotkey is stored in the settings.
const QString HotkeyName = QStringLiteral("Hotkey");

Shortcut shortcut(const char *text)
{
    return ParseShortcut(QString::fromLatin1(text));
}

// The label is looked up by its object name; if the dialog renames it, this gives null.
QLabel *statusLabel(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("StatusLabel"));
}

} // namespace

class TestHotkeyDialogs : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() before and cleanup() after each test, and for each row of a test with
    // data, so no row sees the dialog or hotkey of another.
    void init();
    void cleanup();

    void showsStoredHotkeyUpperCased_data();
    void showsStoredHotkeyUpperCased();
    void captureShowsAndStores_data();
    void captureShowsAndStores();
    void okWithoutCaptureKeepsHotkey_data();
    void okWithoutCaptureKeepsHotkey();
    void takenCombinationKeepsDialogOpen();
    void selectionDialogRefusesTheOtherHotkey();
    void hotkeyNotActiveIsShown();
    void notActiveTextFollowsLanguage_data();
    void notActiveTextFollowsLanguage();
    void cancelChangesNothing();
    void dialogKeysKeepTheirMeaning();
    void onlyMessageReadsRightToLeft_data();
    void onlyMessageReadsRightToLeft();

    void aboutTextsFollowLanguage_data();
    void aboutTextsFollowLanguage();
    void aboutLinkOpensWebsiteAndStaysOpen();
    void aboutClosesAndClearsReference();

private:
    void openKeyDialog();

    // Made by init() and deleted by cleanup(). The dialogs get a plain pointer to it, so it has to
    // outlive them.
    FakeGlobalHotkey *m_hotkey = nullptr;
};

void TestHotkeyDialogs::init()
{
    Settings().UiLang = 1;
    // The stored value and the registered one start out the same, as they are in a running
    // program.
    WriteSettingString(HotkeyName, QStringLiteral("Ctrl+O"));
    m_hotkey = new FakeGlobalHotkey;
    m_hotkey->registerShortcut(shortcut("Ctrl+O"));
    // The registration above is not counted, so attempts holds only what a dialog tried.
    m_hotkey->attempts.clear();
}

void TestHotkeyDialogs::cleanup()
{
    // A test that failed midway leaves its dialog open; after one that closed it the pointer is
    // null and delete does nothing. The dialogs go before the hotkey they point to.
    delete FrmKey;
    delete FrmLogo;
    delete m_hotkey;
    // The opener set by a test captures local variables of that test, so it must not stay behind.
    SetWebsiteOpenerForTests(nullptr);
}

void TestHotkeyDialogs::openKeyDialog()
{
    FrmKey = new TFrmKey(m_hotkey);
    // show() returns at once, unlike a modal exec(), so the test itself can press keys and
    // buttons.
    FrmKey->show();
    QVERIFY(QTest::qWaitForWindowExposed(FrmKey));
}

// Only the case may change: the order of the modifiers and a form such as "^num del" appear as
// stored, not rewritten in the program's usual form.
void TestHotkeyDialogs::showsStoredHotkeyUpperCased_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("default") << "Ctrl+O"
                             << "CTRL+O";
    QTest::newRow("typed by hand") << "shift+ctrl+alt+f5"
                                   << "SHIFT+CTRL+ALT+F5";
    QTest::newRow("caret and name") << "^num del"
                                    << "^NUM DEL";
}

void TestHotkeyDialogs::showsStoredHotkeyUpperCased()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // Replaces the value that init() stored, and has to come before the dialog reads it.
    WriteSettingString(HotkeyName, stored);
    openKeyDialog();
    QCOMPARE(FrmKey->KeyLabel->text(), shown);
    // The capture field has the focus from the start, so that a combination can be pressed without
    // a click first.
    QCOMPARE(FrmKey->focusWidget(), FrmKey->HotKey1);
    // The hotkey is active, so there is nothing to report.
    QVERIFY(!statusLabel(FrmKey)->isVisible());
}

// Keys and modifiers travel as int and are cast back in the test. The expected texts name the
// modifiers in the order Shift, Ctrl, Alt, whatever the order of the flags.
void TestHotkeyDialogs::captureShowsAndStores_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << "Shift+Ctrl+K";
    // A key without Ctrl or Alt would take ordinary typing away from other programs, so Alt is
    // added: K becomes Alt+K, and Shift+F5 becomes Shift+Alt+F5.
    QTest::newRow("no modifier gets Alt") << int(Qt::Key_K) << 0 << "Alt+K";
    QTest::newRow("Shift alone gets Alt")
        << int(Qt::Key_F5) << int(Qt::ShiftModifier) << "Shift+Alt+F5";
    QTest::newRow("keypad digit is the plain digit")
        << int(Qt::Key_5) << int(Qt::ControlModifier | Qt::KeypadModifier) << "Ctrl+5";
    // Qt reports the symbol, not the key it sits on; '!' with Shift has to come back as the key 1.
    QTest::newRow("shifted symbol is its key")
        << int(Qt::Key_Exclam) << int(Qt::ControlModifier | Qt::ShiftModifier) << "Shift+Ctrl+1";
    // Enter is taken as a hotkey only together with a modifier such as Ctrl; alone it presses OK.
    QTest::newRow("Ctrl+Enter is captured")
        << int(Qt::Key_Return) << int(Qt::ControlModifier) << "Ctrl+Enter";
}

void TestHotkeyDialogs::captureShowsAndStores()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);

    openKeyDialog();
    QTest::keyClick(FrmKey->HotKey1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(FrmKey->KeyLabel->text(), shown); // as typed, not upper-cased

    FrmKey->OkBtn->click();
    // The dialog may be deleted a little after the click, so the check runs the event loop until
    // the pointer is null.
    QTRY_VERIFY(!FrmKey);
    QCOMPARE(ReadSettingString(HotkeyName), shown);
    // One attempt means that OK registered the new combination once, with no second try for the
    // same press.
    QCOMPARE(m_hotkey->attempts.size(), 1);
    QCOMPARE(ShortcutText(m_hotkey->shortcut()), shown);
    QCOMPARE(m_hotkey->status(), GlobalHotkey::Status::Active);
}

void TestHotkeyDialogs::okWithoutCaptureKeepsHotkey_data()
{
    QTest::addColumn<bool>("emptied");
    QTest::newRow("nothing pressed") << false;
    QTest::newRow("capture emptied by a lone modifier") << true;
}

void TestHotkeyDialogs::okWithoutCaptureKeepsHotkey()
{
    QFETCH(bool, emptied);
    openKeyDialog();
    if (emptied) {
        QTest::keyClick(FrmKey->HotKey1, Qt::Key_K, Qt::ControlModifier);
        // A modifier pressed alone starts a new capture and wipes the Ctrl+K shown before, which
        // leaves nothing to store.
        QTest::keyClick(FrmKey->HotKey1, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(FrmKey->KeyLabel->text(), QString());
        // Pointing at OK shows the stored hotkey again.
        QEvent enter(QEvent::Enter);
        // The event is sent straight to the button, so the test does not depend on where the
        // pointer is.
        QCoreApplication::sendEvent(FrmKey->OkBtn, &enter);
        QCOMPARE(FrmKey->KeyLabel->text(), QStringLiteral("CTRL+O"));
    }
    FrmKey->OkBtn->click();
    QTRY_VERIFY(!FrmKey);
    QCOMPARE(ReadSettingString(HotkeyName), QStringLiteral("Ctrl+O"));
    // With nothing captured, OK must not even register the same combination again, as that could
    // lose a hotkey that works.
    QVERIFY(m_hotkey->attempts.isEmpty());
    QCOMPARE(ShortcutText(m_hotkey->shortcut()), QStringLiteral("Ctrl+O"));
    QCOMPARE(m_hotkey->status(), GlobalHotkey::Status::Active);
}

void TestHotkeyDialogs::takenCombinationKeepsDialogOpen()
{
    m_hotkey->taken << shortcut("Ctrl+K");
    openKeyDialog();
    QTest::keyClick(FrmKey->HotKey1, Qt::Key_K, Qt::ControlModifier);
    FrmKey->OkBtn->click();

    // No waiting here: the dialog has to be still open right after the click.
    QVERIFY(FrmKey && FrmKey->isVisible());
    QVERIFY(statusLabel(FrmKey)->isVisible());
    QVERIFY(statusLabel(FrmKey)->text().contains(QStringLiteral("Ctrl+K")));
    QCOMPARE(ReadSettingString(HotkeyName), QStringLiteral("Ctrl+O"));
    // The refused attempt must not cost the user the old hotkey: Ctrl+O is the current combination
    // and active, besides being the stored value.
    QCOMPARE(ShortcutText(m_hotkey->shortcut()), QStringLiteral("Ctrl+O"));
    QCOMPARE(m_hotkey->status(), GlobalHotkey::Status::Active);
    // The focus is back on the capture field, so that another combination can be pressed straight
    // away.
    QCOMPARE(FrmKey->focusWidget(), FrmKey->HotKey1);

    // Another combination then goes through.
    QTest::keyClick(FrmKey->HotKey1, Qt::Key_J, Qt::ControlModifier);
    FrmKey->OkBtn->click();
    QTRY_VERIFY(!FrmKey);
    QCOMPARE(ReadSettingString(HotkeyName), QStringLiteral("Ctrl+J"));
}

// The selection hotkey's dialog stores under its own value and refuses the combination of the
// show/hide hotkey (and the other way round): registering it would take it from that one.
void TestHotkeyDialogs::selectionDialogRefusesTheOtherHotkey()
{
    const QString selectionName = QStringLiteral("SelectionHotkey");
    // The id differs from the default 1 of the show/hide hotkey, as two hotkeys side by side need
    // to be told apart.
    FakeGlobalHotkey selection(2);
    selection.registerShortcut(shortcut("Ctrl+Alt+E"));
    // The purpose carries the other hotkey, whose combination this dialog has to refuse.
    FrmKey = new TFrmKey(&selection, nullptr, HotkeyPurpose::Selection(m_hotkey));
    FrmKey->show();
    QVERIFY(QTest::qWaitForWindowExposed(FrmKey));
    QCOMPARE(FrmKey->windowTitle(), QStringLiteral("Set selection hotkey"));
    // Never stored yet: the dialog shows the default.
    QCOMPARE(FrmKey->KeyLabel->text(), QStringLiteral("CTRL+ALT+E"));

    // Ctrl+O belongs to m_hotkey since init(). The refusal has a text of its own, different from
    // the one about another program.
    QTest::keyClick(FrmKey->HotKey1, Qt::Key_O, Qt::ControlModifier);
    FrmKey->OkBtn->click();
    QVERIFY(FrmKey && FrmKey->isVisible());
    QCOMPARE(statusLabel(FrmKey)->text(),
             QStringLiteral("Ctrl+O is already the program's other hotkey. Choose another one."));
    QCOMPARE(ShortcutText(selection.shortcut()), QStringLiteral("Ctrl+Alt+E"));
    // A refused combination leaves the setting as it was, which here means never written.
    QCOMPARE(ReadSettingString(selectionName), QString());

    QTest::keyClick(FrmKey->HotKey1, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    FrmKey->OkBtn->click();
    QTRY_VERIFY(!FrmKey);
    QCOMPARE(ReadSettingString(selectionName), QStringLiteral("Ctrl+Alt+T"));
    // Storing the selection hotkey must not write over the value of the other one.
    QCOMPARE(ReadSettingString(HotkeyName), QStringLiteral("Ctrl+O"));

    // The show/hide hotkey's dialog refuses the selection hotkey's combination.
    FrmKey = new TFrmKey(m_hotkey, nullptr, HotkeyPurpose::ShowHide(&selection));
    FrmKey->show();
    QVERIFY(QTest::qWaitForWindowExposed(FrmKey));
    // The selection hotkey took Ctrl+Alt+T just above, so the check has to use its present
    // combination and not the default.
    QTest::keyClick(FrmKey->HotKey1, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    FrmKey->OkBtn->click();
    QVERIFY(FrmKey && FrmKey->isVisible());
    QCOMPARE(ReadSettingString(HotkeyName), QStringLiteral("Ctrl+O"));
    QCOMPARE(ShortcutText(m_hotkey->shortcut()), QStringLiteral("Ctrl+O"));
}

void TestHotkeyDialogs::hotkeyNotActiveIsShown()
{
    FakeGlobalHotkey failed;
    failed.taken << shortcut("Ctrl+O");
    // The registration fails before the dialog exists, as it would at the start of the program.
    failed.registerShortcut(shortcut("Ctrl+O"));
    FrmKey = new TFrmKey(&failed);
    FrmKey->show();
    QVERIFY(statusLabel(FrmKey)->isVisible());
    QVERIFY(statusLabel(FrmKey)->text().contains(QStringLiteral("Ctrl+O is not active")));
    // The buttons move down to make room for the note.
    QVERIFY(FrmKey->OkBtn->geometry().top() >= statusLabel(FrmKey)->geometry().bottom());
    QCOMPARE(FrmKey->KeyLabel->text(), QStringLiteral("CTRL+O"));
    // The dialog points to the local hotkey, so it has to go before that object leaves its scope;
    // cleanup() then finds a null pointer.
    delete FrmKey;
}

// Why the hotkey is not active, in the interface language: shown on opening the dialog, and again
// when OK tries a combination that fails the same way.
void TestHotkeyDialogs::notActiveTextFollowsLanguage_data()
{
    using Status = GlobalHotkey::Status;
    QTest::addColumn<int>("language");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("combination"); // empty: no key, named "this hotkey"
    QTest::addColumn<QString>("expected");
    const QString combination = QStringLiteral("Ctrl+Alt+K");
    QTest::newRow("English, no key")
        << 1 << Status::NoKey << QString()
        << QStringLiteral("This hotkey is not active: this keyboard has no such key.");
    QTest::newRow("English, taken")
        << 1 << Status::Taken << combination
        << QStringLiteral("Ctrl+Alt+K is not active: another program uses it. Choose another one.");
    QTest::newRow("English, no X11")
        << 1 << Status::Unsupported << combination
        << QStringLiteral("Ctrl+Alt+K is not active: global hotkeys need an X11 session.");
    QTest::newRow("German, no key")
        << 7 << Status::NoKey << QString()
        << QStringLiteral("Dieses Tastenkürzel ist nicht aktiv: Diese Tastatur hat keine solche "
                          "Taste.");
    QTest::newRow("German, taken")
        << 7 << Status::Taken << combination
        << QStringLiteral("Ctrl+Alt+K ist nicht aktiv: Ein anderes "
                          "Programm verwendet es. Wählen Sie ein anderes.");
    QTest::newRow("Russian, no X11")
        << 8 << Status::Unsupported << combination
        << QStringLiteral("Ctrl+Alt+K не действует: глобальным сочетаниям клавиш нужен сеанс X11.");
    QTest::newRow("Japanese, no key")
        << 10 << Status::NoKey << QString()
        << QStringLiteral(
               "このホットキーは有効ではありません：このキーボードにはそのキーがありません。");
    QTest::newRow("Arabic, taken")
        << 12 << Status::Taken << combination
        << QStringLiteral("Ctrl+Alt+K غير نشط: يستخدمه برنامج آخر. اختر مفتاحًا آخر.");
    QTest::newRow("Tagalog, no key")
        << 25 << Status::NoKey << QString()
        << QStringLiteral(
               "Hindi aktibo ang hotkey na ito: walang ganitong key ang keyboard na ito.");
}

void TestHotkeyDialogs::notActiveTextFollowsLanguage()
{
    QFETCH(int, language);
    QFETCH(GlobalHotkey::Status, status);
    QFETCH(QString, combination);
    QFETCH(QString, expected);
    Settings().UiLang = language;
    FakeGlobalHotkey failed;
    const Shortcut value = ParseShortcut(combination);
    failed.taken << value;
    failed.unsupported = status == GlobalHotkey::Status::Unsupported;
    failed.registerShortcut(value);
    QCOMPARE(failed.status(), status);
    QCOMPARE(HotkeyProblemText(status, combination, language), expected);

    FrmKey = new TFrmKey(&failed);
    FrmKey->show();
    QVERIFY(QTest::qWaitForWindowExposed(FrmKey));
    QVERIFY(statusLabel(FrmKey)->isVisible());
    // The stored value is still Ctrl+O from init(), so the combination named in the text has to
    // come from the hotkey itself.
    QCOMPARE(statusLabel(FrmKey)->text(), expected);

    if (status == GlobalHotkey::Status::Taken) {
        // The label already shows the expected text; clearing it proves that OK writes the text
        // anew.
        statusLabel(FrmKey)->clear();
        QTest::keyClick(FrmKey->HotKey1, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        FrmKey->OkBtn->click();
        QVERIFY(FrmKey && FrmKey->isVisible());
        QCOMPARE(statusLabel(FrmKey)->text(), expected);
    }
    delete FrmKey;
}

void TestHotkeyDialogs::cancelChangesNothing()
{
    openKeyDialog();
    QTest::keyClick(FrmKey->HotKey1, Qt::Key_K, Qt::ControlModifier);
    FrmKey->CancelBtn->click();
    QTRY_VERIFY(!FrmKey);
    QCOMPARE(ReadSettingString(HotkeyName), QStringLiteral("Ctrl+O"));
    // Besides the unchanged setting, the captured combination was never tried, so there was
    // nothing to undo.
    QVERIFY(m_hotkey->attempts.isEmpty());
}

// Plain Esc still cancels and plain Enter still presses OK instead of being captured as Alt+Esc
// or Alt+Enter.
void TestHotkeyDialogs::dialogKeysKeepTheirMeaning()
{
    openKeyDialog();
    // The key goes to the capture field, which has to let it through to the dialog.
    QTest::keyClick(FrmKey->HotKey1, Qt::Key_Escape);
    QTRY_VERIFY(!FrmKey);
    QVERIFY(m_hotkey->attempts.isEmpty());

    openKeyDialog();
    QTest::keyClick(FrmKey->HotKey1, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(FrmKey->KeyLabel->text(), QStringLiteral("Ctrl+L"));
    // Enter must accept the captured Ctrl+L and not replace it with a capture of its own.
    QTest::keyClick(FrmKey->HotKey1, Qt::Key_Return);
    QTRY_VERIFY(!FrmKey);
    QCOMPARE(ReadSettingString(HotkeyName), QStringLiteral("Ctrl+L"));
}

// The languages written from right to left, with two others for comparison.
void TestHotkeyDialogs::onlyMessageReadsRightToLeft_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("English") << 1 << false;
    QTest::newRow("Arabic") << 12 << true;
    QTest::newRow("Hebrew") << 14 << true;
    QTest::newRow("Persian") << 39 << true;
    QTest::newRow("Yiddish") << 52 << true;
    QTest::newRow("German") << 7 << false;
}

void TestHotkeyDialogs::onlyMessageReadsRightToLeft()
{
    QFETCH(int, language);
    QFETCH(bool, rightToLeft);
    Settings().UiLang = language;
    openKeyDialog();
    // The offset within a block is the same in each language: the title is 1106 in English and
    // 12106 in Arabic.
    const int base = 1000 * language;
    QCOMPARE(FrmKey->windowTitle(), LoadText(base + 106));
    QCOMPARE(FrmKey->MsgLabel->text(), LoadText(base + 128));
    QCOMPARE(FrmKey->OkBtn->text(), LoadText(base + 122));
    QCOMPARE(FrmKey->CancelBtn->text(), LoadText(base + 123));
    // Two empty texts would compare equal above, so a missing one is caught here.
    QVERIFY(!FrmKey->MsgLabel->text().isEmpty());
    if (language == 1)
        QCOMPARE(FrmKey->MsgLabel->text(), QStringLiteral("Set quick hotkey to minimize "
                                                          "translation window.Please press any "
                                                          "hotkey you want."));
    QCOMPARE(FrmKey->MsgLabel->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The dialog and its other parts stay left to right, which keeps the buttons in place and
    // combinations such as Ctrl+O readable.
    QCOMPARE(FrmKey->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(FrmKey->KeyLabel->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(FrmKey->OkBtn->layoutDirection(), Qt::LeftToRight);
}

void TestHotkeyDialogs::aboutTextsFollowLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 1;
    QTest::newRow("German") << 7;
    QTest::newRow("Arabic") << 12;
    QTest::newRow("Japanese") << 10;
}

void TestHotkeyDialogs::aboutTextsFollowLanguage()
{
    QFETCH(int, language);
    Settings().UiLang = language;
    // Assigned to the shared pointer, so that cleanup() deletes the box even after a failed check.
    FrmLogo = new TFrmLogo;
    FrmLogo->show();
    const int base = 1000 * language;
    QCOMPARE(FrmLogo->windowTitle(), LoadText(base + 111));
    QCOMPARE(FrmLogo->WebLabel->text(), LoadText(base + 110));
    QCOMPARE(FrmLogo->OkBtn->text(), LoadText(base + 122));
    QVERIFY(!FrmLogo->WebLabel->text().isEmpty());
    if (language == 1)
        QCOMPARE(FrmLogo->WebLabel->text(), QStringLiteral("Website"));
    // The same in every language, and always left to right.
    QCOMPARE(FrmLogo->VerLabel1->text(), QStringLiteral("Lexorant 2.0"));
    QCOMPARE(FrmLogo->VerLabel2->text(), QStringLiteral("Lexorant 2.0"));
    // Without a website of its own the link names the documentation.
    QCOMPARE(FrmLogo->WebLinkLabel->text(),
             WebsiteAddress().isEmpty() ? LoadText(base + 345) : WebsiteAddress());
    QVERIFY(!FrmLogo->CopyLabel->text().isEmpty());
    QCOMPARE(FrmLogo->layoutDirection(), Qt::LeftToRight);
    // The two labels hold the same text one pixel apart, so a change to the place or the text of
    // one has to be made to both.
    QCOMPARE(FrmLogo->VerLabel1->pos(), FrmLogo->VerLabel2->pos() + QPoint(1, 0));
    QCOMPARE(FrmLogo->focusWidget(), FrmLogo->OkBtn);
}

void TestHotkeyDialogs::aboutLinkOpensWebsiteAndStaysOpen()
{
    QList<QUrl> opened;
    // Records the address instead of starting a browser; the true it returns stands for a
    // successful opening.
    SetWebsiteOpenerForTests([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    FrmLogo = new TFrmLogo;
    FrmLogo->show();
    QVERIFY(QTest::qWaitForWindowExposed(FrmLogo));
    QTest::mouseClick(FrmLogo->WebLinkLabel, Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{WebsiteUrl()});
    QVERIFY(FrmLogo && FrmLogo->isVisible());
    QTest::mouseClick(FrmLogo->WebLabel, Qt::LeftButton);
    // The caption beside the link is not a link itself, so the count stays at 1.
    QCOMPARE(opened.size(), 1);

    // Until there is a website the link leads to the README; a failure to open it is said.
    if (WebsiteAddress().isEmpty()) {
        QVERIFY(WebsiteUrl().isLocalFile());
        QVERIFY(WebsiteUrl().toLocalFile().endsWith(QLatin1String("/README.md")));
    }
    QStringList errors;
    // The hook collects the message that would otherwise open a box and wait for a click. It
    // captures a local list, so it is removed right after the one click that needs it.
    Application::setErrorBoxHook([&errors](const QString &text) { errors << text; });
    SetWebsiteOpenerForTests([](const QUrl &) { return false; });
    QTest::mouseClick(FrmLogo->WebLinkLabel, Qt::LeftButton);
    Application::setErrorBoxHook(nullptr);
    // The message names a local file by its path and anything else by its full address.
    const QUrl url = WebsiteUrl();
    QCOMPARE(errors, QStringList{QStringLiteral("Cannot open \"%1\".")
                                     .arg(url.isLocalFile() ? url.toLocalFile() : url.toString())});
    QVERIFY(FrmLogo && FrmLogo->isVisible());
}

void TestHotkeyDialogs::aboutClosesAndClearsReference()
{
    bool seenWhileOpen = false;
    // Open() does not return while the box is up, so the click is queued beforehand and runs in
    // the event loop of the box.
    QTimer::singleShot(0, [&seenWhileOpen] {
        // The result goes into a variable because a failing QVERIFY here would leave only the
        // lambda and not the test.
        seenWhileOpen = FrmLogo && FrmLogo->isVisible() && FrmLogo->isModal();
        if (FrmLogo)
            FrmLogo->OkBtn->click();
    });
    TFrmLogo::Open(nullptr);
    QVERIFY(seenWhileOpen);
    QTRY_VERIFY(!FrmLogo);
}

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    // Set before the application and the settings exist, so the hotkeys stored by the tests stay
    // out of the user's configuration.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    Application app(argc, argv);
    // The tests read and write stored values throughout, so without settings the run ends with an
    // error code.
    if (!OpenSettings())
        return 1;
    TestHotkeyDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkeydialogs.moc"
