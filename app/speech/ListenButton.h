// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QToolButton>

#include <functional>

#include "app/speech/Speaker.h"

// Listen: a flat tool button that reads a text aloud in its language and, pressed again while
// it reads, stops. Where the speech service has no voice for the language the button is disabled
// and its tooltip says so. The text and the language (a LanguageIndex, 1..52) are asked for when
// needed; call refresh() when the language changes or the interface language is applied.
class ListenButton : public QToolButton
{
    Q_OBJECT
public:
    using TextSource = std::function<QString()>;
    using LanguageSource = std::function<int()>;

    // speaker null: the program's speaker, asked for when the pointer first rests on a button or
    // one is pressed. Connecting to the speech service may start it and reading its voices takes
    // about a second of work, which a run that never reads aloud does not pay. A press that comes
    // before the service has answered is carried out once it has.
    ListenButton(TextSource text, LanguageSource language, QWidget *parent,
                 Speaker *speaker = nullptr);

    // Puts the button just left of strip, in strip's parent, and keeps it there as the strip
    // moves: the tool strips of the panes keep their own size and place.
    void followStrip(QWidget *strip);

    // Starts reading, or stops when this button's text is being read.
    void Click();
    // Enabled state, icon and tooltip from the language, the interface language and the speaker.
    void refresh();

    // Reading this button's text, or about to once the speech service has answered.
    bool isSpeaking() const;
    Speaker *speaker() const { return m_speaker; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    void useSpeaker(Speaker *speaker);
    // The speaker: the one given, else the program's, asked for now.
    Speaker *wantSpeaker();
    void speakerReady();
    void placeBesideStrip();

    TextSource m_text;
    LanguageSource m_language;
    QPointer<Speaker> m_speaker;
    QPointer<QWidget> m_strip;
    // The program's speaker is to be asked for on first use.
    bool m_speakerWanted = false;
    // Pressed before the speaker was ready: reading starts once it is.
    bool m_pressedEarly = false;
    QIcon m_listenIcon;
    QIcon m_stopIcon;
};
