// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/StringTable.h"

#include <QtTest>

#include <set>

// The texts of the 52 interface languages: every id of the layout holds a sound text in the
// script of its language, nothing else is there, and the texts fixed by the product are exact.
class TestInterfaceTexts : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests in the order of declaration. A slot whose name ends
    // in _data is not a test itself: it runs first and fills the table whose rows the slot of the
    // same name without _data then takes one at a time. Renaming one of a pair without the other
    // breaks that link.
    void everyLanguage_data();
    void everyLanguage();
    void englishIsExact();
    void nativeAndFrenchNames();
    void spotChecks_data();
    void spotChecks();
};

namespace {

using Scripts = QList<QChar::Script>;

// The order matters as well as the values: englishIsExact() pairs entry i here with entry i of its
// own text array, so index 9 is offset 113, "Open". An offset added here needs its English text at
// the same place there.
const QList<int> InterfaceOffsets = {101, 102, 103, 104, 105, 106, 110, 111, 112,
                                     113, 114, 115, 116, 117, 118, 119, 120, 121,
                                     122, 123, 124, 125, 126, 127, 128, 136};

// Language names, the base interface texts, those added since (every text that English has) and
// encoding names.
bool inLayout(int offset)
{
    // An offset is the part of an id below 1000: id 8116 is language 8, offset 116. The first
    // three groups are required whatever the table holds. The last group follows the English
    // texts, so one English text added at a new offset above 101 makes that offset required in
    // every other language. For English itself this clause accepts any text from 102 to 999, so
    // stray English texts are only noticed at lower offsets.
    return (offset >= 1 && offset <= LanguageCount) || InterfaceOffsets.contains(offset) ||
           (offset >= 201 && offset < 201 + EncodingCount) ||
           (offset > 101 && offset <= 999 && !LoadText(1000 + offset).isEmpty());
}

// The part of an encoding label after its word and qualifier: " (1251,windows-1251)".
QString codePageSuffix(const QString &label)
{
    // The search runs from the end because a translated label may have a blank before its
    // qualifier too: "Кириллица (Windows) (1251,windows-1251)" must give " (1251,windows-1251)",
    // not the part from "(Windows)" on. The leading blank belongs to the result. A label without "
    // (" gives a null string.
    const int at = label.lastIndexOf(QLatin1String(" ("));
    return at < 0 ? QString() : label.mid(at);
}

// Latin-script words that every language's encoding labels keep as they are.
QString withoutEncodingQualifiers(QString text)
{
    // The match is exact, including case and brackets, and blanks around a qualifier stay:
    // "Кириллица (Windows)" becomes "Кириллица ". That does no harm, since the script check looks
    // at letters only. The text is taken by value, so the caller's string is unchanged.
    for (const char *qualifier : {"(Windows)", "(Shift-JIS)", "(GB2312)", "(BIG5)"})
        text.remove(QLatin1String(qualifier));
    return text;
}

// Why a text is not written in the given scripts, or the empty text. Letters of the common
// and inherited scripts (marks, prolonged sound marks, modifier apostrophes) go with any script.
QString scriptProblem(const QString &text, const Scripts &scripts)
{
    bool ownLetter = false;
    // Going through UTF-32 makes a letter outside the basic plane one code point instead of two
    // surrogates, which would not be recognised as letters.
    const QList<uint> points = text.toUcs4();
    for (uint c : points) {
        // Digits, punctuation, blanks and combining marks are not letters and are never a problem,
        // whatever script they belong to.
        if (!QChar::isLetter(c))
            continue;
        const QChar::Script script = QChar::script(c);
        if (scripts.contains(script))
            ownLetter = true;
        else if (script != QChar::Script_Common && script != QChar::Script_Inherited)
            return QStringLiteral("letter U+%1 is of another script")
                .arg(c, 4, 16, QLatin1Char('0'))
                .toUpper();
    }
    // A text with no foreign letter can still fail here: "..." or a text made only of common
    // letters shows nothing of the language's own script.
    return ownLetter ? QString() : QStringLiteral("has no letter of its script");
}

} // namespace

