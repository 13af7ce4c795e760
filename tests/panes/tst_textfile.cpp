// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppError.h"
#include "languages/StringTable.h"
#include "panes/TextEncoding.h"
#include "panes/TextFile.h"

#include "tests/support/Unprivileged.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison
// against expected bytes fails visibly and a missing file is not mistaken for an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Replaces whatever the file held. The Qt check macros return from the function they stand in, so
// a failure here is recorded but the calling test carries on. The bytes are flushed when file goes
// out of scope, so callers can read the path right after the call.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What iconv makes of text for the given target encoding.
QByteArray iconvBytes(const QString &text, const QString &to)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), to});
    // The input is sent as UTF-8 to match the -f argument. The channel must then be closed: iconv
    // reads until end of input, and without the close waitForFinished would sit out its timeout.
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    // A crash or a non-zero exit code becomes text that no expected file holds, so the failing
    // comparison in roundTripMatchesIconv shows what iconv complained about.
    if (iconv.exitStatus() != QProcess::NormalExit || iconv.exitCode() != 0)
        return QByteArray("<iconv failed: ") + iconv.readAllStandardError() + '>';
    return iconv.readAllStandardOutput();
}

// The message of the AppError that fn throws, or a note that it threw none.
template <typename Fn>
QString errorOf(Fn fn)
{
    // Only AppError is turned into text. Another exception type passes through to the test
    // framework, and a call that succeeds gives the note below, which matches none of the expected
    // messages.
    try {
        fn();
    } catch (const AppError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so that a leftover temporary with a leading dot would show up
    // in the tests that expect a single file.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Qt Test runs the private slots as tests. Where a slot has a partner ending in _data, that one
// runs first to fill a table, and the test slot then runs once per row and picks up the columns
// with QFETCH. The column names and types in each pair must therefore agree.
class TestTextFile : public QObject
{
    Q_OBJECT
private slots:
    void encodingFromIndex_data();
    void encodingFromIndex();
    void unknownConverterIsInvalidCodePage();

    void roundTripMatchesIconv_data();
    void roundTripMatchesIconv();
    void emptyTextWritesOnlyTheMark();
    void unicodeFilesHoldTheseBytes_data();
    void unicodeFilesHoldTheseBytes();
    void unrepresentableBecomesQuestionMark_data();
    void unrepresentableBecomesQuestionMark();

    void decodeFile_data();
    void decodeFile();
    void cp1258SavesWhatItRead_data();
    void cp1258SavesWhatItRead();
    void utf8WithMarkComesBackByteForByte();

    void readErrors_data();
    void readErrors();
    void createErrors_data();
    void createErrors();
    void readOnlyFileSystem();
    void fullDiskKeepsOldFile();
    void saveReplacesAndKeepsPermissions();
    void oversizeFileIsRefused();
};

void TestTextFile::encodingFromIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("mark");
    const QByteArray locale = LocaleCodeset();
    // The position in this list is the index under test, 0 to 17, so the order matters. The second
    // value is the mark expected at the start of a file, empty for encodings that write none. The
    // other tests here pass the same numbers, for example 2 for UTF-8, 11 for windows-1252 and 17
    // for windows-1258.
    const QList<QPair<QByteArray, QByteArray>> table = {
        {"UTF-16LE", "\xFF\xFE"},  {"UTF-16BE", "\xFE\xFF"},
        {"UTF-8", "\xEF\xBB\xBF"}, {"UTF-7", ""},
        {"windows-874-2000", ""},  {"windows-31j", ""},
        {"windows-936-2000", ""},  {"windows-949-2000", ""},
        {"windows-950-2000", ""},  {"windows-1250", ""},
        {"windows-1251", ""},      {"windows-1252", ""},
        {"windows-1253", ""},      {"windows-1254", ""},
        {"windows-1255", ""},      {"windows-1256", ""},
        {"windows-1257", ""},      {"windows-1258", ""},
    };
    // An index outside the list must fall back to the codeset of the locale, with no mark. The
    // rows try the nearest value on each side, -1 and 18, and the lowest int there is.
    QTest::newRow("-1 (nothing chosen)") << -1 << locale << QByteArray();
    for (int i = 0; i < table.size(); ++i)
        QTest::addRow("%d %s", i, table[i].first.constData())
            << i << table[i].first << table[i].second;
    QTest::newRow("18 (past the end)") << 18 << locale << QByteArray();
    QTest::newRow("INT_MIN") << std::numeric_limits<int>::min() << locale << QByteArray();
}

void TestTextFile::encodingFromIndex()
{
    QFETCH(int, index);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, mark);
    const TextEncoding encoding = EncodingFromIndex(index);
    QCOMPARE(encoding.name(), name);
    QCOMPARE(encoding.byteOrderMark(), mark);
}

