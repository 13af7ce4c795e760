// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hotkey/HotkeyTray.h"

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
    if (!m_window->isVisible()) {
        Restore();
        return;
    }
    hideWindow();
}

// A minimized window counts as visible: it is hidden too, and comes back minimized.
void HotkeyTray::hideWindow()
{
    m_savedWindowState = m_window->windowState() &
                         (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    m_trayIcon->showIcon();
    m_window->hide();
}

void HotkeyTray::Restore()
{
    if (!m_window)
        return;
    m_trayIcon->hide();
    m_window->show();
    m_window->setWindowState(m_savedWindowState);
    if (!m_savedWindowState.testFlag(Qt::WindowMinimized)) {
        m_window->raise();
        m_window->activateWindow();
    }
}
