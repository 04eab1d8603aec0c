-- How many receipts the book holds, kept by triggers as receipts are stored and deleted: the list
-- of every receipt shows its count at once instead of counting a million rows each time it is
-- shown. The last statement counts the receipts already there (a book brought up from layout 3).
CREATE TABLE tb_ReceiptCount (
    ID       INTEGER PRIMARY KEY CHECK (ID = 1),
    Receipts INTEGER NOT NULL
);

CREATE TRIGGER tr_ReceiptMain_CountInsert AFTER INSERT ON tb_ReceiptMain BEGIN
    UPDATE tb_ReceiptCount SET Receipts = Receipts + 1 WHERE ID = 1;
END;

CREATE TRIGGER tr_ReceiptMain_CountDelete AFTER DELETE ON tb_ReceiptMain BEGIN
    UPDATE tb_ReceiptCount SET Receipts = Receipts - 1 WHERE ID = 1;
END;

INSERT INTO tb_ReceiptCount (ID, Receipts) SELECT 1, count(*) FROM tb_ReceiptMain;
