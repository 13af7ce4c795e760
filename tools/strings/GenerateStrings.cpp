// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the string table's per-language data files, resources/strings/<k>-<code>.txt.
//
//   lexorant_stringgen --texts tools/strings/interface-texts.txt [--texts more.txt ...]
//                      --out resources/strings
//
// The source table may be spread over several files (one per area of the program); their
// sections are merged, and a text given in two places is an error.
//
// Where each text comes from:
//   - language names: CLDR through ICU, in the interface language, unless the source table
//     overrides one ("name.<n>"); the name of a language in itself is the catalogue's native name;
//   - interface texts (offsets 101..199 and 219..999): the source table. Every offset that the
//     English section gives is required in every language, with the same placeholders (%1, %2);
//   - encoding names: the first four are the same everywhere; the others are a script, language or
//     region word (CLDR, or "enc.<offset>", "central" and "baltic" from the source table), the
//     qualifier that the English label carries, and the English label's code page suffix.
// Nothing is written unless every text of every language is present and sound.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <unicode/locdspnm.h>
#include <unicode/ulocdata.h>
#include <unicode/unistr.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Builds one data file per catalogue language in memory and writes the files once the shared error
// list has stayed empty. SourceTable is loaded first; then, for each k from 1 to LanguageCount,
// buildBlock combines its entries with the names from CldrNames into a Block, and render turns
// that into UTF-8 bytes. Problems are collected rather than stopping the run, so one run can
// report many. Taking a text removes it from the table, so leftovers has a meaning only after the
// blocks of all languages are built.
constexpr int LanguageCount = 52;
// Counted in UTF-16 units, as QString::size does: 134 passes checkText, 135 does not.
constexpr int MaxTextLength = 134;

struct Language
{
    const char *file;    // "<k>-<file>.txt"; also the section name in the source table
    const char *english; // for the file header only
    const char *icu;     // ICU locale of the interface language
    const char *subject; // ICU id that CLDR names this language by
    // UTF-8. Its first letter also decides in buildBlock whether the other language names from
    // CLDR are capitalised.
    const char *native;  // the language's fixed name for itself
    bool tightQualifier; // "Name(Windows)" rather than "Name (Windows)"
};

