// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/Routing.h"
#include "translate/TranslationJob.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTextOption>

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QThread;

// The rows of a pane as it shows them: every wrapped piece of a paragraph is a row of its own. An
// empty pane has no rows.
QStringList PaneRows(const QPlainTextEdit *pane);
// The length of a pane's text with each line break counted as two characters (CR LF).
int PaneTextLength(const QPlainTextEdit *pane);

// What a pane's rows depend on, copied on the UI thread so that the rows of a long text can be
// worked out on another thread: the text as the pane holds it (paragraphs separated by U+2029)
// and how the pane lays it out.
struct PaneSnapshot
{
    QString text;
    QFont font;
    QTextOption option;
    qreal margin = 0;
    qreal width = 0;
};
PaneSnapshot SnapshotPane(const QPlainTextEdit *pane);
// The rows and the length (line breaks counting two) of a snapshot, the same as PaneRows() and
// PaneTextLength() of the pane it was taken from. SnapshotRows() is safe on any thread and stops
// early, with what it has, once cancelled() says so.
QStringList SnapshotRows(const PaneSnapshot &snapshot, const std::function<bool()> &cancelled = {});
int SnapshotTextLength(const PaneSnapshot &snapshot);

// What the status line says while a job of total chunks has done done of them; placeholder is
// the interface language's "Translating..." text. Empty for a job of one chunk.
QString ProgressStatusText(const QString &placeholder, int done, int total);
// What the status line says once a job has ended: empty after a full translation, else what went
// wrong, in English.
QString FinishedStatusText(const JobResult &result);

// The road of a translation: each start() takes the two pickers' language codes, puts the
// placeholder into the translation pane, copies the source pane's text and runs one job on a
// worker thread. Jobs may overlap; the translation pane shows the result of the job that ends
// last. The status line shows the progress of the newest job of several chunks and, when a job
// ends early, why. A job that ends after this object is gone delivers nothing.
//
// Texts of megabytes keep the window responsive: the job works out the source text's rows on its
// own thread, and a long translation's document is built on a helper thread and then swapped into
// the pane.
class TranslationRoad : public QObject
{
    Q_OBJECT
public:
    TranslationRoad(QPlainTextEdit *source, QPlainTextEdit *target, QComboBox *from, QComboBox *to,
                    QLabel *status, QObject *parent);
    ~TranslationRoad() override;

    // Starts one job; uiLang chooses the placeholder text.
    void start(int uiLang);

    // Chooses the translator of each job by its pair (LanguageIndex of source and target). A
    // route without a request function starts no job: its message goes to the status line.
    // Without a router every job asks RequestTranslation().
    using Router = std::function<Route(int source, int target, int uiLang)>;
    void setRouter(Router router) { m_router = std::move(router); }

    // Jobs started and not yet ended.
    int running() const { return m_running; }

signals:
    // A job's result reached the translation pane.
    void delivered(const JobResult &result);

private:
    void showProgress(quint64 job, int done, int total);
    void deliver(quint64 job, const JobResult &result);
    // The translation of job, the delivery-th to end, is in the pane: status line and signal.
    void show(quint64 job, quint64 delivery, const JobResult &result);

    QPlainTextEdit *m_source;
    QPlainTextEdit *m_target;
    QComboBox *m_from;
    QComboBox *m_to;
    QLabel *m_status;
    QString m_placeholder;
    Router m_router;
    // What the status line says when the newest job has translated everything.
    QString m_doneText;
    quint64 m_newest = 0;
    int m_running = 0;
    // Jobs count their deliveries in the order they end; the pane shows the latest one in it.
    quint64 m_deliveries = 0;
    quint64 m_shownDelivery = 0;
    // Placeholders put in the pane so far.
    quint64 m_placeholders = 0;
    // Threads building the documents of long translations.
    QList<QPointer<QThread>> m_helpers;
};
