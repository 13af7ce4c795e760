// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/speech/Speaker.h"

#include "app/speech/SpeechPieces.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextToSpeech>

namespace {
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
    if (!SpeechServiceMayAnswer())
        return;
    m_engine = new QTextToSpeech(ChosenEngine(engine), this);
    if (m_engine->state() != QTextToSpeech::Error)
        m_locales = m_engine->availableLocales();
    connect(m_engine, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { engineStateChanged(state); });
}

Speaker::~Speaker()
{
    if (m_owner && m_engine)
        m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
}

Speaker *Speaker::instance()
{
    static QPointer<Speaker> speaker;
    if (!speaker)
        speaker = new Speaker(QString(), QCoreApplication::instance());
    return speaker;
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
    if (m_engine->locale() != chosen)
        m_engine->setLocale(chosen);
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
    if (m_engine)
        m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
    emit speakingChanged(nullptr);
}

void Speaker::sayNext()
{
    if (m_pieces.isEmpty()) {
        finish();
        return;
    }
    m_pieceStarted = false;
    m_engine->say(m_pieces.takeFirst());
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
void Speaker::engineStateChanged(int state)
{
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
