/*
 * Reads the PostgreSQL server settings from the settings file, checks them, and opens a named Qt
 * connection to the server. ReadServerConnection gives a ServerConnection, and its connectOptions
 * builds the libpq option text that ConnectToServer hands to the QPSQL driver. When the connection
 * fails, ServerConnectError turns libpq's text into a Chinese reason, and the connection is
 * removed again.
 */
#include "core/data/ServerConnection.h"

#include "core/data/IniHelper.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

namespace lanshi {

namespace {

const QString kKindSection = QStringLiteral("Database");
const QString kServerSection = QStringLiteral("postgresql");

} // namespace

QString ServerConnection::shown() const
{
    // A service without a host is shown by its name alone; otherwise an empty host shows as
    // localhost, e.g. "db1:5432/book".
    if (!service.isEmpty() && host.isEmpty())
        return QStringLiteral("服务 %1").arg(service);
    return QStringLiteral("%1:%2/%3")
        .arg(host.isEmpty() ? QStringLiteral("localhost") : host)
        .arg(port)
        .arg(database);
}

Result<QString> ServerConnection::connectOptions() const
{
    static const QStringList sslModes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    // Only letters, digits, underscore, dot and hyphen pass, so a service name cannot carry a ';'
    // or '=' that would add options of its own.
    static const QRegularExpression plainService(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (!sslModes.contains(sslMode))
        return Failure::refused(QStringLiteral("设置中的 SslMode“%1”无效，可用的值：%2")
                                    .arg(sslMode, sslModes.join(QStringLiteral("、"))));
    if (!service.isEmpty() && !plainService.match(service).hasMatch())
        return Failure::refused(QStringLiteral("设置中的服务名“%1”无效").arg(service));
    // A server that does not answer must not hold the program for minutes.
    QStringList options{QStringLiteral("sslmode=%1").arg(sslMode), QStringLiteral("connect_timeout=10"),
                        QStringLiteral("application_name=lanshi-receipt")};
    if (!service.isEmpty())
        options << QStringLiteral("service=%1").arg(service);
    // Joined by ';', e.g. "sslmode=prefer;connect_timeout=10;application_name=lanshi-receipt",
    // with the service last when given.
    return options.join(QLatin1Char(';'));
}

BookKind ReadBookKind(const QString& iniFile)
{
    const QString kind = ReadIniString(kKindSection, QStringLiteral("Kind"), QString(), iniFile).trimmed();
    // Any other value, a missing key included, chooses the SQLite book.
    return kind.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0 ? BookKind::Postgres
                                                                               : BookKind::Sqlite;
}

Result<ServerConnection> ReadServerConnection(const QString& iniFile)
{
    auto read = [&](const char* key, const QString& defaultValue = {}) {
        return ReadIniString(kServerSection, QLatin1String(key), defaultValue, iniFile).trimmed();
    };
    ServerConnection server;
    server.host = read("Host");
    server.database = read("Database");
    server.user = read("UserID");
    // A missing SslMode keeps the struct's own default, prefer.
    server.sslMode = read("SslMode", server.sslMode);
    server.service = read("Service");
    const QString port = read("Port", QStringLiteral("5432"));
    bool ok = false;
    // toInt fails on an empty or non-numeric text such as "54a2", leaving ok false.
    server.port = port.toInt(&ok);
    if (!ok || server.port < 1 || server.port > 65535)
        return Failure::refused(QStringLiteral("设置中的数据库服务器端口“%1”无效").arg(port));
    // A service may name the database, so only the lack of both is refused.
    if (server.database.isEmpty() && server.service.isEmpty())
        return Failure::refused(
            QStringLiteral("设置中没有数据库服务器上的数据库名（[postgresql] Database）"));
    return server;
}

QString ServerConnectError(const ServerConnection& server, const QString& driverText)
{
    struct Reason {
        const char* said;
        const char16_t* why;
    };
    // libpq's own words for the common causes; anything else is shown as libpq says it.
    static const Reason reasons[] = {
        {"Connection refused", u"服务器没有在这个地址和端口上接受连接（服务器未启动，或地址、端口不对）"},
        {"No such file or directory", u"本机上没有在这个端口运行的服务器"},
        {"could not translate host name", u"找不到这个服务器名"},
        {"timeout expired", u"服务器在规定时间内没有应答"},
        {"password authentication failed", u"服务器不接受这个用户名和密码（密码在 ~/.pgpass 中）"},
        {"no password supplied", u"服务器要求密码，而密码文件 ~/.pgpass 中没有这个服务器的密码"},
        {"does not exist", u"服务器上没有这个数据库或用户"},
        {"no pg_hba.conf entry", u"服务器不允许从本机以这个用户连接"},
        {"SSL", u"加密连接（SSL）无法建立"},
        {"definition of service", u"服务文件中没有这个服务"},
    };
    QString why = QStringLiteral("连接失败");
    // Entries are tried in order and the first one found in the driver's text, in any letter case,
    // wins; with none, the reason stays 连接失败.
    for (const Reason& reason : reasons) {
        if (driverText.contains(QLatin1String(reason.said), Qt::CaseInsensitive)) {
            why = QString::fromUtf16(reason.why);
            break;
        }
    }
    // The reason ends the first sentence; the driver's trimmed text follows after a CR.
    return QStringLiteral("无法连接数据库服务器 %1：%2。\r%3").arg(server.shown(), why, driverText.trimmed());
}

Status ConnectToServer(const QString& connectionName, const ServerConnection& server)
{
    // Checked before anything is added, so a missing driver leaves no connection behind.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return Failure::database(QStringLiteral("无法连接数据库服务器 %1：本机缺少 PostgreSQL 的数据库驱动"
                                                "（软件包 libqt6sql6-psql）。")
                                     .arg(server.shown()));
    const Result<QString> options = server.connectOptions();
    if (!options)
        return Failure::refused(
            QStringLiteral("无法连接数据库服务器 %1：%2").arg(server.shown(), options.error()));
    QString failure;
    {
        // The QSqlDatabase handle lives only in this block, so no copy of it is alive when
        // removeDatabase runs below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        // Qt quotes these for libpq; an empty one is left to the service file or libpq's defaults.
        if (!server.host.isEmpty())
            db.setHostName(server.host);
        db.setPort(server.port);
        db.setDatabaseName(server.database);
        if (!server.user.isEmpty())
            db.setUserName(server.user);
        db.setConnectOptions(*options);
        if (!db.open())
            failure = ServerConnectError(server, db.lastError().text());
    }
    if (failure.isEmpty())
        return {};
    // Removing the failed connection lets a later attempt add one of the same name again.
    QSqlDatabase::removeDatabase(connectionName);
    return Failure::database(failure);
}

} // namespace lanshi
