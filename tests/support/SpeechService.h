// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// A speech-dispatcher of the test's own: its configuration, socket and runtime folder in a
// temporary folder, espeak-ng's voices, and sound that goes nowhere (libao's null driver), so a
// test hears nothing and touches no speech service of the user's. Programs started after start()
// reach it through SPEECHD_ADDRESS.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/prctl.h>

#include <csignal>

class SpeechService
{
public:
    // Starts the service and waits until its socket is there; false when it did not come up.
    bool start()
    {
        if (!m_dir.isValid())
            return false;
        const QString root = m_dir.path();
        QDir(root).mkpath(QStringLiteral("conf/modules"));
        QDir(root).mkpath(QStringLiteral("home"));
        QDir(root).mkpath(QStringLiteral("run"));
        QFile::setPermissions(root + "/run",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(root + "/conf/speechd.conf",
              "LogLevel 2\n"
              "AudioOutputMethod \"libao\"\n"
              "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
              "DefaultModule espeak-ng\n");
        write(root + "/conf/modules/espeak-ng.conf", "");
        write(root + "/home/.libao", "default_driver=null\n");
        m_socket = root + "/run/speechd.sock";
        const QString voices = espeakDataWithoutVariants(root + "/espeak");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), root + "/home");
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + "/run");
        if (!voices.isEmpty())
            environment.insert(QStringLiteral("ESPEAK_DATA_PATH"), voices);
        m_process.setProcessEnvironment(environment);
        // It logs every voice it has to its error output.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        // Should the test die, the service goes with it.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start(QStringLiteral("speech-dispatcher"),
                        {QStringLiteral("--run-single"), QStringLiteral("--timeout"),
                         QStringLiteral("0"), QStringLiteral("--config-dir"), root + "/conf",
                         QStringLiteral("--socket-path"), m_socket, QStringLiteral("--pid-file"),
                         root + "/run/speechd.pid", QStringLiteral("--log-dir"), root});
        if (!m_process.waitForStarted())
            return false;
        for (int i = 0; i < 100 && !QFile::exists(m_socket); ++i)
            QTest::qWait(100);
        if (!QFile::exists(m_socket))
            return false;
        m_previousAddress = qgetenv("SPEECHD_ADDRESS");
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + QFile::encodeName(m_socket));
        return true;
    }

    void stop()
    {
        if (!m_socket.isEmpty())
            qputenv("SPEECHD_ADDRESS", m_previousAddress);
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    ~SpeechService() { stop(); }

private:
    // espeak-ng's data as installed, but without its voice variants: the service then lists one
    // voice per language instead of some 13,000, which a client takes long to read (very long
    // under AddressSanitizer). Empty when the data is not where Debian puts it.
    static QString espeakDataWithoutVariants(const QString &root)
    {
        const QDir installed(QStringLiteral("/usr/lib/x86_64-linux-gnu/espeak-ng-data"));
        if (!installed.exists())
            return QString();
        const QString data = root + "/espeak-ng-data";
        QDir().mkpath(data + "/voices/!v");
        for (const QString &name : installed.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name != QLatin1String("voices"))
                QFile::link(installed.filePath(name), data + "/" + name);
        }
        const QDir installedVoices(installed.filePath(QStringLiteral("voices")));
        for (const QString &name :
             installedVoices.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name != QLatin1String("!v"))
                QFile::link(installedVoices.filePath(name), data + "/voices/" + name);
        }
        return root;
    }

    static void write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_socket;
    QByteArray m_previousAddress;
};