// The catalogue, in LanguageIndex order. Hebrew's service code "iw", Filipino's "tl" and
// Norwegian's "no" are named in CLDR as "he", "fil" and "nb" (Bokmål, the written standard).
const std::array<Language, LanguageCount> Catalogue = {{
    {"en", "English", "en", "en", "English", true},
    {"fr", "French", "fr", "fr", "français", false},
    {"es", "Spanish", "es", "es", "español", false},
    {"zh-CN", "Chinese (Simplified)", "zh_Hans", "zh_Hans", "中文(简体)", true},
    {"zh-TW", "Chinese (Traditional)", "zh_Hant", "zh_Hant", "中文(繁體)", true},
    {"pt", "Portuguese", "pt", "pt", "português", false},
    {"de", "German", "de", "de", "Deutsch", false},
    {"ru", "Russian", "ru", "ru", "русский", false},
    {"it", "Italian", "it", "it", "Italiano", false},
    {"ja", "Japanese", "ja", "ja", "日本語", false},
    {"ko", "Korean", "ko", "ko", "한국어", true},
    {"ar", "Arabic", "ar", "ar", "العربية", false},
    {"hi", "Hindi", "hi", "hi", "हिन्दी", false},
    {"iw", "Hebrew", "he", "he", "עברית", false},
    {"af", "Afrikaans", "af", "af", "Afrikaans", false},
    {"sq", "Albanian", "sq", "sq", "Shqip", false},
    {"be", "Belarusian", "be", "be", "Беларуская", false},
    {"bg", "Bulgarian", "bg", "bg", "български", false},
    {"ca", "Catalan", "ca", "ca", "català", false},
    {"hr", "Croatian", "hr", "hr", "hrvatski", false},
    {"cs", "Czech", "cs", "cs", "česky", false},
    {"da", "Danish", "da", "da", "Dansk", false},
    {"nl", "Dutch", "nl", "nl", "Nederlands", false},
    {"et", "Estonian", "et", "et", "eesti", false},
    {"tl", "Filipino", "fil", "fil", "Filipino", false},
    {"fi", "Finnish", "fi", "fi", "suomi", false},
    {"gl", "Galician", "gl", "gl", "galego", false},
    {"el", "Greek", "el", "el", "Ελληνικά", false},
    {"hu", "Hungarian", "hu", "hu", "magyar", false},
    {"is", "Icelandic", "is", "is", "íslensku", false},
    {"id", "Indonesian", "id", "id", "Bahasa Indonesia", false},
    {"ga", "Irish", "ga", "ga", "Gaeilge", false},
    {"lv", "Latvian", "lv", "lv", "latviešu", false},
    {"lt", "Lithuanian", "lt", "lt", "lietuvių", false},
    {"mk", "Macedonian", "mk", "mk", "македонски", false},
    {"ms", "Malay", "ms", "ms", "Bahasa Malaysia", false},
    {"mt", "Maltese", "mt", "mt", "Malti", false},
    {"no", "Norwegian", "nb", "nb", "norsk (bokmål)", false},
    {"fa", "Persian", "fa", "fa", "پارسی", false},
    {"pl", "Polish", "pl", "pl", "polski", false},
    {"ro", "Romanian", "ro", "ro", "Română", false},
    {"sr", "Serbian", "sr", "sr", "српски", false},
    {"sk", "Slovak", "sk", "sk", "slovenčina", false},
    {"sl", "Slovenian", "sl", "sl", "slovenščina", false},
    {"sw", "Swahili", "sw", "sw", "Kiswahili", false},
    {"sv", "Swedish", "sv", "sv", "svenska", false},
    {"th", "Thai", "th", "th", "ภาษาไทย", false},
    {"tr", "Turkish", "tr", "tr", "Türkçe", false},
    {"uk", "Ukrainian", "uk", "uk", "українська", false},
    {"vi", "Vietnamese", "vi", "vi", "Tiếng Việt", false},
    {"cy", "Welsh", "cy", "cy", "Cymraeg", false},
    {"yi", "Yiddish", "yi", "yi", "אידיש", false},
}};

// The interface texts every language has had from the start; the English section may add others.
const std::array<int, 26> BaseInterfaceOffsets = {101, 102, 103, 104, 105, 106, 110, 111, 112,
                                                  113, 114, 115, 116, 117, 118, 119, 120, 121,
                                                  122, 123, 124, 125, 126, 127, 128, 136};
constexpr int FirstEncodingOffset = 201;
constexpr int LastEncodingOffset = 218;

bool isInterfaceOffset(int offset)
{
    return offset >= 101 && offset <= 999 &&
           (offset < FirstEncodingOffset || offset > LastEncodingOffset);
}

// How the word of an encoding label is found when the source table gives none.
enum class WordSource { Language, Dialect, Script, Table };

// One encoding label, put together as word, qualifier and suffix. The suffix brings its own
// leading blank, while the blank before the qualifier depends on the language's tightQualifier.
struct Encoding
{
    int offset;
    WordSource source;
    const char *key;       // ICU language/dialect id, script code, or source-table key
    const char *qualifier; // written after the word, may be empty
    const char *suffix;    // the code page suffix, the same in every language
};

// These take offsets 201 to 204, ahead of the entries of Encodings.
const char *const FixedEncodings[] = {"UTF16_LE", "UTF16_BE", "UTF-8", "UTF-7"};

