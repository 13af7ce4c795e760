// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/TranslationRoad.h"

#include "languages/InterfaceLanguage.h"
#include "languages/Messages.h"
#include "languages/StringTable.h"
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <climits>
#include <memory>

namespace {
// The interface texts of the Stop button: caption and hint.
constexpr int StopCaptionText = 560;
constexpr int StopHintText = 561;
// How long the pickers must rest before the new pair is warmed.
constexpr int WarmDelayMs = 300;
} // namespace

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
    if (result.stopped) {
        if (result.chunksDone == 0)
            return QStringLiteral("Translation stopped before any part was translated");
        return QStringLiteral("Translation stopped: %1 of %2 parts translated")
            .arg(result.chunksDone)
            .arg(result.chunksTotal);
    }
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
    QWidget *panel = status->parentWidget();
    m_stopButton = new QPushButton(QStringLiteral("Stop"), panel);
    m_stopButton->setObjectName(QStringLiteral("StopBtn"));
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    m_stopButton->setEnabled(false);
    m_progress = new QProgressBar(panel);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(true);
    m_progress->setFormat(QStringLiteral("%p%"));
    m_progress->hide();
    connect(m_stopButton, &QPushButton::clicked, this, &TranslationRoad::stop);
    for (QPlainTextEdit *pane : {source, target}) {
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), pane);
        escape->setContext(Qt::WidgetShortcut);
        connect(escape, &QShortcut::activated, this, &TranslationRoad::stop);
    }

    m_warmTimer.setSingleShot(true);
    m_warmTimer.setInterval(WarmDelayMs);
    connect(&m_warmTimer, &QTimer::timeout, this, &TranslationRoad::warm);
    for (QComboBox *picker : {from, to}) {
        connect(picker, &QComboBox::currentIndexChanged, this, [this] { m_warmTimer.start(); });
    }
}

TranslationRoad::~TranslationRoad()
{
    // A helper holds no pointer to the road, but may not outlive the program.
    for (const QPointer<QThread> &helper : std::as_const(m_helpers)) {
        if (helper)
            helper->wait();
    }
}

void TranslationRoad::place(const QRect &statusArea, const QRect &translateButton)
{
    const QRect stop(translateButton.left() - 4 - translateButton.width(), translateButton.top(),
                     translateButton.width(), translateButton.height());
    m_stopButton->setGeometry(stop);
    QRect status = statusArea;
    status.setRight(qMin(status.right(), stop.left() - 9));
    m_status->setGeometry(status);
    const int barWidth = qMin(150, status.width() / 3);
    m_progress->setGeometry(status.right() - barWidth + 1, status.top() + 4, barWidth,
                            qMax(0, status.height() - 8));
}

void TranslationRoad::applyUiLanguage(int k)
{
    ApplyUiTexts({{m_stopButton, UiTextRow::Caption, StopCaptionText},
                  {m_stopButton, UiTextRow::Hint, StopHintText}},
                 k);
}

void TranslationRoad::showRunning(bool running)
{
    m_stopButton->setEnabled(running);
    m_progress->setVisible(running);
    if (running) {
        m_progress->setRange(0, 0); // busy until the job knows its chunks
        m_progress->setValue(0);
    }
}

void TranslationRoad::start(int uiLang)
{
    m_uiLang = uiLang;
    // A language into itself needs no service: the translation is the text as it stands.
    if (m_from->currentIndex() >= 0 && m_from->currentIndex() == m_to->currentIndex()) {
        copyAcross();
        return;
    }
    Route route;
    if (m_router) {
        route = m_router(m_from->currentIndex() + 1, m_to->currentIndex() + 1, uiLang);
        if (!route.request) {
            m_status->setText(route.message);
            m_status->setToolTip(route.message);
            return;
        }
    }
    // The newest press wins: an older job stops, and what it still sends is dropped.
    if (m_current)
        m_current->stop();

    // The text as the user typed it; the job's thread splits it into its lines.
    Press press{route, JobInputForText(m_source->document()->toRawText(),
                                       LoadText(m_from->currentIndex() + 1),
                                       LoadText(m_to->currentIndex() + 1))};
    m_placeholder = LoadText(1000 * uiLang + 127);
    m_target->moveCursor(QTextCursor::Start);
    m_target->setPlainText(m_placeholder);
    showRunning(true);
    // Only a job for the local service waits for it.
    if (m_held && press.route.kind != RouteKind::Online) {
        // What an older job still delivers is dropped from now on.
        ++m_newest;
        m_waiting = std::move(press);
        m_status->setText(m_holdMessage);
        m_status->setToolTip(m_holdMessage);
        return;
    }
    launch(std::move(press));
}

