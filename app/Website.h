// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The product website, fixed at build time.
QString WebsiteAddress();

// Opens the website in the user's default browser. Nothing is reported when that fails.
void OpenWebsite();

// Test seam: when set, OpenWebsite() hands the address to this instead of the browser.
void SetWebsiteOpenerForTests(std::function<void(const QUrl &)> opener);
