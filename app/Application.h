// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include "core/AppError.h"

#include <exception>
#include <functional>

// The message an error box shows: the error's text with a full stop appended, unless the text is
// empty or its last character is U+002E or lower.
QString ErrorBoxText(const QString &message);

// The application object. Its error box (critical icon, the application's title, OK only) shows
// every error that an event handler does not catch; the event loop then goes on. Handlers are
// connected through Guarded() below, which catches inside the handler; notify() is the last
// resort for errors thrown from event overrides.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Gives the program's icon, at the sizes desktops and trays ask for, to the application and
    // every window; done once. On X11 a window with an icon hands all of its sizes to the server
    // when it is made (some 360 KB decoded and sent), so the main window asks for it once its
    // first frame is out.
    static void setProgramIcon();

    // Shows the error box for message, or hands the text to the test hook when one is set.
    static void showError(const QString &message);

    // Test seam: when set, error boxes call this with the box text instead of opening.
    static void setErrorBoxHook(std::function<void(const QString &)> hook);
};

// Wraps a handler that takes no arguments so that an error leaving it goes to the error box
// instead of unwinding through Qt. Use it for every signal connection to a handler that may throw:
//   connect(button, &QToolButton::clicked, this, Guarded([this] { SaveBtn1Click(); }));
template <typename Fn>
auto Guarded(Fn fn)
{
    return [fn = std::move(fn)](auto &&...) {
        try {
            fn();
        } catch (const AppError &error) {
            Application::showError(error.message());
        } catch (const std::exception &error) {
            Application::showError(QString::fromLocal8Bit(error.what()));
        }
    };
}
