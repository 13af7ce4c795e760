// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SettingsFile.h"
#include "core/AppError.h"

#include <QStringEncoder>
#include <QtTest>

// Checks how registry-style settings are kept as .reg text: what the writer produces, what the
// reader accepts or refuses, and how stored values become integers and strings. Table tests take
// their rows from the function of the same name ending in _data, and the helpers below build raw
// value bytes and small one-value files. Most paths go through SettingsFile in a circle, from
// setValue to serialise to parse and back, so a loss on either side shows up as a difference. The
// last two tests leave files aside and feed values straight to the conversion functions, which
// report failure by throwing AppError.
Q_DECLARE_METATYPE(RegValue)

namespace {

const QString Key = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Tavrel\\Lexorant\\CurrentVersion");

// Takes ints so that rows can list values such as 0xab without a cast each; every item is cut to
// one byte, and zeros are kept as data.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list) {
        out.append(static_cast<char>(b));
    }
    return out;
}

QByteArray fileWith(const QString &valueLine)
{
    return QStringLiteral("Windows Registry Editor Version 5.00\n\n[%1]\n%2\n")
        .arg(Key, valueLine)
        .toUtf8();
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in this order, calling
// each _data slot to fill the table before the test it belongs to.
class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void valueRoundTrip_data();
    void valueRoundTrip();
    void readsWhatRegeditWrites();
    void rewriteKeepsEverythingElse();
    void damagedFilesNeverRewriteDifferently();
    void parseErrors_data();
    void parseErrors();
    void integerReads_data();
    void integerReads();
    void textReads_data();
    void textReads();
};

