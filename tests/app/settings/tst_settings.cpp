// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/Settings.h"
#include "app/settings/SettingsFile.h"
#include "core/AppError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Tests the settings store, which keeps the program's options in a text file in registry format,
// by putting bytes in that file, calling the store's routines and comparing what they return and
// what the file then holds. init() points XDG_CONFIG_HOME at a fresh temporary folder, and
// cleanup() closes the store before that folder goes, because the open store is state shared by
// the whole process. Tests that need a second process start this same executable with --write-many
// or --startup-report, and main() serves those calls without running tests. Expected errors are
// compared by their message through errorOf().
const QString Key = QString::fromLatin1(SettingsKey);
const QByteArray Header = "Windows Registry Editor Version 5.00\n\n";

// A file that cannot be opened gives an empty array, so a missing file and an empty one look the
// same to the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folder as well, since a fresh configuration folder is empty. A failed check
// here returns only from this helper: the test is marked as failed, but its caller goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Reads the disk directly instead of through the store's routines, so it works while the store is
// closed and shows what another process wrote. The result is empty when the text does not parse.
std::optional<SettingsFile> parsedStore()
{
    return SettingsFile::parse(readAll(SettingsFilePath()));
}

// Runs code and gives the AppError message it raised, or "no error".
template <typename Fn>
QString errorOf(Fn fn)
{
    // Only AppError is turned into text. An exception of another type passes through to the
    // caller.
    try {
        fn();
    } catch (const AppError &error) {
        return error.message();
    }
    // Matches none of the expected messages, so a call that should raise and does not fails its
    // comparison.
    return QStringLiteral("no error");
}

// Child mode: opens the store and writes <count> integers named <prefix><i> = i.
int writeMany(const QString &prefix, int count)
{
    // Exit code 2 means the store did not open; main() returns 1 when a write raises.
    if (!OpenSettings()) {
        return 2;
    }
    for (int i = 0; i < count; ++i) {
        WriteSettingInteger(prefix + QString::number(i), i);
    }
    CloseSettings();
    return 0;
}

// Child mode: start-up as the program runs it, then a write as the close handler makes it; prints
// what came out, one item a line.
int startupReport()
{
    const ProgramSettings settings = ReadStartupSettings(0x0419); // Russian
    // The order of these seven lines is fixed by the list that readOnlyFolder() compares them
    // with. The temporary strings behind qUtf8Printable() live until printf() returns.
    std::printf("%d\n%d\n%d\n%d\n%s\n%d\n%s\n", settings.StoreOpen, settings.UiLang,
                settings.FromLang, settings.ToLang, qUtf8Printable(settings.Hotkey),
                SettingsWritable(),
                qUtf8Printable(errorOf([] { WriteSettingInteger(QStringLiteral("UiLang"), 1); })));
    return 0;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstRunWritesDefaultsInOrder();
    void startupRepairsWhatItCannotRead_data();
    void startupRepairsWhatItCannotRead();
    void optionalValuesAreReadNeverWritten();
    void brokenFileIsKeptAside();
    void storeThatCannotOpen_data();
    void storeThatCannotOpen();
    void storeRoutines();
    void writesOfTwoProcessesAreAllKept();
    void killedWriterLeavesAWholeFile();

private:
    // Kept out of the private slots because QtTest would run it as a test of its own.
    // storeThatCannotOpen() calls it for one of its rows.
    void readOnlyFolder();
    QProcess *startWriter(const QString &prefix, int count);

    // Owns the temporary configuration folder; resetting the pointer deletes the folder from disk.
    // init() makes a new one for each test function and data row.
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestSettings::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // Child processes inherit this variable, so the writers started by startWriter() work on the
    // same file as the test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    // Makes sure the store really looks inside the temporary folder. When a check in init() fails,
    // QtTest skips the test function, so the user's own settings are not written to.
    QCOMPARE(SettingsFilePath(), m_config->path() + "/Tavrel/Lexorant.reg");
}

