// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the main window against a bare QMainWindow, and against two other translators.

#include "bench/ChildProcess.h"
#include "bench/Sections.h"
#include "bench/XServer.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

const QString TimeProgram = QStringLiteral("/usr/bin/time");

struct Platform
{
    QString name;
    QMap<QString, QString> env;
};

// Milliseconds from starting the probe to its first painted frame; -1 when it failed.
double StartToPaint(const BenchContext &context, const Platform &platform, const QString &mode)
{
    ChildProcess::Options options;
    options.arguments = {context.startupProbe, mode, QStringLiteral("100")};
    options.setEnv = platform.env;
    options.readOutput = true;
    ChildProcess probe(options);
    if (!probe.started())
        return -1;
    const QByteArray painted = probe.waitForLine("painted ", 30000);
    probe.wait(10000);
    if (painted.isNull())
        return -1;
    return double(painted.toLongLong() - probe.startNs()) / 1e6;
}

// Peak resident memory in MB of the probe, started, painted and left idle for a second.
double ProbePeakRss(const BenchContext &context, const Platform &platform, const QString &mode)
{
    const QString report = context.workDir + QStringLiteral("/time-report.txt");
    QFile::remove(report);
    ChildProcess::Options options;
    options.arguments = {
        TimeProgram, QStringLiteral("-v"),  QStringLiteral("-o"), report, context.startupProbe,
        mode,        QStringLiteral("1000")};
    options.setEnv = platform.env;
    ChildProcess probe(options);
    if (!probe.started() || !probe.wait(30000))
        return -1;
    return PeakRssFromTimeReport(report);
}

// A session bus of its own, stopped with the object, for the programs started on the run's X
// server: without one set, a program there starts a bus through dbus-launch that outlives it.
class SessionBus
{
public:
    explicit SessionBus(const BenchContext &context)
    {
        const QString daemon = FindProgram(QStringLiteral("dbus-daemon"));
        if (!daemon.isEmpty()) {
            ChildProcess::Options options;
            options.arguments = {daemon, QStringLiteral("--session"), QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address=1")};
            options.readOutput = true;
            options.ownGroup = true;
            m_process = std::make_unique<ChildProcess>(options);
            if (m_process->started())
                m_address = QString::fromUtf8(m_process->readLine(10000)).trimmed();
        }
        // No bus at all rather than one started behind the run's back.
        if (m_address.isEmpty())
            m_address = QStringLiteral("unix:path=") + context.workDir + QStringLiteral("/no-bus");
    }
    ~SessionBus()
    {
        if (m_process)
            m_process->stop(1000);
    }
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    const QString &address() const { return m_address; }

private:
    std::unique_ptr<ChildProcess> m_process;
    QString m_address;
};

QMap<QString, QString> XvfbEnv(BenchContext &context, const SessionBus &bus)
{
    XServer *x = context.xserver();
    if (!x)
        return {};
    return {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
            {QStringLiteral("DISPLAY"), x->display()},
            {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address()}};
}

} // namespace

