// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Starting with the session: an XDG autostart entry, $XDG_CONFIG_HOME/autostart/
// org.tavrel.Lexorant.desktop, that starts this program hidden in the notification area.

QString AutostartEntryPath();
bool AutostartEnabled();
// The entry's text for the program at programPath.
QByteArray AutostartEntry(const QString &programPath);
// Writes the entry for this program, or removes it. Throws AppError when that fails.
void SetAutostart(bool enabled);
