// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// <runtime folder>/lexorant, only the user's own: the running copies' sockets and locks.
QString RuntimeStateFolder();

// Lexorant's own translation service, started on demand. When the endpoint in force is the
// built-in local one and nothing answers there, the first copy of the program that needs it
// starts a guard process (`lexorant --run-service`), which runs the service and stops it once no
// copy of the program has used it for its idle time. Every copy that relies on the service holds a
// shared lock on a users file in the runtime folder while it runs; the guard counts the service as
// idle while it can take that lock exclusively. A start lock keeps two copies from starting two
// services at once.
//
// Environment seams (for tests and packagers):
//   LEXORANT_SERVICE_ON_DEMAND=0     never start the service
//   LEXORANT_SERVICE_PORT=N          the built-in local endpoint is http://127.0.0.1:N
//   LEXORANT_SERVICE_PROGRAM=path    the service program to run (default: the installed copy, or
//                                    the source tree's when run from the build tree)
//   LEXORANT_SERVICE_IDLE_SECONDS=N  how long an unused service lives on (default 300)

// The built-in local endpoint: http://127.0.0.1:2738 unless LEXORANT_SERVICE_PORT says otherwise.
QString BuiltInLocalEndpoint();
// The port of BuiltInLocalEndpoint().
int BuiltInLocalPort();

// Whether this run starts the service itself when the endpoint in force is the built-in local one.
bool ServiceOnDemandEnabled();

// The service program this copy runs: the seam above, else share/lexorant/service/server.py
// beside the installed program, else the source tree's service/server.py for a program run from
// its build folder.
QString LocalServiceProgram();

// True when something accepts a connection on 127.0.0.1:port within timeoutMs.
bool PortAnswers(int port, int timeoutMs = 300);

struct ServiceOutcome
{
    bool ok = true;
    // Whether this call started the service (false when it answered already).
    bool started = false;
    // Why the service is not there, in English, without a full stop.
    QString problem;
};

// Makes sure the service of the endpoint in force answers, when that is the built-in local one and
// on-demand start is on; otherwise does nothing and succeeds. Blocks up to waitMs: call it on a
// thread of its own where a window must stay responsive. starting() is called (on the calling
// thread) just before a new service is launched. Registers this process as a user of the service
// for the rest of its life. Never throws.
ServiceOutcome EnsureLocalService(const std::function<void()> &starting = {}, int waitMs = 20000);

// The guard process behind `lexorant --run-service`: runs the service on port and stops it, and
// itself, after idleSeconds in which no copy of the program used it. Returns the exit status:
// 0 after an idle stop, the service's own status when it ended by itself.
int RunServiceGuard(int port, int idleSeconds);
