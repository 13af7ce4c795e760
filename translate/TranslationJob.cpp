// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "translate/TranslationJob.h"

#include "core/AppError.h"
#include "translate/ServiceClient.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// The pane's paragraph break, and its forced line break inside a paragraph (Shift+Enter), which
// ends a line like a paragraph break does.
constexpr QChar ParagraphSeparator(0x2029);
constexpr QChar LineSeparator(0x2028);

// Splits a source text into requests small enough for the caller's translation function, runs them
// in order and joins the answers into one result. PlanSteps fixes the whole list of requests
// first, so the total is known before any is sent. StepText then builds the text of each step,
// ProtectChunk masks it, and the answers are appended to a single string. Unmasking and entity
// cleanup run once over that string, on success and after a failed request alike.
const QString LineEnd = QStringLiteral("<br>\r\n");

// One request of a classic job: whole lines [begin, end), or the piece [pieceStart, pieceEnd) of
// the one line at begin when pieceStart >= 0.
struct Step
{
    int begin = 0;
    int end = 0;
    // A negative value selects whole lines. For a piece, end is begin + 1 and both offsets count
    // UTF-16 units within that line.
    int pieceStart = -1;
    int pieceEnd = -1;
    // The piece is the last of its line, so the line end follows it.
    bool endsLine = true;
    // The piece follows a cut at a space: its answer is joined to the previous one with a space.
    bool afterSpace = false;
};

std::vector<Step> PlanSteps(const JobInput &input, int limit)
{
    const QStringList &lines = input.lines;
    const int count = int(lines.size());
    if (input.textLength <= limit) {
        // A short text is one request, an empty one included.
        return {Step{0, input.textLength == 0 ? 0 : count}};
    }
    std::vector<Step> steps;
    int start = 0;
    while (start < count) {
        const int end = NextChunkEnd(lines, start, count, limit);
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
            const int pieceEnd = NextPieceEnd(line, pieceStart, limit);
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
    // Inner pieces get no line end, otherwise one source line would come back as several.
    if (step.endsLine) {
        text += LineEnd;
    }
    return text;
}

// The classic clean-ups in one pass, in place: every "tavrelhttp" in any case back to "http",
// then "#39;", "&quot;" and "<br>" as FinishTranslation() turns them. Doing them one after the
// other gives the same text, since no replacement makes or breaks a match of another one, and
// none makes the text longer.
void CleanClassicInPlace(QString &text)
{
    static const char16_t Marker[] = u"tavrelhttp";
    constexpr qsizetype MarkerSize = 10;
    QChar *data = text.data();
    const qsizetype size = text.size();
    qsizetype out = 0;
    auto matches = [&](qsizetype at, QLatin1String what) {
        if (at + what.size() > size) {
            return false;
        }
        for (qsizetype i = 0; i < what.size(); ++i) {
            if (data[at + i] != QLatin1Char(what.at(i))) {
                return false;
            }
        }
        return true;
    };
    for (qsizetype i = 0; i < size;) {
        const char16_t c = data[i].unicode();
        if ((c == u't' || c == u'T') && i + MarkerSize <= size) {
            bool marker = true;
            for (qsizetype k = 0; k < MarkerSize && marker; ++k) {
                char16_t d = data[i + k].unicode();
                if (d >= u'A' && d <= u'Z') {
                    d = char16_t(d - u'A' + u'a');
                }
                marker = d == Marker[k];
            }
            if (marker) {
                for (const char16_t h : {u'h', u't', u't', u'p'}) {
                    data[out++] = QChar(h);
                }
                i += MarkerSize;
                continue;
            }
        } else if (c == u'#' && matches(i, QLatin1String("#39;"))) {
            data[out++] = QLatin1Char('\'');
            i += 4;
            continue;
        } else if (c == u'&' && matches(i, QLatin1String("&quot;"))) {
            data[out++] = QLatin1Char('"');
            i += 6;
            continue;
        } else if (c == u'<' && matches(i, QLatin1String("<br>"))) {
            data[out++] = QLatin1Char('\r');
            data[out++] = QLatin1Char('\n');
            i += 4;
            continue;
        }
        data[out++] = data[i++];
    }
    text.truncate(out);
}

bool IsBlank(QChar c)
{
    return c.isSpace();
}

bool IsBlankLine(const QString &line)
{
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return IsBlank(c); });
}