void TestTextFile::unknownConverterIsInvalidCodePage()
{
    // The returned encoding is of no interest here; the call has to throw, and errorOf gives back
    // the message.
    QCOMPARE(errorOf([] { TextEncoding::fromName("windows-9999"); }),
             QStringLiteral("Invalid code page"));
}

// The sample texts break their lines with CR LF because reading turns a lone LF or CR into that
// pair. A sample with lone breaks would not come back equal to what was written.
void TestTextFile::roundTripMatchesIconv_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iconvName");
    // Covers one to four byte UTF-8 sequences, a character that needs a surrogate pair in UTF-16,
    // an empty line, and a last line without a line end.
    const QString mixed = QStringLiteral("Hello, Привет, 你好 😀\r\nzweite Zeile\r\n\r\nend");
    QTest::newRow("UTF16_LE") << 0 << mixed << "UTF-16LE";
    QTest::newRow("UTF16_BE") << 1 << mixed << "UTF-16BE";
    QTest::newRow("UTF-8") << 2 << mixed << "UTF-8";
    QTest::newRow("UTF-7") << 3 << QStringLiteral("Gr\u00FC\u00DFe aus K\u00F6ln\r\n日本語 text")
                           << "UTF-7";
    QTest::newRow("874 Thai") << 4 << QStringLiteral("ภาษาไทย\r\nสวัสดีครับ") << "CP874";
    // Mixes characters of two bytes with half-width katakana, which take one byte each in this
    // code page.
    QTest::newRow("932 Japanese") << 5 << QStringLiteral("日本語のテキスト、カタカナ\r\nｶﾀｶﾅ")
                                  << "CP932";
    QTest::newRow("936 Simplified Chinese")
        << 6 << QStringLiteral("简体中文测试\r\n第二行") << "CP936";
    QTest::newRow("949 Korean") << 7 << QStringLiteral("한국어 텍스트\r\n둘째 줄") << "CP949";
    QTest::newRow("950 Traditional Chinese")
        << 8 << QStringLiteral("繁體中文測試\r\n第二行") << "CP950";
    QTest::newRow("1250 Central Europe")
        << 9 << QStringLiteral("Zażółć gęślą jaźń\r\nPříliš žluťoučký kůň") << "CP1250";
    QTest::newRow("1251 Cyrillic")
        << 10 << QStringLiteral("Съешь же ещё\r\nэтих мягких булок") << "CP1251";
    QTest::newRow("1252 Latin") << 11 << QStringLiteral("Façade naïve — “quotes” €5\r\nÆØÅ")
                                << "CP1252";
    QTest::newRow("1253 Greek") << 12 << QStringLiteral("Ελληνικά\r\nκείμενο") << "CP1253";
    QTest::newRow("1254 Turkish") << 13 << QStringLiteral("Türkçe ğüşıöç\r\nİĞŞ") << "CP1254";
    QTest::newRow("1255 Hebrew") << 14 << QStringLiteral("עברית\r\nשלום") << "CP1255";
    QTest::newRow("1256 Arabic") << 15 << QStringLiteral("العربية\r\nمرحبا") << "CP1256";
    QTest::newRow("1257 Baltic") << 16 << QStringLiteral("Lietuvių ąčęėįšųūž\r\nlatviešu āēī")
                                 << "CP1257";
    // Code page 1258 has no single byte for letters such as ế. Writing has to split it into ê and
    // a combining acute, bytes EA EC, and reading has to join the two again, or the text would not
    // compare equal.
    QTest::newRow("1258 Vietnamese")
        << 17 << QStringLiteral("Tiếng Việt có dấu\r\nẤn Độ, người, sự thật, Ừ") << "CP1258";
}

