// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// API keys in the desktop keyring: on a private session bus of the test's own, first with no
// Secret Service on it (the key is kept for the run only and is gone in the next one), then with
// gnome-keyring-daemon serving one (the key is there in the next run and in no file in the clear).

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Starts a private dbus-daemon in a temporary home and runs keyring_probe as a new process for
// each write or read, so a key that is read back must have outlived the process that wrote it. The
// slots depend on their order: initTestCase starts the bus and fills m_env, noKeyring needs that
// bus without a Secret Service, and keyring then adds gnome-keyring-daemon to it. The probes and
// the keyring daemon share m_env, which points their home and XDG directories into m_home, where
// inAnyFile looks for the marker text.
const QString Secret = QStringLiteral("lexorant-test-secret-4f1e9a");

// A bus that starts no service by itself: only what the test runs is on it.
constexpr char BusConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:dir=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";
} // namespace

class TestKeyring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The XDG variables set below point into these directories, and the bus puts its socket in
        // "bus", so they must exist before a process starts.
        QVERIFY(m_home.isValid());
        for (const char *dir : {"run", "data", "config", "bus"})
            QVERIFY(QDir(m_home.path()).mkpath(QLatin1String(dir)));
        // XDG_RUNTIME_DIR has to be accessible to its owner alone.
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile config(m_home.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(
            QString::fromLatin1(BusConfig).arg(m_home.filePath(QStringLiteral("bus"))).toUtf8());
        // Closing flushes the text, so the daemon reads a complete file.
        config.close();

        // With --nofork the daemon stays the direct child that cleanupTestCase can terminate;
        // --print-address=1 writes the bus address to standard output.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + config.fileName(),
                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY2(m_bus.waitForStarted(5000), "dbus-daemon is missing (package dbus-daemon)");
        // The daemon picks the socket's name itself, so the address can only be learned from this
        // line.
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 5000);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(m_address.startsWith(u"unix:"));

        // Starting from the system environment keeps PATH and the like; the inserts then replace
        // what would lead to the user's own session.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        m_env.remove(QStringLiteral("DISPLAY"));
        m_env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    }

    void cleanupTestCase()
    {
        // The keyring goes first because it is a client of the bus. The state check skips a
        // process that did not start.
        for (QProcess *process : {&m_keyring, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }

    // No Secret Service answers: the key is kept for this run only.
    void noKeyring()
    {
        QCOMPARE(probe({QStringLiteral("write"), QStringLiteral("deepl"), Secret}),
                 QStringLiteral("run-only"));
        // The probe prints "none " and an empty key, which trimming turns into "none"; a key that
        // had survived would follow the word.
        QCOMPARE(probe({QStringLiteral("read"), QStringLiteral("deepl")}), QStringLiteral("none"));
        QVERIFY(!inAnyFile(Secret));
    }

    void keyring()
    {
        m_keyring.setProcessEnvironment(m_env);
        // --unlock takes the login keyring's password from standard input, so no prompt is needed.
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"),
                         QStringLiteral("--unlock")});
        QVERIFY2(m_keyring.waitForStarted(5000), "gnome-keyring-daemon is missing");
        m_keyring.write("test-password");
        // End of input marks the end of the password, which has no newline.
        m_keyring.closeWriteChannel();
        // Ready once the Secret Service name is on the bus.
        QTRY_VERIFY_WITH_TIMEOUT(secretServiceOnBus(), 10000);

        QCOMPARE(probe({QStringLiteral("write"), QStringLiteral("deepl"), Secret}),
                 QStringLiteral("keyring"));
        // Another run finds it.
        QCOMPARE(probe({QStringLiteral("read"), QStringLiteral("deepl")}),
                 QStringLiteral("keyring ") + Secret);
        // Nothing was written for this account: the service answers with an empty key, which is
        // "keyring" and not "none".
        QCOMPARE(probe({QStringLiteral("read"), QStringLiteral("libretranslate")}),
                 QStringLiteral("keyring"));
        // The keyring keeps it encrypted; no file holds it in the clear.
        QVERIFY(!inAnyFile(Secret));
        // Shows that the search above had a stored keyring to look through.
        QVERIFY(QFile::exists(m_home.filePath(QStringLiteral("data/keyrings/login.keyring"))));

        // An empty key removes it.
        QCOMPARE(probe({QStringLiteral("write"), QStringLiteral("deepl"), QString()}),
                 QStringLiteral("keyring"));
        QCOMPARE(probe({QStringLiteral("read"), QStringLiteral("deepl")}),
                 QStringLiteral("keyring"));
    }

private:
    QString probe(const QStringList &args)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/keyring_probe"),
                      args);
        // The probe gives up by itself after 30 s with exit code 3, so 40 s lets that happen
        // first. The failure comes back as text, which QCOMPARE then shows.
        if (!process.waitForFinished(40000) || process.exitCode() != 0)
            return QStringLiteral("probe failed: ") +
                   QString::fromUtf8(process.readAllStandardError());
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    bool secretServiceOnBus()
    {
        // Asks the bus whether the name has an owner, which does not try to start the service.
        QProcess ask;
        ask.setProcessEnvironment(m_env);
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.freedesktop.DBus"),
                   QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.secrets")});
        return ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true");
    }

    bool inAnyFile(const QString &text) const
    {
        // Hidden files and subdirectories count too, since a leaked key could lie in either.
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                return true;
        }
        return false;
    }

    // Declared before the processes, so it is destroyed, and its directory removed, after them.
    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    QProcessEnvironment m_env;
};

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
