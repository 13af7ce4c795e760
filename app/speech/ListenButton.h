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

    // speaker null: the program's speaker, asked for once the button has first been painted (so
    // that loading the speech engine and starting its service never delay the window's first
    // frame).
    ListenButton(TextSource text, LanguageSource language, QWidget *parent,
                 Speaker *speaker = nullptr);

    // Puts the button just left of strip, in strip's parent, and keeps it there as the strip
    // moves: the tool strips of the panes keep their own size and place.
    void followStrip(QWidget *strip);

    // Starts reading, or stops when this button's text is being read.
    void Click();
    // Enabled state, icon and tooltip from the language, the interface language and the speaker.
    void refresh();

    bool isSpeaking() const;
    Speaker *speaker() const { return m_speaker; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void useSpeaker(Speaker *speaker);
    void placeBesideStrip();

    TextSource m_text;
    LanguageSource m_language;
    QPointer<Speaker> m_speaker;
    QPointer<QWidget> m_strip;
    // The program's speaker is to be asked for at the first paint.
    bool m_speakerWanted = false;
};
