// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translate/ServiceProfile.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

// A translation job: the source text's own lines are cut into chunks as the service's profile
// asks, the chunks are sent (several at once where the service takes that) and the answers are
// joined in order.
//
// For a classic peer every line is marked with "<br>" and CR LF, a chunk holds whole lines of at
// most maxChars characters (line ends not counted), a chunk that begins with "http" has its
// addresses protected, and the joined answers are cleaned of the classic service's quirks. For
// any other service a chunk is plain text with "\n" line ends, it ends at a line end where it can
// (at the end of a paragraph or a sentence where one is in reach), and the answers come back
// untouched: the translation has exactly the source's line breaks.

// The classic chunk size. A text of at most this length, line breaks counting two, goes out to a
// classic peer as one chunk whatever its lines.
constexpr int ChunkLimit = 200;

// What a job works on, taken from the window when it starts.
struct JobInput
{
    // The source text's own lines in order (split at its line breaks, without them). When
    // textLength is 0 the lines are not read: an empty text is one request with an empty text
    // to a classic peer, none at all to any other.
    QStringList lines;
    // Length of the source text in UTF-16 code units, each line break counting two (CR LF).
    int textLength = 0;
    QString sourceCode;
    QString targetCode;
    // When set, the job's thread calls it for lines before the first request and works
    // textLength out from them: splitting a long text is work the window leaves to the job.
    std::function<QStringList()> linesSource;
};

// Splits the text of an input that has a linesSource: lines and textLength filled in, the source
// (and the text it holds) let go. Any other input is left as it is.
void TakeLines(JobInput &input);

// The source text's own lines: the text as a pane's document holds it (QTextDocument::toRawText:
// paragraphs separated by U+2029, forced breaks U+2028), or plain text with "\n", "\r\n" or "\r",
// split at every line break. However the pane wraps them, a paragraph is one line. An empty text
// is one empty line.
QStringList SourceLines(const QString &rawText);
// The length of that text with each line break counted as two characters (CR LF).
int SourceTextLength(const QString &rawText);
// The job input for a text as typed or read: its lines and its length worked out on the job's
// thread (a long text takes a while to split).
JobInput JobInputForText(QString rawText, const QString &source, const QString &target);

struct JobResult
{
    // The translation; after a failure or a stop, the chunks translated before it, in order.
    QString text;
    bool complete = true;
    // Why the job stopped early (empty when complete).
    QString failure;
    // The leading chunks whose translation is in text, and the chunks in all.
    int chunksDone = 0;
    int chunksTotal = 0;
    // The job ended because it was told to stop.
    bool stopped = false;
};
Q_DECLARE_METATYPE(JobResult)

// One request: (text, source code, target code) -> translation; throws on failure.
using RequestFn =
    std::function<QString(const QString &text, const QString &source, const QString &target)>;
// Called with (0, total) before the first request and after each answered one with the number
// answered so far; from any thread of the job, one call at a time.
using ProgressFn = std::function<void(int done, int total)>;

// How a running job is told what to report and when to stop.
struct JobControl
{
    ProgressFn progress;
    // Once set, no further request goes out, those under way are cancelled at once, and the job
    // ends with the chunks translated before the first one missing (result.stopped).
    const std::atomic<bool> *stop = nullptr;
};

// The index of the first line after the chunk that starts at start: the longest run of lines from
// start whose lengths add up to at most limit. Gives start itself when that line alone is
// longer, and count when the rest fits.
int NextChunkEnd(const QStringList &lines, int start, int count, int limit = ChunkLimit);

// Every line of [begin, end) followed by "<br>" and CR LF.
QString ChunkText(const QStringList &lines, int begin, int end);

// The end of the piece of an over-long line that starts at start: at most ChunkLimit characters,
// cut before the last space in reach (the space itself is dropped between pieces) or, without
// one, at the limit but never inside a surrogate pair.
int NextPieceEnd(const QString &line, int start, int limit = ChunkLimit);

// A chunk that begins with lower-case "http" has every "http", in any case, replaced by
// "tavrelhttp" so that the service leaves addresses alone; any other chunk is left as it is.
QString ProtectChunk(const QString &chunk);

// Every "tavrelhttp", in any case, back to "http".
QString TurnMarkersBack(const QString &text);

// "#39;" to "'", "&quot;" to '"', then "<br>" to CR LF, in this order and case-sensitive.
QString FinishTranslation(const QString &text);

// One request of a plain-text job: the lines [begin, end) joined by "\n", or the piece
// [pieceStart, pieceEnd) of the line at begin when pieceStart >= 0. A piece that does not start
// its line follows the source's characters [gapStart, pieceStart) of that line, the blanks it was
// cut at, which go into the translation as they are.
struct PlainChunk
{
    int begin = 0;
    int end = 0;
    int pieceStart = -1;
    int pieceEnd = -1;
    int gapStart = -1;
};
// The chunks of a plain-text job of chunks up to limit characters (line ends counting one). Blank
// lines between chunks are not sent: they go into the translation as they are. A chunk ends at a
// line end where it can: at the last paragraph end (a blank line follows) in the second half of
// its reach, else at the last sentence end there, else at the last line end that fits. A line
// longer than limit goes in pieces, cut after a sentence end in the second half of the reach,
// else before the last blank in its last three quarters, else at the limit (never inside a
// surrogate pair). Takes time proportional to the text.
std::vector<PlainChunk> PlanPlainChunks(const QStringList &lines, int limit);
// The text a plain chunk sends.
QString PlainChunkText(const QStringList &lines, const PlainChunk &chunk);

// A translation longer than this for a text of chars characters is refused: no translation is
// that many times longer than its source.
qsizetype MaxTranslationLength(qsizetype chars);

// Runs the whole job: chunks planned from the profile, up to profile.inFlight requests at once
// (on threads of the job; request must be safe to call from several threads then), each answer
// put in its place. For a classic profile of 200 characters and one request at a time the
// requests and the result are exactly those of a classic job: one request for a text of at most
// ChunkLimit characters, else one per chunk (and one per piece of a line too long for a chunk),
// then the clean-ups. Any other profile gets plain chunks (PlanPlainChunks()) small enough that
// all inFlight requests can be under way at once, but of 1,000 characters at least and maxChars
// at most; a chunk of blanks asks nothing, and an answer loses line ends at its end that its text
// does not have. An answer longer than MaxTranslationLength() of its text fails its chunk. The
// first failing chunk ends the job: no later chunk is asked for, those under way are cancelled,
// and the chunks before it make the result. Returns once every request of the job has ended.
// Takes time proportional to the size of the text.
JobResult RunTranslationJob(const JobInput &input, const ServiceProfile &profile,
                            const RequestFn &request, const JobControl &control = {});

// A classic job of 200-character chunks, one request at a time.
JobResult RunTranslationJob(const JobInput &input, const RequestFn &request,
                            const ProgressFn &progress = {});
