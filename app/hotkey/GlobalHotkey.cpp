// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hotkey/GlobalHotkey.h"

namespace {
std::function<GlobalHotkey *(int, QObject *)> &testFactory()
{
    static std::function<GlobalHotkey *(int, QObject *)> factory;
    return factory;
}
} // namespace

GlobalHotkey::GlobalHotkey(int id, QObject *parent)
    : QObject(parent)
    , m_id(id)
{
}

GlobalHotkey *GlobalHotkey::create(int id, QObject *parent)
{
    if (testFactory())
        return testFactory()(id, parent);
    return CreatePlatformGlobalHotkey(id, parent);
}

void GlobalHotkey::setFactoryForTests(std::function<GlobalHotkey *(int, QObject *)> factory)
{
    testFactory() = std::move(factory);
}

void GlobalHotkey::recordAttempt(const Shortcut &shortcut, Status outcome)
{
    if (outcome != Status::Active && m_status == Status::Active)
        return;
    m_status = outcome;
    m_shortcut = shortcut;
}

void GlobalHotkey::recordRelease()
{
    m_status = Status::None;
    m_shortcut = Shortcut();
}

QString HotkeyProblemText(GlobalHotkey::Status status, const QString &shortcutText)
{
    const QString name = shortcutText.isEmpty() ? QStringLiteral("This hotkey") : shortcutText;
    switch (status) {
    case GlobalHotkey::Status::Active:
    case GlobalHotkey::Status::None:
        return QString();
    case GlobalHotkey::Status::NoKey:
        return QStringLiteral("%1 is not active: this keyboard has no such key.").arg(name);
    case GlobalHotkey::Status::Taken:
        return QStringLiteral("%1 is not active: another program uses it. Choose another one.")
            .arg(name);
    case GlobalHotkey::Status::Unsupported:
        return QStringLiteral("%1 is not active: global hotkeys need an X11 session.").arg(name);
    }
    return QString();
}
