#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test program under a private Xvfb server (own display number, own auth file), with a
# runtime folder of its own and either no D-Bus session bus or a private one:
#   tests/xvfb-run-test.sh [--session-bus] PROGRAM [ARGUMENTS...]
# Without --session-bus the bus address points where nothing listens: neither Qt nor libdbus then
# looks further, so none autolaunches a bus of its own (which would outlive the test and leave
# libdbus's buffers to the leak check). With --session-bus the program gets a bus of its own,
# started here with no services to activate and stopped when the program ends.
set -euo pipefail
bus=none
if [[ ${1-} == --session-bus ]]; then
    bus=private
    shift
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/lexorant-test.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
unset DBUS_SESSION_BUS_ADDRESS
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")
if [[ $bus == none ]]; then
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/no-bus"
    "${xvfb[@]}" "$@"
else
    cat >"$runtime/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-run-session --config-file="$runtime/bus.conf" -- "${xvfb[@]}" "$@"
fi