bool IsClosing(QChar c)
{
    return QStringView(u")]}\"'\u00BB\u201D\u2019").contains(c);
}

bool IsSentenceMark(QChar c)
{
    return QStringView(u".!?\u2026\u3002\uFF01\uFF1F").contains(c);
}

// The text before end finishes a sentence: a full stop, question or exclamation mark, maybe
// followed by closing quotes or brackets.
bool EndsSentenceBefore(const QString &text, qsizetype end, qsizetype floor = 0)
{
    qsizetype i = end;
    while (i > floor && IsBlank(text.at(i - 1))) {
        --i;
    }
    while (i > floor && IsClosing(text.at(i - 1))) {
        --i;
    }
    return i > floor && IsSentenceMark(text.at(i - 1));
}

// The pieces of the one line at index, longer than limit.
void PlanPieces(const QStringList &lines, int index, int limit, std::vector<PlainChunk> &out)
{
    const QString &line = lines.at(index);
    const int size = int(line.size());
    int pieceStart = 0;
    int gapStart = -1;
    for (;;) {
        if (size - pieceStart <= limit) {
            out.push_back(PlainChunk{index, index + 1, pieceStart, size, gapStart});
            return;
        }
        const int reach = pieceStart + limit;
        int cut = -1;
        // A sentence end is looked for at the first blank after a word only, so that a long run of
        // blanks is not walked again for every blank in it.
        for (int k = reach; k > pieceStart + limit / 2 && cut < 0; --k) {
            if (IsBlank(line.at(k)) && !IsBlank(line.at(k - 1)) &&
                EndsSentenceBefore(line, k, pieceStart)) {
                cut = k;
            }
        }
        // A blank in the last three quarters of the reach; so every piece moves on by a quarter
        // at least, and the search costs no more than the text.
        for (int k = reach; k > pieceStart + limit / 4 && cut < 0; --k) {
            if (IsBlank(line.at(k))) {
                cut = k;
            }
        }
        int next = 0;
        if (cut >= 0) {
            while (cut > pieceStart + 1 && IsBlank(line.at(cut - 1))) {
                --cut;
            }
            next = cut;
            while (next < size && IsBlank(line.at(next))) {
                ++next;
            }
        } else {
            cut = reach;
            if (line.at(cut - 1).isHighSurrogate() && line.at(cut).isLowSurrogate()) {
                --cut;
            }
            next = cut;
        }
        out.push_back(PlainChunk{index, index + 1, pieceStart, cut, gapStart});
        gapStart = cut;
        pieceStart = next;
        if (pieceStart >= size) {
            // Blanks end the line: an empty last piece carries them as its gap.
            out.push_back(PlainChunk{index, index + 1, size, size, gapStart});
            return;
        }
    }
}

// Runs the requests of a job, up to inFlight at once, and keeps each answer in its place.
class Runner
{
public:
    Runner(int total, const JobControl &control)
        : m_total(total)
        , m_control(control)
        , m_answers(size_t(total))
        , m_done(size_t(total), 0)
        , m_firstFailed(total)
    {
    }