void TestInterfaceTexts::everyLanguage_data()
{
    // The column names and types must match the QFETCH lines in everyLanguage(), and each row must
    // supply its values in this column order.
    QTest::addColumn<int>("k");
    QTest::addColumn<Scripts>("scripts");
    QTest::addColumn<QStringList>("latinAllowed"); // whole texts that may stay in Latin letters

    const Scripts latin = {QChar::Script_Latin};
    const Scripts cyrillic = {QChar::Script_Cyrillic};
    const Scripts han = {QChar::Script_Han};
    const Scripts arabic = {QChar::Script_Arabic};
    const Scripts hebrew = {QChar::Script_Hebrew};
    const struct
    {
        // The language number, which is also the thousands part of its ids and the offset of its
        // name in every language: 8 gives the ids 8000 to 8999, and German's name for Russian is
        // 7008.
        int k;
        // Used only in the label of the test row; no check depends on it.
        const char *name;
        // A letter of any one of these scripts counts as the language's own, so Japanese may mix
        // three of them freely.
        Scripts scripts;
        // Compared with the whole text, not with words in it: "OK" alone passes for Japanese, but
        // a longer text containing those Latin letters still fails.
        QStringList latinAllowed;
    } rows[] = {
        {1, "en", latin, {}},
        {2, "fr", latin, {}},
        {3, "es", latin, {}},
        {4, "zh-CN", han, {}},
        {5, "zh-TW", han, {}},
        {6, "pt", latin, {}},
        {7, "de", latin, {}},
        {8, "ru", cyrillic, {}},
        {9, "it", latin, {}},
        // Japanese desktop software keeps "OK" in Latin letters.
        {10,
         "ja",
         {QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana},
         {QStringLiteral("OK")}},
        {11, "ko", {QChar::Script_Hangul}, {}},
        {12, "ar", arabic, {}},
        {13, "hi", {QChar::Script_Devanagari}, {}},
        {14, "iw", hebrew, {}},
        {15, "af", latin, {}},
        {16, "sq", latin, {}},
        {17, "be", cyrillic, {}},
        {18, "bg", cyrillic, {}},
        {19, "ca", latin, {}},
        {20, "hr", latin, {}},
        {21, "cs", latin, {}},
        {22, "da", latin, {}},
        {23, "nl", latin, {}},
        {24, "et", latin, {}},
        {25, "tl", latin, {}},
        {26, "fi", latin, {}},
        {27, "gl", latin, {}},
        {28, "el", {QChar::Script_Greek}, {}},
        {29, "hu", latin, {}},
        {30, "is", latin, {}},
        {31, "id", latin, {}},
        {32, "ga", latin, {}},
        {33, "lv", latin, {}},
        {34, "lt", latin, {}},
        {35, "mk", cyrillic, {}},
        {36, "ms", latin, {}},
        {37, "mt", latin, {}},
        {38, "no", latin, {}},
        {39, "fa", arabic, {}},
        {40, "pl", latin, {}},
        {41, "ro", latin, {}},
        {42, "sr", cyrillic, {}},
        {43, "sk", latin, {}},
        {44, "sl", latin, {}},
        {45, "sw", latin, {}},
        {46, "sv", latin, {}},
        {47, "th", {QChar::Script_Thai}, {}},
        {48, "tr", latin, {}},
        {49, "uk", cyrillic, {}},
        {50, "vi", latin, {}},
        {51, "cy", latin, {}},
        {52, "yi", hebrew, {}},
    };
    for (const auto &row : rows) {
        // Gives labels such as "08 ru", which can be named on the command line to run one language
        // alone.
        QTest::addRow("%02d %s", row.k, row.name) << row.k << row.scripts << row.latinAllowed;
    }
}

