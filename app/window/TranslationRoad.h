// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/Routing.h"
#include "translate/TranslationJob.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;
class TMyThread;

// What the status line says while a job of total chunks has done done of them; placeholder is
// the interface language's "Translating..." text. Empty for a job of one chunk.
QString ProgressStatusText(const QString &placeholder, int done, int total);
// What the status line says once a job has ended: empty after a full translation, else what went
// wrong or that it was stopped, in English.
QString FinishedStatusText(const JobResult &result);

// The road of a translation: each start() takes the two pickers' language codes, puts the
// placeholder into the translation pane, copies the source pane's text and runs one job on a
// worker thread. The newest press wins: starting a job stops the older ones, whose results and
// messages never reach the window. A press for a language into itself starts no job: the source
// text goes across as it stands, and it is the newest press all the same. While a job runs, the
// status line shows its progress and a bar with the share done, and the Stop button (or Esc in
// either pane) ends it at once, keeping what was translated. A job that ends after this object is
// gone delivers nothing.
//
// Whenever the pair of languages changes (the window's first show included), the service is
// asked in the background to get that pair ready, with nothing shown.
//
// Texts of megabytes keep the window responsive: the job splits the source text on its own
// thread, and a long translation's document is built on a helper thread and then swapped into
// the pane.
class TranslationRoad : public QObject
{
    Q_OBJECT
public:
    // The Stop button and the progress bar are made here, in the status line's parent.
    TranslationRoad(QPlainTextEdit *source, QPlainTextEdit *target, QComboBox *from, QComboBox *to,
                    QLabel *status, QObject *parent);
    ~TranslationRoad() override;

    // Starts one job; uiLang chooses the placeholder text.
    void start(int uiLang);
    // Ends the newest job at once; it delivers what was translated so far.
    void stop();

    // While held (the local service is being started) a press for it takes the text and shows
    // that it is translating, with message in the status line, and its job starts once
    // released; a newer press or Stop takes its place. A press for an online service goes
    // ahead.
    void hold(const QString &message);
    void release();
    bool isHeld() const { return m_held; }

    // Lays out the bottom panel: the status line in statusArea, the Stop button just left of the
    // Translate button at translateButton, the progress bar at the status line's right end.
    void place(const QRect &statusArea, const QRect &translateButton);
    // The Stop button's caption and hint in interface language k.
    void applyUiLanguage(int k);

    QPushButton *stopButton() const { return m_stopButton; }
    QProgressBar *progressBar() const { return m_progress; }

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
    // A press: its route and the text it took.
    struct Press
    {
        Route route;
        JobInput input;
    };
    void launch(Press press);
    // The source text as its own translation, for a language into itself.
    void copyAcross();
    void showProgress(quint64 job, int done, int total);
    void deliver(quint64 job, const JobResult &result);
    // Puts the result of job into the translation pane; a long one's document is built on a
    // helper thread, and dropped if a newer press came meanwhile.
    void present(quint64 job, const JobResult &result);
    // The translation of the newest job is in the pane: status line and signal.
    void show(const JobResult &result);
    void showRunning(bool running);
    void warm();

    QPlainTextEdit *m_source;
    QPlainTextEdit *m_target;
    QComboBox *m_from;
    QComboBox *m_to;
    QLabel *m_status;
    QPushButton *m_stopButton;
    QProgressBar *m_progress;
    QString m_placeholder;
    // The interface language of the newest start, for the status line's messages.
    int m_uiLang = 1;
    Router m_router;
    // What the status line says when the newest job has translated everything.
    QString m_doneText;
    quint64 m_newest = 0;
    int m_running = 0;
    QPointer<TMyThread> m_current;
    // Helper threads: documents of long translations, warm-ups.
    QList<QPointer<QThread>> m_helpers;
    QTimer m_warmTimer;
    QString m_warmed;
    bool m_held = false;
    QString m_holdMessage;
    // The press that waits for the release.
    std::optional<Press> m_waiting;
};