// Writing gives the bytes iconv gives (after the mark), reading them gives the text back, and a
// second save of what was read writes the same bytes again.
void TestTextFile::roundTripMatchesIconv()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, iconvName);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.txt"));
    const TextEncoding encoding = EncodingFromIndex(index);

    TextFile::write(path, text, encoding);
    const QByteArray bytes = readAll(path);
    // iconv adds no mark when the byte order is part of the name, as in UTF-16LE, so the expected
    // mark is put in front here.
    QCOMPARE(bytes, encoding.byteOrderMark() + iconvBytes(text, iconvName));

    const QString back = TextFile::read(path, encoding);
    QCOMPARE(back, text);
    TextFile::write(path, back, encoding);
    QCOMPARE(readAll(path), bytes);
}

void TestTextFile::emptyTextWritesOnlyTheMark()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.txt"));
    // The same file is saved again for each index, so a shorter result has to replace a longer one
    // completely: after the three bytes of index 2, index 3 must leave an empty file.
    for (int index = -1; index < EncodingCount; ++index) {
        // Index 0 and 1 give the two bytes of a UTF-16 mark, index 2 the three bytes of the UTF-8
        // mark, and the rest nothing. For -1 the inner choice gives 0, for 1 it gives 2.
        const qint64 expected = index < 2 ? (index < 0 ? 0 : 2) : (index == 2 ? 3 : 0);
        TextFile::write(path, QString(), EncodingFromIndex(index));
        QVERIFY2(QFileInfo(path).size() == expected, qPrintable(QString::number(index)));
        // The mark must not turn up as a character in the text that is read.
        QCOMPARE(TextFile::read(path, EncodingFromIndex(index)), QString());
    }
}

// The bytes of the Unicode files, written out by hand: the mark, the byte order, a surrogate pair
// and the CR LF line end.
void TestTextFile::unicodeFilesHoldTheseBytes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("bytes");
    // The length is given because the data holds zero bytes, at which the constructor without a
    // length would stop. The literal is cut into pieces since a hex escape swallows the hex digits
    // after it: \xFE followed directly by A would be read as one escape. U+1F600 is the pair D83D
    // DE00, stored here as 3D D8 00 DE.
    QTest::newRow("UTF-16 little-endian") << 0
                                          << QByteArray("\xFF\xFE"
                                                        "A\0"
                                                        "\xE9\0"
                                                        "\x3D\xD8\x00\xDE"
                                                        "\r\0\n\0"
                                                        "z\0",
                                                        16);
    QTest::newRow("UTF-16 big-endian") << 1
                                       << QByteArray("\xFE\xFF"
                                                     "\0A"
                                                     "\0\xE9"
                                                     "\xD8\x3D\xDE\x00"
                                                     "\0\r\0\n"
                                                     "\0z",
                                                     16);
    // There is no zero byte in this one, so the length can be left to the constructor. The emoji
    // takes four bytes, where UTF-16 uses two units of two bytes.
    QTest::newRow("UTF-8") << 2
                           << QByteArray("\xEF\xBB\xBF"
                                         "A"
                                         "\xC3\xA9"
                                         "\xF0\x9F\x98\x80"
                                         "\r\nz");
}

void TestTextFile::unicodeFilesHoldTheseBytes()
{
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    const QString text = QStringLiteral("A\u00E9\U0001F600\r\nz");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unicode.txt"));
    TextFile::write(path, text, EncodingFromIndex(index));
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(TextFile::read(path, EncodingFromIndex(index)), text);
}