void TestSettings::cleanup()
{
    // Closed first, while the folder it refers to still exists.
    CloseSettings();
    // Puts back owner-only rights, which readOnlyFolder() widens, and lets the folder be deleted.
    QFile::setPermissions(m_config->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_config.reset();
}

// Returns at once, without waiting for the child to start or finish, so that callers can run two
// writers side by side or kill one midway. The test object is the parent and deletes the process,
// so callers must not.
QProcess *TestSettings::startWriter(const QString &prefix, int count)
{
    auto *child = new QProcess(this);
    // Passes the child's error output through, so the message main() prints for a failed write
    // appears in the test's own output.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--write-many"), prefix, QString::number(count)});
    return child;
}

void TestSettings::firstRunWritesDefaultsInOrder()
{
    // 0x0C07 leads to language 7, which becomes both the interface and the source language; the
    // target starts as 1.
    const ProgramSettings settings = ReadStartupSettings(0x0C07); // German (Austria)
    QVERIFY(settings.StoreOpen);
    QVERIFY(SettingsWritable());
    QCOMPARE(settings.UiLang, 7);
    QCOMPARE(settings.FromLang, 7);
    QCOMPARE(settings.ToLang, 1);
    QCOMPARE(settings.Hotkey, QStringLiteral("Ctrl+O"));
    // An absent endpoint reads as empty and, as the file below shows, gets no line of its own.
    QCOMPARE(settings.Endpoint, QString());
    QCOMPARE(readAll(SettingsFilePath()), Header + "[" + Key.toUtf8() +
                                              "]\n"
                                              "\"UiLang\"=dword:00000007\n"
                                              "\"FromLang\"=dword:00000007\n"
                                              "\"ToLang\"=dword:00000001\n"
                                              "\"Hotkey\"=\"Ctrl+O\"\n\n");

    // The next start reads what the last run left, and writes nothing.
    CloseSettings();
    // Changes the source language from 7 to 0x0c, 12, behind the store's back, so the next start
    // must take it from the file.
    writeAll(SettingsFilePath(),
             QByteArray(readAll(SettingsFilePath()))
                 .replace("\"FromLang\"=dword:00000007", "\"FromLang\"=dword:0000000c"));
    const QByteArray before = readAll(SettingsFilePath());
    // The locale is now English, whose default would be 1. Reading 7 shows that a stored value
    // wins over the locale.
    const ProgramSettings next = ReadStartupSettings(0x0409);
    QCOMPARE(next.UiLang, 7);
    QCOMPARE(next.FromLang, 12);
    QCOMPARE(readAll(SettingsFilePath()), before);
}

// Each row gives the lines before start-up, the lines expected after it and the settings read. A
// value of the wrong type or size is replaced in place by its default, while one that can be read
// stays as it is.
void TestSettings::startupRepairsWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("values");   // lines of the key before start-up
    QTest::addColumn<QByteArray>("expected"); // lines of the key after it
    QTest::addColumn<QString>("hotkey");
    QTest::addColumn<int>("uiLang");
    QTest::addColumn<int>("toLang");
    QTest::addColumn<QString>("endpoint");

    // UiLang is 2 here, which is also the default for the French locale the test passes in. That
    // is why rows with an unreadable UiLang expect exactly these lines again after the repair.
    const QByteArray sound = "\"UiLang\"=dword:00000002\n\"FromLang\"=dword:00000003\n"
                             "\"ToLang\"=dword:00000004\n\"Hotkey\"=\"Alt+F2\"\n";
    QTest::newRow("all sound") << sound << sound << "Alt+F2" << 2 << 4 << "";
    // The text "4" is not converted to a number. The value becomes a dword holding the default, 1.
    QTest::newRow("ToLang as text")
        << QByteArray(sound).replace("\"ToLang\"=dword:00000004", "\"ToLang\"=\"4\"")
        << QByteArray(sound).replace("\"ToLang\"=dword:00000004", "\"ToLang\"=dword:00000001")
        << "Alt+F2" << 2 << 1 << "";
    // 0x63 is 99. Start-up checks type and size but not the range, so the number is kept and
    // handed on.
    QTest::newRow("UiLang 99 kept") << QByteArray(sound).replace("dword:00000002", "dword:00000063")
                                    << QByteArray(sound).replace("dword:00000002", "dword:00000063")
                                    << "Alt+F2" << 99 << 4 << "";
    // hex(4) is the dword type written as bytes. Five bytes do not fit a 4-byte integer, so the
    // right type alone is not enough.
    QTest::newRow("UiLang longer than 4 bytes")
        << QByteArray(sound).replace("dword:00000002", "hex(4):05,00,00,00,00") << sound << "Alt+F2"
        << 2 << 4 << "";
    QTest::newRow("UiLang as 2-byte binary")
        << QByteArray(sound).replace("dword:00000002", "hex:05,00") << sound << "Alt+F2" << 2 << 4
        << "";
    // An empty hotkey counts as missing and is replaced, unlike an empty endpoint, which is a
    // normal result.
    QTest::newRow("empty Hotkey") << QByteArray(sound).replace("\"Alt+F2\"", "\"\"")
                                  << QByteArray(sound).replace("Alt+F2", "Ctrl+O") << "Ctrl+O" << 2
                                  << 4 << "";
    QTest::newRow("Hotkey as dword")
        << QByteArray(sound).replace("\"Alt+F2\"", "dword:00000001")
        << QByteArray(sound).replace("Alt+F2", "Ctrl+O") << "Ctrl+O" << 2 << 4 << "";
    // An expandable string is accepted as text, and its type survives because nothing is written
    // back.
    QTest::newRow("Hotkey expandable, kept")
        << QByteArray(sound).replace("\"Alt+F2\"", "hex(2):41,00,6c,00,74,00,2b,00,58,00,00,00")
        << QByteArray(sound).replace("\"Alt+F2\"", "hex(2):41,00,6c,00,74,00,2b,00,58,00,00,00")
        << "Alt+X" << 2 << 4 << "";
    // A missing value goes to the end of the key, after Hotkey, and not to the place it has in a
    // first run.
    QTest::newRow("only ToLang missing, appended")
        << QByteArray(sound).replace("\"ToLang\"=dword:00000004\n", "")
        << QByteArray(sound).replace("\"ToLang\"=dword:00000004\n", "") +
               "\"ToLang\"=dword:00000001\n"
        << "Alt+F2" << 2 << 1 << "";
    QTest::newRow("Endpoint read, never written") << sound + "\"Endpoint\"=\"http://127.0.0.1:9\"\n"
                                                  << sound + "\"Endpoint\"=\"http://127.0.0.1:9\"\n"
                                                  << "Alt+F2" << 2 << 4 << "http://127.0.0.1:9";
    // Unlike the four values above, a wrong endpoint is not repaired: the setting is empty for
    // this run and the line stays.
    QTest::newRow("Endpoint of the wrong type ignored") << sound + "\"Endpoint\"=dword:00000001\n"
                                                        << sound + "\"Endpoint\"=dword:00000001\n"
                                                        << "Alt+F2" << 2 << 4 << "";
}

