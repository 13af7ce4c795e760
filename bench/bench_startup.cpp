// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up probe: one program that opens either Lexorant's main window, started as the program
// starts it, or a bare QMainWindow of the same size (empty, or showing one label), so that both
// pay the same loading and toolkit set-up. It prints "painted <ns>" (monotonic clock) once the
// window's first frame has been painted and flushed, stays idle for a while and ends.
//
//   bench_startup lexorant|bare|text [idle-ms]

#include "app/Application.h"
#include "app/settings/LocaleRules.h"
#include "app/settings/Settings.h"
#include "app/window/MainLayout.h"
#include "app/window/TFrmMain.h"
#include "translate/ServiceClient.h"

#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

qint64 NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Notes the first paint of any widget of the window, then the end of that paint pass: widgets
// are painted and flushed in one go, so a zero timer queued from the first paint event runs once
// the frame is on its way to the screen.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *window, int idleMs)
        : m_window(window)
        , m_idleMs(idleMs)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] {
                std::printf("painted %lld\n", static_cast<long long>(NowNs()));
                std::fflush(stdout);
                QTimer::singleShot(m_idleMs, qApp, &QCoreApplication::quit);
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    int m_idleMs;
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    const bool bare =
        argc > 1 && (std::strcmp(argv[1], "bare") == 0 || std::strcmp(argv[1], "text") == 0);
    const int idleMs = argc > 2 ? std::atoi(argv[2]) : 1000;

    std::unique_ptr<QApplication> app;
    std::unique_ptr<QMainWindow> window;
    if (bare) {
        app = std::make_unique<QApplication>(argc, argv);
        window = std::make_unique<QMainWindow>();
        window->setWindowTitle(QStringLiteral("Lexorant"));
        window->resize(MainLayout::DesignWidth, MainLayout::DesignHeight);
        if (std::strcmp(argv[1], "text") == 0)
            window->setCentralWidget(new QLabel(QStringLiteral("Translate"), window.get()));
    } else {
        // What the program's main() does before its window shows.
        app = std::make_unique<Application>(argc, argv);
        app->setQuitOnLastWindowClosed(false);
        Settings() = ReadStartupSettings(UserLocaleId());
        if (!Settings().Endpoint.isEmpty())
            SetTranslationEndpoint(Settings().Endpoint);
        window = std::make_unique<TFrmMain>();
    }
    FirstPaint probe(window.get(), idleMs);
    app->installEventFilter(&probe);
    window->show();
    const int code = app->exec();
    app->removeEventFilter(&probe);
    window.reset();
    if (!bare)
        CloseSettings();
    return code;
}
