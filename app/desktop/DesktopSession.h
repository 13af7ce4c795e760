// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class InstanceServer;
class QAction;
class QThread;
class TFrmMain;
class TranslationRoad;

// The window's place on the desktop: the Options menu's "Start with the session" item, the
// commands of later starts (bring forward, toggle), and the start of the local translation service
// when nothing answers at the built-in endpoint, told in the status line.
class DesktopSession : public QObject
{
    Q_OBJECT
public:
    // instance may be null (a copy started with --new-instance).
    DesktopSession(TFrmMain *window, InstanceServer *instance);
    ~DesktopSession() override;

    // Starts the local service in the background when it is needed; the window stays usable.
    void startServiceIfNeeded();
    // A start with --tray: the window, not shown yet, waits in the notification area (minimized
    // where there is none).
    void startInTray();

    // Brings the window forward, restoring it from the tray or from minimized.
    void activate();
    // Shows or hides the window, as the global hotkey does.
    void toggle();

    QAction *autostartAction() const { return m_autostart; }

signals:
    // The service started in the background answers, or could not be started (ok false).
    void serviceReady(bool ok);

private:
    void applyTexts();
    void showServiceStarting();
    void showServiceOutcome(bool ok, const QString &problem);

    QPointer<TFrmMain> m_window;
    QAction *m_autostart;
    QThread *m_serviceThread = nullptr;
    // The window's road: a press waits on it while the service is being started.
    QPointer<TranslationRoad> m_road;
    QString m_statusShown;
};

// What the Set Hotkey dialog adds on a session where the desktop, not the program, owns global
// keys (Wayland): where to bind `lexorant --toggle`. Empty elsewhere.
QString DesktopHotkeyHint(int uiLang);
// The command a desktop shortcut runs to show or hide the window.
QString ToggleCommand();