// Unknown values, comments and other keys in the fixture must come through untouched.
void TestSettings::startupRepairsWhatItCannotRead()
{
    QFETCH(QByteArray, values);
    QFETCH(QByteArray, expected);
    QFETCH(QString, hotkey);
    QFETCH(int, uiLang);
    QFETCH(int, toLang);
    QFETCH(QString, endpoint);

    // Holds a UiLang of its own, as text, so a lookup or repair in the wrong key would show.
    const QByteArray other = "[HKEY_CURRENT_USER\\SOFTWARE\\Other]\n\"UiLang\"=\"x\"\n\n";
    const QByteArray future = "\"Future\"=hex(b):01,00,00,00,00,00,00,00\n; note\n";
    // Puts the same surroundings around the lines before and after, so any difference lies in the
    // values of the key.
    const auto file = [&](const QByteArray &lines) {
        return Header + other + "[" + Key.toUtf8() + "]\n" + future + lines + "\n";
    };
    writeAll(SettingsFilePath(), file(values));

    const ProgramSettings settings = ReadStartupSettings(0x040C); // French
    QVERIFY(settings.StoreOpen);
    QCOMPARE(settings.UiLang, uiLang);
    QCOMPARE(settings.ToLang, toLang);
    QCOMPARE(settings.Hotkey, hotkey);
    QCOMPARE(settings.Endpoint, endpoint);
    QCOMPARE(readAll(SettingsFilePath()), file(expected));
    // A value of the wrong type is no broken file. It is repaired in place and no backup is made.
    QVERIFY(SettingsBackupPath().isEmpty());
}

