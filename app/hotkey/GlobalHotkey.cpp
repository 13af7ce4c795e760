// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hotkey/GlobalHotkey.h"

#include "languages/StringTable.h"

namespace {

// Texts of the string table (offsets within an interface language's block): the name of a hotkey
// without a text of its own, and why a hotkey is not active.
constexpr int UnnamedHotkeyText = 630;
constexpr int NoKeyText = 631;
constexpr int TakenText = 632;
constexpr int UnsupportedText = 633;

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

QString HotkeyProblemText(GlobalHotkey::Status status, const QString &shortcutText, int language)
{
    const int base = 1000 * language;
    int sentence = 0;
    switch (status) {
    case GlobalHotkey::Status::Active:
    case GlobalHotkey::Status::None:
        return QString();
    case GlobalHotkey::Status::NoKey:
        sentence = NoKeyText;
        break;
    case GlobalHotkey::Status::Taken:
        sentence = TakenText;
        break;
    case GlobalHotkey::Status::Unsupported:
        sentence = UnsupportedText;
        break;
    }
    if (sentence == 0)
        return QString();
    const QString name = shortcutText.isEmpty() ? LoadText(base + UnnamedHotkeyText) : shortcutText;
    const QString text = LoadText(base + sentence);
    // The window system's name stays as it is in every language.
    if (status == GlobalHotkey::Status::Unsupported)
        return text.arg(name, QStringLiteral("X11"));
    return text.arg(name);
}
