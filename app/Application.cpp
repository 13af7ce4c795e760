// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/LazyIconEngine.h"
#include "app/ProgramStyle.h"
#include "app/settings/Settings.h"
#include "core/AppError.h"
#include "languages/Messages.h"

#include <QIcon>
#include <QMessageBox>

namespace {
// Runs the application object and brings errors that escape event handling to one message box.
// notify() catches what an event override throws and hands the text to showError(), which
// localizes it, passes it through ErrorBoxText() and opens the box or calls the hook kept here.
// That hook is a function-local static, made on first use.
std::function<void(const QString &)> &errorBoxHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}
} // namespace

QString ErrorBoxText(const QString &message)
{
    // The empty test comes first because back() needs a character. "Error 5" gains a full stop;
    // "Done." stays as it is.
    if (message.isEmpty() || message.back().unicode() <= 0x2E)
        return message;
    return message + QLatin1Char('.');
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationVersion(QStringLiteral(LEXORANT_VERSION));
    setStyle(new ProgramStyle);
}

void Application::setProgramIcon()
{
    static bool set = false;
    if (set)
        return;
    set = true;
    // Each file is read when a size near its own is first drawn.
    QMap<int, QString> files;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        files.insert(size, QStringLiteral(":/icons/lexorant-%1.png").arg(size));
    setWindowIcon(QIcon(new LazyIconEngine(files)));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError &error) {
        showError(error.message());
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
    }
    // After an error the event counts as not handled.
    return false;
}

void Application::showError(const QString &message)
{
    const QString text = ErrorBoxText(LocalizedMessage(message, Settings().UiLang));
    if (errorBoxHook()) {
        errorBoxHook()(text);
        return;
    }
    QMessageBox::critical(activeWindow(), applicationDisplayName(), text, QMessageBox::Ok);
}

void Application::setErrorBoxHook(std::function<void(const QString &)> hook)
{
    // An empty function brings the box back.
    errorBoxHook() = std::move(hook);
}
