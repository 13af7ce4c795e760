// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A program the benchmarks start and time. The start time is taken just before the process is
// created, so what a figure counts from "start" includes loading the program. Its standard output
// can be read line by line; its standard error goes to /dev/null unless kept.
class ChildProcess
{
public:
    struct Options
    {
        QStringList arguments; // the program first
        QMap<QString, QString> setEnv;
        QStringList unsetEnv;
        bool readOutput = false;
        bool keepStderr = false;
        QString workingDirectory;
        // Descriptors of this process given to the child under another number: {ours, theirs}.
        QList<QPair<int, int>> passFds;
        // The child leads a process group of its own, and stop() ends the whole group, so that
        // helpers it starts go with it.
        bool ownGroup = false;
    };

    explicit ChildProcess(const Options &options);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    qint64 startNs() const { return m_startNs; }
    const QString &error() const { return m_error; }

    // The next line of standard output (without its line end), or an empty optional-like null
    // QByteArray when none came within timeoutMs or the output ended.
    QByteArray readLine(int timeoutMs);
    // Reads lines until one starts with prefix; gives the rest of that line, or null on timeout.
    QByteArray waitForLine(const QByteArray &prefix, int timeoutMs);

    // Waits up to timeoutMs for the process to end; true when it did.
    bool wait(int timeoutMs);
    // SIGTERM, a grace period, then SIGKILL; reaps the process.
    void stop(int graceMs = 2000);
    bool running();
    int exitStatus() const { return m_status; }

    // The direct children of the process (from /proc), e.g. the program that /usr/bin/time runs.
    QList<pid_t> children() const;

private:
    pid_t m_pid = -1;
    int m_out = -1;
    qint64 m_startNs = 0;
    int m_status = -1;
    bool m_reaped = false;
    bool m_ownGroup = false;
    QByteArray m_buffer;
    bool m_outputEnded = false;
    QString m_error;
};

// The peak resident memory in MB that `/usr/bin/time -v` wrote to reportPath, or 0.
double PeakRssFromTimeReport(const QString &reportPath);

// Sends signal to pid and, for a process that /usr/bin/time runs, lets time write its report.
void SignalProcess(pid_t pid, int signal);

// The full path of program on PATH, or empty.
QString FindProgram(const QString &program);
