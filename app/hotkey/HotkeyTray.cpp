// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hotkey/HotkeyTray.h"

#include <QWindow>

#include "app/hotkey/GlobalHotkey.h"
#include "app/hotkey/Shortcut.h"
#include "app/hotkey/TFrmKey.h"
#include "app/hotkey/TrayIcon.h"
#include "app/window/TFrmLogo.h"

#include <QWidget>

HotkeyTray::HotkeyTray(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_hotkey(GlobalHotkey::create(HotkeyId, this))
    , m_trayIcon(new TrayIcon(this))
{
    connect(m_hotkey, &GlobalHotkey::activated, this, &HotkeyTray::hotkeyPressed);
    connect(m_trayIcon, &TrayIcon::clicked, this, &HotkeyTray::trayIconClicked);
}

HotkeyTray::~HotkeyTray()
{
    releaseHotkey();
}

void HotkeyTray::registerHotkey(const QString &text)
{
    m_hotkey->registerShortcut(ParseShortcut(text));
}

void HotkeyTray::releaseHotkey()
{
    m_hotkey->unregisterShortcut();
}

void HotkeyTray::setPopupMenu(QMenu *menu)
{
    m_trayIcon->setContextMenu(menu);
}

void HotkeyTray::WMHotKey(int id)
{
    if (id != HotkeyId || !m_window)
        return;
    if (FrmLogo && FrmLogo->isVisible())
        return;
    if (FrmKey && FrmKey->isVisible())
        return;
    // A window that is hidden, or minimised out of sight, is brought back; only a window on the
    // screen is hidden.
    // The window manager may iconify the window without Qt hearing of a state change; a window
    // that is not exposed is not on the screen either.
    const QWindow *handle = m_window->windowHandle();
    if (!m_window->isVisible() || m_window->isMinimized() || (handle && !handle->isExposed())) {
        Restore();
        return;
    }
    hideWindow();
}

void HotkeyTray::hideWindow()
{
    m_savedWindowState = m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    m_trayIcon->showIcon();
    m_window->hide();
}

// The window comes back on the screen, whatever state it was in: maximised stays maximised, a
// minimised window is shown normally; raised, active and with the keyboard focus.
void HotkeyTray::Restore()
{
    if (!m_window)
        return;
    m_trayIcon->hide();
    // A window iconified without Qt hearing of it is withdrawn first: mapped again, it comes back
    // as a new window does. One Qt knows to be minimised comes back with its state.
    const QWindow *handle = m_window->windowHandle();
    if (m_window->isVisible() && !m_window->isMinimized() && handle && !handle->isExposed())
        m_window->hide();
    const Qt::WindowStates state =
        (m_window->isVisible() ? m_window->windowState() : m_savedWindowState) &
        ~Qt::WindowMinimized;
    m_window->show();
    m_window->setWindowState(state);
    m_window->raise();
    m_window->activateWindow();
}
