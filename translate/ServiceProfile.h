// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How a translation service wants its text: a job plans its chunks and its clean-ups from this.
struct ServiceProfile
{
    // The service's name as the status line shows it.
    QString name;
    // The most characters one request may carry.
    int maxChars = 200;
    // A classic peer: every line marked with "<br>" and CR LF, whole lines per chunk, and the
    // answers cleaned of the classic service's entity and marker quirks. Otherwise the text goes
    // as plain text with "\n" line ends and comes back untouched.
    bool classic = true;
    // How many requests of one job may be under way at once.
    int inFlight = 1;
};