    // textOf(k) gives chunk k's text; ask(k, text) its translation, or throws.
    template <typename TextOf, typename Ask>
    void run(int inFlight, const TextOf &textOf, const Ask &ask)
    {
        report(0);
        auto work = [&] {
            for (;;) {
                const int k = m_next.fetch_add(1);
                if (k >= m_total || stopped() || k > m_firstFailed.load()) {
                    return;
                }
                QString answer;
                QString failure;
                bool ok = true;
                try {
                    // Cancelled at once when the job stops or an earlier chunk fails.
                    const RequestCancelScope scope(
                        [this, k] { return stopped() || k > m_firstFailed.load(); });
                    answer = ask(k, textOf(k));
                } catch (const AppError &error) {
                    ok = false;
                    failure = error.message();
                } catch (const std::exception &error) {
                    ok = false;
                    failure = QString::fromLocal8Bit(error.what());
                } catch (...) {
                    ok = false;
                    failure = QStringLiteral("an unexpected error stopped the translation");
                }
                const std::lock_guard lock(m_mutex);
                if (ok) {
                    m_answers[size_t(k)] = std::move(answer);
                    m_done[size_t(k)] = 1;
                    ++m_answered;
                    reportLocked(m_answered);
                } else if (!stopped() && k < m_firstFailed.load()) {
                    m_firstFailed.store(k);
                    m_failure = failure;
                }
            }
        };
        std::vector<std::thread> helpers;
        const int threads = qBound(1, inFlight, qMax(1, m_total));
        for (int i = 1; i < threads; ++i) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error &) {
                break; // fewer at once, then
            }
        }
        work();
        for (std::thread &helper : helpers) {
            helper.join();
        }
    }

    bool stopped() const { return m_control.stop && m_control.stop->load(); }

    // The chunks answered before the first one missing, and what the result says about it.
    JobResult outcome() const
    {
        JobResult result;
        result.chunksTotal = m_total;
        while (result.chunksDone < m_total && m_done[size_t(result.chunksDone)]) {
            ++result.chunksDone;
        }
        if (result.chunksDone == m_total) {
            return result;
        }
        result.complete = false;
        if (m_firstFailed.load() == result.chunksDone) {
            result.failure = m_failure;
        } else {
            result.stopped = true;
            result.failure = QStringLiteral("the translation was stopped");
        }
        return result;
    }

    std::vector<QString> &answers() { return m_answers; }

private:
    void report(int done)
    {
        const std::lock_guard lock(m_mutex);
        reportLocked(done);
    }
    void reportLocked(int done)
    {
        if (m_control.progress) {
            m_control.progress(done, m_total);
        }
    }

    const int m_total;
    const JobControl &m_control;
    std::vector<QString> m_answers;
    std::vector<char> m_done;
    std::atomic<int> m_next{0};
    std::atomic<int> m_firstFailed;
    std::mutex m_mutex;
    QString m_failure;
    int m_answered = 0;
};

[[noreturn]] void ThrowTooLong(qsizetype answer, qsizetype text)
{
    throw TranslationError(QStringLiteral("the translation service sent a translation far longer "
                                          "than its text (%1 characters for %2)")
                               .arg(answer)
                               .arg(text));
}

JobResult RunClassic(const JobInput &input, const ServiceProfile &profile, const RequestFn &request,
                     const JobControl &control)
{
    const std::vector<Step> steps = PlanSteps(input, qMax(1, profile.maxChars));
    Runner runner(int(steps.size()), control);
    runner.run(
        profile.inFlight,
        [&](int k) { return ProtectChunk(StepText(input.lines, steps[size_t(k)])); },
        [&](int, const QString &text) {
            QString answer = request(text, input.sourceCode, input.targetCode);
            if (answer.size() > MaxTranslationLength(text.size())) {
                ThrowTooLong(answer.size(), text.size());
            }
            return answer;
        });
    JobResult result = runner.outcome();
    std::vector<QString> &answers = runner.answers();
    qsizetype size = 0;
    for (int k = 0; k < result.chunksDone; ++k) {
        size += answers[size_t(k)].size() + 1;
    }
    QString translated;
    translated.reserve(size);
    for (int k = 0; k < result.chunksDone; ++k) {
        QString &answer = answers[size_t(k)];
        if (steps[size_t(k)].afterSpace && !translated.isEmpty() && !translated.back().isSpace() &&
            !answer.isEmpty() && !answer.front().isSpace()) {
            translated += u' ';
        }
        translated += answer;
        answer = QString();
    }
    CleanClassicInPlace(translated);
    result.text = std::move(translated);
    return result;
}

// An answer with line ends at its end that its text does not have loses them: the translation
// has the source's line breaks and no others.
void DropAddedLineEnds(QString &answer, const QString &text)
{
    if (text.endsWith(u'\n')) {
        return;
    }
    qsizetype end = answer.size();
    while (end > 0 && (answer.at(end - 1) == u'\n' || answer.at(end - 1) == u'\r')) {
        --end;
    }
    answer.truncate(end);
}

