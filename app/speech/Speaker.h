// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTextToSpeech>

#include <atomic>
#include <memory>

class QThread;

// Reads texts aloud through the system's speech service (speech-dispatcher). A text is spoken in
// pieces of a few sentences, each handed to the service when the one before has been spoken, so
// that stop() silences it at once instead of after a long queue. One text at a time: speaking
// another one stops the first. Each text is spoken for an owner (the button that asked), which
// speakingFor() names while it lasts.
//
// The speech engine lives on a thread of its own: connecting to the service and reading its list
// of voices takes about a second, which the window must not wait for. Until then isReady() is
// false and no language has a voice.
class Speaker : public QObject
{
    Q_OBJECT
public:
    // engine is a Qt TextToSpeech engine name; empty: speech-dispatcher where Qt has it, else
    // Qt's default. Connecting to the service may start it; a socket named in SPEECHD_ADDRESS
    // that is not there is not tried (no voices then).
    explicit Speaker(const QString &engine = QString(), QObject *parent = nullptr);
    ~Speaker() override;

    // The program's speaker, made on first use.
    static Speaker *instance();

    // The service has answered (or could not be reached): hasVoice() says what it has.
    bool isReady() const { return m_ready; }
    // True when the service answered and has a voice for the language of code.
    bool hasVoice(const QString &code) const;
    // Starts reading text in the language of code for owner, stopping what was being read. False
    // (and nothing spoken) without a voice for it or without anything to say.
    bool speak(const QString &text, const QString &code, QObject *owner);
    // Stops reading at once.
    void stop();

    // The owner of the text being read, null while silent.
    QObject *speakingFor() const { return m_owner; }
    // Pieces not yet handed to the service.
    int piecesLeft() const { return int(m_pieces.size()); }
    // The engine's state as last reported by it.
    QTextToSpeech::State engineState() const { return m_engineState; }
    // False when no speech service could be reached.
    bool hasEngine() const { return m_engine != nullptr; }

signals:
    // isReady() has become true.
    void ready();
    // Reading started or ended (owner is null when it ended).
    void speakingChanged(QObject *owner);
    // The engine reported a new state.
    void engineStateChanged(QTextToSpeech::State state);

private:
    void engineMade(QTextToSpeech *engine, const QList<QLocale> &locales);
    void sayNext();
    void finish();
    void onEngineState(QTextToSpeech::State state);
    // Runs call on the engine's thread.
    template <typename Fn>
    void onEngine(Fn call);

    QThread *m_thread = nullptr;
    QPointer<QObject> m_home;          // lives on m_thread
    QTextToSpeech *m_engine = nullptr; // lives on m_thread
    bool m_ready = false;
    // Set when this object goes while the engine is still being made: the maker then posts
    // nothing to it.
    std::shared_ptr<std::atomic<bool>> m_gone = std::make_shared<std::atomic<bool>>(false);
    QList<QLocale> m_locales;
    QLocale m_locale;
    QStringList m_pieces;
    QPointer<QObject> m_owner;
    QTextToSpeech::State m_engineState = QTextToSpeech::Ready;
    // The piece handed over last has begun; its end asks for the next one.
    bool m_pieceStarted = false;
};
