// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/TranslationJob.h"

#include "core/AppError.h"

#include <exception>
#include <vector>

namespace {

const QString LineEnd = QStringLiteral("<br>\r\n");

// One request of a job: whole lines [begin, end), or the piece [pieceStart, pieceEnd) of the one
// line at begin when pieceStart >= 0.
struct Step
{
    int begin = 0;
    int end = 0;
    int pieceStart = -1;
    int pieceEnd = -1;
    // The piece is the last of its line, so the line end follows it.
    bool endsLine = true;
    // The piece follows a cut at a space: its answer is joined to the previous one with a space.
    bool afterSpace = false;
};

std::vector<Step> PlanSteps(const JobInput &input)
{
    const QStringList &lines = input.lines;
    const int count = int(lines.size());
    if (input.textLength <= ChunkLimit) {
        // A short text is one request, an empty one included.
        return {Step{0, input.textLength == 0 ? 0 : count}};
    }
    std::vector<Step> steps;
    int start = 0;
    while (start < count) {
        const int end = NextChunkEnd(lines, start, count);
        if (end > start) {
            steps.push_back(Step{start, end});
            start = end;
            continue;
        }
        // A line too long for any chunk goes out in pieces that rejoin into one line.
        const QString &line = lines.at(start);
        int pieceStart = 0;
        bool afterSpace = false;
        for (;;) {
            const int pieceEnd = NextPieceEnd(line, pieceStart);
            const bool spaceCut = pieceEnd < line.size() && line.at(pieceEnd) == u' ';
            const int next = spaceCut ? pieceEnd + 1 : pieceEnd;
            const bool last = next >= line.size();
            steps.push_back(Step{start, start + 1, pieceStart, pieceEnd, last, afterSpace});
            if (last) {
                break;
            }
            pieceStart = next;
            afterSpace = spaceCut;
        }
        ++start;
    }
    return steps;
}

QString StepText(const QStringList &lines, const Step &step)
{
    if (step.pieceStart < 0) {
        return ChunkText(lines, step.begin, step.end);
    }
    QString text = lines.at(step.begin).mid(step.pieceStart, step.pieceEnd - step.pieceStart);
    if (step.endsLine) {
        text += LineEnd;
    }
    return text;
}

} // namespace

int NextChunkEnd(const QStringList &lines, int start, int count)
{
    count = qMin(count, int(lines.size()));
    qsizetype sum = 0;
    for (int i = start; i < count; ++i) {
        sum += lines.at(i).size();
        if (sum > ChunkLimit) {
            return i;
        }
    }
    return qMax(start, count);
}

QString ChunkText(const QStringList &lines, int begin, int end)
{
    qsizetype size = 0;
    for (int i = begin; i < end; ++i) {
        size += lines.at(i).size() + LineEnd.size();
    }
    QString text;
    text.reserve(size);
    for (int i = begin; i < end; ++i) {
        text += lines.at(i);
        text += LineEnd;
    }
    return text;
}

int NextPieceEnd(const QString &line, int start)
{
    const int size = int(line.size());
    if (size - start <= ChunkLimit) {
        return size;
    }
    const int limit = start + ChunkLimit;
    for (int i = limit; i > start; --i) {
        if (line.at(i) == u' ') {
            return i;
        }
    }
    if (line.at(limit - 1).isHighSurrogate() && line.at(limit).isLowSurrogate()) {
        return limit - 1;
    }
    return limit;
}

QString ProtectChunk(const QString &chunk)
{
    if (!chunk.startsWith(QLatin1String("http"), Qt::CaseSensitive)) {
        return chunk;
    }
    QString text = chunk;
    text.replace(QLatin1String("http"), QLatin1String("tavrelhttp"), Qt::CaseInsensitive);
    return text;
}

QString TurnMarkersBack(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("tavrelhttp"), QLatin1String("http"), Qt::CaseInsensitive);
    return result;
}

QString FinishTranslation(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("#39;"), QLatin1String("'"));
    result.replace(QLatin1String("&quot;"), QLatin1String("\""));
    result.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
    return result;
}

JobResult RunTranslationJob(const JobInput &input, const RequestFn &request,
                            const ProgressFn &progress)
{
    const std::vector<Step> steps = PlanSteps(input);
    JobResult result;
    result.chunksTotal = int(steps.size());
    QString translated;
    try {
        if (progress) {
            progress(0, result.chunksTotal);
        }
        for (const Step &step : steps) {
            const QString answer = request(ProtectChunk(StepText(input.lines, step)),
                                           input.sourceCode, input.targetCode);
            if (step.afterSpace && !translated.isEmpty() && !translated.back().isSpace() &&
                !answer.isEmpty() && !answer.front().isSpace()) {
                translated += u' ';
            }
            translated += answer;
            ++result.chunksDone;
            if (progress) {
                progress(result.chunksDone, result.chunksTotal);
            }
        }
    } catch (const AppError &error) {
        result.complete = false;
        result.failure = error.message();
    } catch (const std::exception &error) {
        result.complete = false;
        result.failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        result.complete = false;
        result.failure = QStringLiteral("an unexpected error stopped the translation");
    }
    result.text = FinishTranslation(TurnMarkersBack(translated));
    return result;
}
