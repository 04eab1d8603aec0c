/*
 * Makes a throwaway PostgreSQL database for one test. The constructor reads the cluster's socket,
 * port, user and TCP host from the fixture's ini file, picks a name unique to this object and
 * creates the database through admin(). The destructor drops the database only if creation
 * succeeded. admin() works over a short-lived connection to the "postgres" maintenance database,
 * because a database cannot be created or dropped from a connection to itself.
 */
#include "ServerDatabase.h"

#include "core/auth/NewDatabase.h"
#include "core/data/IniHelper.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace lanshi::test {

namespace {

// Counts the objects made in this process, so two databases made by one test process never share
// the middle part of their names.
QAtomicInt g_made;

} // namespace

QString ServerDatabase::clusterFile()
{
    return QStringLiteral(LANSHI_PG_CLUSTER_FILE);
}

ServerDatabase::ServerDatabase()
{
    const QString file = clusterFile();
    // Returning here leaves m_valid false, so the destructor drops nothing and error() tells why.
    if (!QFileInfo::exists(file)) {
        m_error = QStringLiteral("the tests' PostgreSQL cluster is not running (%1 is missing): run the test "
                                 "through ctest, which starts it with the fixture \"postgres\"")
                      .arg(file);
        return;
    }
    const QString section = QStringLiteral("Server");
    m_connection.host = ReadIniString(section, QStringLiteral("Socket"), {}, file);
    m_connection.port = ReadIniInteger(section, QStringLiteral("Port"), 0, file);
    m_connection.user = ReadIniString(section, QStringLiteral("User"), {}, file);
    m_connection.sslMode = QStringLiteral("disable");
    m_tcpHost = ReadIniString(section, QStringLiteral("Host"), {}, file);
    // The socket and the loopback listener share one port number, so the TCP connection reuses it.
    m_tcpPort = m_connection.port;
    // A name of letters and digits only, unique across the tests that run at once.
    m_connection.database = QStringLiteral("t%1_%2_%3")
                                .arg(QCoreApplication::applicationPid())
                                .arg(g_made.fetchAndAddRelaxed(1))
                                .arg(QRandomGenerator::global()->bounded(1000000));
    // A name looks like t4711_0_52831. template0 lets the database take UTF8 whatever encoding
    // template1 has.
    m_valid = admin(
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_connection.database));
}

ServerDatabase::~ServerDatabase()
{
    // A database that was never made is not dropped, so a failed constructor sends no second
    // statement.
    if (m_valid)
        admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_connection.database));
}

ServerConnection ServerDatabase::overTcp() const
{
    ServerConnection tcp = m_connection;
    tcp.host = m_tcpHost;
    tcp.port = m_tcpPort;
    return tcp;
}

bool ServerDatabase::createBook()
{
    // The book is laid out over the Unix socket connection, not over TCP.
    const Status made = CreateNewServerBook(m_connection);
    if (!made)
        m_error = made.error();
    return made.ok();
}

bool ServerDatabase::admin(const QString& sql)
{
    // The object's address makes the connection name distinct, so two ServerDatabase objects alive
    // at once do not clash in QSqlDatabase's registry of named connections.
    const QString name = QStringLiteral("lanshi-test-admin-%1").arg(quintptr(this));
    bool ok = false;
    {
        // The inner scope destroys db and q before removeDatabase(); otherwise Qt reports the
        // connection as still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_connection.host);
        db.setPort(m_connection.port);
        db.setUserName(m_connection.user);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            m_error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                m_error = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace lanshi::test
