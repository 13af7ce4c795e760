// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The translation client against a bare libcurl loop, and the job's chunking and assembly alone.

#include "bench/BareHttp.h"
#include "bench/InstantServer.h"
#include "bench/Sections.h"

#include "translate/ServiceClient.h"
#include "translate/TranslationJob.h"

// Measures the translation job against two baselines: bare GETs to a local server that answers at
// once, and the job's own cost per megabyte on a smaller text. SampleText feeds both with
// repeatable text, since the same seed and length give the same characters. BenchClient points the
// translation endpoint at its server, times the two loops in pairs and then resets the endpoint.
// BenchScaling needs no server, because an echo function stands in for the request. Both hand
// their medians to the report together with the highest ratio they accept.
QString SampleText(qsizetype chars, quint32 seed)
{
    static const char *const Words[] = {
        "the",      "translation", "of",       "a",       "window",   "language",
        "text",     "is",          "quick",    "brown",   "fox",      "jumps",
        "over",     "lazy",        "dog",      "and",     "then",     "reads",
        "every",    "line",        "with",     "care",    "because",  "people",
        "remember", "mistakes",    "longer",   "than",    "kindness", "http://example.org/a",
        "service",  "answers",     "quickly",  "while",   "nobody",   "waits",
        "for",      "it",          "tomorrow", "morning", "evening"};
    constexpr int WordCount = int(sizeof Words / sizeof Words[0]);
    quint32 state = seed * 2654435761u + 1;
    auto next = [&state] {
        // The low bits of a generator that wraps at a power of two repeat after short periods, so
        // the lowest eight are dropped before the modulo picks use them.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    QString text;
    text.reserve(chars + 100);
    while (text.size() < chars) {
        // The target is 50 to 90 characters, but the inner loop only stops once it is reached, so
        // a line can run over by part of its last word.
        const int lineLength = 50 + int(next() % 41);
        const qsizetype lineStart = text.size();
        bool first = true;
        while (text.size() - lineStart < lineLength) {
            if (!first)
                text += u' ';
            first = false;
            text += QLatin1String(Words[next() % WordCount]);
        }
        text += u'\n';
    }
    // The loop adds whole lines and overshoots, so the cut makes the length exact and may end the
    // text in the middle of a word.
    text.truncate(chars);
    return text;
}

void BenchClient(BenchContext &context, BenchReport &report)
{
    const QString section = QStringLiteral("3 Client overhead");
    const QString name = QStringLiteral("job of 200 chunks, time per chunk");
    InstantServer server;
    if (!server.listening()) {
        report.addFailure(section, name, QStringLiteral("the local server cannot listen"));
        return;
    }
    SetTranslationEndpoint(server.endpoint());

    // 200 lines that each fill a chunk of their own.
    JobInput input;
    input.sourceCode = QStringLiteral("en");
    input.targetCode = QStringLiteral("es");
    const QString text = SampleText(200 * 200, 3);
    qsizetype position = 0;
    // Two neighbours of 190 characters cannot share a 200-character chunk, so 200 lines give 200
    // chunks. They take 38,000 of the 40,000 characters, so no line comes up short.
    while (input.lines.size() < 200) {
        QString line = text.mid(position, 190);
        position += 190;
        input.lines << line;
        // Each line break counts as two characters. The last line has none, so 2 is taken off
        // after the loop: 200 * 192 - 2 = 38,398.
        input.textLength += int(line.size()) + 2;
    }
    input.textLength -= 2;
    QList<QByteArray> urls;
    for (int i = 0; i < input.lines.size(); ++i) {
        // Built before timing with the job's own chunk and address functions, so the bare loop
        // asks for the same addresses but pays nothing for preparing them.
        urls << RequestAddress(server.endpoint(), ProtectChunk(ChunkText(input.lines, i, i + 1)),
                               input.sourceCode, input.targetCode)
                    .toUtf8();
    }

    bool failed = false;
    auto ours = [&] {
        const qint64 start = NowNs();
        const JobResult result = RunTranslationJob(input, RequestTranslation);
        const double us = double(NowNs() - start) / 1e3 / 200;
        // The chunk count is checked as well because the time is divided by a fixed 200; another
        // count would make the figure wrong without any request failing.
        failed = failed || !result.complete || result.chunksTotal != 200;
        return us;
    };
    auto bare = [&] {
        const qint64 start = NowNs();
        // BareGet stands before the || so that an earlier failure does not skip the remaining
        // requests and shorten the loop.
        for (const QByteArray &url : urls)
            failed = !BareGet(url) || failed;
        return double(NowNs() - start) / 1e3 / 200;
    };
    const PairedMedians medians = RunPaired(2, context.runs, ours, bare);
    // Comes before the failure check so that both ways out undo the setting; the server ends with
    // this function.
    SetTranslationEndpoint(QString());
    if (failed) {
        report.addFailure(section, name, QStringLiteral("a request failed"));
        return;
    }
    report.add({section,
                name,
                QStringLiteral("bare libcurl loop, same 200 GETs"),
                QStringLiteral("us"),
                medians.ours,
                medians.base,
                Goal::ratioAtMost(1.10),
                context.runs,
                {}},
               medians);
}

// Compares the time per megabyte of a large text with that of 1 MB. Linear work gives a ratio near
// 1, while quadratic work at 10 MB would give about 10, far over the 1.3 allowed.
void BenchScaling(BenchContext &context, BenchReport &report)
{
    const QString section = QStringLiteral("5 Scaling");
    const qsizetype mb = 1024 * 1024;
    const qsizetype large = context.quick ? 4 * mb : 10 * mb;
    const QString text = SampleText(large, 5);
    auto inputOf = [](const QString &t) {
        JobInput input;
        input.lines = t.split(u'\n');
        // Counts a line break as two characters, as BenchClient does: "a\nb" has size 3 and one
        // break, which gives 4.
        input.textLength = int(t.size() + t.count(u'\n'));
        input.sourceCode = QStringLiteral("en");
        input.targetCode = QStringLiteral("es");
        return input;
    };
    // The small text is the start of the large one, so the two differ in length and not in kind of
    // content.
    const JobInput small = inputOf(text.left(mb));
    const JobInput big = inputOf(text);
    // No network: the answer is the chunk itself, so assembly handles as much text as it sent.
    const RequestFn echo = [](const QString &chunk, const QString &, const QString &) {
        return chunk;
    };
    // The classic peer's 200-character chunks, and the plain chunks of Lexorant's own service
    // (as large as it takes, four under way at once).
    struct Way
    {
        ServiceProfile profile;
        QString label;
    };
    ServiceProfile own;
    own.name = QStringLiteral("Lexorant");
    own.maxChars = 20000;
    own.classic = false;
    own.inFlight = 4;
    const std::vector<Way> ways = {
        {ServiceProfile(), QStringLiteral("classic 200-character chunks")},
        {own, QStringLiteral("the local service's plain chunks")}};
    for (const Way &way : ways) {
        auto perMb = [&echo, &way](const JobInput &input, double megabytes) {
            const qint64 start = NowNs();
            const JobResult result = RunTranslationJob(input, way.profile, echo);
            const double ms = MsSince(start);
            // A negative time marks a job that did not complete, which no real measurement can
            // give.
            return result.complete ? ms / megabytes : -1;
        };
        const PairedMedians medians = RunPaired(
            1, context.runs, [&] { return perMb(big, double(large) / double(mb)); },
            [&] { return perMb(small, 1.0); });
        report.add({section,
                    QStringLiteral("chunking and assembly per MB at %1 MB, %2")
                        .arg(large / mb)
                        .arg(way.label),
                    QStringLiteral("per MB at 1 MB"),
                    QStringLiteral("ms/MB"),
                    0,
                    0,
                    Goal::ratioAtMost(1.3),
                    0,
                    {}},
                   medians);
    }
}