void TestSettingsFile::valueRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<RegValue>("value");
    QTest::addColumn<QString>("line"); // the line the writer makes (its first line, if wrapped)

    QTest::newRow("dword") << "UiLang" << DwordValue(1) << R"("UiLang"=dword:00000001)";
    // The top bit is set, so a writer that went through a signed number would show it here.
    QTest::newRow("dword all bits") << "N" << DwordValue(0xffffffffu) << R"("N"=dword:ffffffff)";
    QTest::newRow("text") << "Hotkey" << TextValue("Ctrl+O") << R"("Hotkey"="Ctrl+O")";
    QTest::newRow("empty text") << "Hotkey" << TextValue("") << R"("Hotkey"="")";
    // Quotes and backslashes get a backslash in front, in the name as well as in the text.
    QTest::newRow("escapes") << R"(a"b\c)" << TextValue(R"(C:\x "y" \)")
                             << R"("a\"b\\c"="C:\\x \"y\" \\")";
    QTest::newRow("trailing backslash") << "P" << TextValue("end\\") << R"("P"="end\\")";
    QTest::newRow("not Latin") << "Name" << TextValue(QStringLiteral("中文 עברית 😀"))
                               << QStringLiteral("\"Name\"=\"中文 עברית 😀\"");
    // An empty name stands for the key's default value, which is written as a bare @ without
    // quotes.
    QTest::newRow("default value") << "" << TextValue("x") << R"(@="x")";
    // Three characters and the terminating zero make four UTF-16LE units, hence eight bytes. Only
    // plain text has a quoted form, so this type goes out as hex with its type number.
    QTest::newRow("expandable text") << "Path" << TextValue("%A%", RegType::ExpandSz)
                                     << R"("Path"=hex(2):25,00,41,00,25,00,00,00)";
    QTest::newRow("binary") << "B" << RegValue{RegType::Binary, bytes({0, 0xab, 0xff})}
                            << R"("B"=hex:00,ab,ff)";
    QTest::newRow("empty binary") << "B" << RegValue{RegType::Binary, {}} << R"("B"=hex:)";
    QTest::newRow("none") << "Z" << RegValue{RegType::None, bytes({1})} << R"("Z"=hex(0):01)";
    // The type number in the brackets is hexadecimal: b is 11.
    QTest::newRow("qword") << "Q" << RegValue{RegType::Qword, bytes({1, 2, 3, 4, 5, 6, 7, 8})}
                           << R"("Q"=hex(b):01,02,03,04,05,06,07,08)";
    QTest::newRow("big-endian dword")
        << "D" << RegValue{RegType::DwordBigEndian, bytes({0, 0, 0, 7})}
        << R"("D"=hex(5):00,00,00,07)";
    // The dword: form stands for exactly four bytes. Data of another size has to be written as
    // hex(4), or its length would change on the way back.
    QTest::newRow("short dword") << "D" << RegValue{RegType::Dword, bytes({7, 0})}
                                 << R"("D"=hex(4):07,00)";
    QTest::newRow("long dword") << "D" << RegValue{RegType::Dword, bytes({1, 2, 3, 4, 5})}
                                << R"("D"=hex(4):01,02,03,04,05)";
    QTest::newRow("type number above 9")
        << "T" << RegValue{0x1234abcd, bytes({9})} << R"("T"=hex(1234abcd):09)";
    // A quoted text has to fit on one line, so a line break forces the byte form, here with type 1
    // for plain text.
    QTest::newRow("text with line break")
        << "M" << TextValue("a\nb") << R"("M"=hex(1):61,00,0a,00,62,00,00,00)";
    // The explicit length of 3 is needed because a conversion without it would stop at the zero
    // and leave just "a".
    QTest::newRow("text with inner zero") << "M" << TextValue(QString::fromUtf8("a\0b", 3))
                                          << R"("M"=hex(1):61,00,00,00,62,00,00,00)";
    // Reading a quoted text adds a terminator, so 61,00 written as "a" would come back as
    // 61,00,00,00. The byte form keeps the difference.
    QTest::newRow("text without terminator")
        << "M" << RegValue{RegType::Sz, bytes({0x61, 0})} << R"("M"=hex(1):61,00)";
    QTest::newRow("text of odd size")
        << "M" << RegValue{RegType::Sz, bytes({0x61, 0, 0})} << R"("M"=hex(1):61,00,00)";
    // The unit d800 has no partner and cannot be encoded in UTF-8, so quoted text would lose it.
    QTest::newRow("lone surrogate")
        << "M" << RegValue{RegType::Sz, bytes({0x00, 0xd8, 0, 0})} << R"("M"=hex(1):00,d8,00,00)";
    QByteArray longData;
    for (int i = 0; i < 100; ++i) {
        longData.append(static_cast<char>(i));
    }
    // The start "List"=hex(7): takes 14 characters and each item with its comma takes 3. With 21
    // items and the backslash the line has 14 + 63 + 1 = 78 characters; one more item would make
    // 81, over the limit of 80.
    QTest::newRow("long list wraps")
        << "List" << RegValue{RegType::MultiSz, longData}
        << R"("List"=hex(7):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\)";
}

// Writes one value into an empty file, checks the text line by line, then parses that text and
// expects the same name, type and bytes, and the same text when written again.
void TestSettingsFile::valueRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(RegValue, value);
    QFETCH(QString, line);

    SettingsFile file;
    QVERIFY(file.setValue(Key, name, value));
    const QByteArray text = file.serialise();
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("Windows Registry Editor Version 5.00"));
    QCOMPARE(lines.value(2), u'[' + Key + u']');
    QCOMPARE(lines.value(3), line);
    // Runs over the continuation lines too, which the comparison with the expected first line does
    // not cover.
    for (const QString &l : lines) {
        QVERIFY2(l.size() <= 80, qPrintable(l));
    }

    QString error;
    const auto parsed = SettingsFile::parse(text, &error);
    // A failed check returns from the test, so the result is not dereferenced below when parsing
    // failed.
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(parsed->valueNames(Key), QStringList{name});
    QCOMPARE(parsed->value(Key, name), std::optional<RegValue>(value));
    QCOMPARE(parsed->serialise(), text);
}

