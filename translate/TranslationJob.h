// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

// A translation job: the source text is cut into chunks of whole lines, each line marked with
// "<br>" and CR LF, sent one chunk after the other, and the answers joined and cleaned up.

// Lines of a chunk add up to at most this many characters (line ends not counted). A text of at
// most this length, line breaks counting two, goes out as one chunk whatever its lines.
constexpr int ChunkLimit = 200;

// What a job works on, taken from the window when it starts.
struct JobInput
{
    // The rows of the source pane in order. When textLength is 0 the rows are not read: an empty
    // pane is one request with an empty text.
    QStringList lines;
    // Length of the source text in UTF-16 code units, each line break counting two (CR LF).
    int textLength = 0;
    QString sourceCode;
    QString targetCode;
    // When set, the job's thread calls it for lines before the first request: the rows of a long
    // text take a while to work out, which the window leaves to the job.
    std::function<QStringList()> linesSource;
};

struct JobResult
{
    // The translation, cleaned; after a failure, what was translated before it.
    QString text;
    bool complete = true;
    // Why the job stopped early (empty when complete).
    QString failure;
    int chunksDone = 0;
    int chunksTotal = 0;
};
Q_DECLARE_METATYPE(JobResult)

// One request: (text, source code, target code) -> translation; throws on failure.
using RequestFn =
    std::function<QString(const QString &text, const QString &source, const QString &target)>;
// Called after each answered request with the number answered and the number in all.
using ProgressFn = std::function<void(int done, int total)>;

// The index of the first line after the chunk that starts at start: the longest run of lines from
// start whose lengths add up to at most ChunkLimit. Gives start itself when that line alone is
// longer, and count when the rest fits.
int NextChunkEnd(const QStringList &lines, int start, int count);

// Every line of [begin, end) followed by "<br>" and CR LF.
QString ChunkText(const QStringList &lines, int begin, int end);

// The end of the piece of an over-long line that starts at start: at most ChunkLimit characters,
// cut before the last space in reach (the space itself is dropped between pieces) or, without
// one, at the limit but never inside a surrogate pair.
int NextPieceEnd(const QString &line, int start);

// A chunk that begins with lower-case "http" has every "http", in any case, replaced by
// "tavrelhttp" so that the service leaves addresses alone; any other chunk is left as it is.
QString ProtectChunk(const QString &chunk);

// Every "tavrelhttp", in any case, back to "http".
QString TurnMarkersBack(const QString &text);

// "#39;" to "'", "&quot;" to '"', then "<br>" to CR LF, in this order and case-sensitive.
QString FinishTranslation(const QString &text);

// Runs the whole job on the calling thread: one request for a text of at most ChunkLimit
// characters, else one per chunk (and one per piece of a line too long for a chunk). The first
// failing request ends the job; what was translated before it is returned, cleaned the same way.
// Takes time proportional to the size of the text.
JobResult RunTranslationJob(const JobInput &input, const RequestFn &request,
                            const ProgressFn &progress = {});
