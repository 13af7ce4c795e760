// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TranslationRoad.h"

#include "languages/StringTable.h"
#include "translate/TMyThread.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace {
// A forced line break inside a paragraph (Shift+Enter) ends a row like a paragraph break does.
constexpr QChar LineSeparator(0x2028);
} // namespace

// Walks the document's blocks and cuts each one at the line positions of its layout, so the rows
// depend on how the pane wraps its text at the moment of the call.
QStringList PaneRows(const QPlainTextEdit *pane)
{
    const QTextDocument *document = pane->document();
    QStringList rows;
    if (document->isEmpty())
        return rows;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (layout->lineCount() == 0)
            document->documentLayout()->blockBoundingRect(block); // lays the block out
        const QString text = block.text();
        // Still no lines after the layout call: the paragraph goes in whole as one row, so its
        // text is not lost.
        if (layout->lineCount() == 0) {
            rows << text;
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QString row = text.mid(line.textStart(), line.textLength());
            // The separator belongs to the break, not to the row: "ab", U+2028, "cd" gives the
            // rows "ab" and "cd".
            if (row.endsWith(LineSeparator))
                row.chop(1);
            rows << row;
        }
    }
    return rows;
}

int PaneTextLength(const QPlainTextEdit *pane)
{
    const QTextDocument *document = pane->document();
    int length = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // size() already counts a separator once, and count() adds the second character of its CR
        // LF.
        length += int(text.size()) + int(text.count(LineSeparator));
    }
    // Paragraph breaks lie between blocks, hence one fewer than there are blocks. "ab" followed by
    // a block of "c", U+2028, "d" makes 2 + 4 + 2 = 8.
    return length + 2 * (document->blockCount() - 1);
}

QString ProgressStatusText(const QString &placeholder, int done, int total)
{
    if (total <= 1)
        return QString();
    return QStringLiteral("%1 %2/%3").arg(placeholder).arg(done).arg(total);
}

QString FinishedStatusText(const JobResult &result)
{
    if (result.complete)
        return QString();
    // The chunk named is the one after those done: with 2 of 5 done the text says chunk 3 of 5.
    if (result.chunksTotal > 1) {
        return QStringLiteral("Translation incomplete: %1 (chunk %2 of %3)")
            .arg(result.failure)
            .arg(result.chunksDone + 1)
            .arg(result.chunksTotal);
    }
    return QStringLiteral("Translation failed: %1").arg(result.failure);
}

TranslationRoad::TranslationRoad(QPlainTextEdit *source, QPlainTextEdit *target, QComboBox *from,
                                 QComboBox *to, QLabel *status, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_target(target)
    , m_from(from)
    , m_to(to)
    , m_status(status)
{
}

TranslationRoad::~TranslationRoad() = default;

void TranslationRoad::start(int uiLang)
{
    JobInput input;
    // Picker rows count from 0 and the code strings from 1, so the pickers must list the languages
    // in string table order.
    input.sourceCode = LoadText(m_from->currentIndex() + 1);
    input.targetCode = LoadText(m_to->currentIndex() + 1);
    // Strings of one interface language lie 1000 apart from the next one's; uiLang 2 reads string
    // 2127.
    m_placeholder = LoadText(1000 * uiLang + 127);
    m_target->moveCursor(QTextCursor::Start);
    m_target->setPlainText(m_placeholder);
    input.lines = PaneRows(m_source);
    input.textLength = PaneTextLength(m_source);

    // Both lambdas below capture this number, by which showProgress() and deliver() tell the
    // newest job from older ones.
    const quint64 job = ++m_newest;
    ++m_running;
    m_status->clear();
    m_status->setToolTip(QString());

    auto *thread = new TMyThread(input);
    // Queued: the job's signals come from its worker thread, and a connection to this object
    // dies with it.
    connect(
        thread, &TMyThread::progress, this,
        [this, job](int done, int total) { showProgress(job, done, total); }, Qt::QueuedConnection);
    connect(
        thread, &TMyThread::finished, this,
        [this, job](const JobResult &result) { deliver(job, result); }, Qt::QueuedConnection);
    // Started only after both connections are in place, so no signal is missed.
    thread->start();
}

void TranslationRoad::showProgress(quint64 job, int done, int total)
{
    if (job != m_newest)
        return;
    m_status->setText(ProgressStatusText(m_placeholder, done, total));
}

void TranslationRoad::deliver(quint64 job, const JobResult &result)
{
    --m_running;
    // Line ends come back as CR LF; the pane breaks lines at LF alone.
    QString text = result.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_target->setPlainText(text);
    m_target->verticalScrollBar()->setValue(0);
    const QString status = FinishedStatusText(result);
    // An older job that succeeded has an empty status and leaves the newest job's progress
    // standing; an older one that failed still shows why.
    if (!status.isEmpty() || job == m_newest) {
        m_status->setText(status);
        m_status->setToolTip(status);
    }
    // Sent last, so receivers find the pane, the status and running() already up to date.
    emit delivered(result);
}