// Must stay in offset order without gaps: buildBlock appends the labels in this order, and render
// numbers them 201 + position without looking at offset.
const std::array<Encoding, 14> Encodings = {{
    {205, WordSource::Language, "th", "", " (874,Thai)"},
    {206, WordSource::Language, "ja", "(Shift-JIS)", " (932,shift-jis)"},
    {207, WordSource::Dialect, "zh_Hans", "(GB2312)", " (936,gb2312)"},
    {208, WordSource::Language, "ko", "", " (949,Unified Hangul Code)"},
    {209, WordSource::Dialect, "zh_Hant", "(BIG5)", " (950,big5)"},
    {210, WordSource::Table, "central", "(Windows)", " (1250,windows-1250)"},
    {211, WordSource::Script, "Cyrl", "(Windows)", " (1251,windows-1251)"},
    {212, WordSource::Script, "Latn", "(Windows)", " (1252,windows-1252)"},
    {213, WordSource::Language, "el", "(Windows)", " (1253,windows-1253)"},
    {214, WordSource::Language, "tr", "(Windows)", " (1254,windows-1254)"},
    {215, WordSource::Language, "he", "(Windows)", " (1255,windows-1255)"},
    {216, WordSource::Language, "ar", "(Windows)", " (1256,windows-1256)"},
    {217, WordSource::Table, "baltic", "(Windows)", " (1257,windows-1257)"},
    {218, WordSource::Language, "vi", "(Windows)", " (1258,windows-1258)"},
}};

// Both classes hold UTF-16, so the units are copied as they are. The length is passed because the
// ICU buffer need not end in a null. Callers test isBogus first, as a bogus string has no buffer
// to read.
QString fromIcu(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

// Works on the first code point, not the first unit, so a letter stored as a surrogate pair is
// replaced whole. Title case differs from upper case for digraph letters: U+01C6 becomes U+01C5,
// not U+01C4. Text in a script without case comes back unchanged.
QString upperFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QList<uint> points = text.toUcs4();
    const char32_t first = points.first();
    const char32_t title = QChar::toTitleCase(first);
    if (title == first)
        return text;
    return QString::fromUcs4(&title, 1) + text.mid(QChar::requiresSurrogates(first) ? 2 : 1);
}

// True for "français", false for "Deutsch" and also for scripts without case, such as Arabic or
// Chinese.
bool startsLower(const QString &text)
{
    return !text.isEmpty() && text.at(0).isLower();
}

// The source table: one section per interface language ("[fr]"), lines "<key><TAB><text>".
class SourceTable
{
public:
    bool load(const QString &path, QStringList &errors)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            errors << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                   file.errorString());
            return false;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QString section;
        QSet<QString> sectionsOfFile;
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            const QString where = QStringLiteral("%1:%2").arg(path).arg(i + 1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                section = line.mid(1, line.size() - 2);
                if (sectionsOfFile.contains(section))
                    errors << where + QStringLiteral(": section [%1] appears twice").arg(section);
                sectionsOfFile.insert(section);
                m_sections[section];
                continue;
            }
            const int tab = line.indexOf(QLatin1Char('\t'));
            if (section.isEmpty() || tab <= 0) {
                errors << where + QStringLiteral(": expected [section] or <key><TAB><text>");
                continue;
            }
            const QString key = line.left(tab);
            if (m_sections[section].contains(key))
                errors << where + QStringLiteral(": %1 is given twice").arg(key);
            m_sections[section].insert(key, line.mid(tab + 1));
        }
        return true;
    }

    // A text as it stands in the table, or the empty text.
    QString text(const QString &section, const QString &key) const
    {
        return m_sections.value(section).value(key);
    }

    // Takes a text out of the table, so that what remains at the end was never asked for.
    QString take(const QString &section, const QString &key)
    {
        // Looked up with find because the [] operator would add an unknown section to the table.
        auto it = m_sections.find(section);
        if (it == m_sections.end())
            return QString();
        // An absent key and an entry with no text both give an empty string, so callers treat the
        // two alike.
        return it->take(key);
    }

    // Whatever no block took: misspelt keys, offsets that are not in use, and the entries of
    // sections that match no catalogue language.
    QStringList leftovers() const
    {
        QStringList result;
        for (auto s = m_sections.cbegin(); s != m_sections.cend(); ++s) {
            for (auto k = s->cbegin(); k != s->cend(); ++k)
                result
                    << QStringLiteral("[%1] %2 is not a text of the table").arg(s.key(), k.key());
        }
        // The order of a QHash is not fixed, so sorting keeps the messages the same from run to
        // run.
        result.sort();
        return result;
    }

    // Stays true after the texts of a section have been taken, since take removes entries but not
    // the section.
    bool hasSection(const QString &section) const { return m_sections.contains(section); }

    // The interface offsets of a section (before any text is taken), in ascending order.
    QList<int> interfaceOffsets(const QString &section) const
    {
        QList<int> offsets;
        const QHash<QString, QString> texts = m_sections.value(section);
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            bool ok = false;
            const int offset = it.key().toInt(&ok);
            if (ok && isInterfaceOffset(offset))
                offsets << offset;
        }
        std::sort(offsets.begin(), offsets.end());
        return offsets;
    }

