/*
 * Declares the receipt book's layout once, as data: tables, columns, indexes, append-only rules,
 * kept counts, a product search index and starter rows. The generators turn that data into SQL for
 * SQLite or PostgreSQL. declare() builds the Book, and TheBook() caches it, so every generator
 * reads one instance. statements() picks each part whose since lies in a version range and emits,
 * in order: added columns, new tables with their indexes, indexes on older tables, append-only
 * triggers, search indexes and kept counts. NewBookStatements covers versions 1 to the newest and
 * then adds the starter rows; StepStatements covers one version at a time.
 */
#include "core/data/BookLayout.h"

#include <QLocale>

namespace lanshi::layout {

namespace {

// Integer primary key with notNull false and no default, so the engine supplies the number
// (AUTOINCREMENT or identity, see columnSql); always since layout 1.
Column key(const QString& name, Key kind = Key::PrimaryAutoIncrement)
{
    return {name, Type::Integer, kind, false, {}, false, {}, 1};
}

Column text(const QString& name, bool noCase = false, int since = 1)
{
    // Non-null with a default of the empty string, so an insert may leave the column out; since
    // lets a later layout add it, as the void columns of tb_ReceiptMain do.
    return {name, Type::Text, Key::None, true, QStringLiteral("''"), noCase, {}, since};
}

/// A text every row must give: no default.
Column requiredText(const QString& name, bool noCase = false)
{
    // Non-null and without a default, so an insert that omits this column fails instead of storing
    // an empty text.
    return {name, Type::Text, Key::None, true, {}, noCase, {}, 1};
}

Column real(const QString& name)
{
    // Non-null, defaulting to 0, as written into the statement.
    return {name, Type::Real, Key::None, true, QStringLiteral("0"), false, {}, 1};
}

Column integer(const QString& name, int since = 1)
{
    // Non-null, defaulting to 0; since lets a later layout add it, as Voided at layout 3.
    return {name, Type::Integer, Key::None, true, QStringLiteral("0"), false, {}, since};
}

/// The reference lists: a name each, compared without regard to letter case.
Table nameList(const QString& name)
{
    return {name, {key(QStringLiteral("ID")), text(QStringLiteral("Name"), true)}};
}

Index index(const QString& name, const QString& table, std::vector<IndexColumn> columns, bool unique = false,
            int since = 1)
{
    return {name, table, std::move(columns), unique, since};
}

// Builds the whole layout, once, through TheBook(). The order of tables here is the order a new
// book creates them and the order TableNames reports.
Book declare()
{
    Book book;
    // Text keys compare without regard to letter case, dates are text 'yyyy-MM-dd HH:mm:ss',
    // money, prices and quantities are real numbers rounded to two decimals.
    book.tables = {
        {QStringLiteral("tb_ReceiptMain"),
         {key(QStringLiteral("ID")), requiredText(QStringLiteral("ReceiptNO"), true),
          text(QStringLiteral("ReceiptDate")), text(QStringLiteral("PayUnit"), true),
          text(QStringLiteral("PayType"), true), text(QStringLiteral("Accountant"), true),
          text(QStringLiteral("Payee"), true), real(QStringLiteral("TotalMoney")),
          text(QStringLiteral("TotalMoneyBig")), text(QStringLiteral("Remark"), true),
          // The void columns came with layout 3.
          integer(QStringLiteral("Voided"), 3), text(QStringLiteral("VoidedBy"), false, 3),
          text(QStringLiteral("VoidedAt"), false, 3), text(QStringLiteral("VoidReason"), false, 3)}},
        {QStringLiteral("tb_ReceiptDetail"),
         {key(QStringLiteral("ID")), integer(QStringLiteral("index")),
          requiredText(QStringLiteral("ReceiptNO"), true), text(QStringLiteral("Product"), true),
          text(QStringLiteral("ProUnit"), true), real(QStringLiteral("Price")), real(QStringLiteral("Num")),
          real(QStringLiteral("SubTotal")), text(QStringLiteral("Remark"), true),
          text(QStringLiteral("Money1")), text(QStringLiteral("Money2")), text(QStringLiteral("Money3")),
          text(QStringLiteral("Money4")), text(QStringLiteral("Money5")), text(QStringLiteral("Money6")),
          text(QStringLiteral("Money7")), text(QStringLiteral("Money8")), text(QStringLiteral("Money9"))}},
        {QStringLiteral("tb_PrintSetting"),
         {key(QStringLiteral("id"), Key::Primary), text(QStringLiteral("Logo")),
          text(QStringLiteral("ReceiptTitle")), text(QStringLiteral("RightRemark")),
          text(QStringLiteral("BottomRemark"))}},
        {QStringLiteral("tb_Setting"),
         {{QStringLiteral("Item"), Type::Text, Key::Primary, false, {}, true, {}, 1},
          text(QStringLiteral("Content"))}},
        {QStringLiteral("tb_User"),
         {key(QStringLiteral("ID")), requiredText(QStringLiteral("UserName"), true),
          text(QStringLiteral("RealName"), true), text(QStringLiteral("PWD")), text(QStringLiteral("Power")),
          text(QStringLiteral("Status"))}},
        {QStringLiteral("tb_Product"),
         {key(QStringLiteral("ID")), text(QStringLiteral("Code"), true), text(QStringLiteral("Name"), true),
          text(QStringLiteral("Unit"), true), real(QStringLiteral("Price")),
          text(QStringLiteral("Remark"), true)}},
        nameList(QStringLiteral("tb_ProductUnit")),
        nameList(QStringLiteral("tb_PayUnit")),
        nameList(QStringLiteral("tb_PayType")),
        nameList(QStringLiteral("tb_Accountant")),
        nameList(QStringLiteral("tb_Payee")),
        nameList(QStringLiteral("tb_Remark")),
        // The operation log: rows are only ever added. Each row's Hash is the SHA-256 of its content
        // and of the previous row's Hash (PrevHash), so a row changed or removed by another tool
        // breaks the chain; the unique PrevHash keeps the chain from forking.
        {QStringLiteral("tb_OperationLog"),
         {key(QStringLiteral("ID"), Key::Primary), requiredText(QStringLiteral("LogTime")),
          text(QStringLiteral("UserName"), true), requiredText(QStringLiteral("Kind")),
          text(QStringLiteral("ReceiptNO"), true), text(QStringLiteral("Details")),
          requiredText(QStringLiteral("PrevHash")), requiredText(QStringLiteral("Hash"))},
         3},
        // How many receipts the book holds, so that the list of every receipt shows its count
        // without counting a million rows each time it is shown.
        {QStringLiteral("tb_ReceiptCount"),
         {{QStringLiteral("ID"), Type::Integer, Key::Primary, false, {}, false, QStringLiteral("ID = 1"), 4},
          {QStringLiteral("Receipts"), Type::Integer, Key::None, true, {}, false, {}, 4}},
         4},
        // The begin number of the receipt numbering: it moves on in the transaction that stores the
        // receipt it numbered, so two programs sharing the book never give one number twice. No row
        // until a receipt is first numbered in this layout: until then the settings file's holds.
        {QStringLiteral("tb_ReceiptNumbering"),
         {{QStringLiteral("ID"), Type::Integer, Key::Primary, false, {}, false, QStringLiteral("ID = 1"), 5},
          {QStringLiteral("BeginNum"), Type::Text, Key::None, true, {}, false, {}, 5}},
         5},
    };

    // A folded index column becomes "COLLATE NOCASE" on SQLite and "nocase(column)" on PostgreSQL
    // in createIndex.
    const auto noCase = [](const QString& column) { return IndexColumn{column, true}; };
    const auto plain = [](const QString& column) { return IndexColumn{column, false}; };
    book.indexes = {
        index(QStringLiteral("ux_ReceiptMain_ReceiptNO"), QStringLiteral("tb_ReceiptMain"),
              {noCase(QStringLiteral("ReceiptNO"))}, true),
        index(QStringLiteral("ix_ReceiptMain_ReceiptDate"), QStringLiteral("tb_ReceiptMain"),
              {plain(QStringLiteral("ReceiptDate"))}),
        index(QStringLiteral("ix_ReceiptDetail_ReceiptNO"), QStringLiteral("tb_ReceiptDetail"),
              {noCase(QStringLiteral("ReceiptNO"))}),
        index(QStringLiteral("ix_ReceiptDetail_Product"), QStringLiteral("tb_ReceiptDetail"),
              {plain(QStringLiteral("Product")), plain(QStringLiteral("ProUnit")),
               plain(QStringLiteral("Price"))}),
        index(QStringLiteral("ix_User_UserName"), QStringLiteral("tb_User"),
              {noCase(QStringLiteral("UserName"))}),
        index(QStringLiteral("ix_Product_Name"), QStringLiteral("tb_Product"),
              {noCase(QStringLiteral("Name"))}),
    };
    // Each reference list gets an index on its folded Name, e.g. "Payee" gives ix_Payee_Name ON
    // tb_Payee.
    for (const char* list : {"ProductUnit", "PayUnit", "PayType", "Accountant", "Payee", "Remark"}) {
        const QString name = QLatin1String(list);
        book.indexes.push_back(index(QStringLiteral("ix_%1_Name").arg(name),
                                     QStringLiteral("tb_%1").arg(name), {noCase(QStringLiteral("Name"))}));
    }
    // Declared at layout 3 together with tb_OperationLog, so statements() creates it right after
    // that table.
    book.indexes.push_back(index(QStringLiteral("ux_OperationLog_PrevHash"),
                                 QStringLiteral("tb_OperationLog"), {plain(QStringLiteral("PrevHash"))}, true,
                                 3));
    book.indexes.push_back(index(QStringLiteral("ix_OperationLog_LogTime"), QStringLiteral("tb_OperationLog"),
                                 {plain(QStringLiteral("LogTime"))}, false, 3));
    book.indexes.push_back(index(QStringLiteral("ix_OperationLog_ReceiptNO"),
                                 QStringLiteral("tb_OperationLog"), {noCase(QStringLiteral("ReceiptNO"))},
                                 false, 3));

    // One update trigger and one delete trigger that reject every change with their message; on
    // PostgreSQL the delete trigger's function also backs a TRUNCATE trigger (see appendOnlySql).
    book.appendOnly = {{QStringLiteral("tb_OperationLog"), QStringLiteral("tr_OperationLog_NoUpdate"),
                        QStringLiteral("操作日志只能添加，不能修改"),
                        QStringLiteral("tr_OperationLog_NoDelete"),
                        QStringLiteral("操作日志只能添加，不能删除"), 3}};
    // tb_ReceiptCount.Receipts follows inserts and deletes on tb_ReceiptMain; the generated SQL
    // also seeds the one row, ID = 1, with the current count.
    book.keptCounts = {{QStringLiteral("tb_ReceiptCount"), QStringLiteral("Receipts"),
                        QStringLiteral("tb_ReceiptMain"), QStringLiteral("tr_ReceiptMain_CountInsert"),
                        QStringLiteral("tr_ReceiptMain_CountDelete"), 4}};
    // A search of three characters or more reads only the products that can hold it instead of
    // every product; the search still holds each candidate to its own condition.
    book.searchIndexes = {{QStringLiteral("fts_Product"),
                           QStringLiteral("tb_Product"),
                           QStringLiteral("ID"),
                           {QStringLiteral("Code"), QStringLiteral("Name")},
                           QStringLiteral("tr_Product_Insert"),
                           QStringLiteral("tr_Product_Update"),
                           QStringLiteral("tr_Product_Delete"),
                           2}};

    // A Rows of single-column Name rows; ID is left to the key's own numbering.
    const auto names = [](const QString& table, const QStringList& values) {
        Rows rows{table, {QStringLiteral("Name")}, {}};
        for (const QString& value : values)
            rows.rows.push_back({value});
        return rows;
    };
    // Starter rows, inserted by NewBookStatements after every table and trigger exists. As a
    // result, the tb_Product rows also reach fts_Product through its insert trigger on SQLite.
    // tb_PrintSetting gives its id 1 itself because that key is plain Primary.
    book.rows = {
        {QStringLiteral("tb_PrintSetting"),
         {QStringLiteral("id"), QStringLiteral("Logo"), QStringLiteral("ReceiptTitle"),
          QStringLiteral("RightRemark"), QStringLiteral("BottomRemark")},
         {{1, QString(""), QStringLiteral("澜 石 软 件"), QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"),
           QStringLiteral("澜石软件(www.lanshi-soft.cn)欢迎您再次光临！ \r\n"
                          "(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)")}}},
        {QStringLiteral("tb_Setting"),
         {QStringLiteral("Item"), QStringLiteral("Content")},
         {{QStringLiteral("DirectLogin"), QStringLiteral("0")}}},
        names(QStringLiteral("tb_ProductUnit"),
              {QStringLiteral("个"), QStringLiteral("件"), QStringLiteral("台"), QStringLiteral("套"),
               QStringLiteral("箱"), QStringLiteral("米"), QStringLiteral("千克"), QStringLiteral("小时")}),
        names(QStringLiteral("tb_PayUnit"), {QStringLiteral("澜石建材有限公司"),
                                             QStringLiteral("佛山市南海华美陶瓷厂"), QStringLiteral("个人")}),
        names(QStringLiteral("tb_PayType"), {QStringLiteral("现金"), QStringLiteral("微信"),
                                             QStringLiteral("支付宝"), QStringLiteral("银行转账")}),
        names(QStringLiteral("tb_Accountant"), {QStringLiteral("李会计"), QStringLiteral("王会计")}),
        names(QStringLiteral("tb_Payee"), {QStringLiteral("张收款"), QStringLiteral("陈收款")}),
        names(QStringLiteral("tb_Remark"),
              {QStringLiteral("已结清"), QStringLiteral("预付款"), QStringLiteral("货到付款")}),
        {QStringLiteral("tb_Product"),
         {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Unit"), QStringLiteral("Price"),
          QStringLiteral("Remark")},
         {{QStringLiteral("CZ60"), QStringLiteral("抛光砖 600×600"), QStringLiteral("件"), 45.5,
           QStringLiteral("一级品")},
          {QStringLiteral("CZ80"), QStringLiteral("抛光砖 800×800"), QStringLiteral("件"), 78.0,
           QStringLiteral("一级品")},
          {QStringLiteral("QZ30"), QStringLiteral("瓷片 300×450"), QStringLiteral("箱"), 120.0, QString("")},
          {QStringLiteral("SN"), QStringLiteral("水泥 42.5 级"), QStringLiteral("千克"), 0.65,
           QStringLiteral("散装")},
          {QStringLiteral("AZ"), QStringLiteral("安装服务"), QStringLiteral("小时"), 80.0,
           QStringLiteral("上门安装")}}},
    };
    return book;
}

/// One of our own constant values as it stands in a statement.
QString literal(const QVariant& value)
{
    // Int and LongLong print as plain integers. Double takes the shortest form that reads back as
    // the same value, e.g. 0.65 stays 0.65 and 78.0 becomes 78. Anything else becomes a quoted
    // text.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: {
        QString text = value.toString();
        // Doubling each single quote keeps the text one literal: it's becomes 'it''s'.
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

QString columnSql(BookKind kind, const Column& column)
{
    const bool sqlite = kind == BookKind::Sqlite;
    // Clauses go name, type, key, check, NOT NULL, default, collation. E.g. text("Remark", true)
    // on SQLite gives "Remark TEXT NOT NULL DEFAULT '' COLLATE NOCASE", and on PostgreSQL "Remark
    // TEXT COLLATE "C" NOT NULL DEFAULT ''".
    QString sql = ColumnName(kind, column.name) + QLatin1Char(' ');
    switch (column.type) {
    case Type::Integer:
        // BIGINT on PostgreSQL holds the full range of SQLite's 64-bit INTEGER.
        sql += sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
        break;
    case Type::Real:
        sql += sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
        break;
    case Type::Text:
        // Byte order, as SQLite orders texts; letter case is folded where a comparison asks for it.
        sql += sqlite ? QStringLiteral("TEXT") : QStringLiteral("TEXT COLLATE \"C\"");
        break;
    }
    // E.g. key("ID") gives "ID INTEGER PRIMARY KEY AUTOINCREMENT" on SQLite and "ID BIGINT
    // GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" on PostgreSQL; a text key such as
    // tb_Setting.Item gets only PRIMARY KEY.
    if (column.key != Key::None) {
        // SQLite numbers an integer key of its own when a row gives none: so does the identity.
        if (!sqlite && column.type == Type::Integer)
            sql += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
        sql += QStringLiteral(" PRIMARY KEY");
        // Key::Primary (tb_PrintSetting.id, tb_OperationLog.ID, the one-row tables) stays a plain
        // INTEGER PRIMARY KEY.
        if (sqlite && column.key == Key::PrimaryAutoIncrement)
            sql += QStringLiteral(" AUTOINCREMENT");
    }
    if (!column.check.isEmpty())
        sql += QStringLiteral(" CHECK (%1)").arg(column.check);
    if (column.notNull)
        sql += QStringLiteral(" NOT NULL");
    if (!column.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + column.defaultValue;
    // On PostgreSQL noCase adds nothing here; tableExtras and createIndex fold with nocase()
    // instead.
    if (sqlite && column.noCase)
        sql += QStringLiteral(" COLLATE NOCASE");
    return sql;
}

// Only columns whose since is at most upToVersion are written. A table created within the range
// therefore already holds its later columns, and statements() adds no ALTER for it.
QString createTable(BookKind kind, const Table& table, int upToVersion)
{
    QStringList columns;
    for (const Column& column : table.columns) {
        if (column.since <= upToVersion)
            columns << QStringLiteral("    ") + columnSql(kind, column);
    }
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(table.name, columns.join(QStringLiteral(",\n")));
}

/// What PostgreSQL needs beside a table: a unique index on the folded form of a text key that
/// compares without regard to letter case.
QStringList tableExtras(BookKind kind, const Table& table)
{
    QStringList sql;
    if (kind == BookKind::Sqlite)
        return sql;
    // mid(3) drops the "tb_" prefix: tb_Setting's Item gives "CREATE UNIQUE INDEX ux_Setting_Item
    // ON tb_Setting (nocase(Item))". This relies on the nocase function that NewBookStatements
    // makes first.
    for (const Column& column : table.columns) {
        if (column.key != Key::None && column.noCase)
            sql << QStringLiteral("CREATE UNIQUE INDEX ux_%1_%2 ON %3 (nocase(%2))")
                       .arg(table.name.mid(3), column.name, table.name);
    }
    return sql;
}

QString createIndex(BookKind kind, const Index& index)
{
    QStringList columns;
    // E.g. ux_ReceiptMain_ReceiptNO gives "CREATE UNIQUE INDEX ux_ReceiptMain_ReceiptNO ON
    // tb_ReceiptMain (ReceiptNO COLLATE NOCASE)" on SQLite and "(nocase(ReceiptNO))", an
    // expression index, on PostgreSQL.
    for (const IndexColumn& column : index.columns) {
        if (kind == BookKind::Sqlite)
            columns << (column.noCase ? column.name + QStringLiteral(" COLLATE NOCASE") : column.name);
        else
            columns << (column.noCase ? QStringLiteral("nocase(%1)").arg(column.name)
                                      : ColumnName(kind, column.name));
    }
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name, index.table,
             columns.join(QStringLiteral(", ")));
}

/// A PostgreSQL trigger: its function (named as the trigger) and the trigger itself.
QStringList postgresTrigger(const QString& trigger, const QString& when, const QString& table,
                            const QString& body, const QString& forEach = QStringLiteral("ROW"))
{
    // Two statements, the function first because the trigger names it. The shared name lets
    // appendOnlySql hang its TRUNCATE trigger on the delete trigger's function.
    return {QStringLiteral(
                "CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$\nBEGIN\n%2\nEND\n$body$")
                .arg(trigger, body),
            QStringLiteral("CREATE TRIGGER %1 %2 ON %3 FOR EACH %4 EXECUTE FUNCTION %1()")
                .arg(trigger, when, table, forEach)};
}

QStringList appendOnlySql(BookKind kind, const AppendOnly& rule)
{
    // RAISE(ABORT, message) ends the offending statement with the message, leaving the row as it
    // was.
    if (kind == BookKind::Sqlite) {
        return {QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2\nBEGIN SELECT RAISE(ABORT, %3); END")
                    .arg(rule.noUpdateTrigger, rule.table, literal(rule.noUpdateMessage)),
                QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2\nBEGIN SELECT RAISE(ABORT, %3); END")
                    .arg(rule.noDeleteTrigger, rule.table, literal(rule.noDeleteMessage))};
    }
    QStringList sql =
        postgresTrigger(rule.noUpdateTrigger, QStringLiteral("BEFORE UPDATE"), rule.table,
                        QStringLiteral("    RAISE EXCEPTION %1;").arg(literal(rule.noUpdateMessage)));
    sql << postgresTrigger(rule.noDeleteTrigger, QStringLiteral("BEFORE DELETE"), rule.table,
                           QStringLiteral("    RAISE EXCEPTION %1;").arg(literal(rule.noDeleteMessage)));
    // PostgreSQL also empties a table at one stroke, past the row triggers.
    sql << QStringLiteral(
               "CREATE TRIGGER %1_All BEFORE TRUNCATE ON %2 FOR EACH STATEMENT EXECUTE FUNCTION %1()")
               .arg(rule.noDeleteTrigger, rule.table);
    return sql;
}

QStringList keptCountSql(BookKind kind, const KeptCount& count)
{
    // %3 takes + or -: for tb_ReceiptCount it gives "UPDATE tb_ReceiptCount SET Receipts =
    // Receipts + 1 WHERE ID = 1;".
    const QString change = QStringLiteral("UPDATE %1 SET %2 = %2 %3 1 WHERE ID = 1;");
    const QString add = change.arg(count.countTable, count.countColumn, QStringLiteral("+"));
    const QString take = change.arg(count.countTable, count.countColumn, QStringLiteral("-"));
    QStringList sql;
    if (kind == BookKind::Sqlite) {
        sql << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN\n    %3\nEND")
                   .arg(count.insertTrigger, count.countedTable, add)
            << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN\n    %3\nEND")
                   .arg(count.deleteTrigger, count.countedTable, take);
    } else {
        // PostgreSQL ignores the return value of an AFTER row trigger, so RETURN NULL just ends
        // the function.
        sql << postgresTrigger(count.insertTrigger, QStringLiteral("AFTER INSERT"), count.countedTable,
                               QStringLiteral("    %1\n    RETURN NULL;").arg(add))
            << postgresTrigger(count.deleteTrigger, QStringLiteral("AFTER DELETE"), count.countedTable,
                               QStringLiteral("    %1\n    RETURN NULL;").arg(take));
    }
    // The rows already there (a book brought up from an older layout).
    sql << QStringLiteral("INSERT INTO %1 (ID, %2) SELECT 1, count(*) FROM %3")
               .arg(count.countTable, count.countColumn, count.countedTable);
    return sql;
}

QStringList searchIndexSql(BookKind kind, const SearchIndex& search)
{
    QStringList sql;
    // PostgreSQL gets only one trigram GIN index per column, e.g. fts_Product_Code and
    // fts_Product_Name; no triggers or side table are needed.
    if (kind == BookKind::Postgres) {
        // Trigram indexes of the folded texts serve "like" on them; PostgreSQL keeps them current.
        sql << QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm");
        for (const QString& column : search.columns)
            sql << QStringLiteral("CREATE INDEX %1_%2 ON %3 USING gin (nocase(%2) gin_trgm_ops)")
                       .arg(search.name, column, search.table);
        return sql;
    }
    const QString columns = search.columns.join(QStringLiteral(", "));
    QStringList news;
    for (const QString& column : search.columns)
        news << QStringLiteral("new.") + column;
    // For fts_Product this gives "INSERT INTO fts_Product (rowid, Code, Name) VALUES (new.ID,
    // new.Code, new.Name);". The index row's rowid is the product's ID, so the delete and update
    // triggers find it by old.ID.
    const QString insert = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.%3, %4);")
                               .arg(search.name, columns, search.key, news.join(QStringLiteral(", ")));
    const QString remove =
        QStringLiteral("DELETE FROM %1 WHERE rowid = old.%2;").arg(search.name, search.key);
    // The update trigger fires only when ID, Code or Name change; it removes the old entry and
    // then adds the new one. The last statement fills the index from products already in the
    // table.
    sql << QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize = 'trigram')")
               .arg(search.name, columns)
        << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN\n    %3\nEND")
               .arg(search.insertTrigger, search.table, insert)
        << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2, %3 ON %4 BEGIN\n    %5\n    %6\nEND")
               .arg(search.updateTrigger, search.key, columns, search.table, remove, insert)
        << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN\n    %3\nEND")
               .arg(search.deleteTrigger, search.table, remove)
        << QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT %3, %2 FROM %4")
               .arg(search.name, columns, search.key, search.table);
    return sql;
}

// One multi-row INSERT per table; each row lists its values in the order of rows.columns. E.g.
// names("tb_Payee", two names) gives "INSERT INTO tb_Payee (Name) VALUES ('…'), ('…')".
QStringList rowsSql(BookKind kind, const Rows& rows)
{
    QStringList columns;
    for (const QString& column : rows.columns)
        columns << ColumnName(kind, column);
    QStringList values;
    for (const QVariantList& row : rows.rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << literal(cell);
        values << QLatin1Char('(') + cells.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return {QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(rows.table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))};
}

/// What the layout brings at version `since` (every version up to it for a new book).
QStringList statements(BookKind kind, int from, int to)
{
    const Book& book = TheBook();
    // Both ends are inclusive: a new book uses 1..newest, and a step uses toVersion..toVersion.
    const auto in = [&](int since) { return since >= from && since <= to; };
    QStringList sql;
    // Columns that a later layout added to a table an older book has.
    for (const Table& table : book.tables) {
        if (in(table.since))
            continue;
        for (const Column& column : table.columns) {
            if (in(column.since) && table.since < from)
                sql << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                           .arg(table.name, columnSql(kind, column));
        }
    }
    // New tables are created with their columns up to `to`, followed by their PostgreSQL extras
    // and their in-range indexes.
    for (const Table& table : book.tables) {
        if (!in(table.since))
            continue;
        sql << createTable(kind, table, to) << tableExtras(kind, table);
        for (const Index& index : book.indexes) {
            if (index.table == table.name && in(index.since))
                sql << createIndex(kind, index);
        }
    }
    // In-range indexes on tables that already existed; indexes on tables new in the range were
    // made in the loop above.
    for (const Index& index : book.indexes) {
        const bool tableNew = std::any_of(book.tables.begin(), book.tables.end(), [&](const Table& table) {
            return table.name == index.table && in(table.since);
        });
        if (in(index.since) && !tableNew)
            sql << createIndex(kind, index);
    }
    for (const AppendOnly& rule : book.appendOnly) {
        if (in(rule.since))
            sql << appendOnlySql(kind, rule);
    }
    for (const SearchIndex& search : book.searchIndexes) {
        if (in(search.since))
            sql << searchIndexSql(kind, search);
    }
    for (const KeptCount& count : book.keptCounts) {
        if (in(count.since))
            sql << keptCountSql(kind, count);
    }
    return sql;
}

// Keeps the largest since of every table, column, index, append-only rule, kept count and search
// index; with this declaration that is 5, from tb_ReceiptNumbering.
int newestVersion()
{
    int newest = 1;
    const Book& book = TheBook();
    for (const Table& table : book.tables) {
        newest = std::max(newest, table.since);
        for (const Column& column : table.columns)
            newest = std::max(newest, column.since);
    }
    for (const Index& index : book.indexes)
        newest = std::max(newest, index.since);
    for (const AppendOnly& rule : book.appendOnly)
        newest = std::max(newest, rule.since);
    for (const KeptCount& count : book.keptCounts)
        newest = std::max(newest, count.since);
    for (const SearchIndex& search : book.searchIndexes)
        newest = std::max(newest, search.since);
    return newest;
}

} // namespace

