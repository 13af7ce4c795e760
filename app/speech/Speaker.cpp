// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/speech/Speaker.h"

#include "app/speech/SpeechPieces.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace {
// How long the program's end waits for the speech thread.
constexpr int StopWaitMs = 2000;

QString ChosenEngine(const QString &engine)
{
    if (!engine.isEmpty())
        return engine;
    const QString speechd = QStringLiteral("speechd");
    return QTextToSpeech::availableEngines().contains(speechd) ? speechd : QString();
}

// False when SPEECHD_ADDRESS names a socket file that does not exist: no service listens there,
// and speech-dispatcher's client library keeps a message of each failed attempt for good.
bool SpeechServiceMayAnswer()
{
    const QString address = qEnvironmentVariable("SPEECHD_ADDRESS");
    const QLatin1String unixSocket("unix_socket:");
    if (!address.startsWith(unixSocket))
        return true;
    const QString path = address.mid(unixSocket.size());
    return path.isEmpty() || QFileInfo::exists(path);
}
} // namespace

Speaker::Speaker(const QString &engine, QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QTextToSpeech::State>();
    if (!SpeechServiceMayAnswer()) {
        m_ready = true;
        return;
    }
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("Speech"));
    m_home = new QObject;
    m_home->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_home, &QObject::deleteLater);
    m_thread->start();
    const QString name = ChosenEngine(engine);
    // The answer is posted to this object, which waits for the thread before it goes: a posted
    // answer is either delivered or dropped with the object.
    QMetaObject::invokeMethod(m_home, [this, name, home = m_home.data(), gone = m_gone] {
        auto *made = new QTextToSpeech(name, home);
        QList<QLocale> locales;
        if (made->state() != QTextToSpeech::Error)
            locales = made->availableLocales();
        if (gone->load())
            return;
        QMetaObject::invokeMethod(
            this, [this, made, locales] { engineMade(made, locales); }, Qt::QueuedConnection);
    });
}

Speaker::~Speaker()
{
    if (!m_thread)
        return;
    if (m_owner && m_engine) {
        QTextToSpeech *engine = m_engine;
        QMetaObject::invokeMethod(
            m_home, [engine] { engine->stop(QTextToSpeech::BoundaryHint::Immediate); });
    }
    // The engine goes with its home, on its own thread.
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(StopWaitMs))) {
        // The thread is over. While the application object goes, a thread deletes nothing
        // more on its way out: the home, with the engine, goes here then.
        delete m_home;
        return;
    }
    // The engine is still being made: speech-dispatcher's client library waits for the service
    // it spawned, which may take for ever. The program must still end, so the thread is left
    // behind (deleting a running QThread aborts) and goes with the process.
    m_gone->store(true);
    m_thread->setParent(nullptr);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

Speaker *Speaker::instance()
{
    static QPointer<Speaker> speaker;
    if (!speaker)
        speaker = new Speaker(QString(), QCoreApplication::instance());
    return speaker;
}

void Speaker::engineMade(QTextToSpeech *engine, const QList<QLocale> &locales)
{
    m_engine = engine;
    m_locales = locales;
    // Queued: the engine reports from its own thread.
    connect(engine, &QTextToSpeech::stateChanged, this, &Speaker::onEngineState,
            Qt::QueuedConnection);
    m_ready = true;
    emit ready();
}

template <typename Fn>
void Speaker::onEngine(Fn call)
{
    if (!m_engine)
        return;
    QMetaObject::invokeMethod(m_home, [engine = m_engine, call] { call(engine); });
}

bool Speaker::hasVoice(const QString &code) const
{
    const QLocale wanted = SpeechLocale(code);
    if (wanted.language() == QLocale::C)
        return false;
    for (const QLocale &locale : m_locales) {
        if (locale.language() == wanted.language())
            return true;
    }
    return false;
}

bool Speaker::speak(const QString &text, const QString &code, QObject *owner)
{
    stop();
    if (!m_engine || !hasVoice(code))
        return false;
    QStringList pieces = SpeechPieces(text);
    if (pieces.isEmpty())
        return false;
    // The voice of the exact locale where the service has one (Brazilian for pt-BR), else the
    // first of the language.
    const QLocale wanted = SpeechLocale(code);
    QLocale chosen;
    bool found = false;
    for (const QLocale &locale : std::as_const(m_locales)) {
        if (locale.language() != wanted.language())
            continue;
        if (!found || locale.territory() == wanted.territory()) {
            chosen = locale;
            found = true;
        }
        if (locale.territory() == wanted.territory())
            break;
    }
    if (m_locale != chosen) {
        m_locale = chosen;
        onEngine([chosen](QTextToSpeech *engine) { engine->setLocale(chosen); });
    }
    m_pieces = std::move(pieces);
    m_owner = owner;
    emit speakingChanged(owner);
    sayNext();
    return true;
}

void Speaker::stop()
{
    m_pieces.clear();
    if (!m_owner)
        return;
    m_owner = nullptr;
    m_pieceStarted = false;
    onEngine([](QTextToSpeech *engine) { engine->stop(QTextToSpeech::BoundaryHint::Immediate); });
    emit speakingChanged(nullptr);
}

void Speaker::sayNext()
{
    if (m_pieces.isEmpty()) {
        finish();
        return;
    }
    m_pieceStarted = false;
    onEngine([piece = m_pieces.takeFirst()](QTextToSpeech *engine) { engine->say(piece); });
}

void Speaker::finish()
{
    if (!m_owner)
        return;
    m_owner = nullptr;
    m_pieceStarted = false;
    emit speakingChanged(nullptr);
}

// Ready after a piece began means that piece is over. A Ready left over from stopping an earlier
// text comes before the new piece begins and is passed over.
void Speaker::onEngineState(QTextToSpeech::State state)
{
    m_engineState = state;
    emit engineStateChanged(state);
    if (!m_owner)
        return;
    switch (state) {
    case QTextToSpeech::Speaking:
        m_pieceStarted = true;
        break;
    case QTextToSpeech::Ready:
        if (m_pieceStarted)
            sayNext();
        break;
    case QTextToSpeech::Error:
        m_pieces.clear();
        finish();
        break;
    default:
        break;
    }
}
