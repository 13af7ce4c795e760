#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Tavrel
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs Apertium's APy server, the baseline of the local-service benchmark, on 127.0.0.1 only.

APy itself binds its port on every network interface and has no option to do otherwise; the
benchmark needs it on the loopback interface alone. Takes APy's own arguments.
"""

import sys

import tornado.tcpserver

_bind = tornado.tcpserver.TCPServer.bind


def _bind_loopback(self, port, address=None, *args, **kwargs):
    return _bind(self, port, '127.0.0.1', *args, **kwargs)


tornado.tcpserver.TCPServer.bind = _bind_loopback

from apertium_apy.apy import main  # noqa: E402  (after the patch above)

if __name__ == '__main__':
    sys.argv[0] = 'apertium-apy'
    sys.exit(main())