JobResult RunPlain(const JobInput &input, const ServiceProfile &profile, const RequestFn &request,
                   const JobControl &control)
{
    const QStringList empty{QString()};
    const QStringList &lines = input.textLength == 0 ? empty : input.lines;
    qsizetype chars = 0;
    for (const QString &line : lines) {
        chars += line.size() + 1;
    }
    // Chunks small enough that every request of the job can be under way at once, down to a
    // sensible size.
    const int maxChars = qMax(1, profile.maxChars);
    const int inFlight = qMax(1, profile.inFlight);
    const int limit = int(qBound(qsizetype(qMin(1000, maxChars)), (chars + inFlight - 1) / inFlight,
                                 qsizetype(maxChars)));
    const std::vector<PlainChunk> chunks = PlanPlainChunks(lines, limit);
    Runner runner(int(chunks.size()), control);
    runner.run(
        inFlight, [&](int k) { return PlainChunkText(lines, chunks[size_t(k)]); },
        [&](int, const QString &text) {
            if (IsBlankLine(text)) {
                return text;
            }
            QString answer = request(text, input.sourceCode, input.targetCode);
            if (answer.size() > MaxTranslationLength(text.size())) {
                ThrowTooLong(answer.size(), text.size());
            }
            DropAddedLineEnds(answer, text);
            return answer;
        });
    JobResult result = runner.outcome();
    std::vector<QString> &answers = runner.answers();

    // The source's lines between the chunks (blank ones), the blanks between pieces of a line, and
    // the answers, in order. One pass counts what the translation holds, the next one writes it
    // into a string of exactly that size, so a large text never asks for more memory than it
    // fills.
    const int count = int(lines.size());
    const int shown = result.chunksDone;
    auto assemble = [&](auto &&add, bool release) {
        int cursor = 0;
        auto addLine = [&](int index) {
            if (index > 0) {
                add(QStringView(u"\n"));
            }
            add(QStringView(lines.at(index)));
        };
        for (int k = 0; k < shown; ++k) {
            const PlainChunk &chunk = chunks[size_t(k)];
            if (chunk.pieceStart > 0) {
                const QString &line = lines.at(chunk.begin);
                add(QStringView(line).mid(chunk.gapStart, chunk.pieceStart - chunk.gapStart));
            } else {
                for (; cursor < chunk.begin; ++cursor) {
                    addLine(cursor);
                }
                if (chunk.begin > 0) {
                    add(QStringView(u"\n"));
                }
            }
            add(QStringView(answers[size_t(k)]));
            if (release) {
                answers[size_t(k)] = QString();
            }
            cursor = chunk.end;
        }
        if (result.complete) {
            for (; cursor < count; ++cursor) {
                addLine(cursor);
            }
        }
    };
    qsizetype size = 0;
    assemble([&size](QStringView part) { size += part.size(); }, false);
    QString text;
    text.reserve(size);
    assemble([&text](QStringView part) { text += part; }, true);
    result.text = std::move(text);
    return result;
}

} // namespace