void BenchStartup(BenchContext &context, BenchReport &report)
{
    const QString section = QStringLiteral("1 Start-up");
    std::vector<Platform> platforms;
    const QString config = context.freshFolder(QStringLiteral("startup-config"));
    platforms.push_back({QStringLiteral("offscreen"),
                         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                          {QStringLiteral("XDG_CONFIG_HOME"), config}}});
    const SessionBus bus(context);
    QMap<QString, QString> xvfb = XvfbEnv(context, bus);
    if (!xvfb.isEmpty()) {
        xvfb.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        platforms.push_back({QStringLiteral("Xvfb"), xvfb});
    } else {
        report.addFailure(section, QStringLiteral("first paint, Xvfb"),
                          QStringLiteral("no X server: ") +
                              (context.m_xserver ? context.m_xserver->error() : QString()));
    }
    const bool haveTime = QFileInfo(TimeProgram).isExecutable();

    for (const Platform &platform : platforms) {
        bool failed = false;
        auto measure = [&](const QString &mode) {
            const double ms = StartToPaint(context, platform, mode);
            failed = failed || ms < 0;
            return ms;
        };
        // Judged against a bare window that draws one line of text: a real window shows text, so
        // it pays for the toolkit's fonts, which a window without any never loads. The bare empty
        // window is reported beside it. Both pairs are measured run by run, interleaved.
        const QString name = QStringLiteral("process start to first paint, %1").arg(platform.name);
        const PairedMedians textPaint = RunPaired(
            2, context.runs, [&] { return measure(QStringLiteral("lexorant")); },
            [&] { return measure(QStringLiteral("text")); });
        const PairedMedians paint = RunPaired(
            1, context.runs, [&] { return measure(QStringLiteral("lexorant")); },
            [&] { return measure(QStringLiteral("bare")); });
        if (failed) {
            report.addFailure(section, name, QStringLiteral("the probe did not paint"));
        } else {
            report.add({section,
                        name,
                        QStringLiteral("bare QMainWindow with one label"),
                        QStringLiteral("ms"),
                        0,
                        0,
                        Goal::ratioAtMost(1.25),
                        0,
                        {}},
                       textPaint);
            report.add({section,
                        name,
                        QStringLiteral("bare empty QMainWindow"),
                        QStringLiteral("ms"),
                        0,
                        0,
                        Goal::report(),
                        0,
                        {}},
                       paint);
        }

        const QString rssName = QStringLiteral("peak RSS at idle, %1").arg(platform.name);
        if (!haveTime) {
            report.addFailure(section, rssName, QStringLiteral("/usr/bin/time is not installed"));
            continue;
        }
        const int rssRuns = std::max(3, context.runs / 2);
        const PairedMedians rss = RunPaired(
            0, rssRuns, [&] { return ProbePeakRss(context, platform, QStringLiteral("lexorant")); },
            [&] { return ProbePeakRss(context, platform, QStringLiteral("bare")); });
        if (rss.ours <= 0 || rss.base <= 0) {
            report.addFailure(section, rssName, QStringLiteral("no report from /usr/bin/time"));
        } else {
            report.add({section,
                        rssName,
                        QStringLiteral("bare QMainWindow"),
                        QStringLiteral("MB"),
                        rss.ours,
                        rss.base,
                        Goal::ratioAtMost(1.3),
                        rssRuns,
                        {}},
                       rss);
        }
    }
}

