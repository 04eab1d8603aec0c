/*
 * Reads the layout version a database carries and brings it up to this program's in version order.
 * Before anything changes it checks that a step exists for every missing version, then writes a
 * backup, then runs the steps and the new version number in one transaction. The step lists come
 * from the book layout of each engine. A restore uses CreatedAfterVersion to tell which tables an
 * older backup may lack.
 */
#include "core/backup/SchemaUpgrade.h"

#include "core/backup/DatabaseBackup.h"
#include "core/data/BookLayout.h"
#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"

#include <QRegularExpression>

#include <algorithm>

namespace lanshi {

std::vector<SchemaStep> SchemaSteps(BookKind kind)
{
    std::vector<SchemaStep> steps;
    // The first step leads to version 2; if kSchemaVersion were 5, the list would hold steps to 2,
    // 3, 4 and 5.
    for (int version = 2; version <= Database::kSchemaVersion; ++version)
        steps.push_back({version, layout::StepStatements(kind, version)});
    return steps;
}

QStringList CreatedAfterVersion(const std::vector<SchemaStep>& steps, int version)
{
    // Only a statement's opening words count, so one that adds a column yields no name; "create
    // unique index x on …" yields x.
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?(?:TABLE|INDEX)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const SchemaStep& step : steps) {
        // A database of this version already has what these steps create.
        if (step.toVersion <= version)
            continue;
        for (const QString& sql : step.statements) {
            if (const QRegularExpressionMatch m = create.match(sql); m.hasMatch())
                names << m.captured(1);
        }
    }
    return names;
}

Result<int> StoredSchemaVersion(const Database& db)
{
    Statement version(db, db.dialect().readLayoutVersion());
    // No row means the read failed; the statement has reported why.
    if (!version.next())
        return Failure::database();
    return int(version.integer(0));
}

Result<QString> UpgradeDatabase(const Database& db, const std::vector<SchemaStep>& steps, int targetVersion,
                                const QString& backupFolder, const QDateTime& moment)
{
    const Result<int> stored = StoredSchemaVersion(db);
    if (!stored)
        return stored.failure();
    if (*stored > targetVersion)
        return Failure::refused(QStringLiteral("数据库由较新版本的程序创建，本程序无法使用。"));
    if (*stored == targetVersion)
        return QString();
    // Stored 2 and target 5 need steps to 3, 4 and 5; a gap is refused before the backup, so
    // nothing is written.
    for (int version = *stored + 1; version <= targetVersion; ++version) {
        const bool known = std::any_of(steps.begin(), steps.end(), [version](const SchemaStep& step) {
            return step.toVersion == version;
        });
        if (!known)
            return Failure::refused(QStringLiteral("不知道如何把数据库升级到第 %1 版。").arg(version));
    }

    // A backup that fails, such as a second one in the same second, stops the upgrade untouched.
    const Result<QString> backup = BackupDatabase(db, backupFolder, moment, QStringLiteral("升级前"));
    if (!backup)
        return Failure::file(QStringLiteral("升级前无法备份数据库，没有升级。\r%1").arg(backup.error()));

    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
    // Steps run by version, whatever their order in the vector; every step to a version runs.
    for (int version = *stored + 1; version <= targetVersion; ++version) {
        for (const SchemaStep& step : steps) {
            if (step.toVersion != version)
                continue;
            for (const QString& sql : step.statements) {
                if (!Statement(db, sql).exec())
                    return Failure::database();
            }
        }
    }
    // A number of ours, not a value typed by anybody: pragmas take no bound values.
    if (!Statement(db, db.dialect().writeLayoutVersion(targetVersion)).exec() || !transaction.commit())
        return Failure::database();
    return *backup;
}

QString OpenDatabaseAtStart(Database& db, const AppPaths& paths, const QDateTime& now)
{
    const QString noReceipts = QStringLiteral("\r\r收据无法读取和保存。请检查数据库文件后重新启动程序。");
    if (!db.open())
        return db.openError() + noReceipts;
    const Result<QString> upgraded =
        UpgradeDatabase(db, SchemaSteps(db.kind()), Database::kSchemaVersion, BackupFolder(paths), now);
    // Also empty when the layout is already current.
    if (upgraded)
        return {};
    // Closed, so that the program opens without a half-usable book.
    db.close();
    // A statement that failed has shown its report already; this says what it means.
    QString text = QStringLiteral("数据库无法升级到本程序的版本，没有改变。");
    if (!upgraded.error().isEmpty())
        text += QLatin1Char('\r') + upgraded.error();
    return text + noReceipts;
}

} // namespace lanshi