int NextChunkEnd(const QStringList &lines, int start, int count, int limit)
{
    count = qMin(count, int(lines.size()));
    qsizetype sum = 0;
    for (int i = start; i < count; ++i) {
        sum += lines.at(i).size();
        if (sum > limit) {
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

int NextPieceEnd(const QString &line, int start, int limit)
{
    const int size = int(line.size());
    if (size - start <= limit) {
        return size;
    }
    const int reach = start + limit;
    for (int i = reach; i > start; --i) {
        if (line.at(i) == u' ') {
            return i;
        }
    }
    if (line.at(reach - 1).isHighSurrogate() && line.at(reach).isLowSurrogate()) {
        return reach - 1;
    }
    return reach;
}

QString ProtectChunk(const QString &chunk)
{
    // Only the beginning is tested, and each piece of a long line is tested on its own.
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
    // The case of a masked word is not restored: "HTTP" goes out as "tavrelhttp" and returns as
    // "http".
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

std::vector<PlainChunk> PlanPlainChunks(const QStringList &lines, int limit)
{
    limit = qMax(2, limit);
    const int count = int(lines.size());
    std::vector<PlainChunk> chunks;
    int start = 0;
    for (;;) {
        // Blank lines between chunks are not sent: they go into the translation as they are.
        while (start < count && IsBlankLine(lines.at(start))) {
            ++start;
        }
        if (start >= count) {
            return chunks;
        }
        if (lines.at(start).size() > limit) {
            PlanPieces(lines, start, limit, chunks);
            ++start;
            continue;
        }
        qsizetype length = 0;
        int end = start;
        int paragraphEnd = -1;
        int sentenceEnd = -1;
        while (end < count) {
            const qsizetype add = lines.at(end).size() + (end > start ? 1 : 0);
            if (length + add > limit) {
                break;
            }
            length += add;
            ++end;
            if (length < limit / 2 || end >= count || IsBlankLine(lines.at(end - 1))) {
                continue;
            }
            if (IsBlankLine(lines.at(end))) {
                paragraphEnd = end;
            } else if (EndsSentenceBefore(lines.at(end - 1), lines.at(end - 1).size())) {
                sentenceEnd = end;
            }
        }
        if (end < count) {
            end = paragraphEnd > 0 ? paragraphEnd : sentenceEnd > 0 ? sentenceEnd : end;
        }
        // Blank lines at its end stay out of the chunk too.
        while (end > start + 1 && IsBlankLine(lines.at(end - 1))) {
            --end;
        }
        chunks.push_back(PlainChunk{start, end});
        start = end;
    }
}

QString PlainChunkText(const QStringList &lines, const PlainChunk &chunk)
{
    if (chunk.pieceStart >= 0) {
        return lines.at(chunk.begin).mid(chunk.pieceStart, chunk.pieceEnd - chunk.pieceStart);
    }
    qsizetype size = 0;
    for (int i = chunk.begin; i < chunk.end; ++i) {
        size += lines.at(i).size() + 1;
    }
    QString text;
    text.reserve(size);
    for (int i = chunk.begin; i < chunk.end; ++i) {
        if (i > chunk.begin) {
            text += u'\n';
        }
        text += lines.at(i);
    }
    return text;
}

qsizetype MaxTranslationLength(qsizetype chars)
{
    return 8 * chars + 1024;
}

JobResult RunTranslationJob(const JobInput &input, const ServiceProfile &profile,
                            const RequestFn &request, const JobControl &control)
{
    if (input.linesSource) {
        JobInput split = input;
        TakeLines(split);
        return RunTranslationJob(split, profile, request, control);
    }
    return profile.classic ? RunClassic(input, profile, request, control)
                           : RunPlain(input, profile, request, control);
}

JobResult RunTranslationJob(const JobInput &input, const RequestFn &request,
                            const ProgressFn &progress)
{
    JobControl control;
    control.progress = progress;
    return RunTranslationJob(input, ServiceProfile(), request, control);
}

QStringList SourceLines(const QString &rawText)
{
    QStringList lines;
    const qsizetype size = rawText.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = rawText.at(i);
        if (c != ParagraphSeparator && c != LineSeparator && c != u'\n' && c != u'\r')
            continue;
        lines << rawText.mid(start, i - start);
        if (c == u'\r' && i + 1 < size && rawText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines << rawText.mid(start);
    return lines;
}

int SourceTextLength(const QString &rawText)
{
    qsizetype length = rawText.size();
    for (qsizetype i = 0; i < rawText.size(); ++i) {
        const QChar c = rawText.at(i);
        if (c == ParagraphSeparator || c == LineSeparator)
            ++length;
        else if (c == u'\n' && !(i > 0 && rawText.at(i - 1) == u'\r'))
            ++length;
        else if (c == u'\r' && !(i + 1 < rawText.size() && rawText.at(i + 1) == u'\n'))
            ++length;
    }
    return int(qMin<qsizetype>(length, INT_MAX));
}

void TakeLines(JobInput &input)
{
    if (!input.linesSource)
        return;
    input.lines = input.linesSource();
    input.linesSource = nullptr;
    // The text's length, each line break counting two, as SourceTextLength() gives it.
    qsizetype length = 2 * qMax<qsizetype>(0, input.lines.size() - 1);
    for (const QString &line : std::as_const(input.lines))
        length += line.size();
    input.textLength = int(qMin<qsizetype>(length, INT_MAX));
}

JobInput JobInputForText(QString rawText, const QString &source, const QString &target)
{
    JobInput input;
    input.sourceCode = source;
    input.targetCode = target;
    input.linesSource = [text = std::move(rawText)] { return SourceLines(text); };
    return input;
}
