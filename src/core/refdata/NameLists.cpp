#include "NameLists.h"

#include "data/Database.h"
#include "data/Messages.h"

namespace lanshi {

bool IsNameTable(const QString& table)
{
    return table == NameTable::ProductUnit || table == NameTable::PayType || table == NameTable::PayUnit ||
           table == NameTable::Payee || table == NameTable::Accountant || table == NameTable::Remark;
}

std::optional<QStringList> ReadNameList(const Database& db, const QString& table)
{
    if (!IsNameTable(table)) {
        ShowErrorReport(QStringLiteral("ReadNameList"), QStringLiteral("InvalidArgument"),
                        QStringLiteral("不是名称表：%1").arg(table));
        return std::nullopt;
    }
    // The table name is one of the six constants above, never outside text. Rows come in the
    // order they were added, as a plain scan of the table gives them.
    const QueryResult rows = db.GetQuery(QStringLiteral("select * from %1 order by ID").arg(table));
    if (!rows.isOpen())
        return std::nullopt;
    const int column = rows.columnIndex(QStringLiteral("Name"));
    QStringList names;
    names.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i)
        names << rows.text(i, column);
    return names;
}

QStringList GetProductUnitNames(const Database& db)
{
    return db.GetStringList(QStringLiteral("select Name from tb_ProductUnit order by ID"));
}

QStringList GetRemarkNames(const Database& db)
{
    return db.GetStringList(QStringLiteral("select Name from tb_Remark order by ID"));
}

} // namespace lanshi
