#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace lanshi {

/// How a second start reaches the program already running on the same data folder: the running
/// program listens on a local socket named after its lock file; a second start calls it, and the
/// running program brings its window to the front.
class InstanceBeacon final : public QObject {
    Q_OBJECT
public:
    explicit InstanceBeacon(const QString& lockFile, QObject* parent = nullptr);
    ~InstanceBeacon() override;

    /// Starts listening (a socket left behind by a program that died is taken over); false when
    /// the system gives no local socket.
    bool listen();

    /// Asks the program running on that lock file to come to the front; true when it answered.
    static bool callRunning(const QString& lockFile, int timeoutMs = 2000);

    /// The socket's name for a lock file: the same folder gives the same name, whatever the path's
    /// spelling; other folders other names.
    static QString socketName(const QString& lockFile);

signals:
    /// A second start asked for the window.
    void raiseRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace lanshi