// The expected bytes are complete file contents, so the UTF-8 row starts with the mark while the
// code page rows have none.
void TestTextFile::unrepresentableBecomesQuestionMark_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Greek in 1252") << 11 << QStringLiteral("aΩb") << QByteArray("a?b");
    QTest::newRow("Chinese in 874") << 4 << QStringLiteral("ก中") << QByteArray("\xA1?");
    // The emoji is two UTF-16 units in the string but one character, and must give one question
    // mark, not two.
    QTest::newRow("emoji in 1251") << 10 << QStringLiteral("я😀") << QByteArray("\xFF?");
    QTest::newRow("Thai in 932") << 5 << QStringLiteral("xก") << QByteArray("x?");
    QTest::newRow("lone surrogate in UTF-8")
        << 2 << QString(QChar(0xD800)) + u'x' << QByteArray("\xEF\xBB\xBF?x");
}

void TestTextFile::unrepresentableBecomesQuestionMark()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(TextFile::encodeFile(text, EncodingFromIndex(index)), bytes);
}

void TestTextFile::decodeFile_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // CR LF counts as one break, but LF followed by CR counts as two. So "c\r\nd" keeps a single
    // break, while the "\n\r" at the end becomes two CR LF pairs.
    QTest::newRow("lone LF and CR become CR LF")
        << 2 << QByteArray("a\nb\rc\r\nd\n\r") << QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\n");
    QTest::newRow("UTF-8 mark skipped") << 2 << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("x");
    // A mark is skipped only if it belongs to the chosen encoding. In windows-1252 the same three
    // bytes are ordinary letters and must stay in the text.
    QTest::newRow("UTF-8 mark is text in 1252")
        << 11 << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("ï»¿x");
    // Neither FF nor FE can occur in valid UTF-8, so each becomes one replacement character.
    QTest::newRow("UTF-16 mark is text in UTF-8")
        << 2 << QByteArray("\xFF\xFEx") << QStringLiteral("\uFFFD\uFFFDx");
    // C3 announces a second byte, but a bracket follows. Only the C3 is replaced; the bracket must
    // not be swallowed with it.
    QTest::newRow("invalid UTF-8 becomes U+FFFD")
        << 2 << QByteArray("ok\xC3(\xFF") << QStringLiteral("ok\uFFFD(\uFFFD");
    // For the two UTF-16 entries a mark in the file outranks the chosen byte order, so the LE
    // entry reads a big-endian file correctly and the other way round. Without a mark the chosen
    // entry decides. The lengths are given because of the zero bytes.
    QTest::newRow("LE entry, LE mark") << 0 << QByteArray("\xFF\xFEz\0", 4) << QStringLiteral("z");
    QTest::newRow("LE entry, BE mark") << 0 << QByteArray("\xFE\xFF\0z", 4) << QStringLiteral("z");
    QTest::newRow("BE entry, LE mark") << 1 << QByteArray("\xFF\xFEz\0", 4) << QStringLiteral("z");
    QTest::newRow("BE entry, no mark") << 1 << QByteArray("\0z\0\n", 4) << QStringLiteral("z\r\n");
    QTest::newRow("LE entry, no mark") << 0 << QByteArray("z\0", 2) << QStringLiteral("z");
    // Five bytes are the mark, one whole unit and half of another. The stray half is reported as a
    // replacement character instead of being dropped.
    QTest::newRow("UTF-16 odd last byte")
        << 0 << QByteArray("\xFF\xFEz\0q", 5) << QStringLiteral("z\uFFFD");
    // C2 is Â and EC the combining acute, which join to U+1EA4. The second acute follows a space,
    // with which it has no composed form, so it stays a separate U+0301.
    QTest::newRow("1258 letter and tone mark composed")
        << 17 << QByteArray("\xC2\xEC \xEC") << QStringLiteral("\u1EA4 \u0301");
    // The file has the acute before the dot below. Canonical order puts the dot below first, so it
    // joins the a to U+1EA1 and the acute is left over.
    QTest::newRow("1258 two tone marks in canonical order")
        << 17 << QByteArray("a\xEC\xF2") << QStringLiteral("\u1EA1\u0301");
    // Composing the first pair must not leave the text shifted when full NFC takes over.
    QTest::newRow("1258 two tone marks after a composed letter")
        << 17 << QByteArray("\xEA\xF2 \xEC\xF2") << QStringLiteral("\u1EC7 \u0323\u0301");
    // E8 is è. It has to be taken apart so that the dot below can join the e first; the grave then
    // follows as a mark of its own.
    QTest::newRow("1258 dot below after a letter with grave")
        << 17 << QByteArray("\xE8\xF2") << QStringLiteral("\u1EB9\u0300");
    // 82 is the first half of a double-byte character, and the data ends before the second half.
    QTest::newRow("932 broken double byte") << 5 << QByteArray("a\x82") << "a\uFFFD";
}