// A file as regedit exports it: UTF-16LE with a byte order mark, CRLF line ends, hex lists wrapped
// with a trailing backslash and two blanks of indent.
void TestSettingsFile::readsWhatRegeditWrites()
{
    // The first key has no values and must still be listed as a section. In the file the Hotkey
    // text ends in two backslashes, which stand for one.
    const QString exported = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Tavrel]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Tavrel\\Lexorant\\CurrentVersion]\r\n"
        "\"UiLang\"=dword:00000002\r\n"
        "\"Hotkey\"=\"Shift+Ctrl+\\\\\"\r\n"
        "\"Endpoint\"=\"http://127.0.0.1:2738\"\r\n"
        "\"Home\"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,4c,00,\\\r\n"
        "  45,00,25,00,00,00\r\n"
        "\"Recent\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
        "\"Blob\"=hex:de,ad,be,ef\r\n"
        "@=\"default\"\r\n"
        "\r\n");
    // The encoder writes no byte order mark unless asked to, so the mark is put in front by hand.
    QByteArray utf16 = QByteArray("\xff\xfe", 2);
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    utf16 += QByteArray(encoder.encode(exported));

    // The same content as UTF-16LE with a mark, as plain UTF-8 and as UTF-8 with a mark must parse
    // alike.
    for (const QByteArray &fileBytes :
         {utf16, exported.toUtf8(), "\xef\xbb\xbf" + exported.toUtf8()}) {
        QString error;
        const auto file = SettingsFile::parse(fileBytes, &error);
        QVERIFY2(file, qPrintable(error));
        QCOMPARE(file->sections(), (QStringList{"HKEY_CURRENT_USER\\SOFTWARE\\Tavrel", Key}));
        // Names keep their spelling and their order in the file, and the @ line appears under the
        // empty name.
        QCOMPARE(file->valueNames(Key),
                 (QStringList{"UiLang", "Hotkey", "Endpoint", "Home", "Recent", "Blob", ""}));
        QCOMPARE(file->value(Key, "UiLang"), std::optional<RegValue>(DwordValue(2)));
        QCOMPARE(file->value(Key, "Hotkey"), std::optional<RegValue>(TextValue("Shift+Ctrl+\\")));
        // Asking for "home" finds "Home", and the next check does the same with the key in lower
        // case: lookups ignore case for both. The wrapped list must also join into one value, with
        // %USERPROFILE% left unexpanded.
        QCOMPARE(file->value(Key, "home"),
                 std::optional<RegValue>(TextValue("%USERPROFILE%", RegType::ExpandSz)));
        QCOMPARE(file->value(Key.toLower(), "RECENT")->type, RegType::MultiSz);
        QCOMPARE(file->value(Key, "Blob"), std::optional<RegValue>(RegValue{
                                               RegType::Binary, bytes({0xde, 0xad, 0xbe, 0xef})}));
        QCOMPARE(file->value(Key, ""), std::optional<RegValue>(TextValue("default")));
        QVERIFY(!file->value(Key, "Missing"));
    }
}

void TestSettingsFile::rewriteKeepsEverythingElse()
{
    const QByteArray original = "Windows Registry Editor Version 5.00\n"
                                "\n"
                                "; kept by hand\n"
                                "\n"
                                "[HKEY_CURRENT_USER\\Other]\n"
                                "\"UiLang\"=dword:00000009\n"
                                "\n"
                                "[" +
                                Key.toUtf8() +
                                "]\n"
                                "\"Future\"=hex(b):01,00,00,00,00,00,00,00\n"
                                "; a note\n"
                                "\"uilang\"=dword:00000003\n"
                                "\"Hotkey\"=\"Alt+F1\"\n"
                                "\n";
    auto file = SettingsFile::parse(original);
    QVERIFY(file);
    // Without a change the output is the input byte for byte, comments and blank lines included.
    QCOMPARE(file->serialise(), original);

    // Matches the existing "uilang" line regardless of case and replaces just its data, keeping
    // the spelling. The UiLang under the other key must stay 9.
    QVERIFY(file->setValue(Key, "UiLang", DwordValue(5)));
    // A new value goes directly after the last value of its key, before the blank line that ends
    // the section.
    QVERIFY(file->setValue(Key, "ToLang", DwordValue(1)));
    const QByteArray rewritten = file->serialise();
    // Works on a copy because replace changes the array it is called on.
    const QByteArray expected =
        QByteArray(original)
            .replace("\"uilang\"=dword:00000003", "\"uilang\"=dword:00000005")
            .replace("\"Hotkey\"=\"Alt+F1\"\n",
                     "\"Hotkey\"=\"Alt+F1\"\n\"ToLang\"=dword:00000001\n");
    QCOMPARE(rewritten, expected);

    // A later duplicate replaces the earlier value, as an import would.
    const auto duplicate = SettingsFile::parse(fileWith("\"A\"=dword:00000001\n\"a\"=\"x\""));
    QVERIFY(duplicate);
    // The name keeps its first spelling, A, while the data comes from the later line.
    QCOMPARE(duplicate->valueNames(Key), QStringList{"A"});
    QCOMPARE(duplicate->value(Key, "A"), std::optional<RegValue>(TextValue("x")));

    // Names that a line of this format cannot hold are refused.
    SettingsFile refused;
    QVERIFY(!refused.setValue(Key, "two\nlines", DwordValue(1)));
    QVERIFY(!refused.setValue("", "A", DwordValue(1)));
    // A refused call must not leave an empty section behind either.
    QVERIFY(refused.sections().isEmpty());
}

