// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/speech/ListenButton.h"

#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/speech/Speaker.h"
#include "languages/ImageList.h"
#include "languages/StringTable.h"

#include <QEvent>

namespace {
constexpr int ButtonSize = 23;
// Interface texts: Listen, Stop, no voice for a language (%1: its name).
constexpr int ListenText = 473;
constexpr int StopText = 474;
constexpr int NoVoiceText = 475;
} // namespace

ListenButton::ListenButton(TextSource text, LanguageSource language, QWidget *parent,
                           Speaker *speaker)
    : QToolButton(parent)
    , m_text(std::move(text))
    , m_language(std::move(language))
    // Pictures of the program's own: the style's standard ones would load the desktop's icon
    // theme before the window's first frame.
    , m_listenIcon(ReadPng(QStringLiteral(":/speech/listen.png")))
    , m_stopIcon(ReadPng(QStringLiteral(":/speech/stop.png")))
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(ButtonSize, ButtonSize);
    connect(this, &QToolButton::clicked, this, Guarded([this] { Click(); }));
    if (speaker) {
        useSpeaker(speaker);
    } else {
        m_speakerWanted = true;
    }
    refresh();
}

void ListenButton::useSpeaker(Speaker *speaker)
{
    m_speaker = speaker;
    connect(speaker, &Speaker::speakingChanged, this, &ListenButton::refresh);
    connect(speaker, &Speaker::ready, this, &ListenButton::speakerReady);
    refresh();
}

Speaker *ListenButton::wantSpeaker()
{
    if (!m_speaker && m_speakerWanted) {
        m_speakerWanted = false;
        useSpeaker(Speaker::instance());
    }
    return m_speaker;
}

void ListenButton::speakerReady()
{
    if (m_pressedEarly) {
        m_pressedEarly = false;
        Click();
    }
    refresh();
}

void ListenButton::followStrip(QWidget *strip)
{
    m_strip = strip;
    strip->installEventFilter(this);
    placeBesideStrip();
}

void ListenButton::placeBesideStrip()
{
    if (m_strip)
        setGeometry(m_strip->x() - ButtonSize, m_strip->y(), ButtonSize, ButtonSize);
}

bool ListenButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_strip && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeBesideStrip();
    return QToolButton::eventFilter(watched, event);
}

void ListenButton::enterEvent(QEnterEvent *event)
{
    QToolButton::enterEvent(event);
    // The pointer on the button: the service has a head start on a press that may follow.
    wantSpeaker();
}

bool ListenButton::isSpeaking() const
{
    return m_pressedEarly || (m_speaker && m_speaker->speakingFor() == this);
}

void ListenButton::Click()
{
    Speaker *speaker = wantSpeaker();
    if (!speaker)
        return;
    if (m_pressedEarly) {
        // Pressed again while waiting for the service: nothing is to be read after all.
        m_pressedEarly = false;
        refresh();
        return;
    }
    if (!speaker->isReady()) {
        m_pressedEarly = true;
        refresh();
        return;
    }
    if (isSpeaking()) {
        speaker->stop();
        return;
    }
    speaker->speak(m_text(), LoadText(m_language()), this);
}

void ListenButton::refresh()
{
    const int ui = Settings().UiLang;
    const int language = m_language();
    const bool speaking = isSpeaking();
    // Until the speech service has answered the button waits, enabled, with its plain tooltip.
    const bool voice =
        !m_speaker || !m_speaker->isReady() || m_speaker->hasVoice(LoadText(language));
    setEnabled(voice || speaking);
    setIcon(speaking ? m_stopIcon : m_listenIcon);
    if (!voice && !speaking)
        setToolTip(LoadText(1000 * ui + NoVoiceText).arg(LoadText(1000 * ui + language)));
    else
        setToolTip(LoadText(1000 * ui + (speaking ? StopText : ListenText)));
}