void TranslationRoad::launch(Press press)
{
    const Route &route = press.route;
    const JobInput &input = press.input;
    const quint64 job = ++m_newest;
    m_doneText = route.doneText;
    ++m_running;
    m_status->clear();
    m_status->setToolTip(QString());

    // An online service's job is planned from its profile; the offline engine's from what its
    // endpoint says it is.
    auto *thread = route.kind == RouteKind::Online
                       ? new TMyThread(input, route.profile, route.request)
                       : new TMyThread(input);
    m_current = thread;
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

void TranslationRoad::copyAcross()
{
    // The newest press wins here too: an older job stops and a waiting press goes.
    if (m_current)
        m_current->stop();
    m_current = nullptr;
    m_waiting.reset();
    m_doneText.clear();
    showRunning(false);
    JobResult copy;
    copy.text = m_source->document()->toRawText();
    copy.text.replace(QChar::ParagraphSeparator, u'\n');
    present(++m_newest, copy);
}

void TranslationRoad::stop()
{
    if (m_current)
        m_current->stop();
    if (m_waiting) {
        m_waiting.reset();
        showRunning(false);
        m_target->setPlainText(QString());
        JobResult stopped;
        stopped.complete = false;
        stopped.stopped = true;
        show(stopped);
    }
}

void TranslationRoad::hold(const QString &message)
{
    m_held = true;
    m_holdMessage = message;
}

void TranslationRoad::release()
{
    m_held = false;
    if (m_waiting) {
        Press press = std::move(*m_waiting);
        m_waiting.reset();
        launch(std::move(press));
    }
}

void TranslationRoad::showProgress(quint64 job, int done, int total)
{
    if (job != m_newest)
        return;
    m_status->setText(ProgressStatusText(m_placeholder, done, total));
    m_progress->setRange(0, qMax(1, total));
    m_progress->setValue(qMin(done, qMax(1, total)));
}

void TranslationRoad::deliver(quint64 job, const JobResult &result)
{
    --m_running;
    if (job != m_newest)
        return; // an older press: its result and its message stay out
    m_current = nullptr;
    showRunning(false);
    present(job, result);
}

void TranslationRoad::present(quint64 job, const JobResult &result)
{
    if (result.text.size() < LongTranslation) {
        m_target->setPlainText(PaneText(result.text));
        show(result);
        return;
    }
    auto built = std::make_shared<std::unique_ptr<QTextDocument>>();
    QThread *helper = QThread::create([built, text = result.text, owner = thread()] {
        *built = HandedDocument(PaneText(text), owner);
    });
    m_helpers << helper;
    // Queued: finished comes from the helper thread; the connection dies with this object.
    connect(
        helper, &QThread::finished, this,
        [this, helper, job, result, built] {
            m_helpers.removeAll(helper);
            // A newer press put its placeholder in meanwhile: this translation stays out.
            if (job != m_newest || !*built)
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
            show(result);
        },
        Qt::QueuedConnection);
    connect(helper, &QThread::finished, helper, &QObject::deleteLater);
    helper->start();
}

void TranslationRoad::show(const JobResult &result)
{
    m_target->verticalScrollBar()->setValue(0);
    QString status = LocalizedMessage(FinishedStatusText(result), m_uiLang);
    if (status.isEmpty())
        status = m_doneText;
    m_status->setText(status);
    m_status->setToolTip(status);
    emit delivered(result);
}

void TranslationRoad::warm()
{
    const QString source = LoadText(m_from->currentIndex() + 1);
    const QString target = LoadText(m_to->currentIndex() + 1);
    if (source.isEmpty() || target.isEmpty() || source == target)
        return;
    const QString pair = source + u'|' + target;
    if (pair == m_warmed)
        return;
    m_warmed = pair;
    QThread *helper = QThread::create([source, target] { WarmPair(source, target); });
    m_helpers << helper;
    connect(helper, &QThread::finished, this, [this, helper] { m_helpers.removeAll(helper); });
    connect(helper, &QThread::finished, helper, &QObject::deleteLater);
    helper->start();
}
