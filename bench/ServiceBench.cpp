// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The local translation service against Apertium's own APy server on the same engine.

#include "bench/BareHttp.h"
#include "bench/ChildProcess.h"
#include "bench/Sections.h"

#include "translate/ServiceClient.h"
#include "translate/TranslationJob.h"

#include <QFileInfo>
#include <QThread>

#include <memory>

namespace {

// Measures this project's translation service and APy as child processes on loopback ports, timing
// the same GETs against both. StartOurs and StartApy each pick a free port, launch Python and wait
// in WaitForPort; they return a Service whose error is empty only when the port answered.
// BenchService first times one request to each freshly started service, then starts another pair
// of services for the warm comparison. TimedGet marks a failed request with a negative number,
// which has to be ruled out before the medians are reported.
const QString ModesRoot = QStringLiteral("/usr/share/apertium");

struct Service
{
    std::unique_ptr<ChildProcess> process;
    int port = 0;
    QString error;
};

// Polls until the port answers, giving up early when the child exits, so a failed start does not
// use up the whole timeout.
bool WaitForPort(ChildProcess &process, int port, int timeoutMs)
{
    // Widened before multiplying: 30000 ms is 30,000,000,000 ns, which does not fit a 32-bit int.
    const qint64 deadline = NowNs() + qint64(timeoutMs) * 1000000;
    while (NowNs() < deadline) {
        if (PortAnswers(port))
            return true;
        if (!process.running())
            return false;
        QThread::msleep(20);
    }
    return false;
}

Service StartOurs(const BenchContext &context)
{
    Service service;
    // The port is chosen here because the child is told it on its command line and WaitForPort
    // polls the same number.
    service.port = FreePort();
    ChildProcess::Options options;
    options.arguments = {QStringLiteral("/usr/bin/python3"),
                         context.sourceDir + QStringLiteral("/service/server.py"),
                         QStringLiteral("--port"), QString::number(service.port)};
    // The service is returned even when it did not start; callers must look at error before
    // sending requests to its port.
    options.ownGroup = true;
    service.process = std::make_unique<ChildProcess>(options);
    if (!service.process->started() || !WaitForPort(*service.process, service.port, 30000))
        service.error = QStringLiteral("the local translation service did not start");
    return service;
}

Service StartApy(const BenchContext &context)
{
    Service service;
    if (FindProgram(QStringLiteral("apertium-apy")).isEmpty()) {
        service.error = QStringLiteral("apertium-apy is not installed");
        return service;
    }
    service.port = FreePort();
    ChildProcess::Options options;
    // APy on 127.0.0.1 only: by itself it listens on every interface.
    options.arguments = {QStringLiteral("/usr/bin/python3"),
                         context.sourceDir + QStringLiteral("/bench/apy_loopback.py"),
                         QStringLiteral("-p"), QString::number(service.port), ModesRoot};
    // APy writes its log files and language-name database here.
    options.workingDirectory = context.freshFolder(QStringLiteral("apy"));
    options.ownGroup = true;
    service.process = std::make_unique<ChildProcess>(options);
    // APy gets 60 seconds to open its port, twice what StartOurs allows.
    if (!service.process->started() || !WaitForPort(*service.process, service.port, 60000))
        service.error = QStringLiteral("APy did not start");
    return service;
}

QByteArray OurUrl(int port, const QString &text)
{
    return RequestAddress(QStringLiteral("http://127.0.0.1:%1").arg(port), text,
                          QStringLiteral("en"), QStringLiteral("es"))
        .toUtf8();
}

QByteArray ApyUrl(int port, const QString &text)
{
    // Each arg() call fills the lowest-numbered marker left, so the port goes to %1 and the text
    // to %2. The %7 of %7C, an encoded vertical bar, survives only because there are exactly two
    // calls. The encoded text goes in last: a further call could replace a %20 inside it.
    return QStringLiteral("http://127.0.0.1:%1/translate?q=%2&langpair=eng%7Cspa")
        .arg(port)
        .arg(QString::fromLatin1(PercentEncode(text.toUtf8())))
        .toUtf8();
}

// Milliseconds of one GET, or -1 when it failed.
double TimedGet(const QByteArray &url)
{
    const qint64 start = NowNs();
    if (!BareGet(url))
        return -1;
    return MsSince(start);
}

} // namespace