private:
    // Section name to key to text, holding only what has not been taken yet.
    QHash<QString, QHash<QString, QString>> m_sections;
};

// CLDR's names in one interface language; an empty text where CLDR has none.
class CldrNames
{
public:
    explicit CldrNames(const char *locale)
    {
        // With UDISPCTX_NO_SUBSTITUTE ICU returns a bogus string where it has no name. Without it
        // the bare id would come back and pass for a translated name, and the missing text would
        // go unreported.
        UDisplayContext standard[] = {UDISPCTX_STANDARD_NAMES, UDISPCTX_NO_SUBSTITUTE};
        UDisplayContext dialect[] = {UDISPCTX_DIALECT_NAMES, UDISPCTX_NO_SUBSTITUTE};
        // createInstance hands over ownership, which the unique_ptr takes. The 2 is the number of
        // settings in the array.
        m_standard.reset(icu::LocaleDisplayNames::createInstance(icu::Locale(locale), standard, 2));
        m_dialect.reset(icu::LocaleDisplayNames::createInstance(icu::Locale(locale), dialect, 2));
    }

    // A language by its ICU id, with the dialect names ("Simplified Chinese") for zh_Hans and
    // zh_Hant, which read as one name in every language. Norwegian Bokmål falls back to the
    // name of Norwegian where CLDR lacks the former.
    QString language(const char *id) const
    {
        icu::UnicodeString name;
        m_dialect->localeDisplayName(id, name);
        if (name.isBogus() && qstrcmp(id, "nb") == 0)
            m_dialect->localeDisplayName("no", name);
        return name.isBogus() ? QString() : fromIcu(name);
    }

    QString script(const char *code) const
    {
        icu::UnicodeString name;
        m_standard->scriptDisplayName(code, name);
        return name.isBogus() ? QString() : fromIcu(name);
    }

private:
    std::unique_ptr<icu::LocaleDisplayNames> m_standard;
    std::unique_ptr<icu::LocaleDisplayNames> m_dialect;
};

QString cldrVersion()
{
    UErrorCode status = U_ZERO_ERROR;
    UVersionInfo cldr;
    ulocdata_getCLDRVersion(cldr, &status);
    // Zeroed, so that a failed CLDR query leaves an empty text in the header line rather than
    // stray bytes.
    char cldrText[U_MAX_VERSION_STRING_LENGTH] = {};
    char icuText[U_MAX_VERSION_STRING_LENGTH] = {};
    if (U_SUCCESS(status))
        u_versionToString(cldr, cldrText);
    UVersionInfo icuVersion;
    u_getVersion(icuVersion);
    u_versionToString(icuVersion, icuText);
    return QStringLiteral("CLDR %1 (ICU %2)")
        .arg(QString::fromLatin1(cldrText), QString::fromLatin1(icuText));
}

// Problems of one text as the string table requires it; empty when sound.
QString checkText(const QString &text)
{
    // Comes first because front and back below need a character to look at. The first problem
    // found is the one returned, worded to follow the name of the text in a report.
    if (text.isEmpty())
        return QStringLiteral("is missing");
    if (text.front().isSpace() || text.back().isSpace())
        return QStringLiteral("has leading or trailing blanks");
    if (text.contains(QLatin1Char('&')))
        return QStringLiteral("contains \"&\"");
    if (text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r')))
        return QStringLiteral("contains a tab or line break");
    if (text.size() > MaxTextLength)
        return QStringLiteral("is longer than %1 characters").arg(MaxTextLength);
    // "e" followed by a combining acute accent is refused here, while the single character "é"
    // passes.
    if (text.normalized(QString::NormalizationForm_C) != text)
        return QStringLiteral("is not in Unicode normal form C");
    return QString();
}

// The placeholders of a text ("%1", "%2"), sorted, each once.
QStringList placeholders(const QString &text)
{
    QStringList found;
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && text[i + 1].isDigit())
            found << text.mid(i, 2);
    }
    found.sort();
    found.removeDuplicates();
    return found;
}

