// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/DesktopSession.h"

#include "app/Application.h"
#include "app/desktop/Autostart.h"
#include "app/desktop/Instance.h"
#include "app/desktop/ServiceLauncher.h"
#include "app/hotkey/HotkeyTray.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "app/window/TranslationRoad.h"
#include "languages/MenuAccelerators.h"
#include "languages/StringTable.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QThread>

#include <memory>

namespace {
// Interface texts of this area (offsets within the block 1000 x k).
constexpr int StartWithSessionText = 520;
constexpr int ServiceStartingText = 521;
constexpr int ServiceFailedText = 522;
constexpr int WaylandHotkeyText = 523;
} // namespace

QString ToggleCommand()
{
    return QStringLiteral("lexorant --toggle");
}

QString DesktopHotkeyHint(int uiLang)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return QString();
    return LoadText(1000 * uiLang + WaylandHotkeyText)
        .arg(ToggleCommand(), QStringLiteral("Wayland"));
}

DesktopSession::DesktopSession(TFrmMain *window, InstanceServer *instance)
    : QObject(window)
    , m_window(window)
    , m_autostart(new QAction(QStringLiteral("Start with the session"), window))
{
    m_autostart->setObjectName(QStringLiteral("AutostartItem"));
    m_autostart->setProperty(MenuTextProperty, StartWithSessionText);
    m_autostart->setCheckable(true);
    window->N3->addAction(m_autostart);
    // The entry is looked at when the menu opens, not at start-up: it may have been written or
    // removed by another copy or by hand meanwhile.
    connect(window->N3, &QMenu::aboutToShow, this,
            [this] { m_autostart->setChecked(AutostartEnabled()); });
    connect(m_autostart, &QAction::triggered, this, Guarded([this] {
                const bool wanted = m_autostart->isChecked();
                m_autostart->setChecked(AutostartEnabled());
                SetAutostart(wanted);
                m_autostart->setChecked(AutostartEnabled());
            }));
    connect(window, &TFrmMain::encodingNamesChanged, this, [this] { applyTexts(); });
    applyTexts();

    // A service that went away while the window was open (it crashed, or was stopped by hand)
    // is started again, so the next Translate finds it.
    m_road = window->findChild<TranslationRoad *>();
    if (TranslationRoad *road = m_road) {
        connect(road, &TranslationRoad::delivered, this, [this](const JobResult &result) {
            if (!result.complete && result.failure.startsWith(QLatin1String("could not connect")))
                startServiceIfNeeded();
        });
    }

    if (instance) {
        connect(instance, &InstanceServer::activateRequested, this, &DesktopSession::activate);
        connect(instance, &InstanceServer::toggleRequested, this, &DesktopSession::toggle);
    }
}

DesktopSession::~DesktopSession()
{
    // The start of the service is bounded; the program waits for it rather than leave a
    // thread running into its exit.
    if (m_serviceThread)
        m_serviceThread->wait();
}

void DesktopSession::applyTexts()
{
    if (!m_window)
        return;
    const QString text = LoadText(1000 * m_window->uiLang() + StartWithSessionText);
    if (!text.isEmpty())
        m_autostart->setText(text);
}

void DesktopSession::startServiceIfNeeded()
{
    if (m_serviceThread)
        return;
    auto outcome = std::make_shared<ServiceOutcome>();
    m_serviceThread = QThread::create([this, outcome] {
        *outcome = EnsureLocalService([this] {
            QMetaObject::invokeMethod(
                this, [this] { showServiceStarting(); }, Qt::QueuedConnection);
        });
    });
    connect(m_serviceThread, &QThread::finished, this, [this, outcome] {
        m_serviceThread->deleteLater();
        m_serviceThread = nullptr;
        showServiceOutcome(outcome->ok, outcome->problem);
        // A press that waited goes out now; without a service it fails and says so.
        if (m_road && m_road->isHeld())
            m_road->release();
        emit serviceReady(outcome->ok);
    });
    m_serviceThread->start();
}

void DesktopSession::showServiceStarting()
{
    if (!m_window)
        return;
    const QString starting = LoadText(1000 * m_window->uiLang() + ServiceStartingText);
    // A press meanwhile waits for the service instead of failing to reach it.
    if (m_road)
        m_road->hold(starting);
    QLabel *status = m_window->statusLine();
    // A translation's own message is not overwritten.
    if (!status->text().isEmpty())
        return;
    m_statusShown = starting;
    status->setText(m_statusShown);
}

void DesktopSession::showServiceOutcome(bool ok, const QString &problem)
{
    if (!m_window)
        return;
    QLabel *status = m_window->statusLine();
    const bool ours = !m_statusShown.isEmpty() && status->text() == m_statusShown;
    if (ok) {
        if (ours)
            status->clear();
    } else if (ours || status->text().isEmpty() ||
               status->text().contains(QStringLiteral("could not connect"))) {
        m_statusShown = LoadText(1000 * m_window->uiLang() + ServiceFailedText).arg(problem);
        status->setText(m_statusShown);
        status->setToolTip(m_statusShown);
    }
}

void DesktopSession::startInTray()
{
    if (!m_window)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a notification area the window could not come back by a click: it starts
        // minimized instead.
        m_window->showMinimized();
        return;
    }
    // Not the hotkey's toggle: a window just shown is not on the screen until the X server has
    // mapped it, and the toggle would show it again.
    m_window->hotkeyTray()->hideWindow();
}

void DesktopSession::activate()
{
    if (!m_window)
        return;
    if (!m_window->isVisible())
        m_window->hotkeyTray()->Restore();
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void DesktopSession::toggle()
{
    if (m_window)
        m_window->hotkeyTray()->WMHotKey(HotkeyId);
}
