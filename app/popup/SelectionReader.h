// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The text selected in any program: the X11 primary selection, or the clipboard when the primary
// selection holds no text (or the platform has none). Blanks around it are dropped; empty when
// neither holds a text.
QString ReadSelectedText();