namespace {

struct Peer
{
    QString name;
    QString program;
    QString home;
};

struct PeerRun
{
    double mapMs = -1;
    double rssMb = -1;
};

// Starts program under /usr/bin/time on the X server, waits for its main window to be mapped,
// leaves it idle for a while and ends it. Every program starts alike: a home folder of its own
// (kept from run to run, so that only the first run is a first start), the same session bus.
PeerRun RunPeer(BenchContext &context, const Peer &peer, const SessionBus &bus)
{
    PeerRun run;
    XServer *x = context.xserver();
    MapWatch watch(x->display());
    if (!watch.connected())
        return run;
    const QString report = context.workDir + QStringLiteral("/time-peer.txt");
    QFile::remove(report);
    ChildProcess::Options options;
    options.arguments = {TimeProgram, QStringLiteral("-v"), QStringLiteral("-o"), report,
                         peer.program};
    options.unsetEnv = {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("XDG_CONFIG_HOME"),
                        QStringLiteral("XDG_DATA_HOME"),   QStringLiteral("XDG_CACHE_HOME"),
                        QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("WAYLAND_DISPLAY")};
    // Xvfb has no GPU: GTK 4 is told to draw with cairo, as Qt draws in software there anyway;
    // with its GL renderer Dialect never maps a window on it.
    options.setEnv = {{QStringLiteral("DISPLAY"), x->display()},
                      {QStringLiteral("HOME"), peer.home},
                      {QStringLiteral("GSK_RENDERER"), QStringLiteral("cairo")},
                      {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address()},
                      // Nor an accessibility bus, which GTK would start the same way.
                      {QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")}};
    options.ownGroup = true;
    ChildProcess process(options);
    if (!process.started())
        return run;
    const qint64 mapped = watch.waitForMainWindow(60000);
    if (mapped > 0) {
        run.mapMs = double(mapped - process.startNs()) / 1e6;
        // Idle after start: whatever the program does once its window is up counts for memory.
        usleep(1500 * 1000);
    }
    // End the program itself, so that time writes its report.
    for (pid_t child : process.children())
        SignalProcess(child, SIGTERM);
    if (!process.wait(5000)) {
        for (pid_t child : process.children())
            SignalProcess(child, SIGKILL);
        process.wait(5000);
    }
    process.stop(1000);
    if (mapped > 0)
        run.rssMb = PeakRssFromTimeReport(report);
    return run;
}

} // namespace

void BenchPeers(BenchContext &context, BenchReport &report)
{
    const QString section = QStringLiteral("2 Peers (Xvfb)");
    if (!context.xserver()) {
        report.addFailure(section, QStringLiteral("window mapped"), QStringLiteral("no X server"));
        return;
    }
    if (!QFileInfo(TimeProgram).isExecutable()) {
        report.addFailure(section, QStringLiteral("window mapped"),
                          QStringLiteral("/usr/bin/time is not installed"));
        return;
    }
    std::vector<Peer> peers = {
        {QStringLiteral("Lexorant"), context.program, {}},
        {QStringLiteral("Dialect"), FindProgram(QStringLiteral("dialect")), {}},
        {QStringLiteral("GoldenDict"), FindProgram(QStringLiteral("goldendict")), {}}};
    for (Peer &peer : peers)
        peer.home = context.freshFolder(QStringLiteral("home-") + peer.name.toLower());

    const SessionBus bus(context);
    const int runs = std::max(3, context.runs / 2);
    std::vector<std::vector<double>> mapTimes(peers.size());
    std::vector<std::vector<double>> rss(peers.size());
    // Round after round, each program once per round; the first round warms the caches.
    // A program whose window did not come twice is not started again: each try waits a minute.
    std::vector<int> misses(peers.size(), 0);
    for (int round = 0; round <= runs; ++round) {
        for (size_t i = 0; i < peers.size(); ++i) {
            if (peers[i].program.isEmpty() || misses[i] >= 2)
                continue;
            const PeerRun run = RunPeer(context, peers[i], bus);
            if (run.mapMs < 0)
                ++misses[i];
            if (round == 0 || run.mapMs < 0)
                continue;
            mapTimes[i].push_back(run.mapMs);
            if (run.rssMb > 0)
                rss[i].push_back(run.rssMb);
        }
    }

    if (mapTimes[0].empty()) {
        report.addFailure(section, QStringLiteral("Lexorant window mapped"),
                          QStringLiteral("Lexorant's window was not mapped"));
        return;
    }
    const double ourMap = Median(mapTimes[0]);
    const double ourRss = Median(rss[0]);
    for (size_t i = 1; i < peers.size(); ++i) {
        const QString mapName = QStringLiteral("start to window mapped");
        const QString rssName = QStringLiteral("peak RSS at idle");
        if (peers[i].program.isEmpty()) {
            report.addFailure(section, mapName + QStringLiteral(" vs ") + peers[i].name,
                              peers[i].name + QStringLiteral(" is not installed"));
            continue;
        }
        if (mapTimes[i].empty()) {
            report.addFailure(section, mapName + QStringLiteral(" vs ") + peers[i].name,
                              QStringLiteral("its window was not mapped"));
            continue;
        }
        report.add({section,
                    mapName,
                    peers[i].name,
                    QStringLiteral("ms"),
                    ourMap,
                    Median(mapTimes[i]),
                    Goal::ratioBelow(1.0),
                    int(mapTimes[i].size()),
                    {}});
        if (!rss[i].empty() && ourRss > 0) {
            report.add({section,
                        rssName,
                        peers[i].name,
                        QStringLiteral("MB"),
                        ourRss,
                        Median(rss[i]),
                        Goal::ratioBelow(1.0),
                        int(rss[i].size()),
                        {}});
        }
    }
}
