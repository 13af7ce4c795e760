// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/LanguagePicker.h"
#include "languages/MenuAccelerators.h"
#include "languages/QtTranslations.h"
#include "languages/StringTable.h"
#include "panes/PaneFontDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

// What switching the interface language does beyond the string table: Qt's own dialog texts,
// the menus' access keys, the pickers' open lists.
class TestUiLanguage : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so a language chosen by one of them does not carry
    // over to the next.
    void init();
    void accelerators_data();
    void accelerators();
    void everyLanguageHasDistinctKeys();
    void qtTranslationsFollow_data();
    void qtTranslationsFollow();
    void pickerListFitsItsNames();
    void fontDialogColoursFollow();

private:
    // Settings folder of the running test. init() puts a new one in its place, which deletes the
    // one before.
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestUiLanguage::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    // Settings() gives a reference to the program's shared settings. The defaults go in first,
    // then the three languages the tests start from; windows are created after this.
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 3;
}

void TestUiLanguage::accelerators_data()
{
    // The captions of one menu level as shown, the English ones in the same order, and the
    // expected result.
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("english");
    QTest::addColumn<QStringList>("marked");
    const QStringList menuBar = {"File", "Languages", "Options", "Help"};
    QTest::newRow("English") << menuBar << menuBar
                             << QStringList{"&File", "&Languages", "&Options", "&Help"};
    // "Save" takes S. "Set hotkey" finds S taken and uses e; "Select" finds both S and e taken and
    // gets l.
    QTest::newRow("taken letters move on")
        << QStringList{"Save", "Set hotkey", "Select"} << QStringList{"Save", "Set", "Select"}
        << QStringList{"&Save", "S&et hotkey", "Se&lect"};
    QTest::newRow("Russian") << QStringList{"Файл", "Языки", "Параметры", "Справка"} << menuBar
                             << QStringList{"&Файл", "&Языки", "&Параметры", "&Справка"};
    // Α and α count as one letter: the first caption takes it, so the second moves on to ρ. The
    // English captions play no part while the caption has a usable letter of its own.
    QTest::newRow("Greek, case-blind") << QStringList{"Αρχείο", "αρχή"} << QStringList{"a", "b"}
                                       << QStringList{"&Αρχείο", "α&ρχή"};
    // Captions in this script get the first letter of the English caption in brackets behind them:
    // "File" gives (&F).
    QTest::newRow("Japanese") << QStringList{"ファイル", "言語", "オプション", "ヘルプ"} << menuBar
                              << QStringList{"ファイル(&F)", "言語(&L)", "オプション(&O)",
                                             "ヘルプ(&H)"};
    QTest::newRow("Arabic has none")
        << QStringList{"ملف", "لغات"} << QStringList{"File", "Lang"} << QStringList{"ملف", "لغات"};
    // Qt takes a single ampersand as the mark of an access key and shows a doubled one as a plain
    // character, so the caption's own has to be doubled.
    QTest::newRow("an ampersand shows")
        << QStringList{"Cut & paste"} << QStringList{"Cut"} << QStringList{"&Cut && paste"};
}

void TestUiLanguage::accelerators()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, english);
    QFETCH(QStringList, marked);
    QCOMPARE(WithAccelerators(captions, english), marked);
}

