// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/TranslationRoad.h"

#include "languages/StringTable.h"
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QThread>

#include <climits>
#include <memory>

namespace {
// A forced line break inside a paragraph (Shift+Enter) ends a row like a paragraph break does.
constexpr QChar LineSeparator(0x2028);

QStringList DocumentRows(const QTextDocument *document, const std::function<bool()> &cancelled)
{
    QStringList rows;
    if (document->isEmpty())
        return rows;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (cancelled && cancelled())
            return rows;
        const QTextLayout *layout = block.layout();
        if (layout->lineCount() == 0)
            document->documentLayout()->blockBoundingRect(block); // lays the block out
        const QString text = block.text();
        if (layout->lineCount() == 0) {
            rows << text;
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QString row = text.mid(line.textStart(), line.textLength());
            if (row.endsWith(LineSeparator))
                row.chop(1);
            rows << row;
        }
    }
    return rows;
}
} // namespace

QStringList PaneRows(const QPlainTextEdit *pane)
{
    return DocumentRows(pane->document(), {});
}

PaneSnapshot SnapshotPane(const QPlainTextEdit *pane)
{
    const QTextDocument *document = pane->document();
    PaneSnapshot snapshot;
    snapshot.text = document->toRawText();
    // A font of its own: a font shared between threads keeps swapping the glyph engines it caches
    // for the thread that used it last.
    snapshot.font.fromString(document->defaultFont().toString());
    snapshot.option = document->defaultTextOption();
    snapshot.margin = document->documentMargin();
    // The pane lays its text out at the width of its viewport.
    snapshot.width = pane->viewport()->width();
    return snapshot;
}

QStringList SnapshotRows(const PaneSnapshot &snapshot, const std::function<bool()> &cancelled)
{
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(snapshot.font);
    document.setDefaultTextOption(snapshot.option);
    document.setDocumentMargin(snapshot.margin);
    // Paragraph separators start new blocks, as they stood in the pane.
    QTextCursor(&document).insertText(snapshot.text);

    // Each block broken into lines as a plain-text pane breaks it.
    const qreal width = snapshot.width > 0 ? snapshot.width : qreal(INT_MAX);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (cancelled && cancelled())
            return {};
        qreal extraMargin = 0;
        if (snapshot.option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
            extraMargin = QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
        const qreal available = width - 2 * snapshot.margin - extraMargin;
        QTextLayout *layout = block.layout();
        layout->setTextOption(snapshot.option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(available);
        }
        layout->endLayout();
    }
    return DocumentRows(&document, cancelled);
}

namespace {
// A translation this long goes into its pane as a document built on a helper thread: building
// the document of a long text takes the UI thread longer than a frame.
constexpr qsizetype LongTranslation = 10000;

// A translation as the pane holds it: line ends come back as CR LF, the pane breaks lines at LF.
QString PaneText(QString translation)
{
    translation.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return translation;
}

// A document holding text, made on a helper thread and handed to owner. It has no layout and no
// fonts yet: those are the pane's, and go with the thread that uses them.
std::unique_ptr<QTextDocument> HandedDocument(const QString &text, QThread *owner)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false); // the text goes in without an undo step
    document->setPlainText(text);
    document->setModified(false);
    document->moveToThread(owner);
    return document;
}

// Gives document how the pane's document presents its text. Done before it has a layout, which
// every setter would otherwise redo.
void TakeFormat(QTextDocument *document, const QTextDocument *pane)
{
    document->setDefaultFont(pane->defaultFont());
    document->setDefaultTextOption(pane->defaultTextOption());
    document->setDocumentMargin(pane->documentMargin());
    // A block limit turns undo off, so it comes first.
    if (pane->maximumBlockCount() != document->maximumBlockCount())
        document->setMaximumBlockCount(pane->maximumBlockCount());
    document->setUndoRedoEnabled(pane->isUndoRedoEnabled());
}
} // namespace

int SnapshotTextLength(const PaneSnapshot &snapshot)
{
    const QString &text = snapshot.text;
    return int(text.size() + text.count(QChar::ParagraphSeparator) + text.count(LineSeparator));
}