// Checks all the texts of one language and gathers every problem before failing, so a single run
// lists everything to be corrected in that language.
void TestInterfaceTexts::everyLanguage()
{
    QFETCH(int, k);
    QFETCH(Scripts, scripts);
    QFETCH(QStringList, latinAllowed);

    QStringList problems;
    // The text and the problem go into one arg() call so that they are filled in together. With
    // two separate calls, a "%3" inside a translated text would be taken for the place of the
    // problem.
    auto report = [&](int offset, const QString &problem) {
        problems << QStringLiteral("%1 \"%2\": %3")
                        .arg(1000 * k + offset)
                        .arg(LoadText(1000 * k + offset), problem);
    };

    // Covers the whole block of the language, including the gaps between the groups, so that stray
    // texts are found too. The upper limit stops just short of the next language's ids.
    for (int offset = 0; offset < 1000; ++offset) {
        const QString text = LoadText(1000 * k + offset);
        if (!inLayout(offset)) {
            if (!text.isEmpty())
                report(offset, QStringLiteral("is outside the layout"));
            continue;
        }
        // An empty result counts as no text at all. The loop must move on here, because front()
        // and back() below need at least one character.
        if (text.isEmpty()) {
            report(offset, QStringLiteral("is missing"));
            continue;
        }
        if (text.front().isSpace() || text.back().isSpace())
            report(offset, QStringLiteral("has leading or trailing blanks"));
        if (text.contains(QLatin1Char('&')))
            report(offset, QStringLiteral("has an accelerator mark"));
        // size() counts UTF-16 units, so a character outside the basic plane counts as two. A text
        // of exactly 134 passes.
        if (text.size() > 134)
            report(offset, QStringLiteral("is longer than 134 characters"));
        // Composed form means "é" is one code point rather than "e" plus an accent. The two look
        // alike on screen but compare as different strings, which would upset the exact
        // comparisons in the other tests.
        if (text.normalized(QString::NormalizationForm_C) != text)
            report(offset, QStringLiteral("is not in normal form C"));

        // These four labels, such as "UTF-8", are the same in every language. They skip the script
        // check, which would reject their Latin letters in Russian or Thai.
        if (offset >= 201 && offset <= 204) {
            if (text != LoadText(1000 + offset))
                report(offset, QStringLiteral("differs from the English label"));
            continue;
        }
        QString ownPart = text;
        // The remaining encoding labels have a translated name followed by the code page part of
        // the English label, unchanged. For Russian 8211 the suffix comes from 1211,
        // "Cyrillic(Windows) (1251,windows-1251)". Equal sizes mean that only the suffix is there
        // and the name is lacking.
        if (offset >= 205 && offset < 201 + EncodingCount) {
            const QString suffix = codePageSuffix(LoadText(1000 + offset));
            if (!text.endsWith(suffix) || text.size() == suffix.size()) {
                report(offset, QStringLiteral("does not end in \"%1\" after a name").arg(suffix));
                continue;
            }
            // Only the translated name goes on to the script check, since the suffix and the
            // qualifiers are in Latin letters in every language. The suffix can be cut by length
            // because the text is known by now to end in it.
            ownPart = withoutEncodingQualifiers(text.chopped(suffix.size()));
        }
        if (!latinAllowed.contains(ownPart)) {
            const QString problem = scriptProblem(ownPart, scripts);
            if (!problem.isEmpty())
                report(offset, problem);
        }
    }

    if (LoadText(1000 * k + k) != LoadText(1000 * k + k).trimmed())
        report(k, QStringLiteral("native name is not trimmed"));
    // insert() reports false when the name is already in the set, so the later of two equal names
    // is the one reported. Names that are absent are all empty, so from the second one on they are
    // reported here as well.
    std::set<QString> names;
    for (int n = 1; n <= LanguageCount; ++n) {
        if (!names.insert(LoadText(1000 * k + n)).second)
            report(n, QStringLiteral("names two languages"));
    }
    // Problems are reported one per line.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// The other languages are measured against English: it decides which added offsets are required,
// the first four encoding labels and the code page suffixes. Fixing its texts here keeps a wrong
// English entry from quietly becoming the standard.
void TestInterfaceTexts::englishIsExact()
{
    // Sorted by language number, with number n at index n - 1. The loop below runs to
    // LanguageCount, so the array needs at least that many entries or it is read past its end.
    const char *const names[] = {"English",
                                 "French",
                                 "Spanish",
                                 "Chinese (Simplified)",
                                 "Chinese (Traditional)",
                                 "Portuguese",
                                 "German",
                                 "Russian",
                                 "Italian",
                                 "Japanese",
                                 "Korean",
                                 "Arabic",
                                 "Hindi",
                                 "Hebrew",
                                 "Afrikaans",
                                 "Albanian",
                                 "Belarusian",
                                 "Bulgarian",
                                 "Catalan",
                                 "Croatian",
                                 "Czech",
                                 "Danish",
                                 "Dutch",
                                 "Estonian",
                                 "Filipino",
                                 "Finnish",
                                 "Galician",
                                 "Greek",
                                 "Hungarian",
                                 "Icelandic",
                                 "Indonesian",
                                 "Irish",
                                 "Latvian",
                                 "Lithuanian",
                                 "Macedonian",
                                 "Malay",
                                 "Maltese",
                                 "Norwegian",
                                 "Persian",
                                 "Polish",
                                 "Romanian",
                                 "Serbian",
                                 "Slovak",
                                 "Slovenian",
                                 "Swahili",
                                 "Swedish",
                                 "Thai",
                                 "Turkish",
                                 "Ukrainian",
                                 "Vietnamese",
                                 "Welsh",
                                 "Yiddish"};
    for (int n = 1; n <= LanguageCount; ++n)
        QCOMPARE(LoadText(1000 + n), QString::fromLatin1(names[n - 1]));

    // One text for each entry of InterfaceOffsets, in the same order: the last, "Restore window",
    // belongs to offset 136 and so to id 1136.
    const char *const texts[] = {
        "File",
        "Languages",
        "Options",
        "Help",
        "Exit",
        "Set hotkey",
        "Website",
        "About",
        "Exchange",
        "Open",
        "Save",
        "Clear",
        "Cut",
        "Copy",
        "Paste",
        "Undo",
        "Font",
        "Print",
        "OK",
        "Cancel",
        "Translate",
        "Translate from",
        "Translate to",
        "Translating...",
        "Set quick hotkey to minimize translation window.Please press any hotkey you want.",
        "Restore window"};
    for (int i = 0; i < InterfaceOffsets.size(); ++i)
        QCOMPARE(LoadText(1000 + InterfaceOffsets[i]), QString::fromLatin1(texts[i]));

    // Entry e - 1 is the label with id 1200 + e: the eleventh, for Cyrillic, is 1211. The first
    // four have no code page part, which is why everyLanguage() handles offsets 201 to 204
    // separately.
    const char *const encodings[] = {"UTF16_LE",
                                     "UTF16_BE",
                                     "UTF-8",
                                     "UTF-7",
                                     "Thai (874,Thai)",
                                     "Japanese(Shift-JIS) (932,shift-jis)",
                                     "Simplified Chinese(GB2312) (936,gb2312)",
                                     "Korean (949,Unified Hangul Code)",
                                     "Traditional Chinese(BIG5) (950,big5)",
                                     "Central Europe(Windows) (1250,windows-1250)",
                                     "Cyrillic(Windows) (1251,windows-1251)",
                                     "Latin(Windows) (1252,windows-1252)",
                                     "Greek(Windows) (1253,windows-1253)",
                                     "Turkish(Windows) (1254,windows-1254)",
                                     "Hebrew(Windows) (1255,windows-1255)",
                                     "Arabic(Windows) (1256,windows-1256)",
                                     "Baltic(Windows) (1257,windows-1257)",
                                     "Vietnamese(Windows) (1258,windows-1258)"};
    // QCOMPARE leaves the test at the first difference, so later labels are not compared until
    // that one is right.
    for (int e = 1; e <= EncodingCount; ++e)
        QCOMPARE(LoadText(1200 + e), QString::fromLatin1(encodings[e - 1]));
}

void TestInterfaceTexts::nativeAndFrenchNames()
{
    // Each language's name in itself, by language number. The literals hold letters beyond
    // Latin-1, so they are read as UTF-8, and this source file must stay in that encoding.
    const char *const natives[] = {"English",
                                   "français",
                                   "español",
                                   "中文(简体)",
                                   "中文(繁體)",
                                   "português",
                                   "Deutsch",
                                   "русский",
                                   "Italiano",
                                   "日本語",
                                   "한국어",
                                   "العربية",
                                   "हिन्दी",
                                   "עברית",
                                   "Afrikaans",
                                   "Shqip",
                                   "Беларуская",
                                   "български",
                                   "català",
                                   "hrvatski",
                                   "česky",
                                   "Dansk",
                                   "Nederlands",
                                   "eesti",
                                   "Filipino",
                                   "suomi",
                                   "galego",
                                   "Ελληνικά",
                                   "magyar",
                                   "íslensku",
                                   "Bahasa Indonesia",
                                   "Gaeilge",
                                   "latviešu",
                                   "lietuvių",
                                   "македонски",
                                   "Bahasa Malaysia",
                                   "Malti",
                                   "norsk (bokmål)",
                                   "پارسی",
                                   "polski",
                                   "Română",
                                   "српски",
                                   "slovenčina",
                                   "slovenščina",
                                   "Kiswahili",
                                   "svenska",
                                   "ภาษาไทย",
                                   "Türkçe",
                                   "українська",
                                   "Tiếng Việt",
                                   "Cymraeg",
                                   "אידיש"};
    // A language's own name has its number in both parts of the id: German is 7007, "Deutsch", and
    // Japanese is 10010.
    for (int n = 1; n <= LanguageCount; ++n)
        QCOMPARE(LoadText(1000 * n + n), QString::fromUtf8(natives[n - 1]));

    const struct
    {
        // A full id, not an offset: 2104 is language 2, offset 104, the French text for "Help".
        int id;
        const char *text;
    } french[] = {{2001, "anglais"}, {2002, "français"}, {2003, "espagnol"}, {2101, "Fichier"},
                  {2102, "Langues"}, {2103, "Options"},  {2104, "Aider"},    {2124, "Traduire"}};
    for (const auto &fixed : french)
        QCOMPARE(LoadText(fixed.id), QString::fromUtf8(fixed.text));
}

// everyLanguage() can tell that a text is in the right script but not that it is the right word.
// These samples compare whole texts from several scripts, and would show texts that were shifted
// to a neighbouring id or damaged in their encoding.
void TestInterfaceTexts::spotChecks_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    const struct
    {
        // Becomes the label of the row in the test output, so it should be different for each row.
        const char *row;
        // Language number times 1000 plus the offset: 40212 is Polish (40) with encoding label
        // 212, and 13052 is the Hindi name of language 52. Ukrainian 49122 must be written in
        // Cyrillic letters, as that language has no Latin text allowed in everyLanguage().
        int id;
        const char *text;
    } rows[] = {
        // Latin
        {"German name of English", 7001, "Englisch"},
        {"German Open", 7113, "Öffnen"},
        {"Spanish OK", 3122, "Aceptar"},
        {"Polish Latin code page", 40212, "Łaciński (Windows) (1252,windows-1252)"},
        {"Vietnamese Cancel", 50123, "Hủy"},
        {"Italian names follow the capitalised native name", 9002, "Francese"},
        {"Danish name of Norwegian", 22038, "Bokmål"},
        {"Filipino name of Ukrainian", 25049, "Ukrainian"},
        // Cyrillic
        {"Russian Cut", 8116, "Вырезать"},
        {"Russian Cyrillic code page", 8211, "Кириллица (Windows) (1251,windows-1251)"},
        {"Serbian name of German", 42007, "немачки"},
        {"Ukrainian OK", 49122, "ОК"},
        // Greek
        {"Greek Cancel", 28123, "Άκυρο"},
        {"Greek name of Greek encoding", 28213, "Ελληνικά (Windows) (1253,windows-1253)"},
        // Han, kana, Hangul
        {"Simplified Chinese Paste", 4118, "粘贴"},
        {"Traditional Chinese Copy", 5117, "複製"},
        {"Simplified Chinese name of Traditional Chinese", 4005, "繁体中文"},
        {"Simplified Chinese GB2312 label", 4207, "简体中文(GB2312) (936,gb2312)"},
        {"Japanese name of French", 10002, "フランス語"},
        {"Japanese OK", 10122, "OK"},
        {"Korean Undo", 11119, "실행 취소"},
        // Arabic script
        {"Arabic OK", 12122, "موافق"},
        {"Persian Translate", 39124, "ترجمه"},
        // Hebrew script
        {"Hebrew Cancel", 14123, "ביטול"},
        {"Hebrew name of English", 14001, "אנגלית"},
        {"Yiddish name of Turkish", 52048, "טערקיש"},
        // Devanagari and Thai
        {"Hindi Open", 13113, "खोलें"},
        {"Hindi name of Yiddish", 13052, "यिडिश"},
        {"Thai Translate", 47124, "แปล"},
        {"Thai name of Japanese", 47010, "ญี่ปุ่น"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.row) << row.id << QString::fromUtf8(row.text);
}

// Runs once for each row, so one wrong text does not keep the others from being compared.
void TestInterfaceTexts::spotChecks()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QCOMPARE(LoadText(id), text);
}

// Supplies main() with a QCoreApplication, so the tests need no display. The .moc include after it
// is required because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestInterfaceTexts)
#include "tst_interfacetexts.moc"
