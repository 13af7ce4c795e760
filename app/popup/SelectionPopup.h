// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translate/TMyThread.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class ClickWatch;
class GlobalHotkey;
class TFrmMain;
class TranslatePopup;

// The program's own ids of the selection hotkey and of the Esc key held while the popup shows.
constexpr int SelectionHotkeyId = 2;
constexpr int PopupEscapeId = 3;

// Translate anywhere: the selection hotkey reads the text selected in any program and translates
// it with the main window's current pair in a popup next to the pointer, without showing the
// window. While the popup shows, Esc, a click anywhere outside it or the hotkey again closes it;
// the hotkey pressed while a translation runs, or after another text was selected, translates the
// selection anew in its place. Like the show/hide hotkey it does nothing while the About box or a
// Set Hotkey dialog is open.
class SelectionPopup : public QObject
{
    Q_OBJECT
public:
    explicit SelectionPopup(TFrmMain *window);
    ~SelectionPopup() override;

    // Registers the selection hotkey from its shortcut text; nothing when other (the show/hide
    // hotkey) holds that combination already: the program's own second grab would take it.
    void registerHotkey(const QString &text, const GlobalHotkey *other = nullptr);
    void releaseHotkey();
    GlobalHotkey *hotkey() const { return m_hotkey; }
    TranslatePopup *popup() const { return m_popup; }

    // The job under way, while there is one (tests watch it stop).
    TMyThread *runningJob() const { return m_running; }

    // The hotkey was pressed.
    void HotkeyPressed();
    // Translates text from from to to (LanguageIndex) in the popup next to the pointer.
    void translate(const QString &text, int from, int to);
    // Closes the popup; a translation still running is stopped.
    void close();

    // Popup buttons.
    void SwapBtnClick();
    void OpenBtnClick();

signals:
    // A translation reached the popup (or failed there).
    void shown();

private:
    void showPopup();
    void stopRunning();
    void clickedAt(QPoint position);

    QPointer<TFrmMain> m_window;
    GlobalHotkey *m_hotkey;
    GlobalHotkey *m_escape;
    TranslatePopup *m_popup;
    ClickWatch *m_clicks;
    QPoint m_pointer;
    // Jobs are numbered; only the newest one reaches the popup.
    quint64 m_job = 0;
    // The job under way, stopped when a newer one replaces it or the popup closes.
    QPointer<TMyThread> m_running;
};
