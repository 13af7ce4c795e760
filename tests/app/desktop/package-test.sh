#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package on a clean Debian 12: makes a fresh root with debootstrap under BUILD_DIR,
# installs BUILD_DIR/lexorant_*.deb there with apt-get (which pulls in everything its Depends
# name), then runs package-session.sh in that root, in a network namespace of its own so that the
# program's built-in port is free there whatever runs on this machine. Needs root.
# Usage: package-test.sh BUILD_DIR    (DEBIAN_MIRROR overrides the mirror)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: package-test.sh BUILD_DIR}" && pwd)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
shopt -s nullglob
debs=("$build"/lexorant_*.deb)
[[ ${#debs[@]} -eq 1 ]] || { echo "package-test: expected one lexorant_*.deb in $build" >&2; exit 1; }
root=$build/package-root
started=$SECONDS

rm -rf "$root"
trap 'rm -rf "$root"' EXIT
echo "package-test: debootstrap bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$build/package-debootstrap.log" 2>&1 || {
    tail -20 "$build/package-debootstrap.log" >&2
    exit 1
}
made=$SECONDS
cp "${debs[0]}" "$root/tmp/lexorant.deb"
cp "$here/package-session.sh" "$root/tmp/package-session.sh"

# Mounts live in a mount namespace of their own and vanish with it.
in_root() {
    unshare --mount --propagation private "$@" bash -c '
        root=$1; shift
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        [[ -n ${NETNS:-} ]] && ip link set lo up
        exec chroot "$root" "$@"' in-root "$root" "${command[@]}"
}
echo "package-test: apt-get install ./lexorant.deb and the test's X tools"
command=(env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends
    /tmp/lexorant.deb xvfb xauth xdotool xclip openbox x11-utils x11-apps)
in_root >"$build/package-install.log" 2>&1 || { tail -30 "$build/package-install.log" >&2; exit 1; }
grep -E '^(Setting up lexorant|Selecting previously unselected package lexorant)' \
    "$build/package-install.log" | head -2
installed=$SECONDS

echo "package-test: the installed program in the clean root"
command=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin bash /tmp/package-session.sh)
NETNS=1 in_root --net
rm -f "$build/package-window.xwd"
cp "$root/tmp/package-window.xwd" "$build/package-window.xwd" 2>/dev/null || true
echo "package-test: passed in $((SECONDS - started)) s (root $((made - started)) s," \
    "install $((installed - made)) s, program $((SECONDS - installed)) s)"
