-- From layout version 2 to 3: the void columns of the receipt header and the operation log, as
-- schema.sql declares them for a new database.

ALTER TABLE tb_ReceiptMain ADD COLUMN Voided INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tb_ReceiptMain ADD COLUMN VoidedBy TEXT NOT NULL DEFAULT '';
ALTER TABLE tb_ReceiptMain ADD COLUMN VoidedAt TEXT NOT NULL DEFAULT '';
ALTER TABLE tb_ReceiptMain ADD COLUMN VoidReason TEXT NOT NULL DEFAULT '';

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