QString ColumnName(BookKind kind, const QString& identifier)
{
    // Only "index", in any letter case, is quoted: [index] on SQLite, "index" on PostgreSQL. It is
    // lower-cased there because a quoted PostgreSQL name keeps its case, while unquoted names fold
    // to lower case.
    if (identifier.compare(QLatin1String("index"), Qt::CaseInsensitive) != 0)
        return identifier;
    return kind == BookKind::Sqlite ? QStringLiteral("[%1]").arg(identifier)
                                    : QStringLiteral("\"%1\"").arg(identifier.toLower());
}

const Book& TheBook()
{
    // A function-local static is built on the first call and only once, even when first calls
    // race.
    static const Book book = declare();
    return book;
}

QStringList NewBookStatements(BookKind kind)
{
    QStringList sql;
    // These come first because tableExtras, createIndex and searchIndexSql refer to nocase() on
    // PostgreSQL.
    if (kind == BookKind::Postgres) {
        // Folds A-Z only, as SQLite's NOCASE does: lower() would fold other letters too, by the
        // server's locale. Immutable, so that indexes can be built on it.
        sql << QStringLiteral("CREATE FUNCTION nocase(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
                              "PARALLEL SAFE AS $body$SELECT translate($1, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', "
                              "'abcdefghijklmnopqrstuvwxyz')$body$")
            // The book's mark and its layout version, as SQLite keeps them in the file's header.
            << QStringLiteral("CREATE TABLE lanshi_book (\n    Application BIGINT NOT NULL,\n"
                              "    Layout BIGINT NOT NULL\n)");
    }
    // Starter rows follow every table, index and trigger, so the triggers fire on them.
    sql << statements(kind, 1, newestVersion());
    for (const Rows& rows : TheBook().rows)
        sql << rowsSql(kind, rows);
    return sql;
}

QStringList StepStatements(BookKind kind, int toVersion)
{
    // Only parts whose since equals toVersion. Going from 2 to 4 therefore takes two calls, for 3
    // and then 4, in that order.
    return statements(kind, toVersion, toVersion);
}

QStringList TableNames()
{
    QStringList names;
    for (const Table& table : TheBook().tables)
        names << table.name;
    return names;
}

QStringList IndexNames()
{
    QStringList names;
    for (const Index& index : TheBook().indexes)
        names << index.name;
    return names;
}

QStringList SearchIndexNames()
{
    QStringList names;
    // Four names per search index: the index itself and then its insert, update and delete
    // triggers.
    for (const SearchIndex& search : TheBook().searchIndexes)
        names << search.name << search.insertTrigger << search.updateTrigger << search.deleteTrigger;
    return names;
}

} // namespace lanshi::layout
