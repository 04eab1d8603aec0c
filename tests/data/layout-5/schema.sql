-- The receipt database of 澜石票据助手, layout version 4 (product_search.sql adds the search index
-- of the products, which came with version 2; upgrade-to-3.sql brought the void columns and the
-- operation log to older books; receipt_count.sql the kept count of the receipts, version 4).
-- Text keys compare without regard to letter case (COLLATE NOCASE), dates are text
-- 'yyyy-MM-dd HH:mm:ss', money, prices and quantities are REAL rounded to two decimals.

CREATE TABLE tb_ReceiptMain (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    ReceiptNO     TEXT NOT NULL COLLATE NOCASE,
    ReceiptDate   TEXT NOT NULL DEFAULT '',
    PayUnit       TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    PayType       TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Accountant    TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Payee         TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    TotalMoney    REAL NOT NULL DEFAULT 0,
    TotalMoneyBig TEXT NOT NULL DEFAULT '',
    Remark        TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Voided        INTEGER NOT NULL DEFAULT 0,
    VoidedBy      TEXT NOT NULL DEFAULT '',
    VoidedAt      TEXT NOT NULL DEFAULT '',
    VoidReason    TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX ux_ReceiptMain_ReceiptNO ON tb_ReceiptMain (ReceiptNO COLLATE NOCASE);
CREATE INDEX ix_ReceiptMain_ReceiptDate ON tb_ReceiptMain (ReceiptDate);

CREATE TABLE tb_ReceiptDetail (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    [index]   INTEGER NOT NULL DEFAULT 0,
    ReceiptNO TEXT NOT NULL COLLATE NOCASE,
    Product   TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    ProUnit   TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Price     REAL NOT NULL DEFAULT 0,
    Num       REAL NOT NULL DEFAULT 0,
    SubTotal  REAL NOT NULL DEFAULT 0,
    Remark    TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Money1    TEXT NOT NULL DEFAULT '',
    Money2    TEXT NOT NULL DEFAULT '',
    Money3    TEXT NOT NULL DEFAULT '',
    Money4    TEXT NOT NULL DEFAULT '',
    Money5    TEXT NOT NULL DEFAULT '',
    Money6    TEXT NOT NULL DEFAULT '',
    Money7    TEXT NOT NULL DEFAULT '',
    Money8    TEXT NOT NULL DEFAULT '',
    Money9    TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ix_ReceiptDetail_ReceiptNO ON tb_ReceiptDetail (ReceiptNO COLLATE NOCASE);
CREATE INDEX ix_ReceiptDetail_Product ON tb_ReceiptDetail (Product, ProUnit, Price);

CREATE TABLE tb_PrintSetting (
    id           INTEGER PRIMARY KEY,
    Logo         TEXT NOT NULL DEFAULT '',
    ReceiptTitle TEXT NOT NULL DEFAULT '',
    RightRemark  TEXT NOT NULL DEFAULT '',
    BottomRemark TEXT NOT NULL DEFAULT ''
);

CREATE TABLE tb_Setting (
    Item    TEXT PRIMARY KEY COLLATE NOCASE,
    Content TEXT NOT NULL DEFAULT ''
);

CREATE TABLE tb_User (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    UserName TEXT NOT NULL COLLATE NOCASE,
    RealName TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    PWD      TEXT NOT NULL DEFAULT '',
    Power    TEXT NOT NULL DEFAULT '',
    Status   TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ix_User_UserName ON tb_User (UserName COLLATE NOCASE);

CREATE TABLE tb_Product (
    ID     INTEGER PRIMARY KEY AUTOINCREMENT,
    Code   TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Name   TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Unit   TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Price  REAL NOT NULL DEFAULT 0,
    Remark TEXT NOT NULL DEFAULT '' COLLATE NOCASE
);
CREATE INDEX ix_Product_Name ON tb_Product (Name COLLATE NOCASE);

CREATE TABLE tb_ProductUnit (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE);
CREATE TABLE tb_PayUnit     (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE);
CREATE TABLE tb_PayType     (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE);
CREATE TABLE tb_Accountant  (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE);
CREATE TABLE tb_Payee       (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE);
CREATE TABLE tb_Remark      (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE);
CREATE INDEX ix_ProductUnit_Name ON tb_ProductUnit (Name COLLATE NOCASE);
CREATE INDEX ix_PayUnit_Name ON tb_PayUnit (Name COLLATE NOCASE);
CREATE INDEX ix_PayType_Name ON tb_PayType (Name COLLATE NOCASE);
CREATE INDEX ix_Accountant_Name ON tb_Accountant (Name COLLATE NOCASE);
CREATE INDEX ix_Payee_Name ON tb_Payee (Name COLLATE NOCASE);
CREATE INDEX ix_Remark_Name ON tb_Remark (Name COLLATE NOCASE);

-- The operation log: rows are only ever added. Each row's Hash is the SHA-256 of its content and
-- of the previous row's Hash (PrevHash), so a row changed or removed by another tool breaks the
-- chain; the unique PrevHash keeps the chain from forking.
CREATE TABLE tb_OperationLog (
    ID        INTEGER PRIMARY KEY,
    LogTime   TEXT NOT NULL,
    UserName  TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Kind      TEXT NOT NULL,
    ReceiptNO TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    Details   TEXT NOT NULL DEFAULT '',
    PrevHash  TEXT NOT NULL,
    Hash      TEXT NOT NULL
);
CREATE UNIQUE INDEX ux_OperationLog_PrevHash ON tb_OperationLog (PrevHash);
CREATE INDEX ix_OperationLog_LogTime ON tb_OperationLog (LogTime);
CREATE INDEX ix_OperationLog_ReceiptNO ON tb_OperationLog (ReceiptNO COLLATE NOCASE);
CREATE TRIGGER tr_OperationLog_NoUpdate BEFORE UPDATE ON tb_OperationLog
BEGIN SELECT RAISE(ABORT, '操作日志只能添加，不能修改'); END;
CREATE TRIGGER tr_OperationLog_NoDelete BEFORE DELETE ON tb_OperationLog
BEGIN SELECT RAISE(ABORT, '操作日志只能添加，不能删除'); END;