void TestTextFile::decodeFile()
{
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(TextFile::decodeFile(bytes, EncodingFromIndex(index)), text);
}

void TestTextFile::cp1258SavesWhatItRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("letter and tone mark") << QByteArray("Vi\xEA\xF2t n\xE2\xECng");
    // Decoding turns these bytes into U+1EB9 and a grave, as the matching row of decodeFile shows.
    // Encoding cannot simply split off the dot below and write e, dot, grave: it has to find its
    // way back to the byte for è followed by the dot.
    QTest::newRow("grave letter, dot below") << QByteArray("\xE8\xF2");
    // Read as U+1EF5 and a diaeresis the page has no mark for: saved as it was, not with "?".
    QTest::newRow("diaeresis letter, dot below") << QByteArray("\xFF\xF2");
    // Here two marks follow the letter. The dot below joins â on reading, the hook stays separate,
    // and both must be written again in the same order.
    QTest::newRow("circumflex letter, dot below, hook") << QByteArray("\xE2\xF2\xD2");
}

// A file in code page 1258 whose marks stand in canonical order is saved back byte for byte.
void TestTextFile::cp1258SavesWhatItRead()
{
    QFETCH(QByteArray, bytes);
    const TextEncoding encoding = EncodingFromIndex(17);
    QCOMPARE(TextFile::encodeFile(TextFile::decodeFile(bytes, encoding), encoding), bytes);
}

void TestTextFile::utf8WithMarkComesBackByteForByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marked.txt"));
    const TextEncoding utf8 = EncodingFromIndex(2);
    const QByteArray marked("\xEF\xBB\xBFone\r\ntwo \xE2\x82\xAC\r\n");
    writeBytes(path, marked);
    // The inner read finishes before the write starts, so the file can be its own source.
    TextFile::write(path, TextFile::read(path, utf8), utf8);
    QCOMPARE(readAll(path), marked);

    // Without a mark and with lone breaks, the file gains the mark and CR LF.
    writeBytes(path, QByteArray("one\ntwo\rthree"));
    TextFile::write(path, TextFile::read(path, utf8), utf8);
    QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBFone\r\ntwo\r\nthree"));
}

void TestTextFile::readErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    // The expected causes come from strerror, so they follow the C library and the language in use
    // and are not tied to English wording.
    QTest::newRow("missing file") << "missing.txt" << QString::fromLocal8Bit(strerror(ENOENT));
    QTest::newRow("missing folder") << "nowhere/a.txt" << QString::fromLocal8Bit(strerror(ENOENT));
    QTest::newRow("a folder") << "sub" << QString::fromLocal8Bit(strerror(EISDIR));
}

void TestTextFile::readErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // A relative name is reported with its full path.
    QVERIFY(QDir::setCurrent(dir.path()));
    // TextFile::read gets the bare name below, while the message must hold this absolute path.
    // That works only because the current folder has just been set to the temporary one.
    const QString full = QDir::toNativeSeparators(dir.filePath(name));
    QCOMPARE(errorOf([&] { TextFile::read(name, EncodingFromIndex(2)); }),
             QStringLiteral("Cannot open file \"%1\". %2").arg(full, cause));
}

