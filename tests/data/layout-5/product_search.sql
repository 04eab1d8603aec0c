-- The products' codes and names cut into every run of three characters (letters folded to one
-- case), so that a search of three characters or more reads only the products that can hold it
-- instead of every product. The triggers keep it current with tb_Product; the last statement
-- fills it from the products already there. The search still checks each candidate with its own
-- condition: the index only narrows the rows it looks at.
CREATE VIRTUAL TABLE fts_Product USING fts5(Code, Name, tokenize = 'trigram');

CREATE TRIGGER tr_Product_Insert AFTER INSERT ON tb_Product BEGIN
    INSERT INTO fts_Product (rowid, Code, Name) VALUES (new.ID, new.Code, new.Name);
END;

CREATE TRIGGER tr_Product_Update AFTER UPDATE OF ID, Code, Name ON tb_Product BEGIN
    DELETE FROM fts_Product WHERE rowid = old.ID;
    INSERT INTO fts_Product (rowid, Code, Name) VALUES (new.ID, new.Code, new.Name);
END;

CREATE TRIGGER tr_Product_Delete AFTER DELETE ON tb_Product BEGIN
    DELETE FROM fts_Product WHERE rowid = old.ID;
END;

INSERT INTO fts_Product (rowid, Code, Name) SELECT ID, Code, Name FROM tb_Product;
