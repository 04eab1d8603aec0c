#pragma once

#include "core/data/ServerConnection.h"

#include <QString>

namespace lanshi::test {

/// A fresh, empty database of the test's own on the tests' PostgreSQL cluster, which the CTest
/// fixture "postgres" starts (tests/postgres/cluster.sh); under a name no other test uses, and
/// dropped with the object. A test that uses it names the fixture (FIXTURES_REQUIRED postgres).
class ServerDatabase final {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    /// False when the cluster is not running or the database could not be made; error() says why.
    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }

    /// The database, reached through the cluster's Unix socket.
    const ServerConnection& connection() const { return m_connection; }
    /// The same database over the loopback port.
    ServerConnection overTcp() const;
    /// The cluster's settings as the tests' fixture wrote them (section "Server").
    static QString clusterFile();

    /// Lays out a new book in the database (admin with the empty password); false with error() set.
    bool createBook();

private:
    bool admin(const QString& sql);

    ServerConnection m_connection;
    QString m_tcpHost;
    int m_tcpPort = 0;
    QString m_error;
    bool m_valid = false;
};

} // namespace lanshi::test
