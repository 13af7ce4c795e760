// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's names on the desktop: its application id (desktop entry, icon, metainfo, the
// session bus name) and the bus object a running copy offers.
inline constexpr char AppId[] = "org.tavrel.Lexorant";
inline constexpr char InstanceBusPath[] = "/org/tavrel/Lexorant";
inline constexpr char InstanceBusInterface[] = "org.tavrel.Lexorant";
