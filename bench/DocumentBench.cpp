// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Whole documents through the job path against the local service, set against the engine's own
// run over the same file; the first press against a warm one; one warm sentence against a bare
// HTTP round trip; the service's memory during a long job; and how closely the translation of
// hard-wrapped prose agrees with the engine's own.
//
// The sample texts are the licence texts every Debian system ships, written to the run's scratch
// folder:
//   gpl3-175k.txt  /usr/share/common-licenses/GPL-3 five times (175 KB)
//   gpl3-1m.txt    the same thirty times (1 MB)
//   gpl3-20k.txt   its first 20,000 bytes, cut at the last line end before them

#include "bench/BareHttp.h"
#include "bench/ChildProcess.h"
#include "bench/InstantServer.h"
#include "bench/Sections.h"

#include "translate/ServiceClient.h"
#include "translate/TranslationJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace {

const QString Gpl3 = QStringLiteral("/usr/share/common-licenses/GPL-3");

// A person's pause between the window (or a new pair) showing and the first press.
constexpr int PressDelayMs = 1500;

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WriteSample(const BenchContext &context, const QString &name, const QByteArray &bytes)
{
    const QString path = context.workDir + QStringLiteral("/samples/") + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

struct Samples
{
    QString path175k;
    QString path1m;
    QString path20k;
};

Samples WriteSamples(const BenchContext &context)
{
    const QByteArray gpl = ReadFile(Gpl3);
    if (gpl.isEmpty())
        return {};
    QByteArray first = gpl.left(20000);
    first.truncate(first.lastIndexOf('\n') + 1);
    return {WriteSample(context, QStringLiteral("gpl3-175k.txt"), gpl.repeated(5)),
            WriteSample(context, QStringLiteral("gpl3-1m.txt"), gpl.repeated(30)),
            WriteSample(context, QStringLiteral("gpl3-20k.txt"), first)};
}

struct Service
{
    std::unique_ptr<ChildProcess> process;
    QString endpoint;
    QString error;
};

Service StartService(const BenchContext &context)
{
    Service service;
    const int port = FreePort();
    service.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(port);
    ChildProcess::Options options;
    options.arguments = {QStringLiteral("/usr/bin/python3"),
                         context.sourceDir + QStringLiteral("/service/server.py"),
                         QStringLiteral("--port"), QString::number(port)};
    options.ownGroup = true;
    service.process = std::make_unique<ChildProcess>(options);
    const qint64 deadline = NowNs() + qint64(30000) * 1000000;
    while (service.process->started() && service.process->running() && NowNs() < deadline &&
           !PortAnswers(port))
        QThread::msleep(20);
    if (!PortAnswers(port))
        service.error = QStringLiteral("the local translation service did not start");
    return service;
}

// Asks the service to start a pair's pipeline, as the window does when it opens and whenever
// another pair is picked.
void WarmUp(const QString &endpoint, const QString &source, const QString &target)
{
    SetTranslationEndpoint(endpoint);
    WarmPair(source, target);
}

// The job path: what Translate runs on the job's thread, against the service at endpoint, with
// the chunks and requests planned from what the service says of itself.
JobResult ThroughJob(const QString &endpoint, const QString &text, const QString &source,
                     const QString &target)
{
    SetTranslationEndpoint(endpoint);
    const ServiceProfile profile = ServiceProfileFor(endpoint);
    return RunTranslationJob(JobInputForText(text, source, target), profile,
                             RequestFunctionFor(profile));
}

// Seconds of one job, or -1 (with why in failure) when it did not complete.
double TimedJob(const QString &endpoint, const QString &text, const QString &source,
                const QString &target, QString *failure)
{
    const qint64 start = NowNs();
    const JobResult result = ThroughJob(endpoint, text, source, target);
    const double seconds = MsSince(start) / 1000;
    if (!result.complete) {
        if (failure && failure->isEmpty())
            *failure = result.failure;
        return -1;
    }
    return seconds;
}

// The engine's own run: `apertium -f txt MODE` on the file, chained through each mode in turn
// with the output of one piped into the next. Seconds, or -1; the output in output when given.
double TimedEngine(const QStringList &modes, const QString &file, QByteArray *output = nullptr)
{
    std::vector<std::unique_ptr<QProcess>> stages;
    for (const QString &mode : modes) {
        auto stage = std::make_unique<QProcess>();
        stage->setProgram(QStringLiteral("apertium"));
        stage->setArguments({QStringLiteral("-f"), QStringLiteral("txt"), mode});
        if (!stages.empty())
            stages.back()->setStandardOutputProcess(stage.get());
        stages.push_back(std::move(stage));
    }
    stages.front()->setStandardInputFile(file);
    if (!output)
        stages.back()->setStandardOutputFile(QProcess::nullDevice());
    const qint64 start = NowNs();
    for (auto &stage : stages)
        stage->start();
    QByteArray out;
    bool ok = true;
    while (stages.back()->state() != QProcess::NotRunning) {
        stages.back()->waitForReadyRead(100);
        if (output)
            out += stages.back()->readAllStandardOutput();
    }
    for (auto &stage : stages) {
        // waitForFinished() is false for a process that has already ended.
        const bool ended = stage->state() == QProcess::NotRunning || stage->waitForFinished(600000);
        ok = ended && stage->exitStatus() == QProcess::NormalExit && stage->exitCode() == 0 && ok;
    }
    const double seconds = MsSince(start) / 1000;
    if (output)
        *output = out + stages.back()->readAllStandardOutput();
    return ok ? seconds : -1;
}

// The resident memory of a process and all its descendants, in MB.
double TreeRssMb(pid_t root)
{
    std::multimap<pid_t, pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        const QByteArray stat = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // The parent is the second field after the command, which is in parentheses.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(pid_t(fields[1].toInt()), pid);
    }
    double kb = 0;
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        const pid_t pid = todo.back();
        todo.pop_back();
        const QByteArray status = ReadFile(QStringLiteral("/proc/%1/status").arg(pid));
        const int at = int(status.indexOf("VmRSS:"));
        if (at >= 0)
            kb += status.mid(at + 6, status.indexOf('\n', at) - at - 6)
                      .trimmed()
                      .split(' ')[0]
                      .toDouble();
        const auto range = children.equal_range(pid);
        for (auto it = range.first; it != range.second; ++it)
            todo.push_back(it->second);
    }
    return kb / 1024;
}

