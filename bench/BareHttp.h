// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The least a program can do for one HTTP GET: a fresh libcurl handle (as the translation client
// makes one per request), the body collected and nothing else done with it. False when the
// transfer failed or the status is not 200.
bool BareGet(const QByteArray &url, QByteArray *body = nullptr);

// True when something accepts connections on 127.0.0.1:port.
bool PortAnswers(int port);

// A port on 127.0.0.1 that nothing listens on now.
int FreePort();
