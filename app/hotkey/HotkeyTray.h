// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class GlobalHotkey;
class QMenu;
class QWidget;
class TrayIcon;

// The program's own id for its one global hotkey.
constexpr int HotkeyId = 1;

// Hides the main window into the notification area on the global hotkey and brings it back on
// the hotkey, a left click on the tray icon or the popup's Restore Window. The window connects
// hotkeyPressed() to its hotkey handler and trayIconClicked() to its restore handler. The window
// comes back in the state it was hidden in (normal, minimized or maximized). While the About box or
// the Set Hotkey dialog is visible the hotkey does nothing.
class HotkeyTray : public QObject
{
    Q_OBJECT
public:
    explicit HotkeyTray(QWidget *window);
    ~HotkeyTray() override;

    // Registers the hotkey from its shortcut text (the "Hotkey" setting read at start-up). A text
    // that reads as no shortcut registers nothing; GlobalHotkey::status() tells why.
    void registerHotkey(const QString &text);
    // Releases the hotkey; done at program end.
    void releaseHotkey();

    // The tray icon's right-click menu.
    void setPopupMenu(QMenu *menu);

    // The hotkey message: id is the id of the hotkey that was pressed.
    void WMHotKey(int id);
    // Shows the window again in its remembered state and brings it to the front.
    void Restore();
    // Hides the window (or keeps a window not shown yet hidden) and shows the tray icon.
    void hideWindow();

    GlobalHotkey *hotkey() const { return m_hotkey; }
    TrayIcon *trayIcon() const { return m_trayIcon; }
    Qt::WindowStates savedWindowState() const { return m_savedWindowState; }

signals:
    // The hotkey was pressed; the owner hands id to WMHotKey().
    void hotkeyPressed(int id);
    // The tray icon was clicked with the left button; the owner restores the window.
    void trayIconClicked();

private:
    QPointer<QWidget> m_window;
    GlobalHotkey *m_hotkey;
    TrayIcon *m_trayIcon;
    Qt::WindowStates m_savedWindowState = Qt::WindowNoState;
};