// Whatever a damaged or hand-edited file parses to, writing it out and reading it back must give
// the same values, and a second rewrite the same bytes.
void TestSettingsFile::damagedFilesNeverRewriteDifferently()
{
    // Holds one of each construct for the edits to hit: a number, escaped text, a wrapped hex
    // list, a default value, a comment and a second key.
    const QByteArray seed = "Windows Registry Editor Version 5.00\n\n[" + Key.toUtf8() +
                            "]\n\"UiLang\"=dword:00000001\n\"Hotkey\"=\"C\\\\t\\\"x\\\"\"\n"
                            "\"P\"=hex(2):25,00,41,00,\\\n  25,00,00,00\n@=\"\"\n; note\n"
                            "[HKEY_CURRENT_USER\\Other]\n\"B\"=hex:01,02\n";
    const char characters[] = "\"\\=[]:,;@()\n\r 0123abfxdwordhex\x00\xc3\xa9";
    // Subtracting 1 drops the literal's own terminator but keeps the zero byte inside it, which is
    // one of the characters to try.
    const QByteArray alphabet(characters, sizeof characters - 1);
    // The fixed seed gives the same edits on each run, so a failure can be repeated.
    QRandomGenerator random(20261215);
    int parsed = 0;
    for (int round = 0; round < 5000; ++round) {
        QByteArray text = seed;
        // Makes one to three edits, since bounded(3) yields 0 to 2. Each replaces, inserts or
        // removes a single byte, so the text cannot become empty.
        for (int edits = 1 + random.bounded(3); edits > 0; --edits) {
            const int at = random.bounded(int(text.size()));
            const char c = alphabet[random.bounded(int(alphabet.size()))];
            switch (random.bounded(3)) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(at, c);
                break;
            default:
                text.remove(at, 1);
            }
        }
        const auto file = SettingsFile::parse(text);
        // Refusing a damaged file is a valid outcome; the checks below concern those that were
        // accepted.
        if (!file) {
            continue;
        }
        ++parsed;
        // This output is not compared with the damaged text, only with what a second pass makes of
        // it.
        const QByteArray once = file->serialise();
        const auto again = SettingsFile::parse(once);
        QVERIFY2(again, text.constData());
        QCOMPARE(again->sections(), file->sections());
        for (const QString &section : file->sections()) {
            QCOMPARE(again->valueNames(section), file->valueNames(section));
            for (const QString &name : file->valueNames(section)) {
                QCOMPARE(again->value(section, name), file->value(section, name));
            }
        }
        QCOMPARE(again->serialise(), once);
    }
    // Guards against a test that passes because nearly everything was refused: more than 250 of
    // the 5000 rounds must get as far as the comparisons.
    QVERIFY(parsed > 250);
}

