// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/speech/ListenButton.h"

#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/speech/Speaker.h"
#include "languages/StringTable.h"

#include <QEvent>
#include <QStyle>
#include <QTimer>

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
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(ButtonSize, ButtonSize);
    connect(this, &QToolButton::clicked, this, Guarded([this] { Click(); }));
    if (speaker) {
        useSpeaker(speaker);
    } else {
        // Connecting to the speech service may start it: not before the window shows.
        m_speakerWanted = true;
    }
    refresh();
}

void ListenButton::useSpeaker(Speaker *speaker)
{
    m_speaker = speaker;
    connect(speaker, &Speaker::speakingChanged, this, &ListenButton::refresh);
    connect(speaker, &Speaker::ready, this, &ListenButton::refresh);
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

void ListenButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!m_speakerWanted)
        return;
    m_speakerWanted = false;
    // Queued from the paint: runs once the frame that holds the button is on its way.
    QTimer::singleShot(0, this, [this] {
        if (!m_speaker)
            useSpeaker(Speaker::instance());
    });
}

bool ListenButton::isSpeaking() const
{
    return m_speaker && m_speaker->speakingFor() == this;
}

void ListenButton::Click()
{
    if (!m_speaker)
        return;
    if (isSpeaking()) {
        m_speaker->stop();
        return;
    }
    m_speaker->speak(m_text(), LoadText(m_language()), this);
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
    setIcon(style()->standardIcon(speaking ? QStyle::SP_MediaStop : QStyle::SP_MediaVolume));
    if (!voice && !speaking)
        setToolTip(LoadText(1000 * ui + NoVoiceText).arg(LoadText(1000 * ui + language)));
    else
        setToolTip(LoadText(1000 * ui + (speaking ? StopText : ListenText)));
}