// Every interface offset of the table: the base ones and those the English section adds, with
// the English texts' placeholders, which every translation must carry too.
struct InterfaceLayout
{
    QList<int> offsets;
    QHash<int, QStringList> placeholders;
};

struct Block
{
    QStringList names;     // offsets 1..52
    QStringList interface; // InterfaceLayout::offsets
    QStringList encodings; // offsets 201..218
};

// "Chinesisch (vereinfacht)" reads badly before "(GB2312)": "Chinesisch, vereinfacht".
QString withoutParentheses(const QString &word)
{
    const int open = word.indexOf(QLatin1Char('('));
    // Changes a word only if it ends in a parenthesis opened after its start. In the 24 characters
    // of "Chinesisch (vereinfacht)" open is 11, so mid(12, 11) gives "vereinfacht".
    if (open <= 0 || !word.endsWith(QLatin1Char(')')))
        return word;
    return word.left(open).trimmed() + QStringLiteral(", ") +
           word.mid(open + 1, word.size() - open - 2).trimmed();
}

Block buildBlock(int k, const InterfaceLayout &layout, SourceTable &table, QStringList &errors)
{
    const Language &ui = Catalogue[size_t(k - 1)];
    const QString section = QString::fromLatin1(ui.file);
    const CldrNames cldr(ui.icu);
    const QString native = QString::fromUtf8(ui.native);
    // Languages whose own name is capitalised capitalise every language name.
    const bool capitalise = !startsLower(native);
    Block block;
    auto report = [&](const QString &what, const QString &problem) {
        errors << QStringLiteral("[%1] %2 %3").arg(section, what, problem);
    };

    for (int n = 1; n <= LanguageCount; ++n) {
        const Language &language = Catalogue[size_t(n - 1)];
        QString name = table.take(section, QStringLiteral("name.%1").arg(n));
        if (n == k) {
            if (!name.isEmpty())
                report(QStringLiteral("name.%1").arg(n),
                       QStringLiteral("overrides the native name"));
            name = native;
        } else if (name.isEmpty()) {
            name = cldr.language(language.subject);
            if (capitalise)
                name = upperFirst(name);
        }
        if (name.isEmpty())
            report(QStringLiteral("name.%1").arg(n),
                   QStringLiteral("is missing: CLDR has no name for %1").arg(language.english));
        block.names << name;
    }

    for (int offset : layout.offsets) {
        const QString text = table.take(section, QString::number(offset));
        if (text.isEmpty())
            report(QString::number(offset), QStringLiteral("is missing"));
        else if (placeholders(text) != layout.placeholders.value(offset))
            report(QString::number(offset),
                   QStringLiteral("has other placeholders than the English text: ") + text);
        block.interface << text;
    }

    for (const char *fixed : FixedEncodings)
        block.encodings << QString::fromLatin1(fixed);
    for (const Encoding &encoding : Encodings) {
        const QString key = QString::fromLatin1(encoding.key);
        QString word = table.take(section, QStringLiteral("enc.%1").arg(encoding.offset));
        if (encoding.source == WordSource::Table) {
            const QString fromTable = table.take(section, key);
            if (word.isEmpty())
                word = fromTable;
        } else if (word.isEmpty()) {
            if (encoding.source == WordSource::Script)
                word = cldr.script(encoding.key);
            else
                word = withoutParentheses(cldr.language(encoding.key));
        }
        if (word.isEmpty()) {
            report(QStringLiteral("enc.%1").arg(encoding.offset),
                   QStringLiteral("is missing (%1)").arg(key));
            block.encodings << QString();
            continue;
        }
        QString label = upperFirst(word);
        if (*encoding.qualifier) {
            if (!ui.tightQualifier)
                label += QLatin1Char(' ');
            label += QString::fromLatin1(encoding.qualifier);
        }
        block.encodings << label + QString::fromLatin1(encoding.suffix);
    }

    auto checkAll = [&](const QStringList &texts, auto offsetOf) {
        for (int i = 0; i < texts.size(); ++i) {
            if (texts[i].isEmpty())
                continue; // already reported
            const QString problem = checkText(texts[i]);
            if (!problem.isEmpty())
                report(QString::number(offsetOf(i)), problem + QStringLiteral(": ") + texts[i]);
        }
    };
    checkAll(block.names, [](int i) { return i + 1; });
    checkAll(block.interface, [&layout](int i) { return layout.offsets[i]; });
    checkAll(block.encodings, [](int i) { return 201 + i; });
    return block;
}