// "RequestTimeout" and "SelectionHotkey": a value that is there is used, any other gives the
// default for the run, and neither is ever written back.
void TestSettings::optionalValuesAreReadNeverWritten()
{
    const QByteArray sound = "\"UiLang\"=dword:00000002\n\"FromLang\"=dword:00000003\n"
                             "\"ToLang\"=dword:00000004\n\"Hotkey\"=\"Alt+F2\"\n";
    // The first row has neither value and shows the defaults. 0x5a is 90 seconds, while "90" as
    // text is the wrong type and gives 30; an empty selection hotkey also gives its default.
    const struct
    {
        QByteArray line;
        int seconds;
        QString selection;
    } rows[] = {
        {"", 30, DefaultSelectionHotkey},
        {"\"RequestTimeout\"=dword:0000005a\n", 90, DefaultSelectionHotkey},
        {"\"RequestTimeout\"=\"90\"\n", 30, DefaultSelectionHotkey},
        {"\"SelectionHotkey\"=\"Alt+F3\"\n", 30, QStringLiteral("Alt+F3")},
        {"\"SelectionHotkey\"=\"\"\n", 30, DefaultSelectionHotkey},
        {"\"SelectionHotkey\"=dword:00000001\n", 30, DefaultSelectionHotkey},
    };
    for (const auto &row : rows) {
        const QByteArray file = Header + "[" + Key.toUtf8() + "]\n" + sound + row.line + "\n";
        // The store stays open between rows, so each start-up must read the file anew.
        writeAll(SettingsFilePath(), file);
        const ProgramSettings settings = ReadStartupSettings(0x0409);
        QCOMPARE(settings.RequestTimeout, row.seconds);
        QCOMPARE(settings.SelectionHotkey, row.selection);
        QCOMPARE(readAll(SettingsFilePath()), file);
    }
}

void TestSettings::brokenFileIsKeptAside()
{
    // "zz" is not hexadecimal, and one such line makes the whole file unreadable, unlike a sound
    // value of the wrong type.
    const QByteArray broken = Header + "[" + Key.toUtf8() + "]\n\"UiLang\"=dword:zz\n";
    writeAll(SettingsFilePath(), broken);

    // With the old file set aside, the settings are those of a first run under an Italian locale:
    // 9, 9, 1 and Ctrl+O.
    const ProgramSettings settings = ReadStartupSettings(0x0410); // Italian
    QVERIFY(settings.StoreOpen);
    QCOMPARE(settings.UiLang, 9);
    QCOMPARE(settings.FromLang, 9);
    QCOMPARE(settings.ToLang, 1);
    QCOMPARE(settings.Hotkey, QStringLiteral("Ctrl+O"));

    const QStringList backups = QDir(QFileInfo(SettingsFilePath()).absolutePath())
                                    .entryList({QStringLiteral("Lexorant.reg.broken-*")});
    QCOMPARE(backups.size(), 1);
    QCOMPARE(QFileInfo(SettingsBackupPath()).fileName(), backups.first());
    QCOMPARE(readAll(SettingsBackupPath()), broken);
    // Start-up has already written a new file in place of the broken one, so reads work again.
    QCOMPARE(ReadSettingInteger(QStringLiteral("UiLang")), 9);

    // A file broken while the program runs is kept aside by the next write as well, and the
    // backups never overwrite each other.
    writeAll(SettingsFilePath(), "garbage");
    // A read does not fall back to a default here; it raises, and it sets the broken file aside
    // too, as the count below shows.
    QCOMPARE(errorOf([] { ReadSettingInteger(QStringLiteral("UiLang")); }),
             QStringLiteral("Failed to get data for 'UiLang'"));
    writeAll(SettingsFilePath(), "more garbage");
    WriteSettingInteger(QStringLiteral("ToLang"), 5);
    // Three backups: one from start-up, one from the failed read of "garbage" and one from the
    // write that met "more garbage".
    QCOMPARE(QDir(QFileInfo(SettingsFilePath()).absolutePath())
                 .entryList({QStringLiteral("Lexorant.reg.broken-*")})
                 .size(),
             3);
    // The write starts a new file holding only its own value. The other defaults come from
    // ReadStartupSettings(), not from a write.
    QCOMPARE(readAll(SettingsFilePath()),
             Header + "[" + Key.toUtf8() + "]\n\"ToLang\"=dword:00000005\n\n");
}

void TestSettings::storeThatCannotOpen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("configuration folder is a file") << "file";
    QTest::newRow("settings file is a folder") << "folder";
    QTest::newRow("read-only configuration folder") << "read-only";
}

