// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading shortcut text (the "Hotkey" setting, which a person may edit): a shortcut read and
// written back reads as the same shortcut, and the text written is stable.

#include "app/hotkey/Shortcut.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const bool utf16 = input.byte() & 1;
    const QString text = FuzzText(input.rest(), utf16);

    const Shortcut shortcut = ParseShortcut(text);
    if (shortcut.isEmpty()) {
        FUZZ_CHECK(!shortcut.shift && !shortcut.ctrl && !shortcut.alt);
        return 0;
    }
    FUZZ_CHECK(shortcut.key >= 8 && shortcut.key <= 0x255);
    const QString written = ShortcutText(shortcut);
    FUZZ_CHECK(!written.isEmpty());
    const Shortcut again = ParseShortcut(written);
    FUZZ_CHECK(again.shift == shortcut.shift && again.ctrl == shortcut.ctrl &&
               again.alt == shortcut.alt);
    FUZZ_CHECK(KeyName(again.key) == KeyName(shortcut.key));
    FUZZ_CHECK(ShortcutText(again) == written);
    FUZZ_CHECK(Shortcut::fromNumber(again.toNumber()) == again || again.key > 0xFF);
    return 0;
}