QByteArray render(int k, const InterfaceLayout &layout, const Block &block, const QString &version)
{
    const Language &ui = Catalogue[size_t(k - 1)];
    QString out;
    QTextStream s(&out);
    s << "# Interface language " << k << ": " << ui.english << ". Each line is an offset within "
      << "the block 1000 x " << k << ", a tab, the text.\n"
      << "# Written by tools/strings/GenerateStrings.cpp from " << version
      << " and tools/strings/interface-texts*.txt: edit those and rerun it, not this file.\n"
      << "# Language names\n";
    for (int i = 0; i < block.names.size(); ++i)
        s << (i + 1) << '\t' << block.names[i] << '\n';
    s << "# Interface texts\n";
    for (int i = 0; i < block.interface.size(); ++i)
        s << layout.offsets[i] << '\t' << block.interface[i] << '\n';
    s << "# Encoding names\n";
    for (int i = 0; i < block.encodings.size(); ++i)
        s << (201 + i) << '\t' << block.encodings[i] << '\n';
    s.flush();
    return out.toUtf8();
}

int usage()
{
    std::fputs("usage: lexorant_stringgen --texts <interface-texts.txt> [--texts <more.txt> ...] "
               "--out <folder>\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QStringList textsPaths;
    QString outDir;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--texts"))
            textsPaths << args[i + 1];
        else if (args[i] == QLatin1String("--out"))
            outDir = args[i + 1];
        else
            return usage();
    }
    if (textsPaths.isEmpty() || outDir.isEmpty() || args.size() % 2 == 0)
        return usage();

    QStringList errors;
    SourceTable table;
    for (const QString &path : textsPaths) {
        if (!table.load(path, errors)) {
            std::fprintf(stderr, "%s\n", qPrintable(errors.join(QLatin1Char('\n'))));
            return 1;
        }
    }
    InterfaceLayout layout;
    layout.offsets = table.interfaceOffsets(QStringLiteral("en"));
    for (int base : BaseInterfaceOffsets) {
        if (!layout.offsets.contains(base))
            layout.offsets << base;
    }
    std::sort(layout.offsets.begin(), layout.offsets.end());
    for (int offset : layout.offsets) {
        layout.placeholders.insert(
            offset, placeholders(table.text(QStringLiteral("en"), QString::number(offset))));
    }
    std::vector<QByteArray> files;
    const QString version = cldrVersion();
    for (int k = 1; k <= LanguageCount; ++k) {
        const QString section = QString::fromLatin1(Catalogue[size_t(k - 1)].file);
        if (!table.hasSection(section))
            errors << QStringLiteral("[%1] has no section in the source table").arg(section);
        files.push_back(render(k, layout, buildBlock(k, layout, table, errors), version));
    }
    errors << table.leftovers();
    if (!errors.isEmpty()) {
        std::fprintf(stderr, "%s\nNothing was written.\n",
                     qPrintable(errors.join(QLatin1Char('\n'))));
        return 1;
    }

    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(QDir::toNativeSeparators(outDir)));
        return 1;
    }
    for (int k = 1; k <= LanguageCount; ++k) {
        const QString name = QStringLiteral("%1-%2.txt")
                                 .arg(k, 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(Catalogue[size_t(k - 1)].file));
        QSaveFile file(QDir(outDir).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(files[size_t(k - 1)]) < 0 ||
            !file.commit()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QDir::toNativeSeparators(file.fileName())),
                         qPrintable(file.errorString()));
            return 1;
        }
    }
    return 0;
}
