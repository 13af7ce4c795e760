// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "languages/StringTable.h"

// The interface texts of the online services, at these offsets of each interface language's
// block of the string table (tools/strings/interface-texts-services.txt).
enum class ServicesTextId {
    NeedsOnline = 400,       // "%1 → %2 needs an online service: Options > Translation services"
    TranslatedBy = 401,      // "Translated by %1"
    TranslatedOffline = 402, // "Translated offline"
    LooksLike = 403,         // "Looks like %1 — translate from %1?"
    MenuItem = 404,          // "Translation services..."
    DialogTitle = 405,       // "Translation services"
    PreferOnline = 406,
    Address = 407,
    Key = 408,
    Test = 409,
    Use = 410,
    Up = 411,
    Down = 412,
    Offers = 413,        // "Languages offered:"
    KeyInKeyring = 414,  // where keys live
    KeyForRunOnly = 415, // no keyring answered
    Testing = 416,
    Answer = 417,         // "Answer: %1"
    Error = 418,          // "Error: %1"
    NotTested = 419,      // languages not known yet
    NeedsOnlineTip = 420, // tooltip of a target that needs an online service
    UnreachableTip = 421, // tooltip of a target nothing reaches, "%1" the source
    KeyByHost = 422,      // DeepL's address field when empty
    Order = 423,          // "Services are tried in this order, after the offline engine."
    OfflineEngine = 424,  // "Offline engine"
};

inline QString ServicesText(int uiLang, ServicesTextId id)
{
    return LoadText(1000 * uiLang + int(id));
}
