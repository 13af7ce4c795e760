// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/Instance.h"

#include "app/desktop/DesktopNames.h"
#include "app/desktop/ServiceLauncher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
// Milliseconds for one wait, not for a whole exchange: connecting, writing and each wait for more
// of the answer get this limit separately.
constexpr int ReplyWaitMs = 5000;

// The words must match those the socket's reader in claim() accepts; the sender adds the line end.
QString CommandWord(InstanceCommand command)
{
    return command == InstanceCommand::Toggle ? QStringLiteral("toggle")
                                              : QStringLiteral("activate");
}

bool SendOverBus(InstanceCommand command)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString name = QLatin1String(AppId);
    // Asks for an owner first, because a call to a name nobody owns can make the bus try to start
    // a program for it.
    if (!bus.interface() || !bus.interface()->isServiceRegistered(name).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        name, QLatin1String(InstanceBusPath), QLatin1String(InstanceBusInterface),
        command == InstanceCommand::Toggle ? QStringLiteral("Toggle") : QStringLiteral("Activate"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, ReplyWaitMs);
    // An error reply, which is also what a timeout gives, means that no copy took the command.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool SendOverSocket(InstanceCommand command)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketPath());
    if (!socket.waitForConnected(ReplyWaitMs))
        return false;
    socket.write(CommandWord(command).toUtf8() + '\n');
    if (!socket.waitForBytesWritten(ReplyWaitMs))
        return false;
    // The answer may arrive in pieces, so this waits until a whole line is there. A peer that
    // closes the connection first makes waitForReadyRead fail.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(ReplyWaitMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}
} // namespace

// The object a running copy offers on the session bus.
class InstanceBusObject : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tavrel.Lexorant")
public:
    // The server is also the QObject parent, so it deletes this object and m_server needs no
    // ownership of its own.
    explicit InstanceBusObject(InstanceServer *server)
        : QObject(server)
        , m_server(server)
    {
    }

public slots:
    // Brings the window forward, restoring it from the tray.
    Q_SCRIPTABLE void Activate() { m_server->handle(QStringLiteral("activate")); }
    // Shows or hides the window.
    Q_SCRIPTABLE void Toggle() { m_server->handle(QStringLiteral("toggle")); }

private:
    InstanceServer *m_server;
};

bool SessionBusAvailable()
{
    // Without an address libdbus would start a bus of its own through dbus-launch, one that
    // outlives the program.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    return QDBusConnection::sessionBus().isConnected();
}

QString InstanceSocketPath()
{
    return RuntimeStateFolder() + QStringLiteral("/instance");
}

// Uses the same test as claim() to pick the channel, so that both copies meet on the same one.
// With a bus available the socket is not tried, even if the call over the bus fails.
bool SendToRunningInstance(InstanceCommand command)
{
    if (SessionBusAvailable())
        return SendOverBus(command);
    return SendOverSocket(command);
}

InstanceServer::InstanceServer(QObject *parent)
    : QObject(parent)
{
}

InstanceServer::~InstanceServer()
{
    // The channel is set only after a successful claim. A copy whose claim was Taken skips this,
    // as the name belongs to the other copy; a listening socket goes with m_socket, a child of
    // this object.
    if (m_channel == QLatin1String("session bus")) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QLatin1String(InstanceBusPath));
        bus.unregisterService(QLatin1String(AppId));
    }
}

InstanceServer::Claim InstanceServer::claim()
{
    if (SessionBusAvailable()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        auto *object = new InstanceBusObject(this);
        // The object is registered before the name: once the name is owned, a later start may call
        // Activate or Toggle at once and must find the object there.
        if (!bus.registerObject(QLatin1String(InstanceBusPath), object,
                                QDBusConnection::ExportScriptableSlots)) {
            delete object;
            return Claim::Failed;
        }
        if (!bus.registerService(QLatin1String(AppId))) {
            bus.unregisterObject(QLatin1String(InstanceBusPath));
            delete object;
            // A refused name with an owner means another copy is running; a refused name without
            // one means the bus could not be used.
            return bus.interface() &&
                           bus.interface()->isServiceRegistered(QLatin1String(AppId)).value()
                       ? Claim::Taken
                       : Claim::Failed;
        }
        m_channel = QStringLiteral("session bus");
        return Claim::Claimed;
    }

    const QString path = InstanceSocketPath();
    // listen() puts its socket in place by a rename, over any socket at the path, a live one
    // included: so claims are taken one at a time, and a socket that answers is another copy's.
    QLockFile claiming(path + QStringLiteral(".lock"));
    claiming.tryLock(ReplyWaitMs);
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(1000))
        return Claim::Taken;
    // A socket file nobody answers on is left from a copy that died.
    QLocalServer::removeServer(path);
    m_socket = new QLocalServer(this);
    // Lets only processes of the same user connect to the socket.
    m_socket->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_socket->listen(path))
        return Claim::Failed;
    connect(m_socket, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting peers, so the queue is emptied
        // each time.
        while (QLocalSocket *peer = m_socket->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // One readyRead may bring several lines, or only part of one; a partial line stays
                // in the buffer until its end arrives.
                while (peer->canReadLine()) {
                    const QString command = QString::fromUtf8(peer->readLine().trimmed());
                    if (command == QLatin1String("activate") ||
                        command == QLatin1String("toggle")) {
                        // The answer is written and flushed before the command is handled, so the
                        // waiting start gets its "ok" without waiting for the window to be shown
                        // or hidden.
                        peer->write("ok\n");
                        peer->flush();
                        handle(command);
                    } else {
                        peer->write("unknown\n");
                        peer->disconnectFromServer();
                    }
                }
                // A peer that sends a long line without an end is not waited for.
                if (peer->bytesAvailable() > 64)
                    peer->abort();
            });
        }
    });
    m_channel = QStringLiteral("local socket");
    return Claim::Claimed;
}

// Any word but "toggle" brings the window forward. Both callers pass only the two known words, as
// the socket's reader turns others away beforehand.
void InstanceServer::handle(const QString &command)
{
    if (command == QLatin1String("toggle"))
        emit toggleRequested();
    else
        emit activateRequested();
}

#include "Instance.moc"