// The second column is a piece of text the error message must contain: the line number, or the
// encoding when the bytes cannot be decoded.
void TestSettingsFile::parseErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("where");

    QTest::newRow("no header") << QByteArray("[" + Key.toUtf8() + "]\n") << "line 1";
    QTest::newRow("old header") << QByteArray("REGEDIT4\n") << "line 1";
    QTest::newRow("value before any key")
        << QByteArray("Windows Registry Editor Version 5.00\n\"A\"=dword:1\n") << "line 2";
    QTest::newRow("bad key line") << QByteArray("Windows Registry Editor Version 5.00\n[Key\n")
                                  << "line 2";
    // Nine digits are refused even though the number itself, 1, would fit.
    QTest::newRow("dword too long") << fileWith("\"A\"=dword:000000001") << "line 4";
    QTest::newRow("dword not hex") << fileWith("\"A\"=dword:0000000g") << "line 4";
    QTest::newRow("dword empty") << fileWith("\"A\"=dword:") << "line 4";
    QTest::newRow("dword signed") << fileWith("\"A\"=dword:-1") << "line 4";
    QTest::newRow("unterminated text") << fileWith("\"A\"=\"abc") << "line 4";
    // The file holds "C:\" here, where the backslash escapes the last quote and leaves the text
    // open.
    QTest::newRow("escaped closing quote") << fileWith("\"A\"=\"C:\\\"") << "line 4";
    QTest::newRow("junk after text") << fileWith("\"A\"=\"abc\" x") << "line 4";
    QTest::newRow("unterminated name") << fileWith("\"A=dword:1") << "line 4";
    QTest::newRow("bare name") << fileWith("A=dword:1") << "line 4";
    QTest::newRow("no equals sign") << fileWith("\"A\" dword:1") << "line 4";
    // In .reg files a lone minus sign asks for the value to be deleted, which is refused here as
    // an error.
    QTest::newRow("deletion") << fileWith("\"A\"=-") << "line 4";
    QTest::newRow("bad hex byte") << fileWith("\"A\"=hex:0g") << "line 4";
    // Hexadecimal 100 is 256, one more than a byte can hold.
    QTest::newRow("hex byte too wide") << fileWith("\"A\"=hex:100") << "line 4";
    QTest::newRow("empty hex item") << fileWith("\"A\"=hex:01,,02") << "line 4";
    QTest::newRow("bad hex type") << fileWith("\"A\"=hex(z):01") << "line 4";
    QTest::newRow("hex type without colon") << fileWith("\"A\"=hex(2)01") << "line 4";
    // Removing the final line break makes the backslash the last byte of the file, so no line
    // follows to continue the list.
    QTest::newRow("continuation past the end")
        << fileWith("\"A\"=hex:01,\\").chopped(1) << "line 4";
    // The bytes ff fe count as a byte order mark only at the start of the file; here they are
    // simply invalid UTF-8.
    QTest::newRow("not text") << QByteArray("Windows Registry Editor Version 5.00\n\xff\xfe\xfd")
                              << "UTF-8";
    // After the mark come two whole units and one spare byte. The length is given because the
    // literal contains zeros.
    QTest::newRow("odd UTF-16") << QByteArray("\xff\xfeW\0i\0n", 7) << "UTF-16";
    // The bytes de de form the unit dede, a low surrogate without a high one before it.
    QTest::newRow("lone surrogate in UTF-16")
        << QByteArray("\xff\xfeW\0\xde\xdei\0", 8) << "UTF-16";
}

void TestSettingsFile::parseErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, where);
    QString error;
    QVERIFY(!SettingsFile::parse(text, &error));
    QVERIFY2(error.contains(where), qPrintable(error));
}