// Words of a translation as a reader compares them: split at white space, the engine's marks of
// unknown words and of its own errors ("*", "#", "@" before a word) removed, case kept.
QStringList Words(const QString &text)
{
    QStringList words;
    for (QString word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        while (!word.isEmpty() && (word[0] == u'*' || word[0] == u'#' || word[0] == u'@'))
            word.remove(0, 1);
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

// Lines of a text, whatever its line ends, without the empty one after a last line end.
int LineCount(const QString &text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return int(lines.size());
}

// Percent of words that agree: the longest common subsequence over the longer of the two.
double AgreementPercent(const QStringList &a, const QStringList &b)
{
    if (a.isEmpty() && b.isEmpty())
        return 100;
    std::vector<int> previous(size_t(b.size()) + 1, 0);
    std::vector<int> current(size_t(b.size()) + 1, 0);
    for (qsizetype i = 0; i < a.size(); ++i) {
        for (qsizetype j = 0; j < b.size(); ++j) {
            current[size_t(j) + 1] = a[i] == b[j]
                                         ? previous[size_t(j)] + 1
                                         : std::max(previous[size_t(j) + 1], current[size_t(j)]);
        }
        std::swap(previous, current);
    }
    return 100.0 * previous.back() / double(std::max(a.size(), b.size()));
}

// Documents through the job path against the engine on the same file, interleaved run by run.
void DocumentRow(BenchReport &report, const Service &service, const QString &section,
                 const QString &name, const QString &baselineName, const QString &file,
                 const QString &target, const QStringList &modes, int runs, int maxRuns)
{
    const QString text = QString::fromUtf8(ReadFile(file));
    QString failure;
    bool engineFailed = false;
    const PairedMedians paired = RunPaired(
        0, runs,
        [&] { return TimedJob(service.endpoint, text, QStringLiteral("en"), target, &failure); },
        [&] {
            const double seconds = TimedEngine(modes, file);
            engineFailed = engineFailed || seconds < 0;
            return seconds;
        },
        maxRuns);
    if (!failure.isEmpty() || engineFailed) {
        report.addFailure(section, name,
                          engineFailed ? QStringLiteral("apertium failed") : failure);
        return;
    }
    report.add(
        {section, name, baselineName, QStringLiteral("s"), 0, 0, Goal::ratioAtMost(1.3), 0, {}},
        paired);
}

} // namespace

void BenchDocuments(BenchContext &context, BenchReport &report)
{
    const QString section = QStringLiteral("9 Documents");
    const Samples samples = WriteSamples(context);
    if (samples.path175k.isEmpty() || samples.path1m.isEmpty() || samples.path20k.isEmpty()) {
        report.addFailure(section, QStringLiteral("documents"),
                          QStringLiteral("cannot read %1 or write the samples").arg(Gpl3));
        return;
    }
    if (FindProgram(QStringLiteral("apertium")).isEmpty()) {
        report.addFailure(section, QStringLiteral("documents"),
                          QStringLiteral("apertium is not installed"));
        return;
    }
    report.note(QStringLiteral("Documents: %1 five times (gpl3-175k.txt), thirty times "
                               "(gpl3-1m.txt) and its first 20,000 bytes cut at a line end "
                               "(gpl3-20k.txt), in %2.")
                    .arg(Gpl3, QFileInfo(samples.path175k).path()));

    Service service = StartService(context);
    if (!service.error.isEmpty()) {
        report.addFailure(section, QStringLiteral("documents"), service.error);
        return;
    }
    // The pairs' pipelines are up before anything is measured, as after a first request.
    for (const QString &target : {QStringLiteral("es"), QStringLiteral("fr")}) {
        QString failure;
        TimedJob(service.endpoint, QStringLiteral("Warm up."), QStringLiteral("en"), target,
                 &failure);
    }
    const int runs = context.quick ? 1 : 3;
    const int maxRuns = context.quick ? 1 : 5;
    const QString engineName = QStringLiteral("apertium -f txt eng-spa, same file");

    // Word agreement with the engine's own translation of hard-wrapped prose.
    {
        const QString agreeName = QStringLiteral("word agreement, GPL-3 first 20 KB en>es");
        const QString linesName = QStringLiteral("lines, GPL-3 first 20 KB en>es");
        const JobResult ours =
            ThroughJob(service.endpoint, QString::fromUtf8(ReadFile(samples.path20k)),
                       QStringLiteral("en"), QStringLiteral("es"));
        QByteArray engineOutput;
        const bool engineRan =
            TimedEngine({QStringLiteral("eng-spa")}, samples.path20k, &engineOutput) >= 0;
        if (!ours.complete || !engineRan) {
            report.addFailure(section, agreeName,
                              engineRan ? ours.failure : QStringLiteral("apertium failed"));
        } else {
            const QString engine = QString::fromUtf8(engineOutput);
            report.add({section,
                        agreeName,
                        QStringLiteral("apertium -f txt, marks removed"),
                        QStringLiteral("%"),
                        AgreementPercent(Words(ours.text), Words(engine)),
                        100,
                        Goal::valueAtLeast(98),
                        1,
                        {}});
            report.add({section,
                        linesName,
                        QStringLiteral("apertium -f txt"),
                        QStringLiteral("lines"),
                        double(LineCount(ours.text)),
                        double(LineCount(engine)),
                        Goal::sameAsBaseline(),
                        1,
                        {}});
        }
    }

    // One sentence, warm, against a bare HTTP round trip to a server that answers at once.
    {
        const QString name = QStringLiteral("one sentence en>es, warm");
        const QString sentence = QStringLiteral("The licenses for most software are designed to "
                                                "take away your freedom to share and change it.");
        InstantServer instant;
        bool failed = !instant.listening();
        SetTranslationEndpoint(service.endpoint);
        const RequestFn request = RequestFunctionFor(ServiceProfileFor(service.endpoint));
        const QByteArray bareUrl =
            RequestAddress(instant.endpoint(), sentence, QStringLiteral("en"), QStringLiteral("es"))
                .toUtf8();
        const PairedMedians paired = RunPaired(
            3, 30,
            [&] {
                const qint64 start = NowNs();
                try {
                    request(sentence, QStringLiteral("en"), QStringLiteral("es"));
                } catch (...) {
                    failed = true;
                }
                return MsSince(start);
            },
            [&] {
                const qint64 start = NowNs();
                failed = !BareGet(bareUrl) || failed;
                return MsSince(start);
            },
            30);
        if (failed)
            report.addFailure(section, name, QStringLiteral("a request failed"));
        else
            report.add({section,
                        name,
                        QStringLiteral("bare HTTP round trip"),
                        QStringLiteral("ms"),
                        0,
                        0,
                        Goal::valueAtMost(5),
                        0,
                        {}},
                       paired);
    }

    // 175 KB and 1 MB English to Spanish, the memory of the service during the 1 MB job, and a
    // chain (English to French through Spanish) against the two engine runs piped.
    DocumentRow(report, service, section, QStringLiteral("175 KB en>es through the job"),
                engineName, samples.path175k, QStringLiteral("es"), {QStringLiteral("eng-spa")},
                runs, maxRuns);
    {
        // The service's memory is sampled while it translates the 1 MB text (the engine's own
        // runs in between are not its children and do not count).
        const QString rssName = QStringLiteral("service RSS growth during the 1 MB job");
        const double before = TreeRssMb(service.process->pid());
        std::atomic<bool> running{true};
        std::atomic<double> peak{before};
        std::thread sampler([&] {
            while (running.load()) {
                peak.store(std::max(peak.load(), TreeRssMb(service.process->pid())));
                QThread::msleep(50);
            }
        });
        const size_t rowsBefore = report.figures().size();
        DocumentRow(report, service, section, QStringLiteral("1 MB en>es through the job"),
                    engineName, samples.path1m, QStringLiteral("es"), {QStringLiteral("eng-spa")},
                    context.quick ? 1 : 2, context.quick ? 1 : 3);
        running.store(false);
        sampler.join();
        if (report.figures().size() > rowsBefore && report.figures().back().failure.isEmpty()) {
            report.add({section,
                        rssName,
                        QStringLiteral("its RSS before, pairs running"),
                        QStringLiteral("MB"),
                        peak.load() - before,
                        before,
                        Goal::valueAtMost(60),
                        1,
                        {}});
        } else {
            report.addFailure(section, rssName, QStringLiteral("the 1 MB job did not complete"));
        }
    }
    DocumentRow(report, service, section, QStringLiteral("175 KB en>fr (a chain) through the job"),
                QStringLiteral("apertium eng-spa | apertium es-fr"), samples.path175k,
                QStringLiteral("fr"), {QStringLiteral("eng-spa"), QStringLiteral("es-fr")}, runs,
                maxRuns);
    service.process->stop();

    // The first press after start-up and after a pair change, each against a warm press of the
    // same text right after it; a fresh service for every run.
    const QString paragraph = QStringLiteral(
        "The licenses for most software and other practical works are designed to take away your "
        "freedom to share and change the works. By contrast, our General Public License is "
        "intended to guarantee your freedom to share and change all versions of a program, to "
        "make sure it remains free software for all its users.");
    // The warm press is made after the same pause as the first one: any press after a pause
    // costs more than one straight after another (the engine's data has left the processor's
    // caches meanwhile), and the goal is about the first press, not about the pause. The press
    // straight after the first is reported beside it.
    std::vector<double> startFirst, startWarm, startBackToBack, changeFirst, changeWarm,
        changeBackToBack;
    QString failure;
    const int pressRuns = context.quick ? 1 : 3;
    for (int i = 0; i < pressRuns && failure.isEmpty(); ++i) {
        Service fresh = StartService(context);
        if (!fresh.error.isEmpty()) {
            failure = fresh.error;
            break;
        }
        auto press = [&](const QString &target) {
            return TimedJob(fresh.endpoint, paragraph, QStringLiteral("en"), target, &failure);
        };
        WarmUp(fresh.endpoint, QStringLiteral("en"), QStringLiteral("es"));
        QThread::msleep(PressDelayMs);
        startFirst.push_back(1000 * press(QStringLiteral("es")));
        startBackToBack.push_back(1000 * press(QStringLiteral("es")));
        QThread::msleep(PressDelayMs);
        startWarm.push_back(1000 * press(QStringLiteral("es")));
        WarmUp(fresh.endpoint, QStringLiteral("en"), QStringLiteral("ca"));
        QThread::msleep(PressDelayMs);
        changeFirst.push_back(1000 * press(QStringLiteral("ca")));
        changeBackToBack.push_back(1000 * press(QStringLiteral("ca")));
        QThread::msleep(PressDelayMs);
        changeWarm.push_back(1000 * press(QStringLiteral("ca")));
        fresh.process->stop();
    }
    const QString startName = QStringLiteral("first press after start-up, en>es paragraph");
    const QString changeName = QStringLiteral("first press after a pair change to en>ca");
    if (!failure.isEmpty()) {
        report.addFailure(section, startName, failure);
        return;
    }
    const QString note = QStringLiteral("a warm press of the same text after the same pause");
    const QString backToBack = QStringLiteral("a warm press straight after it");
    report.add(
        {section, startName, note, QStringLiteral("ms"), 0, 0, Goal::ratioAtMost(1.5), 0, {}},
        PairedFrom(startFirst, startWarm));
    report.add({section, startName, backToBack, QStringLiteral("ms"), 0, 0, Goal::report(), 0, {}},
               PairedFrom(startFirst, startBackToBack));
    report.add(
        {section, changeName, note, QStringLiteral("ms"), 0, 0, Goal::ratioAtMost(1.5), 0, {}},
        PairedFrom(changeFirst, changeWarm));
    report.add({section, changeName, backToBack, QStringLiteral("ms"), 0, 0, Goal::report(), 0, {}},
               PairedFrom(changeFirst, changeBackToBack));
}