void TestSettings::storeThatCannotOpen()
{
    QFETCH(QString, how);
    const QString config = m_config->path();
    if (how == u"file") {
        // A plain file stands where the store needs its folder, so the folder cannot be made.
        writeAll(config + "/Tavrel", "not a folder");
    } else if (how == u"folder") {
        // The folder exists, but the settings file's own name is taken by another folder.
        QVERIFY(QDir().mkpath(config + "/Tavrel/Lexorant.reg"));
    } else {
        // This case needs a child process and other rights, so its checks are in the helper and
        // those below are skipped.
        readOnlyFolder();
        return;
    }

    QVERIFY(!OpenSettings());
    ProgramSettings settings;
    // An exception leaving a test function would end the run instead of failing one test, so it is
    // caught and reported here.
    try {
        settings = ReadStartupSettings(0x0419); // Russian
    } catch (...) {
        QFAIL("start-up must not throw");
    }
    QVERIFY(!settings.StoreOpen);
    QVERIFY(!SettingsWritable());
    // Without a store the defaults still follow the locale: Russian gives 8 for interface and
    // source.
    QCOMPARE(settings.UiLang, 8);
    QCOMPARE(settings.FromLang, 8);
    QCOMPARE(settings.ToLang, 1);
    QCOMPARE(settings.Hotkey, QStringLiteral("Ctrl+O"));

    QCOMPARE(errorOf([] { WriteSettingInteger(QStringLiteral("UiLang"), 1); }),
             QStringLiteral("Failed to set data for 'UiLang'"));
    QCOMPARE(errorOf([] { WriteSettingString(QStringLiteral("Hotkey"), "Ctrl+O"); }),
             QStringLiteral("Failed to set data for 'Hotkey'"));
    QCOMPARE(errorOf([] { ReadSettingInteger(QStringLiteral("ToLang")); }),
             QStringLiteral("Failed to get data for 'ToLang'"));
    // A string read gives an empty string where the integer read above raises, so callers cannot
    // tell a closed store from a missing string.
    QCOMPARE(ReadSettingString(QStringLiteral("Hotkey")), QString());
}

// A configuration folder the user may not write, holding a sound file. Permissions do not bind
// root, so as root the check runs in a child with the rights of "nobody".
void TestSettings::readOnlyFolder()
{
    // A folder inside the temporary one is used, so the outer folder can stay writable for its
    // owner and be deleted afterwards.
    const QString config = m_config->path() + "/config";
    const QByteArray sound = Header + "[" + Key.toUtf8() +
                             "]\n\"UiLang\"=dword:00000002\n\"FromLang\"=dword:00000003\n"
                             "\"ToLang\"=dword:00000004\n\"Hotkey\"=\"Alt+F2\"\n\n";
    // Has to come before the rights are taken away below.
    writeAll(config + "/Tavrel/Lexorant.reg", sound);
    const auto readAndExecute = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::ExeOther;
    // A temporary folder is open to its owner only. Others need read and execute rights here, or
    // the child running as another user could not reach the folders inside.
    QVERIFY(QFile::setPermissions(m_config->path(), readAndExecute | QFileDevice::WriteOwner));
    QVERIFY(QFile::setPermissions(config, readAndExecute));
    QVERIFY(QFile::setPermissions(config + "/Tavrel", readAndExecute));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Overrides the variable set by init() for the child alone; this process keeps the outer
    // folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    child.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("--startup-report")};
    QString program = QCoreApplication::applicationFilePath();
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty()) {
            QSKIP("running as root without setpriv to drop the rights");
        }
        // Built before program is overwritten on the next line: setpriv needs the test's own path
        // after its options, followed by the arguments meant for the test.
        arguments =
            QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + arguments;
        program = setpriv;
    }
    child.start(program, arguments);
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList report = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
    // The file holds 2, 3, 4 and Alt+F2, yet the report shows the Russian defaults 8, 8, 1 and
    // Ctrl+O: a store that cannot be written is not read either. mid() drops the empty entry that
    // split() leaves after the last line end.
    QCOMPARE(report.mid(0, 7),
             (QStringList{"0", "8", "8", "1", "Ctrl+O", "0", "Failed to set data for 'UiLang'"}));
    QCOMPARE(readAll(config + "/Tavrel/Lexorant.reg"), sound);

    // The owner needs write rights again before the temporary folder can be removed with its
    // contents.
    QFile::setPermissions(config + "/Tavrel", readAndExecute | QFileDevice::WriteOwner);
    QFile::setPermissions(config, readAndExecute | QFileDevice::WriteOwner);
}

