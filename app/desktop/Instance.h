// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user session. The first copy owns the name org.tavrel.Lexorant on the
// session bus and offers the object /org/tavrel/Lexorant with the methods Activate() and Toggle();
// where no session bus runs it listens on a local socket in the runtime folder instead, which
// takes one line, "activate" or "toggle", and answers "ok". A later start hands its command to the
// first copy and ends.

enum class InstanceCommand {
    Activate, // bring the window forward, restoring it from the tray
    Toggle,   // show or hide the window, as the global hotkey does
};

// Whether this process can use a session bus: an address is set and the bus answers.
bool SessionBusAvailable();

// The local socket's path: <runtime folder>/lexorant/instance.
QString InstanceSocketPath();

// Hands command to the running copy; true when one took it.
bool SendToRunningInstance(InstanceCommand command);

// The first copy's end: claim() takes the bus name (or the socket); the signals then carry the
// commands of later starts.
class InstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit InstanceServer(QObject *parent = nullptr);
    ~InstanceServer() override;

    enum class Claim {
        Claimed, // this copy is the one
        Taken,   // another copy owns the name or the socket
        Failed,  // neither the bus nor the socket could be used; the copy runs on its own
    };
    Claim claim();
    // "session bus", "local socket" or empty before a successful claim.
    QString channel() const { return m_channel; }

signals:
    void activateRequested();
    void toggleRequested();

private:
    void handle(const QString &command);

    QLocalServer *m_socket = nullptr;
    QString m_channel;
    friend class InstanceBusObject;
};