// The last column marks the rows that depend on permission bits. Root passes over those bits, so
// the write would succeed and no EACCES would come.
void TestTextFile::createErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("needsNonRoot");
    QTest::newRow("missing folder")
        << "nowhere/a.txt" << QString::fromLocal8Bit(strerror(ENOENT)) << false;
    QTest::newRow("a folder") << "sub" << QString::fromLocal8Bit(strerror(EISDIR)) << false;
    QTest::newRow("folder that takes no files")
        << "locked/new.txt" << QString::fromLocal8Bit(strerror(EACCES)) << true;
    QTest::newRow("read-only file")
        << "readonly.txt" << QString::fromLocal8Bit(strerror(EACCES)) << true;
}

void TestTextFile::createErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    QFETCH(bool, needsNonRoot);
    // The row is handed to a helper process setup and this call returns at once, so that the
    // checks below do not run as root.
    if (needsNonRoot && ::geteuid() == 0) {
        RunRowUnprivileged(); // root writes everywhere
        return;
    }
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    // Execute permission stays, so that names inside the folder can still be looked up. Only the
    // missing write permission then stands in the way of creating the new file.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::ExeOwner);
    // The content has to be written before the permission is taken away. It is checked again after
    // the refused save.
    writeBytes(dir.filePath(QStringLiteral("readonly.txt")), "old");
    QFile::setPermissions(dir.filePath(QStringLiteral("readonly.txt")), QFile::ReadOwner);

    const QString path = dir.filePath(name);
    QCOMPARE(
        errorOf([&] { TextFile::write(path, u"new", EncodingFromIndex(2)); }),
        QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), cause));
    if (name == QLatin1String("readonly.txt"))
        QCOMPARE(readAll(path), QByteArray("old"));
    // Write permission is given back before dir goes out of scope and removes the folder tree.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A folder that cannot be written even by root: a file system mounted read-only.
void TestTextFile::readOnlyFileSystem()
{
    QTemporaryDir mountPoint;
    const QByteArray target = QFile::encodeName(mountPoint.path());
    // Mounting needs privileges the test may not have. In that case the row is run again in a
    // mount namespace of its own. IsRowChild keeps this from repeating without end: a child that
    // cannot mount either fails instead of starting another.
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k") != 0) {
        if (IsRowChild())
            QFAIL("no mount in a namespace of the test's own either");
        RunRowInOwnMountNamespace();
        return;
    }
    const QString existing = mountPoint.filePath(QStringLiteral("old.txt"));
    // This must happen while the file system can still be written, before the remount below.
    writeBytes(existing, "old");
    // The outcome is only stored here. A check that fails returns from the function at once, which
    // would leave the file system mounted, so the messages and the file content are collected
    // first as well and compared after umount.
    const bool readOnly =
        ::mount("tmpfs", target.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    const QString cause = QString::fromLocal8Bit(strerror(EROFS));
    QStringList messages;
    // Both a new file and an existing one are tried, and both must report EROFS as the cause.
    for (const QString &path : {mountPoint.filePath(QStringLiteral("new.txt")), existing})
        messages << errorOf([&] { TextFile::write(path, u"new", EncodingFromIndex(2)); });
    const QByteArray left = readAll(existing);
    ::umount(target.constData());
    QVERIFY(readOnly);
    QCOMPARE(messages,
             (QStringList{QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(mountPoint.filePath(QStringLiteral("new.txt")), cause),
                          QStringLiteral("Cannot create file \"%1\". %2").arg(existing, cause)}));
    QCOMPARE(left, QByteArray("old"));
}