// The rows show that size is judged before type: more than four bytes gives the "get data" error
// whatever the type, and a wrong type is named only when the data fits. A row with an error text
// has a result of 0 that is not compared.
void TestSettingsFile::integerReads_data()
{
    QTest::addColumn<std::optional<RegValue>>("value");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");

    const QString get = QStringLiteral("Failed to get data for 'UiLang'");
    const QString type = QStringLiteral("Invalid data type for 'UiLang'");
    QTest::newRow("dword") << std::optional(DwordValue(99)) << 99 << "";
    // The bits are read as a signed number, so fffffffe is -2.
    QTest::newRow("negative") << std::optional(DwordValue(0xfffffffeu)) << -2 << "";
    // Bytes are little-endian and missing high ones count as zero: 34 12 gives 0x1234, and no
    // bytes at all give 0.
    QTest::newRow("short dword") << std::optional(RegValue{RegType::Dword, bytes({0x34, 0x12})})
                                 << 0x1234 << "";
    QTest::newRow("empty dword") << std::optional(RegValue{RegType::Dword, {}}) << 0 << "";
    QTest::newRow("missing") << std::optional<RegValue>() << 0 << get;
    QTest::newRow("long dword") << std::optional(RegValue{RegType::Dword, bytes({1, 0, 0, 0, 0})})
                                << 0 << get;
    // Two characters and the terminator take 6 bytes, too many; the single character in the next
    // row takes 4 and so reaches the type check.
    QTest::newRow("long text") << std::optional(TextValue("12")) << 0 << get;
    QTest::newRow("short text") << std::optional(TextValue("1")) << 0 << type;
    QTest::newRow("empty text") << std::optional(TextValue("")) << 0 << type;
    QTest::newRow("binary of 4 bytes")
        << std::optional(RegValue{RegType::Binary, bytes({1, 0, 0, 0})}) << 0 << type;
    QTest::newRow("big-endian dword")
        << std::optional(RegValue{RegType::DwordBigEndian, bytes({0, 0, 0, 1})}) << 0 << type;
    QTest::newRow("qword") << std::optional(RegValue{RegType::Qword, QByteArray(8, '\0')}) << 0
                           << get;
}

// Each row ends in one of two ways. A normal return requires an empty error column, and an
// exception must carry exactly the expected message, so an unexpected one fails against the empty
// text.
void TestSettingsFile::integerReads()
{
    QFETCH(std::optional<RegValue>, value);
    QFETCH(int, result);
    QFETCH(QString, error);
    try {
        const int got = IntegerFromValue(value, QStringLiteral("UiLang"));
        QVERIFY2(error.isEmpty(), "no error raised");
        QCOMPARE(got, result);
    } catch (const AppError &e) {
        QCOMPARE(e.message(), error);
    }
}

void TestSettingsFile::textReads_data()
{
    QTest::addColumn<std::optional<RegValue>>("value");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    const QString type = QStringLiteral("Invalid data type for 'Hotkey'");
    QTest::newRow("text") << std::optional(TextValue("Ctrl+O")) << "Ctrl+O"
                          << "";
    // Unlike an integer, a missing text is no error and reads as empty.
    QTest::newRow("missing") << std::optional<RegValue>() << ""
                             << "";
    // The length 10 covers the zero and the four characters after it, which the result must leave
    // out.
    QTest::newRow("stops at zero")
        << std::optional(TextValue(QString::fromUtf8("Alt+A\0junk", 10))) << "Alt+A"
        << "";
    QTest::newRow("no terminator") << std::optional(RegValue{RegType::Sz, bytes({0x41, 0})}) << "A"
                                   << "";
    // The third byte is half a unit and is ignored.
    QTest::newRow("odd byte dropped")
        << std::optional(RegValue{RegType::Sz, bytes({0x41, 0, 0x42})}) << "A"
        << "";
    QTest::newRow("expandable, not expanded")
        << std::optional(TextValue("%HOME%", RegType::ExpandSz)) << "%HOME%"
        << "";
    QTest::newRow("dword") << std::optional(DwordValue(1)) << "" << type;
    QTest::newRow("multi text") << std::optional(TextValue("a", RegType::MultiSz)) << "" << type;
    // The type is checked even when there is no data.
    QTest::newRow("binary") << std::optional(RegValue{RegType::Binary, {}}) << "" << type;
}

// Follows the same pattern as integerReads, with the value's name passed in so that it appears in
// the message.
void TestSettingsFile::textReads()
{
    QFETCH(std::optional<RegValue>, value);
    QFETCH(QString, result);
    QFETCH(QString, error);
    try {
        const QString got = TextFromValue(value, QStringLiteral("Hotkey"));
        QVERIFY2(error.isEmpty(), "no error raised");
        QCOMPARE(got, result);
    } catch (const AppError &e) {
        QCOMPARE(e.message(), error);
    }
}

// Starts a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
