// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The product website, a build-time setting (LEXORANT_WEBSITE); empty while the project has no
// address of its own.
QString WebsiteAddress();

// What Help > Website and the About box's link open: the website, or while there is none the
// documentation installed with the program (README.md), or the source tree's README when the
// program runs from its build folder.
QUrl WebsiteUrl();

// Opens WebsiteUrl() with the desktop's default program. Throws AppError "Cannot open "<address>"."
// when the desktop cannot open it.
void OpenWebsite();

// Test seam: when set, OpenWebsite() hands the address to this instead of the desktop; its result
// says whether the address could be opened.
void SetWebsiteOpenerForTests(std::function<bool(const QUrl &)> opener);
