// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Chunking and assembly of a translation job against a service that echoes its text, optionally
// failing at one request. Every request stays within the chunk size, the job always ends, and an
// echo gives back every visible character of the source, in order.
// Input: one control byte, then the source text; its lines are the pane's rows.

#include "fuzz/FuzzCheck.h"
#include "translate/TranslationJob.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

// What a reader sees: no white space, no case, and no "tavrel" (a source text may hold the
// protection marker itself, which a protected chunk keeps and an unprotected one turns back).
QString Visible(QString text)
{
    text = text.toLower();
    text.remove(QLatin1String("tavrel"));
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace()) {
            out.append(c);
        }
    }
    return out;
}

// What the classic clean-ups make of an echoed text, spelt out here: the protection marker
// turned back, the classic service's apostrophe and quote entities decoded, each "<br>" a line
// break.
QString ExpectedEcho(QString text)
{
    text.replace(QLatin1String("tavrelhttp"), QLatin1String("http"), Qt::CaseInsensitive);
    text.replace(QLatin1String("#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
    return text;
}

// A job written out by hand, checked once per run.
void CheckKnownJob()
{
    static bool checked = false;
    if (checked) {
        return;
    }
    checked = true;
    JobInput job;
    job.lines = {QStringLiteral("http://a.b is #39;x"), QStringLiteral("Say &quot;hi&quot;")};
    job.textLength = 39;
    job.sourceCode = QStringLiteral("en");
    job.targetCode = QStringLiteral("es");
    QStringList sent;
    const JobResult result =
        RunTranslationJob(job, [&sent](const QString &text, const QString &, const QString &) {
            sent << text;
            return text;
        });
    FUZZ_CHECK(sent == QStringList{QStringLiteral(
                           "tavrelhttp://a.b is #39;x<br>\r\nSay &quot;hi&quot;<br>\r\n")});
    FUZZ_CHECK(result.complete &&
               result.text == QLatin1String("http://a.b is 'x\r\n\r\nSay \"hi\"\r\n\r\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CheckKnownJob();
    FuzzInput input(data, size);
    const uint8_t control = input.byte();
    const bool utf16 = control & 1;
    const bool fails = control & 2;
    const int failAt = control >> 2;
    const QString source = FuzzText(input.rest(), utf16);

    JobInput job;
    if (!source.isEmpty()) {
        job.lines = source.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    }
    job.textLength = 0;
    for (const QString &line : job.lines) {
        job.textLength += int(line.size()) + 2;
    }
    job.textLength = qMax(0, job.textLength - 2);
    job.sourceCode = QStringLiteral("en");
    job.targetCode = QStringLiteral("fr");

    int requests = 0;
    int lastDone = -1;
    int reportedTotal = -1;
    const RequestFn echo = [&](const QString &text, const QString &from, const QString &to) {
        FUZZ_CHECK(from == job.sourceCode && to == job.targetCode);
        if (fails && requests == failAt) {
            ++requests;
            throw std::runtime_error("refused");
        }
        ++requests;
        // Lines of a chunk add up to at most the limit, plus six characters per line end.
        const QString plain = QString(text).replace(QLatin1String("tavrelhttp"),
                                                    QLatin1String("http"), Qt::CaseInsensitive);
        const int lineEnds = int(text.count(QLatin1String("<br>\r\n")));
        if (job.textLength > ChunkLimit) {
            FUZZ_CHECK(plain.size() <= ChunkLimit + 6 * lineEnds);
        }
        return text;
    };
    const ProgressFn progress = [&](int done, int total) {
        FUZZ_CHECK(done == lastDone + 1 && done <= total);
        FUZZ_CHECK(reportedTotal < 0 || reportedTotal == total);
        lastDone = done;
        reportedTotal = total;
    };
    const JobResult result = RunTranslationJob(job, echo, progress);

    FUZZ_CHECK(result.chunksTotal >= 1);
    FUZZ_CHECK(result.chunksTotal <= qMax(1, job.textLength));
    FUZZ_CHECK(result.chunksDone == lastDone && result.chunksTotal == reportedTotal);
    FUZZ_CHECK(requests == qMin(result.chunksTotal, result.chunksDone + (result.complete ? 0 : 1)));
    if (fails && failAt < result.chunksTotal) {
        FUZZ_CHECK(!result.complete && result.chunksDone == failAt && !result.failure.isEmpty());
        return 0;
    }
    FUZZ_CHECK(result.complete && result.chunksDone == result.chunksTotal);
    QString whole;
    for (const QString &line : job.lines) {
        whole += line + QLatin1String("<br>\r\n");
    }
    FUZZ_CHECK(Visible(result.text) == Visible(ExpectedEcho(whole)));
    return 0;
}
