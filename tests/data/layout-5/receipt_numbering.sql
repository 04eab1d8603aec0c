-- The begin number of the receipt numbering, kept in the book: it moves on in the transaction that
-- stores the receipt it numbered, so a receipt waits for the disk once, and two programs sharing
-- the book never give one number twice. No row until a receipt is first numbered in this layout:
-- until then the begin number of the settings file holds, as it did for older books.
CREATE TABLE tb_ReceiptNumbering (
    ID       INTEGER PRIMARY KEY CHECK (ID = 1),
    BeginNum TEXT NOT NULL
);
