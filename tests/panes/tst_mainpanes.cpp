// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/StringTable.h"
#include "panes/DialogSeam.h"
#include "panes/PaneTools.h"
#include "panes/TextFileDialog.h"

#include <QComboBox>
#include <QFontDialog>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The pane tools as the main window offers them: its buttons and menu entry reach the shared
// tools with the right pane, and the interface language reaches the file dialogs.
class TestMainPanes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fileDialogsFollowTheInterfaceLanguage();
    void buttonsWorkOnTheirOwnPane();
    void fileOpenAndSaveRoundTrip();

private:
    std::unique_ptr<QTemporaryDir> m_config;
    // Built anew for each test, after the settings it starts from.
    std::unique_ptr<TFrmMain> m_window;
    // Texts the program would have shown in error boxes; filled by the hook that init() sets.
    QStringList m_errors;
};

void TestMainPanes::init()
{
    // Settings of a fresh start in English, kept in a folder of the test's own.
    m_config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    // Comes after the environment variable, which has to point to the new folder before the
    // settings are opened, and before the defaults, which replace whatever was loaded.
    QVERIFY(OpenSettings());
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 3;
    m_window = std::make_unique<TFrmMain>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_errors.clear();
    // The hook keeps a pointer to this test, so cleanup() has to take it out. It replaces the box,
    // which would otherwise wait for a click.
    Application::setErrorBoxHook([this](const QString &text) { m_errors << text; });
}

void TestMainPanes::cleanup()
{
    // Both hooks go first, since they refer to objects of the finished test. Then the window goes
    // while the settings are still open, and the folder last.
    DialogSeam::setAnswer(nullptr);
    Application::setErrorBoxHook(nullptr);
    m_window.reset();
    CloseSettings();
    m_config.reset();
}

void TestMainPanes::fileDialogsFollowTheInterfaceLanguage()
{
    TextFileDialog *dialogs[] = {m_window->OpenTextFileDialog1, m_window->SaveTextFileDialog1};
    for (TextFileDialog *dialog : dialogs) {
        QCOMPARE(dialog->Encodings().size(), EncodingCount);
        // Entries count from 0 and texts from 1: entry 11 is the twelfth encoding, text 1000 + 200
        // + 12.
        QCOMPARE(dialog->Encodings().value(11), LoadText(1212));
        // -1 means that no encoding has been picked yet.
        QCOMPARE(dialog->EncodingIndex(), -1);
        // An arbitrary choice that has to survive the language switch below, where new labels
        // replace the old ones.
        dialog->setEncodingIndex(4);
    }
    m_window->UiChangeProc(7); // German
    for (TextFileDialog *dialog : dialogs) {
        QStringList german;
        // German is language 7, so its encoding names are the texts 7201 and up.
        for (int e = 1; e <= EncodingCount; ++e)
            german << LoadText(7000 + 200 + e);
        QCOMPARE(dialog->Encodings(), german);
        // Labels and patterns take turns, separated by "|". The labels are translated, the
        // patterns stay.
        QCOMPARE(dialog->Filter(), QStringLiteral("Textdatei(*.txt)|*.txt|Alle Dateien(*.*)|*.*"));
        QCOMPARE(dialog->EncodingIndex(), 4);
    }
}

void TestMainPanes::buttonsWorkOnTheirOwnPane()
{
    m_window->Memo1->setPlainText(QStringLiteral("upper"));
    m_window->Memo2->setPlainText(QStringLiteral("lower"));
    m_window->NewBtn2->click();
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("upper"));
    QCOMPARE(m_window->Memo2->toPlainText(), QString());
    // Clearing is an edit: Undo brings the text back.
    m_window->UndoBtn2->click();
    QCOMPARE(m_window->Memo2->toPlainText(), QStringLiteral("lower"));
    // Emptied again, so that the paste below has to bring the whole text of the lower pane.
    m_window->Memo2->clear();

    m_window->Memo1->selectAll();
    m_window->CopyBtn1->click();
    m_window->PasteBtn2->click();
    QCOMPARE(m_window->Memo2->toPlainText(), QStringLiteral("upper"));
    // Copying left the upper pane's selection in place, so Cut takes the whole text without
    // selecting again.
    m_window->CutBtn1->click();
    QCOMPARE(m_window->Memo1->toPlainText(), QString());
    m_window->UndoBtn1->click();
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("upper"));

    // The font dialog opened from the lower pane changes only that pane.
    const QFont upperFont = m_window->Memo1->font();
    // The answer runs in place of the open dialog: it makes the choice a person would make and
    // returns the button pressed.
    DialogSeam::setAnswer([](QDialog &dialog) {
        static_cast<QFontDialog &>(dialog).setCurrentFont(
            QFont(QStringLiteral("DejaVu Serif"), 15));
        return int(QDialog::Accepted);
    });
    m_window->FontBtn2->click();
    QCOMPARE(m_window->Memo2->font().pointSize(), 15);
    QCOMPARE(m_window->Memo1->font(), upperFont);
}

void TestMainPanes::fileOpenAndSaveRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cyrillic.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xcf\xf0\xe8\xe2\xe5\xf2\n\xec\xe8\xf0"); // "Привет\nмир" in 1251
    file.close();

    // Counts the file dialogs, to show that the menu entry and the button opened one each.
    int dialogs = 0;
    DialogSeam::setAnswer([&](QDialog &dialog) {
        ++dialogs;
        auto &files = static_cast<TextFileDialog &>(dialog);
        // Entry 10 is windows-1251, in which the byte CF is П.
        files.findChild<QComboBox *>(QStringLiteral("EncodingBox"))->setCurrentIndex(10);
        files.selectFile(path);
        return int(QDialog::Accepted);
    });
    // File, Open does what the upper pane's Open button does.
    m_window->N101->trigger();
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("Привет\nмир"));
    // Emptied first, so the text found after the button's click can only come from the second
    // reading.
    m_window->Memo1->clear();
    m_window->OpenBtn1->click();
    QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("Привет\nмир"));
    QCOMPARE(dialogs, 2);
    QCOMPARE(m_window->Memo2->toPlainText(), QString());

    // A new text in the lower pane is saved with this system's line end, LF.
    m_window->Memo2->setPlainText(QStringLiteral("мир\nмир"));
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    // Takes the place of the answer above, so saving picks the new file name and no longer counts
    // in "dialogs".
    DialogSeam::setAnswer([&](QDialog &dialog) {
        auto &files = static_cast<TextFileDialog &>(dialog);
        files.findChild<QComboBox *>(QStringLiteral("EncodingBox"))->setCurrentIndex(10);
        files.selectFile(saved);
        return int(QDialog::Accepted);
    });
    m_window->SaveBtn2->click();
    QFile back(saved);
    QVERIFY(back.open(QIODevice::ReadOnly));
    // Compared as bytes: three letters of one byte each, a bare LF and three letters, with no mark
    // in front.
    QCOMPARE(back.readAll(), QByteArray("\xec\xe8\xf0\n\xec\xe8\xf0"));
    // Checked last, so it covers both readings and the saving.
    QCOMPARE(m_errors, QStringList());
}

// The main window needs the program's Application, so QTEST_MAIN will not do. It is created before
// the test and destroyed after it.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestMainPanes test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainpanes.moc"