// A disk that fills up while saving: the old file stays as it was and no temporary is left.
void TestTextFile::fullDiskKeepsOldFile()
{
    // At 300 KiB, plus three bytes for the mark, this is larger than the 64 KiB file size limit
    // and the 128 KiB file system used below, so neither can hold it.
    const QString big(300 * 1024, QLatin1Char('x'));
    const TextEncoding utf8 = EncodingFromIndex(2);

    // A device that is always full.
    QCOMPARE(errorOf([&] { TextFile::write(QStringLiteral("/dev/full"), big, utf8); }),
             QStringLiteral("Stream write error"));

    // A file size limit stops the write part way, as a full disk does.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.txt"));
    writeBytes(path, "old content");
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved = {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges. SIGXFSZ is ignored because by default it would end the
    // process; ignored, the write fails with an error that TextFile can report.
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The message is kept and the limit restored before anything is compared. A failed comparison
    // returns at once and would leave the limit in force for the tests that follow.
    const QString message = errorOf([&] { TextFile::write(path, big, utf8); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    QCOMPARE(message, QStringLiteral("Stream write error"));
    QCOMPARE(readAll(path), QByteArray("old content"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("keep.txt")});

    // A real file system that runs out of room, where one can be mounted.
    QTemporaryDir mountPoint;
    const QByteArray target = QFile::encodeName(mountPoint.path());
    // The old file fits into this size, the new text does not. If the mount is refused, the whole
    // test is run again in its own namespace, including the parts above.
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=128k") != 0) {
        if (IsRowChild())
            QFAIL("no mount in a namespace of the test's own either");
        RunRowInOwnMountNamespace();
        return;
    }
    const QString onTmpfs = mountPoint.filePath(QStringLiteral("keep.txt"));
    writeBytes(onTmpfs, "old content");
    const QString tmpfsMessage = errorOf([&] { TextFile::write(onTmpfs, big, utf8); });
    // The content and the file list have to be taken while the file system is mounted; after
    // umount the folder shows what lies beneath it.
    const QByteArray left = readAll(onTmpfs);
    const QStringList files = filesIn(mountPoint.path());
    ::umount(target.constData());
    QCOMPARE(tmpfsMessage, QStringLiteral("Stream write error"));
    QCOMPARE(left, QByteArray("old content"));
    QCOMPARE(files, QStringList{QStringLiteral("keep.txt")});
}

void TestTextFile::saveReplacesAndKeepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    // The old content is much longer than the new, so a save that only overwrote the beginning
    // would leave a tail of o behind.
    writeBytes(path, QByteArray(1000, 'o'));
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, permissions));
    TextFile::write(path, u"short", EncodingFromIndex(11));
    QCOMPARE(readAll(path), QByteArray("short"));
    // The mask keeps the owner, group and other bits. It drops the 0x0700 bits, in which Qt
    // reports what the current user may do and which were not part of the permissions set above.
    QCOMPARE(QFile::permissions(path) & 0x7077, permissions);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("notes.txt")});

    // Through a link the linked file is replaced and the link stays a link.
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(path, link));
    // Index 11 writes no mark, so the file must hold exactly the bytes of the text.
    TextFile::write(link, u"via link", EncodingFromIndex(11));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(path), QByteArray("via link"));
}

// The third argument of TextFile::read is the largest number of UTF-16 units the text may have.
// The cases go from a plain count over a file refused by its size to /dev/zero, which reports a
// size of zero and never ends, so there the limit has to act during reading.
void TestTextFile::oversizeFileIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    const TextEncoding utf8 = EncodingFromIndex(2);
    writeBytes(path, QByteArray(100, 'a'));
    // The limit is inclusive: 100 characters pass with a limit of 100 and are refused with 99.
    QCOMPARE(TextFile::read(path, utf8, 100).size(), 100);
    QCOMPARE(errorOf([&] { TextFile::read(path, utf8, 99); }),
             QStringLiteral("Text exceeds memo capacity"));
    // Refused on its size alone, before reading: far larger than any encoding could shrink.
    writeBytes(path, QByteArray(1000, 'a'));
    QCOMPARE(errorOf([&] { TextFile::read(path, utf8, 100); }),
             QStringLiteral("Text exceeds memo capacity"));
    // Line breaks made CR LF count too.
    writeBytes(path, QByteArray(60, '\n'));
    // The file has only 60 bytes, below the limit, but each LF becomes two characters, which makes
    // 120. The limit therefore has to be checked on the finished text too.
    QCOMPARE(errorOf([&] { TextFile::read(path, utf8, 100); }),
             QStringLiteral("Text exceeds memo capacity"));
    // A stream without end is cut off as well.
    QCOMPARE(errorOf([&] { TextFile::read(QStringLiteral("/dev/zero"), utf8, 100); }),
             QStringLiteral("Text exceeds memo capacity"));
}

// Supplies main with a QCoreApplication, so no display is needed. The moc output is included below
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
