#pragma once

#include "core/Result.h"

#include <QString>

namespace lanshi {

/// Where the book is kept: the program's own SQLite file, or a database on a PostgreSQL server
/// that several counters share.
enum class BookKind { Sqlite, Postgres };

/// A database on a PostgreSQL server, as the settings file names it (section "Database",
/// "Kind=postgresql"; section "postgresql": Host, Port, Database, UserID, SslMode, Service).
/// No password is ever kept here: libpq takes it from the user's password file (~/.pgpass, or the
/// file PGPASSFILE names, readable by its owner only) or from the service file.
struct ServerConnection {
    /// A host name, an address, or the folder of the server's Unix socket.
    QString host;
    int port = 5432;
    QString database;
    QString user;
    /// libpq's sslmode: disable, allow, prefer, require, verify-ca or verify-full.
    QString sslMode = QStringLiteral("prefer");
    /// A service of the service file (pg_service.conf), which may name everything above.
    QString service;

    /// The server as the clerk is told of it: "host:port/database".
    QString shown() const;
    /// The options Qt's driver hands to libpq beside host, port, database and user; a value that
    /// is not one libpq knows is refused (it would change what the options say).
    Result<QString> connectOptions() const;
};

/// The kind of book the settings file chooses: "Kind" of section "Database" ("postgresql", any
/// letter case), else the SQLite file of the data folder.
BookKind ReadBookKind(const QString& iniFile);

/// The server connection of the settings file, with the port 5432 and the sslmode "prefer" when
/// they are not given. A port that is no number from 1 to 65535 is refused.
Result<ServerConnection> ReadServerConnection(const QString& iniFile);

/// Opens a Qt connection of the given name to the server through the QPSQL driver. On a failure
/// the connection is removed again and the failure says, in Chinese, which server and why.
Status ConnectToServer(const QString& connectionName, const ServerConnection& server);

/// What the clerk is told when the server cannot be reached: the server, and why in Chinese
/// (the driver's own text follows on the next line).
QString ServerConnectError(const ServerConnection& server, const QString& driverText);

} // namespace lanshi