int PaneTextLength(const QPlainTextEdit *pane)
{
    const QTextDocument *document = pane->document();
    int length = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        length += int(text.size()) + int(text.count(LineSeparator));
    }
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

TranslationRoad::~TranslationRoad()
{
    // A helper holds no pointer to the road, but may not outlive the program.
    for (const QPointer<QThread> &helper : std::as_const(m_helpers)) {
        if (helper)
            helper->wait();
    }
}

void TranslationRoad::start(int uiLang)
{
    Route route;
    if (m_router) {
        route = m_router(m_from->currentIndex() + 1, m_to->currentIndex() + 1, uiLang);
        if (!route.request) {
            m_status->setText(route.message);
            m_status->setToolTip(route.message);
            return;
        }
    }
    JobInput input;
    input.sourceCode = LoadText(m_from->currentIndex() + 1);
    input.targetCode = LoadText(m_to->currentIndex() + 1);
    m_placeholder = LoadText(1000 * uiLang + 127);
    m_target->moveCursor(QTextCursor::Start);
    m_target->setPlainText(m_placeholder);
    ++m_placeholders;
    // The job's thread lays the copy out; a job abandoned at closing stops doing so.
    PaneSnapshot snapshot = SnapshotPane(m_source);
    input.textLength = SnapshotTextLength(snapshot);
    input.linesSource = [snapshot = std::move(snapshot)] {
        return SnapshotRows(snapshot, RequestsCancelled);
    };

    const quint64 job = ++m_newest;
    m_doneText = route.doneText;
    ++m_running;
    m_status->clear();
    m_status->setToolTip(QString());

    auto *thread = new TMyThread(input, route.request);
    // Queued: the job's signals come from its worker thread, and a connection to this object
    // dies with it.
    connect(
        thread, &TMyThread::progress, this,
        [this, job](int done, int total) { showProgress(job, done, total); }, Qt::QueuedConnection);
    connect(
        thread, &TMyThread::finished, this,
        [this, job](const JobResult &result) { deliver(job, result); }, Qt::QueuedConnection);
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
    const quint64 delivery = ++m_deliveries;
    if (result.text.size() < LongTranslation) {
        m_target->setPlainText(PaneText(result.text));
        show(job, delivery, result);
        return;
    }
    const quint64 placeholder = m_placeholders;
    auto built = std::make_shared<std::unique_ptr<QTextDocument>>();
    QThread *helper = QThread::create([built, text = result.text, owner = thread()] {
        *built = HandedDocument(PaneText(text), owner);
    });
    m_helpers << helper;
    // Queued: finished comes from the helper thread; the connection dies with this object.
    connect(
        helper, &QThread::finished, this,
        [this, helper, job, delivery, placeholder, result, built] {
            m_helpers.removeAll(helper);
            // The pane stays as it would be had the translation gone in when it ended: one that
            // ended before the translation shown, or before the latest placeholder, stays out.
            if (delivery < m_shownDelivery || placeholder != m_placeholders || !*built)
                return;
            QTextDocument *document = built->release();
            QTextDocument *old = m_target->document();
            TakeFormat(document, old);
            document->setDocumentLayout(new QPlainTextDocumentLayout(document));
            // The pane deletes a document it made itself; one the road gave it goes here.
            const bool ours = old->parent() == m_target;
            document->setParent(m_target);
            m_target->setDocument(document);
            if (ours)
                delete old;
            m_target->moveCursor(QTextCursor::Start);
            show(job, delivery, result);
        },
        Qt::QueuedConnection);
    connect(helper, &QThread::finished, helper, &QObject::deleteLater);
    helper->start();
}

void TranslationRoad::show(quint64 job, quint64 delivery, const JobResult &result)
{
    m_shownDelivery = delivery;
    m_target->verticalScrollBar()->setValue(0);
    QString status = FinishedStatusText(result);
    if (status.isEmpty() && job == m_newest)
        status = m_doneText;
    if (!status.isEmpty() || job == m_newest) {
        m_status->setText(status);
        m_status->setToolTip(status);
    }
    emit delivered(result);
}