void TestSettings::storeRoutines()
{
    QVERIFY(OpenSettings());
    // Opening alone creates the file with an empty key; the defaults are added only by
    // ReadStartupSettings().
    QCOMPARE(readAll(SettingsFilePath()), Header + "[" + Key.toUtf8() + "]\n\n");

    // A negative number must survive a dword, which has no sign of its own.
    WriteSettingInteger(QStringLiteral("FromLang"), -5);
    // A quote and a backslash both have a meaning in the file format, so they must be escaped on
    // writing and restored on reading.
    WriteSettingString(QStringLiteral("Hotkey"), QStringLiteral("Shift+\"\\"));
    // Value names are matched without regard to case.
    QCOMPARE(ReadSettingInteger(QStringLiteral("fromlang")), -5);
    QCOMPARE(ReadSettingString(QStringLiteral("Hotkey")), QStringLiteral("Shift+\"\\"));
    QCOMPARE(ReadSettingString(QStringLiteral("Missing")), QString());

    // A write replaces the type as well. "77" takes 6 bytes, "" only its terminator.
    WriteSettingString(QStringLiteral("FromLang"), QStringLiteral("77"));
    // The size is checked before the type: 6 bytes exceed the 4 of an integer, so the message
    // speaks of failed data. The empty string below takes 2 bytes, passes that check and fails on
    // its type.
    QCOMPARE(errorOf([] { ReadSettingInteger(QStringLiteral("FromLang")); }),
             QStringLiteral("Failed to get data for 'FromLang'"));
    WriteSettingString(QStringLiteral("FromLang"), QString());
    QCOMPARE(errorOf([] { ReadSettingInteger(QStringLiteral("FromLang")); }),
             QStringLiteral("Invalid data type for 'FromLang'"));
    WriteSettingInteger(QStringLiteral("Hotkey"), 1);
    QCOMPARE(errorOf([] { ReadSettingString(QStringLiteral("Hotkey")); }),
             QStringLiteral("Invalid data type for 'Hotkey'"));
    // A missing integer raises, while the missing string above gave an empty one.
    QCOMPARE(errorOf([] { ReadSettingInteger(QStringLiteral("Missing")); }),
             QStringLiteral("Failed to get data for 'Missing'"));

    // Every read sees the file as it is now, whoever changed it.
    const auto file = parsedStore();
    QVERIFY(file);
    // Edits a copy of the parsed file and saves it without the store's routines, as another
    // program would. The store is not reopened, so reading 33 shows that it keeps no old copy.
    SettingsFile edited = *file;
    QVERIFY(edited.setValue(Key, QStringLiteral("ToLang"), DwordValue(33)));
    writeAll(SettingsFilePath(), edited.serialise());
    QCOMPARE(ReadSettingInteger(QStringLiteral("ToLang")), 33);

    // A write that cannot reach the disk raises.
    QVERIFY(QFile::remove(SettingsFilePath()));
    // A folder under the file's name makes the write fail, even for root, whom permissions would
    // not stop.
    QVERIFY(QDir().mkpath(SettingsFilePath()));
    QCOMPARE(errorOf([] { WriteSettingInteger(QStringLiteral("UiLang"), 3); }),
             QStringLiteral("Failed to set data for 'UiLang'"));
    // Clears the name again; the write below then finds no file at all and has to create it.
    QVERIFY(QDir().rmdir(SettingsFilePath()));

    // A file deleted while the program runs comes back with the next write.
    WriteSettingInteger(QStringLiteral("UiLang"), 3);
    QCOMPARE(ReadSettingInteger(QStringLiteral("UiLang")), 3);

    CloseSettings();
    // The file is still there and sound, but once the store is closed both writing and reading
    // raise.
    QCOMPARE(errorOf([] { WriteSettingInteger(QStringLiteral("UiLang"), 4); }),
             QStringLiteral("Failed to set data for 'UiLang'"));
    QCOMPARE(errorOf([] { ReadSettingInteger(QStringLiteral("UiLang")); }),
             QStringLiteral("Failed to get data for 'UiLang'"));
}

