/*
 * Lets a second start of the program reach the first one over a local socket whose name is derived
 * from the lock file's path. The running copy calls listen once. Each connection that sends the
 * raise line gets the done line back, raiseRequested is emitted, and the socket is closed. A
 * second start calls the static callRunning, which sends the raise line and waits for the answer,
 * each step bounded by the timeout.
 */
#include "gui/shell/InstanceBeacon.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace lanshi {

namespace {

// Both messages end in a newline, because each side waits for one whole line before acting.
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");

} // namespace

InstanceBeacon::InstanceBeacon(const QString& lockFile, QObject* parent)
    : QObject(parent), m_name(socketName(lockFile))
{
}

InstanceBeacon::~InstanceBeacon() = default;

QString InstanceBeacon::socketName(const QString& lockFile)
{
    QFileInfo info(lockFile);
    // The folder is resolved with canonicalPath, so links and relative spellings give one name.
    // When the folder does not exist canonicalPath is empty, and the absolute path is used
    // instead.
    const QString path = info.dir().canonicalPath().isEmpty() ? info.absoluteFilePath()
                                                              : info.dir().canonicalPath() + QLatin1Char('/') + info.fileName();
    // Hashing keeps the name short and free of separators; the first 20 hex characters of the
    // SHA-256 digest are kept.
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(20);
    return QStringLiteral("lanshi-receipt-") + QString::fromLatin1(hash);
}

bool InstanceBeacon::listen()
{
    // A second call keeps the server that is already listening.
    if (m_server)
        return true;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption); // nobody else's programs may call
    if (!server->listen(m_name)) {
        // left behind by a program that ended without closing it: this program holds the lock now
        QLocalServer::removeServer(m_name);
        // Only one retry is made; if it fails too, the server is deleted and m_server stays null,
        // so a later call tries again.
        if (!server->listen(m_name)) {
            delete server;
            return false;
        }
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                // The read is capped, so an over-long line never equals kRaise.
                const QByteArray line = socket->readLine(64);
                if (line == kRaise) {
                    socket->write(kDone);
                    socket->flush();
                    emit raiseRequested();
                }
                // Any other line gets no answer; callRunning then finds no line to read and
                // returns false.
                socket->disconnectFromServer();
            });
        }
    });
    m_server = server;
    return true;
}

bool InstanceBeacon::callRunning(const QString& lockFile, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketName(lockFile));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Loops until a whole line has arrived. Each wait may take up to timeoutMs, so the total can
    // exceed it.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.readLine(64) == kDone;
}

} // namespace lanshi