void BenchService(BenchContext &context, BenchReport &report)
{
    const QString section = QStringLiteral("7 Local service");
    const QString warmName = QStringLiteral("warm 200-character chunk en>es");
    const QString firstName = QStringLiteral("first request of a pair after start");
    if (!QFileInfo(ModesRoot).isDir()) {
        report.addFailure(section, warmName, QStringLiteral("no Apertium modes installed"));
        return;
    }
    // A chunk of 200 characters of lines, as the job sends it.
    const QStringList lines = SampleText(200, 11).split(u'\n');
    // Built once, so both services translate the same text in the first requests and in the warm
    // runs.
    const QString chunk = ProtectChunk(ChunkText(lines, 0, int(lines.size())));

    // First requests: each service started afresh, the pair's engine not yet running.
    const int firstRuns = context.quick ? 1 : 3;
    // A failed request is stored here as -1 and judged only after the warm figure, so it does not
    // cost the report that figure.
    std::vector<double> oursFirst;
    std::vector<double> apyFirst;
    for (int i = 0; i < firstRuns; ++i) {
        Service ours = StartOurs(context);
        // Our request is timed before APy is launched, so APy's own start does not run beside it.
        if (ours.error.isEmpty())
            oursFirst.push_back(TimedGet(OurUrl(ours.port, chunk)));
        Service apy = StartApy(context);
        if (apy.error.isEmpty())
            apyFirst.push_back(TimedGet(ApyUrl(apy.port, chunk)));
        if (!ours.error.isEmpty() || !apy.error.isEmpty()) {
            report.addFailure(section, warmName, ours.error.isEmpty() ? apy.error : ours.error);
            return;
        }
    }

    // Both stay up through all the warm runs, so the starts and first requests above are not part
    // of this figure.
    Service ours = StartOurs(context);
    Service apy = StartApy(context);
    if (!ours.error.isEmpty() || !apy.error.isEmpty()) {
        report.addFailure(section, warmName, ours.error.isEmpty() ? apy.error : ours.error);
        return;
    }
    bool failed = false;
    // RunPaired receives only numbers, so a failure leaves through this flag, which stays set once
    // any run has failed.
    auto timed = [&failed](const QByteArray &url) {
        const double ms = TimedGet(url);
        failed = failed || ms < 0;
        return ms;
    };
    // At least 15 runs: the default of 7 doubles to 14 and is raised to 15, while 10 gives 20.
    const int runs = std::max(15, context.runs * 2);
    const PairedMedians warm = RunPaired(
        5, runs, [&] { return timed(OurUrl(ours.port, chunk)); },
        [&] { return timed(ApyUrl(apy.port, chunk)); });
    if (failed) {
        report.addFailure(section, warmName, QStringLiteral("a request failed"));
        return;
    }
    report.add({section,
                warmName,
                QStringLiteral("APy /translate, same text"),
                QStringLiteral("ms"),
                warm.ours,
                warm.base,
                Goal::ratioAtMost(1.05),
                runs,
                {}},
               warm);
    // One failed first request drops the whole figure, as a -1 would pull the median down.
    const bool firstFailed =
        std::any_of(oursFirst.begin(), oursFirst.end(), [](double v) { return v < 0; }) ||
        std::any_of(apyFirst.begin(), apyFirst.end(), [](double v) { return v < 0; });
    if (firstFailed) {
        report.addFailure(section, firstName, QStringLiteral("a first request failed"));
        return;
    }
    report.add({section,
                firstName,
                QStringLiteral("APy, first request"),
                QStringLiteral("ms"),
                Median(oursFirst),
                Median(apyFirst),
                Goal::report(),
                firstRuns,
                {}});
}