void TestSettings::writesOfTwoProcessesAreAllKept()
{
    const int count = 80;
    // Both writers are started before either is waited for, so that their writes overlap. They
    // create the file themselves, as this process has not opened the store.
    QProcess *a = startWriter(QStringLiteral("A"), count);
    QProcess *b = startWriter(QStringLiteral("B"), count);
    QVERIFY(a->waitForFinished(60000));
    QVERIFY(b->waitForFinished(60000));
    QCOMPARE(a->exitCode(), 0);
    QCOMPARE(b->exitCode(), 0);

    const auto file = parsedStore();
    QVERIFY(file);
    // A write adds one value to those already in the file, so two processes starting from the same
    // state could drop each other's. 160 names, with each value checked below, show that nothing
    // was lost.
    QCOMPARE(file->valueNames(Key).size(), 2 * count);
    for (int i = 0; i < count; ++i) {
        for (const QString &prefix : {QStringLiteral("A"), QStringLiteral("B")}) {
            const QString name = prefix + QString::number(i);
            QCOMPARE(file->value(Key, name), std::optional<RegValue>(DwordValue(i)));
        }
    }
}

void TestSettings::killedWriterLeavesAWholeFile()
{
    // Creates the file before any writer starts, so it parses even when a child is killed before
    // its first write.
    QVERIFY(OpenSettings());
    for (int round = 0; round < 4; ++round) {
        // A prefix for each round keeps its values apart from those of earlier rounds, which
        // remain in the file.
        const QString prefix = QStringLiteral("K%1_").arg(round);
        // Far more values than can be written before the kill, so the child is still at work when
        // it comes.
        QProcess *child = startWriter(prefix, 100000);
        QVERIFY(child->waitForStarted());
        // A random wait of 30 to 149 ms makes the kill fall at a different step of a write from
        // run to run.
        QTest::qWait(30 + QRandomGenerator::global()->bounded(120));
        // kill() gives the child no chance to finish its write or to remove its lock.
        child->kill();
        QVERIFY(child->waitForFinished());

        // Whole file, no backup, and the values form an unbroken run from the first.
        const auto file = parsedStore();
        QVERIFY2(file, readAll(SettingsFilePath()).left(200).constData());
        QVERIFY(QDir(QFileInfo(SettingsFilePath()).absolutePath())
                    .entryList({QStringLiteral("Lexorant.reg.broken-*")})
                    .isEmpty());
        // May stay 0 when the child was killed before its first write; the checks hold for that
        // case too.
        int written = 0;
        while (file->value(Key, prefix + QString::number(written))) {
            QCOMPARE(file->value(Key, prefix + QString::number(written)),
                     std::optional<RegValue>(DwordValue(written)));
            ++written;
        }
        // The loop stops at the first gap, so names beyond it would make the two counts differ:
        // with 0, 1 and 3 present, written is 2 but three names match.
        QCOMPARE(file->valueNames(Key).filter(prefix).size(), written);

        // A lock left by the killed writer does not block this one for long: at once when it
        // names the dead process, after the stale time (5 s) when it was killed before it
        // could write its name.
        QElapsedTimer timer;
        timer.start();
        WriteSettingInteger(QStringLiteral("Round"), round);
        // 7 seconds leave room for the 5-second stale time and the write itself.
        QVERIFY2(timer.elapsed() < 7000, "a dead writer's lock held up the next write");
        QCOMPARE(ReadSettingInteger(QStringLiteral("Round")), round);
    }
}

int main(int argc, char *argv[])
{
    // The child modes come first, because QtTest would refuse their arguments. Both build an
    // application object but run no tests.
    if (argc == 2 && std::strcmp(argv[1], "--startup-report") == 0) {
        QCoreApplication app(argc, argv);
        return startupReport();
    }
    if (argc == 4 && std::strcmp(argv[1], "--write-many") == 0) {
        QCoreApplication app(argc, argv);
        // An exception leaving main() would end the child abnormally. Here the message goes to the
        // error output, which startWriter() forwards, and the exit code becomes 1.
        try {
            return writeMany(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        } catch (const AppError &error) {
            qCritical("%s", qUtf8Printable(error.message()));
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
