// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Lexorant's benchmarks. Every figure is the median of several runs after a warm-up, set against
// a baseline measured in the same run; the table says which goals are met.
//
//   lexorant_bench [--out DIR] [--only a,b,...] [--runs N] [--quick]
//
// Sections: startup, peers, client, responsiveness, scaling, textfiles, service, uiswitch,
// documents.

#include "bench/BenchReport.h"
#include "bench/Sections.h"
#include "bench/XServer.h"

#include "app/Application.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#ifndef LEXORANT_BENCH_PROBE
#error "LEXORANT_BENCH_PROBE must be defined by the build"
#endif

// Starts the server on the first call and keeps it for later ones. The tried flag is set before
// the attempt, so a failed start is not repeated and every later call gives null as well. Callers
// must handle null, and the pointer stays owned by the context.
XServer *BenchContext::xserver()
{
    if (!m_xserverTried) {
        m_xserverTried = true;
        m_xserver = std::make_shared<XServer>();
    }
    return m_xserver && m_xserver->running() ? m_xserver.get() : nullptr;
}

// Gives an empty folder under workDir. A second call with the same name deletes what the first one
// left there, so sections that need their files side by side must use different names.
QString BenchContext::freshFolder(const QString &name) const
{
    const QString path = workDir + u'/' + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

namespace {

QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // The first three fields are the averages: "0.52 0.58 0.59 1/467 1234" becomes "0.52 0.58
    // 0.59".
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

// Progress goes to stderr because main prints the result table to stdout, which can then be
// redirected by itself.
void Progress(const QString &text)
{
    std::fprintf(stderr, "lexorant_bench: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// The offscreen platform says so each time a window asks for what it cannot do (raise, grab the
// keyboard): noise between the progress lines. Every other message is kept.
QtMessageHandler PreviousHandler = nullptr;

void QuietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    // Still null while qInstallMessageHandler has not yet returned the old handler to main; a
    // message arriving in that gap is dropped.
    if (PreviousHandler)
        PreviousHandler(type, context, message);
}

// The result is main's exit status: 2 for a bad command line, against 1 for a scratch folder or
// result files that cannot be written.
int Usage()
{
    std::fprintf(stderr,
                 "usage: lexorant_bench [--out DIR] [--only SECTIONS] [--runs N] [--quick]\n"
                 "sections: startup,peers,client,responsiveness,scaling,textfiles,service,"
                 "uiswitch,documents\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QString outDir = QStringLiteral(LEXORANT_BENCH_SOURCE_DIR "/build/bench");
    QStringList only;
    int runs = 7;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // An option that needs a value but comes last matches no branch below and ends in Usage().
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--out") && hasValue)
            outDir = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--only") && hasValue)
            only = QString::fromLocal8Bit(argv[++i]).split(u',', Qt::SkipEmptyParts);
        else if (arg == QLatin1String("--runs") && hasValue)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == QLatin1String("--quick"))
            quick = true;
        else
            return Usage();
    }
    // Applied after the whole command line is read, so the order of --quick and --runs does not
    // matter: --runs 9 gives 3 runs, --runs 2 stays at 2.
    if (quick)
        runs = std::min(runs, 3);

    // Declared before the application and the context, so it is destroyed after them and the
    // folder outlives everything that works in it.
    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "lexorant_bench: cannot make a scratch folder\n");
        return 1;
    }
    // The windows measured in this process are drawn offscreen and write no settings of the user.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.path() + QStringLiteral("/config")));
    // Qt chooses its platform plugin while this object is constructed, so the environment must be
    // complete by now.
    Application app(argc, argv);
    PreviousHandler = qInstallMessageHandler(QuietMessages);
    Application::setErrorBoxHook(
        [](const QString &text) { Progress(QStringLiteral("error box: ") + text); });

    BenchContext context;
    context.startupProbe = QStringLiteral(LEXORANT_BENCH_PROBE);
    context.program = QStringLiteral(LEXORANT_BENCH_PROGRAM);
    context.sourceDir = QStringLiteral(LEXORANT_BENCH_SOURCE_DIR);
    context.workDir = work.path();
    context.runs = runs;
    context.quick = quick;

    const std::vector<std::pair<QString, std::function<void(BenchContext &, BenchReport &)>>>
        sections = {
            {QStringLiteral("startup"), BenchStartup},
            {QStringLiteral("peers"), BenchPeers},
            {QStringLiteral("client"), BenchClient},
            {QStringLiteral("responsiveness"), BenchResponsiveness},
            {QStringLiteral("scaling"), BenchScaling},
            {QStringLiteral("textfiles"), BenchTextFiles},
            {QStringLiteral("service"), BenchService},
            {QStringLiteral("uiswitch"), BenchUiSwitch},
            {QStringLiteral("documents"), BenchDocuments},
        };
    // All names are checked before anything is measured, so a misspelt last name fails at once and
    // not after a long run.
    for (const QString &name : only) {
        if (std::none_of(sections.begin(), sections.end(),
                         [&name](const auto &s) { return s.first == name; }))
            return Usage();
    }

    BenchReport report;
    const QString loadBefore = LoadAverage();
    // Sections run in the order of the table, whatever order --only gives, and a name given twice
    // runs once. An empty list runs them all.
    for (const auto &[name, run] : sections) {
        if (!only.isEmpty() && !only.contains(name))
            continue;
        Progress(QStringLiteral("%1 (load %2)").arg(name, LoadAverage()));
        run(context, report);
    }
    // Added after the sections because it quotes the load at the end. Each arg() fills the lowest
    // marker left: runs, cores, then both loads together.
    report.note(QStringLiteral("Ours and the baseline run by run, interleaved; at least %1 pairs "
                               "(fewer for the slow figures, more while the ratio's quartiles lie "
                               "over a tenth apart); Ratio: the median of the pairs' ratios; "
                               "Spread: their quartiles (of the value for goals on a value). "
                               "PASS: the median meets the goal; EDGE: only part of the spread "
                               "does; MISS: the whole spread is beyond it. "
                               "%2 cores; load average %3 before, %4 after.")
                    .arg(runs)
                    .arg(std::thread::hardware_concurrency())
                    .arg(loadBefore, LoadAverage()));
    report.note(QStringLiteral("Absolute times vary with the machine's load; the ratios are taken "
                               "between runs made side by side."));

    // The table is printed before any file is opened, so the figures are still seen when the
    // folder cannot be written.
    QDir().mkpath(outDir);
    const QString table = report.table();
    std::fputs(qPrintable(table), stdout);
    std::fflush(stdout);
    bool written = true;
    for (const auto &[file, content] : {std::pair{QStringLiteral("bench.txt"), table},
                                        {QStringLiteral("bench.csv"), report.csv()}}) {
        QFile out(outDir + u'/' + file);
        // The earlier result comes last in the condition, so a failure with the first file does
        // not keep the second from being tried, yet is still remembered. The chart below follows
        // the same pattern.
        written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  out.write(content.toUtf8()) >= 0 && written;
    }
    written = report.writeChart(outDir + QStringLiteral("/bench.png")) && written;
    if (!written) {
        std::fprintf(stderr, "lexorant_bench: cannot write the results to %s\n",
                     qPrintable(outDir));
        return 1;
    }
    Progress(QStringLiteral("table, CSV and chart written to %1").arg(outDir));
    // Success means that the results were written; a missed goal shows in the table and does not
    // change the exit status.
    return 0;
}
