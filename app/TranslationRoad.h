// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translate/TranslationJob.h"

#include <QObject>
#include <QStringList>

class QComboBox;
class QLabel;
class QPlainTextEdit;

// The rows of a pane as it shows them: every wrapped piece of a paragraph is a row of its own. An
// empty pane has no rows.
QStringList PaneRows(const QPlainTextEdit *pane);
// The length of a pane's text with each line break counted as two characters (CR LF).
int PaneTextLength(const QPlainTextEdit *pane);

// What the status line says while a job of total chunks has done done of them; placeholder is
// the interface language's "Translating..." text. Empty for a job of one chunk.
QString ProgressStatusText(const QString &placeholder, int done, int total);
// What the status line says once a job has ended: empty after a full translation, else what went
// wrong, in English.
QString FinishedStatusText(const JobResult &result);

// The road of a translation: each start() takes the source pane's rows and the two pickers'
// language codes, puts the placeholder into the translation pane and runs one job on a worker
// thread. Jobs may overlap; the translation pane shows the result of the job that ends last. The
// status line shows the progress of the newest job of several chunks and, when a job ends early,
// why. A job that ends after this object is gone delivers nothing.
class TranslationRoad : public QObject
{
    Q_OBJECT
public:
    TranslationRoad(QPlainTextEdit *source, QPlainTextEdit *target, QComboBox *from, QComboBox *to,
                    QLabel *status, QObject *parent);
    ~TranslationRoad() override;

    // Starts one job; uiLang chooses the placeholder text.
    void start(int uiLang);

    // Jobs started and not yet ended.
    int running() const { return m_running; }

signals:
    // A job's result reached the translation pane.
    void delivered(const JobResult &result);

private:
    void showProgress(quint64 job, int done, int total);
    void deliver(quint64 job, const JobResult &result);

    QPlainTextEdit *m_source;
    QPlainTextEdit *m_target;
    QComboBox *m_from;
    QComboBox *m_to;
    QLabel *m_status;
    QString m_placeholder;
    quint64 m_newest = 0;
    int m_running = 0;
};
