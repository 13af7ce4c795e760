// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/ChildProcess.h"

#include "bench/BenchReport.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// Starts a program with posix_spawn, reads its output through a pipe, and ends and reaps it. The
// constructor prepares environment, arguments and descriptors before it takes the start time, so
// that work is not measured; on failure it leaves an error text and no valid pid. readLine moves
// pipe data into m_buffer and cuts lines from it, and waitForLine filters those lines. wait is
// where the process is reaped: it sets m_reaped, which stop and the destructor check before they
// signal.
extern char **environ;

ChildProcess::ChildProcess(const Options &options)
{
    if (options.arguments.isEmpty()) {
        m_error = QStringLiteral("no program given");
        return;
    }
    QMap<QString, QString> env;
    for (char **e = environ; *e; ++e) {
        const QString entry = QString::fromLocal8Bit(*e);
        const int equals = int(entry.indexOf(u'='));
        // Skips entries that have no name before the equals sign.
        if (equals > 0)
            env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    // Removal comes before insertion, so a name in both lists ends up set.
    for (const QString &name : options.unsetEnv)
        env.remove(name);
    for (auto it = options.setEnv.begin(); it != options.setEnv.end(); ++it)
        env.insert(it.key(), it.value());

    std::vector<std::string> envStrings;
    for (auto it = env.begin(); it != env.end(); ++it)
        envStrings.push_back((it.key() + u'=' + it.value()).toStdString());
    std::vector<std::string> argStrings;
    for (const QString &a : options.arguments)
        argStrings.push_back(a.toStdString());
    // argv and envp only point into the string vectors. They are filled after those are complete,
    // because a growing vector moves its strings, and the vectors must live until posix_spawn
    // returns.
    std::vector<char *> argv;
    for (std::string &a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.readOutput) {
        // Close-on-exec keeps both pipe ends out of the child; the copy made on its standard
        // output does not inherit the flag.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            m_error = QString::fromLocal8Bit(strerror(errno));
            posix_spawn_file_actions_destroy(&actions);
            return;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (!options.keepStderr)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Actions run in the order they were added, so an entry aimed at 0, 1 or 2 replaces the
    // redirection above.
    for (const auto &[ours, theirs] : options.passFds)
        posix_spawn_file_actions_adddup2(&actions, ours, theirs);
    const std::string cwd = options.workingDirectory.toStdString();
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group whose number is the child's pid, which is why stop() can
        // address it as -m_pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    m_ownGroup = options.ownGroup;

    m_startNs = NowNs();
    // posix_spawn does not search PATH, so the first argument must be a path, such as FindProgram
    // returns. Errors come back as the return value, not in errno.
    const int rc = posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While this process held the write end open, reading would never see the end of the output.
    if (options.readOutput)
        close(pipeFds[1]);
    if (rc != 0) {
        m_pid = -1;
        m_error = QStringLiteral("cannot start %1: %2")
                      .arg(options.arguments.first(), QString::fromLocal8Bit(strerror(rc)));
        if (options.readOutput)
            close(pipeFds[0]);
        return;
    }
    m_out = options.readOutput ? pipeFds[0] : -1;
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_reaped)
        stop(500);
    if (m_out >= 0)
        close(m_out);
}

QByteArray ChildProcess::readLine(int timeoutMs)
{
    // One fixed deadline for the whole call, so output that trickles in without a line end cannot
    // extend the wait.
    const qint64 deadline = NowNs() + qint64(timeoutMs) * 1000000;
    for (;;) {
        const int newline = int(m_buffer.indexOf('\n'));
        if (newline >= 0) {
            QByteArray line = m_buffer.left(newline);
            m_buffer.remove(0, newline + 1);
            // Null is kept for "no line", so a blank line is returned as empty but not null.
            return line.isNull() ? QByteArray("") : line;
        }
        // Complete lines still in the buffer are handed out before this test; a last piece without
        // a line end is not returned.
        if (m_out < 0 || m_outputEnded)
            return {};
        const qint64 left = (deadline - NowNs()) / 1000000;
        if (left <= 0)
            return {};
        pollfd fd{m_out, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the deadline test above decides.
        if (poll(&fd, 1, int(left)) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0) {
            m_outputEnded = true;
            continue;
        }
        m_buffer.append(chunk, n);
    }
}

QByteArray ChildProcess::waitForLine(const QByteArray &prefix, int timeoutMs)
{
    // The time covers all lines together. Lines that do not match are consumed and cannot be read
    // later.
    const qint64 deadline = NowNs() + qint64(timeoutMs) * 1000000;
    for (;;) {
        const int left = int((deadline - NowNs()) / 1000000);
        if (left <= 0)
            return {};
        const QByteArray line = readLine(left);
        if (line.isNull())
            return {};
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).isNull() ? QByteArray("") : line.mid(prefix.size());
    }
}

bool ChildProcess::wait(int timeoutMs)
{
    // A process that never started counts as ended, so callers do not block on it.
    if (m_pid <= 0 || m_reaped)
        return true;
    const qint64 deadline = NowNs() + qint64(timeoutMs) * 1000000;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_reaped = true;
            m_status = status;
            return true;
        }
        // There is no child left to wait for, so it counts as ended and m_status keeps its -1.
        if (done < 0 && errno != EINTR) {
            m_reaped = true;
            return true;
        }
        // Tested after waitpid, so wait(0), as running() uses it, still looks once.
        if (NowNs() >= deadline)
            return false;
        // The process is polled, so its end may be noticed about 2 ms late.
        usleep(2000);
    }
}

bool ChildProcess::running()
{
    return !wait(0);
}

void ChildProcess::stop(int graceMs)
{
    if (m_pid <= 0)
        return;
    if (m_reaped) {
        // Helpers of the group may outlive their leader.
        if (m_ownGroup)
            kill(-m_pid, SIGKILL);
        return;
    }
    const pid_t target = m_ownGroup ? -m_pid : m_pid;
    kill(target, SIGTERM);
    if (!wait(graceMs)) {
        kill(target, SIGKILL);
        wait(5000);
    }
    // The leader has ended by now, but helpers that ignored SIGTERM may still be in the group.
    if (m_ownGroup)
        kill(-m_pid, SIGKILL);
}

QList<pid_t> ChildProcess::children() const
{
    QList<pid_t> result;
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(m_pid));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // An empty list still splits into one empty word, which toInt rejects.
    for (const QByteArray &word : file.readAll().simplified().split(' ')) {
        bool ok = false;
        const int pid = word.toInt(&ok);
        if (ok)
            result << pid_t(pid);
    }
    return result;
}

double PeakRssFromTimeReport(const QString &reportPath)
{
    QFile file(reportPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // The report counts in kilobytes: 204800 becomes 200 MB.
        if (trimmed.startsWith("Maximum resident set size (kbytes):"))
            return trimmed.mid(trimmed.indexOf(':') + 1).trimmed().toDouble() / 1024.0;
    }
    return 0;
}

void SignalProcess(pid_t pid, int signal)
{
    // kill() takes 0 and negative numbers as process groups, so a pid of -1 from a failed start
    // must not reach it.
    if (pid > 0)
        kill(pid, signal);
}

QString FindProgram(const QString &program)
{
    return QStandardPaths::findExecutable(program);
}
