// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/ServiceLauncher.h"

#include "translate/ServiceClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace {
constexpr int DefaultIdleSeconds = 300;

// Gives the fallback when the variable is unset or is not a number. A number is returned whatever
// its range, which is why BuiltInLocalEndpoint checks the port itself.
int EnvironmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Each port has its own files: for port 8080 they are service-8080.users, service-8080.start and
// service-8080.log, so services on different ports do not share locks.
QString StateFile(int port, const char *kind)
{
    return RuntimeStateFolder() +
           QStringLiteral("/service-%1.%2").arg(port).arg(QLatin1String(kind));
}

// O_CLOEXEC matters for the locks: a flock() belongs to the open file, so a guard that inherited
// the descriptor would keep the lock after this copy had ended.
int OpenLockFile(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// Takes a flock() of kind, trying until deadline; false when it could not be had in time.
bool LockUntil(int fd, int kind, const QElapsedTimer &clock, int deadlineMs)
{
    // Tries at least once, even when the deadline has passed. The clock is the caller's, so time
    // it has already used counts against deadlineMs.
    for (;;) {
        if (::flock(fd, kind | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (clock.elapsed() >= deadlineMs)
            return false;
        QThread::msleep(20);
    }
}

// The last line the service wrote before it ended, as the reason it gives.
QString LastLogLine(const QString &path)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lines = log.readAll().split('\n');
    // Searches from the end and skips blank lines, since a log that ends with a line break splits
    // into a last, empty piece: "a\nb\n" gives "b".
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const QString text = QString::fromUtf8(*line).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

std::mutex &UsersMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Holds the shared lock of the users file of port for the rest of the process's life.
void BecomeUser(int port)
{
    static int heldPort = -1;
    std::lock_guard<std::mutex> guard(UsersMutex());
    if (heldPort == port)
        return;
    const int fd = OpenLockFile(StateFile(port, "users"));
    if (fd < 0)
        return;
    QElapsedTimer clock;
    clock.start();
    // On success the descriptor stays open on purpose, because closing it would drop the lock. The
    // wait covers the short moments in which a guard's NoUsers holds the exclusive lock.
    if (LockUntil(fd, LOCK_SH, clock, 5000))
        heldPort = port;
    else
        ::close(fd);
}

// True when no copy of the program holds the users file of port.
bool NoUsers(int fd)
{
    // An exclusive lock cannot be had while any copy holds its shared one. When it is had it is
    // given back at once, so that BecomeUser can get in.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    ::flock(fd, LOCK_UN);
    return true;
}

bool IsBuiltInLocalEndpoint(const QString &endpoint)
{
    const QUrl given(endpoint);
    const QUrl local(BuiltInLocalEndpoint());
    // A missing port counts as 80 on both sides, but the path must be empty: the built-in address
    // with a "/" added does not match, and no service is started for it.
    return given.scheme() == local.scheme() && given.host() == local.host() &&
           given.port(80) == local.port(80) && given.path().isEmpty();
}
} // namespace

QString RuntimeStateFolder()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QString folder = runtime + QStringLiteral("/lexorant");
    QDir().mkpath(folder);
    // Set on each call, because mkpath leaves the permissions of an existing folder as they are.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString BuiltInLocalEndpoint()
{
    const int port = EnvironmentNumber("LEXORANT_SERVICE_PORT", 0);
    // An unset or unreadable variable gives 0, and 0, negative numbers or 70000 all lead to the
    // default endpoint.
    if (port > 0 && port < 65536)
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    return DefaultEndpoint();
}

int BuiltInLocalPort()
{
    return QUrl(BuiltInLocalEndpoint()).port(80);
}

bool ServiceOnDemandEnabled()
{
    // Only the exact value "0" switches this off; unset or anything else leaves it on.
    return qEnvironmentVariable("LEXORANT_SERVICE_ON_DEMAND") != QLatin1String("0");
}

QString LocalServiceProgram()
{
    const QString given = qEnvironmentVariable("LEXORANT_SERVICE_PROGRAM");
    if (!given.isEmpty())
        return given;
    // Canonical paths make a folder reached through a symbolic link compare equal. They are empty
    // for a folder that does not exist, hence the isEmpty() test below: two empty paths would
    // otherwise match.
    const QString programFolder =
        QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    // A program in its build folder runs the source tree's service; an installed one never
    // looks there.
    if (!programFolder.isEmpty() &&
        programFolder == QFileInfo(QStringLiteral(LEXORANT_BUILD_PROGRAM_DIR)).canonicalFilePath())
        return QStringLiteral(LEXORANT_SOURCE_SERVICE);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QStringLiteral(LEXORANT_INSTALLED_SERVICE));
}

bool PortAnswers(int port, int timeoutMs)
{
    // A blocking connect bounded by the send timeout: its result alone tells, whatever errno
    // holds afterwards.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    timeval limit{};
    // Splits the limit into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs. A
    // timeoutMs of 0 would mean no limit at all.
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An accepted connection is enough; nothing is sent, so this does not tell which program is
    // listening.
    const bool answers = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// Returns the untouched outcome when nothing had to be started. The wait for the start lock and
// the wait for the answer share one clock, so waitMs bounds them together. It blocks the calling
// thread, which is why DesktopSession runs it on a thread of its own.
ServiceOutcome EnsureLocalService(const std::function<void()> &starting, int waitMs)
{
    ServiceOutcome outcome;
    if (!ServiceOnDemandEnabled() || !IsBuiltInLocalEndpoint(TranslationEndpoint()))
        return outcome;
    const int port = BuiltInLocalPort();
    // A user first, so that a guard about to stop an idle service sees this copy.
    BecomeUser(port);
    if (PortAnswers(port))
        return outcome;

    QElapsedTimer clock;
    clock.start();
    const int startLock = OpenLockFile(StateFile(port, "start"));
    // The start lock lets one copy at a time start the service for this port; it is held until the
    // service answers or the start has failed.
    if (startLock < 0 || !LockUntil(startLock, LOCK_EX, clock, waitMs)) {
        if (startLock >= 0)
            ::close(startLock);
        // The holder of the lock may have brought the service up in the meantime, so the port
        // decides.
        outcome.ok = PortAnswers(port);
        if (!outcome.ok)
            outcome.problem = QStringLiteral("another copy of Lexorant is still starting it");
        return outcome;
    }
    // Another copy may have started it while this one waited for the lock.
    if (PortAnswers(port)) {
        ::close(startLock);
        return outcome;
    }
    const QString program = LocalServiceProgram();
    if (!QFileInfo::exists(program)) {
        ::close(startLock);
        outcome.ok = false;
        outcome.problem = QStringLiteral("its program %1 is missing").arg(program);
        return outcome;
    }
    // Called on the calling thread, and only when a start is really about to be tried.
    if (starting)
        starting();

    const QString logPath = StateFile(port, "log");
    // Removes the log of an earlier run, so that LastLogLine cannot report an old reason.
    QFile::remove(logPath);
    QProcess guard;
    // The guard is this same program, run with --run-service. It is started detached because it
    // serves other copies too and may outlive this one.
    guard.setProgram(QCoreApplication::applicationFilePath());
    guard.setArguments(
        {QStringLiteral("--run-service"), QStringLiteral("--port"), QString::number(port),
         QStringLiteral("--idle-seconds"),
         QString::number(EnvironmentNumber("LEXORANT_SERVICE_IDLE_SECONDS", DefaultIdleSeconds))});
    guard.setStandardInputFile(QProcess::nullDevice());
    guard.setStandardOutputFile(logPath);
    guard.setStandardErrorFile(logPath, QIODevice::Append);
    qint64 pid = 0;
    if (!guard.startDetached(&pid)) {
        ::close(startLock);
        outcome.ok = false;
        outcome.problem = QStringLiteral("%1 could not be run").arg(guard.program());
        return outcome;
    }
    outcome.started = true;
    for (;;) {
        if (PortAnswers(port, 100))
            break;
        // Signal 0 sends nothing and only tests whether the process exists; ESRCH says that the
        // guard is gone.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            // It may have lost a race for the port to another service of this program.
            if (PortAnswers(port))
                break;
            const QString reason = LastLogLine(logPath);
            outcome.ok = false;
            outcome.problem = reason.isEmpty() ? QStringLiteral("it ended at once") : reason;
            break;
        }
        // Giving up does not stop the guard: a slow service may still come up and answer a later
        // call.
        if (clock.elapsed() > waitMs) {
            outcome.ok = false;
            outcome.problem =
                QStringLiteral("it did not answer within %1 seconds").arg(waitMs / 1000);
            break;
        }
        QThread::msleep(100);
    }
    ::close(startLock);
    return outcome;
}

int RunServiceGuard(int port, int idleSeconds)
{
    const QString program = LocalServiceProgram();
    if (!QFileInfo::exists(program)) {
        std::fprintf(stderr, "lexorant: the service program %s is missing\n", qPrintable(program));
        return 2;
    }
    // Opened but not locked here; the timer below tests the lock through this descriptor.
    const int users = OpenLockFile(StateFile(port, "users"));
    if (users < 0) {
        std::fprintf(stderr, "lexorant: cannot open %s\n", qPrintable(StateFile(port, "users")));
        return 2;
    }
    QProcess service;
    // The service's output goes to the guard's own, which EnsureLocalService has pointed at the
    // log file.
    service.setProcessChannelMode(QProcess::ForwardedChannels);
    service.setStandardInputFile(QProcess::nullDevice());
    // The service ends with its guard, however the guard ends.
    service.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    service.start(QStringLiteral("/usr/bin/python3"),
                  {program, QStringLiteral("--port"), QString::number(port)});
    if (!service.waitForStarted(10000)) {
        std::fprintf(stderr, "lexorant: /usr/bin/python3 could not be run: %s\n",
                     qPrintable(service.errorString()));
        return 2;
    }

    QElapsedTimer idle;
    idle.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        // Each check that finds a user starts the idle time again, so it runs from the last check
        // that saw one. With 300 idle seconds and a check every 250 ms, the service stops about
        // 300 seconds after the last copy ends.
        if (!NoUsers(users)) {
            idle.restart();
            return;
        }
        // Widened before multiplying, because a large number of seconds in milliseconds would
        // overflow an int.
        if (idle.elapsed() < qint64(idleSeconds) * 1000)
            return;
        // Stopped before the service is ended: the finished handler returns when the timer is
        // inactive, so this planned stop keeps exit status 0.
        check.stop();
        // The service gets five seconds to end by itself before it is killed.
        service.terminate();
        if (!service.waitForFinished(5000))
            service.kill();
        QCoreApplication::exit(0);
    });
    QObject::connect(&service, &QProcess::finished, [&](int code, QProcess::ExitStatus how) {
        // Past this test the service ended unasked. Its own exit code is passed on, or 1 when it
        // crashed.
        if (!check.isActive())
            return;
        check.stop();
        // The service has said why on the log; its last line is what the program reports.
        QCoreApplication::exit(how == QProcess::NormalExit ? code : 1);
    });
    check.start(250);
    // Needs an existing QCoreApplication; the timer and the process report through its event loop
    // until one of the handlers calls exit().
    const int code = QCoreApplication::exec();
    ::close(users);
    return code;
}
