/*
 * Reads and changes the six name tables that receipts pick from, and checks names for duplicates.
 * Each function that puts a table name into SQL first checks it with IsNameTable; NameExists also
 * accepts the product table. AddName trims the typed text and hands it to AddNamedRow. In one
 * transaction, AddNamedRow runs NameExists, then the caller's insert, then commits. In a name
 * table, duplicates are found by comparing NameKey values rather than by SQL.
 */
#include "core/refdata/NameLists.h"

#include "core/data/Database.h"
#include "core/data/RowWrite.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"
#include "core/text/Blanks.h"

namespace lanshi {

bool IsNameTable(const QString& table)
{
    return table == NameTable::ProductUnit || table == NameTable::PayType || table == NameTable::PayUnit ||
           table == NameTable::Payee || table == NameTable::Accountant || table == NameTable::Remark;
}

Result<QStringList> ReadNameList(const Database& db, const QString& table)
{
    if (!IsNameTable(table))
        return Failure::refused(QStringLiteral("不是名称表：%1").arg(table));
    // The table name is one of the six constants, never outside text. Rows come in the order they
    // were added.
    return SelectTexts(db, QStringLiteral("select Name from %1 order by ID").arg(table));
}

Result<std::vector<NameRow>> ReadNameRows(const Database& db, const QString& table)
{
    if (!IsNameTable(table))
        return Failure::refused(QStringLiteral("不是名称表：%1").arg(table));
    // Descending ID puts the newest row first, unlike ReadNameList, which lists rows in the order
    // they were added.
    Statement select(db, QStringLiteral("select ID, Name from %1 order by ID desc").arg(table));
    std::vector<NameRow> rows;
    while (select.next())
        rows.push_back({select.integer(0), select.text(1)});
    // A failed read also ends the loop, so this check is what tells a failure apart from a
    // complete list; without it a partly read list would be returned as if it were complete.
    if (select.failed())
        return Failure::database();
    return rows;
}

QString NameKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key) {
        const char16_t u = c.unicode();
        // Full-width digits and Latin letters sit 0xFEE0 above their ASCII forms. For example, 'Ｋ'
        // (U+FF2B) minus 0xFEE0 gives 'K' (U+004B), and 'Ｇ' gives 'G'.
        if ((u >= u'\uFF10' && u <= u'\uFF19') || (u >= u'\uFF21' && u <= u'\uFF3A') ||
            (u >= u'\uFF41' && u <= u'\uFF5A'))
            c = QChar(char16_t(u - 0xFEE0));
    }
    // Case folding comes after the width mapping, so "ＫＧ", "KG" and "kg" all give the key "kg".
    return key.toCaseFolded();
}

Result<bool> NameExists(const Database& db, const QString& table, const QString& name)
{
    if (!IsNameTable(table) && table != kProductTable)
        return Failure::refused(QStringLiteral("不是名称表：%1").arg(table));
    if (table == kProductTable) {
        // The name is bound as a parameter rather than put into the text, so a name with a quote
        // needs no escaping.
        Statement select(db, QStringLiteral("select 1 from %1 where %2 limit 1")
                                 .arg(table, db.dialect().equalsIgnoringCase(QStringLiteral("Name"))));
        select.bind({name});
        const bool found = select.next();
        if (select.failed())
            return Failure::database();
        return found;
    }
    // SQLite compares A-Z only; a name list is a few dozen names, compared here by their keys.
    const QString key = NameKey(name);
    Statement select(db, QStringLiteral("select Name from %1").arg(table));
    // The scan stops at the first row whose key matches; a read failure before any match ends the
    // loop and is reported below.
    while (select.next()) {
        if (NameKey(select.text(0)) == key)
            return true;
    }
    if (select.failed())
        return Failure::database();
    return false;
}

AddedName AddNamedRow(const Database& db, const QString& table, const QString& name,
                      const std::function<Status(const QString&)>& insert)
{
    using Refusal = AddedName::Refusal;
    // An empty name is refused before any transaction is opened; callers pass it already trimmed.
    if (name.isEmpty())
        return {Refusal::Empty, name, Failure::refused(EmptyNameHint())};
    Transaction transaction(db);
    if (!transaction.active())
        return {Refusal::Database, name, Failure::database()};
    // The check and the insert run in the same transaction. Each early return below comes before
    // the commit, so a refused or failed add commits nothing.
    const Result<bool> exists = NameExists(db, table, name);
    if (!exists.ok())
        return {Refusal::Database, name, exists.failure()};
    if (exists.value())
        return {Refusal::Duplicate, name, Failure::refused(DuplicateNameHint(name))};
    // The callback's own failure is passed on unchanged as a Database refusal.
    if (const Status inserted = insert(name); !inserted)
        return {Refusal::Database, name, inserted};
    if (!transaction.commit())
        return {Refusal::Database, name, Failure::database()};
    return {Refusal::None, name, {}};
}

Status InsertName(const Database& db, const QString& table, const QString& name)
{
    if (!IsNameTable(table))
        return Failure::refused(QStringLiteral("不是名称表：%1").arg(table));
    return WriteOneRow(db, QStringLiteral("insert into %1 (Name) values (?)").arg(table), {name});
}

QString EmptyNameHint()
{
    return QStringLiteral("提示: 请填写名称！");
}

QString DuplicateNameHint(const QString& name)
{
    return QStringLiteral("提示: 名称已存在: ") + name;
}

QString TypedName(const QString& typed)
{
    return TrimBlanks(typed);
}

AddedName AddName(const Database& db, const QString& table, const QString& typed)
{
    const QString name = TypedName(typed);
    // Trimming comes first so that a wrong table still reports the trimmed name; it is reported
    // with the Database kind, not as Empty or Duplicate.
    if (!IsNameTable(table))
        return {AddedName::Refusal::Database, name,
                Failure::refused(QStringLiteral("不是名称表：%1").arg(table))};
    return AddNamedRow(db, table, name,
                       [&](const QString& checked) { return InsertName(db, table, checked); });
}

Status UpdateName(const Database& db, const QString& table, qint64 id, const QString& name)
{
    if (!IsNameTable(table))
        return Failure::refused(QStringLiteral("不是名称表：%1").arg(table));
    return WriteOneRow(db, QStringLiteral("update %1 set Name = ? where ID = ?").arg(table), {name, id});
}

Status DeleteName(const Database& db, const QString& table, qint64 id)
{
    if (!IsNameTable(table))
        return Failure::refused(QStringLiteral("不是名称表：%1").arg(table));
    return WriteOneRow(db, QStringLiteral("delete from %1 where ID = ?").arg(table), {id});
}

QStringList GetProductUnitNames(const Database& db)
{
    // A read failure yields an empty list, so the drop-down simply shows no units.
    return ReadNameList(db, NameTable::ProductUnit).valueOr({});
}

QStringList GetRemarkNames(const Database& db)
{
    return ReadNameList(db, NameTable::Remark).valueOr({});
}

} // namespace lanshi