void TestUiLanguage::everyLanguageHasDistinctKeys()
{
    // Text numbers of captions that are shown together and so compete for letters. A number may
    // stand in several levels, as 110 does, since keys have to differ only within one.
    const QList<QList<int>> levels = {
        {101, 102, 103, 104}, {113, 105}, {106, 307}, {110, 111}, {110, 106, 307, 136, 105}};
    QStringList problems;
    for (int k = 1; k <= LanguageCount; ++k) {
        for (const QList<int> &level : levels) {
            QStringList captions;
            QStringList english;
            for (int m : level) {
                // A language's texts start at 1000 times its number: caption 101 in language 7 is
                // text 7101, and its English partner is 1101.
                captions << LoadText(1000 * k + m);
                english << LoadText(1000 + m);
            }
            QSet<QString> keys;
            const QStringList marked = WithAccelerators(captions, english);
            for (const QString &caption : marked) {
                const qsizetype at = caption.indexOf(QLatin1Char('&'));
                // A caption without a mark is no clash. Whether it needs one is decided below by
                // its script.
                if (at < 0)
                    continue;
                // The character behind the mark, in both forms: "&File" and "ファイル(&F)" give F.
                // Upper case makes &a and &A count as the same key.
                const QString key = caption.mid(at + 1, 1).toUpper();
                if (keys.contains(key))
                    problems << QStringLiteral("%1: %2 twice").arg(k).arg(key);
                keys.insert(key);
            }
            // Languages written in Latin, Cyrillic or Greek letters mark every caption.
            const QChar::Script script = captions.first().at(0).script();
            // The level's first character stands for its script. A key found twice is in the set
            // once, so a clash also makes the set smaller than the list and is reported here with
            // the whole level.
            if ((script == QChar::Script_Latin || script == QChar::Script_Cyrillic ||
                 script == QChar::Script_Greek) &&
                keys.size() != captions.size())
                problems << QStringLiteral("%1: %2").arg(k).arg(marked.join(QLatin1Char('|')));
        }
    }
    // The problems are collected over all languages and levels, so one run shows the full list and
    // not just the first.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestUiLanguage::qtTranslationsFollow_data()
{
    // Number of the interface language, counted from 1.
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("German") << 7 << true << QStringLiteral("Abbrechen");
    QTest::newRow("French") << 2 << true << QStringLiteral("Annuler");
    // "iw" is the older code for Hebrew, while Qt names its translation by "he". This row needs
    // the lookup to get from one to the other.
    QTest::newRow("Hebrew (iw)") << 14 << true << QStringLiteral("ביטול");
    QTest::newRow("Chinese (Traditional)") << 5 << true << QStringLiteral("取消");
    // Follows rows that did load a translation, so the English word also proves that the last one
    // was taken out again.
    QTest::newRow("Swahili: Qt has none") << 45 << false << QStringLiteral("Cancel");
    QTest::newRow("back to English") << 1 << true << QStringLiteral("Cancel");
}

void TestUiLanguage::qtTranslationsFollow()
{
    QFETCH(int, k);
    QFETCH(bool, found);
    QFETCH(QString, cancel);
    TFrmMain window;
    window.UiChangeProc(k);
    // Called directly for its result, which tells whether Qt has a translation for the language.
    QCOMPARE(QtTranslations::apply(k), found);
    // Qt keeps the texts of its standard dialog buttons in the context "QPlatformTheme". With no
    // translation installed, translate() gives the source text back.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    // The program's windows stay left to right whatever Qt's translation says.
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

void TestUiLanguage::pickerListFitsItsNames()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // One window goes through the three languages, so a list width left over from the language
    // before would show.
    for (int k : {8, 1, 26}) {
        window.UiChangeProc(k);
        LanguagePicker *picker = window.LangComboBox1;
        picker->showPopup();
        QAbstractItemView *list = picker->view();
        // The list may appear a little after showPopup() returns, so this polls for it. Its width
        // means nothing before that.
        QTRY_VERIFY(list->isVisible());
        // Measured in the list's own font, which need not be the one of the closed picker.
        const QFontMetrics metrics(list->font());
        int widest = 0;
        for (int i = 0; i < picker->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(picker->itemText(i)));
        // Room for the flag, the longest name and the scroll bar.
        QVERIFY2(list->viewport()->width() >= 24 + widest,
                 qPrintable(QStringLiteral("%1: %2 < %3")
                                .arg(k)
                                .arg(list->viewport()->width())
                                .arg(24 + widest)));
        // Closed before the next language, so the following round opens the list anew with the new
        // names.
        picker->hidePopup();
    }
}

void TestUiLanguage::fontDialogColoursFollow()
{
    TFrmMain window;
    // The colour list is found by its object name, so "ColorBox" must stay as it is in the dialog.
    auto *colours = window.FontDialog1->findChild<QComboBox *>(QStringLiteral("ColorBox"));
    QCOMPARE(colours->itemText(10), QStringLiteral("Red"));
    window.UiChangeProc(7);
    QCOMPARE(colours->itemText(0), QStringLiteral("Fenstertext"));
    QCOMPARE(colours->itemText(10), QStringLiteral("Rot"));
    // Still 17 entries: the switch renames the colours in place and appends nothing, so index 10
    // stays red in both languages.
    QCOMPARE(colours->count(), 17);
    window.UiChangeProc(1);
    QCOMPARE(colours->itemText(10), QStringLiteral("Red"));
}

// A main of its own, since the windows need the program's Application object and not the plain one
// of QTEST_MAIN. It is declared before the test and so outlives it.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestUiLanguage test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uilanguage.moc"
