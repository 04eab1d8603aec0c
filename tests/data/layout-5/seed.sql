-- The rows a new receipt database starts with. The administrator account is added by the
-- program that creates the file, since its password is stored as a hash.

INSERT INTO tb_PrintSetting (id, Logo, ReceiptTitle, RightRemark, BottomRemark) VALUES (
    1, '', '澜 石 软 件', '①存根(白)  ②客户(红)  ③财务(黄)',
    '澜石软件(www.lanshi-soft.cn)欢迎您再次光临！ ' || char(13, 10) || '(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)');

INSERT INTO tb_Setting (Item, Content) VALUES ('DirectLogin', '0');

INSERT INTO tb_ProductUnit (Name) VALUES ('个'), ('件'), ('台'), ('套'), ('箱'), ('米'), ('千克'), ('小时');
INSERT INTO tb_PayUnit (Name) VALUES ('澜石建材有限公司'), ('佛山市南海华美陶瓷厂'), ('个人');
INSERT INTO tb_PayType (Name) VALUES ('现金'), ('微信'), ('支付宝'), ('银行转账');
INSERT INTO tb_Accountant (Name) VALUES ('李会计'), ('王会计');
INSERT INTO tb_Payee (Name) VALUES ('张收款'), ('陈收款');
INSERT INTO tb_Remark (Name) VALUES ('已结清'), ('预付款'), ('货到付款');

INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES
    ('CZ60', '抛光砖 600×600', '件', 45.5, '一级品'),
    ('CZ80', '抛光砖 800×800', '件', 78, '一级品'),
    ('QZ30', '瓷片 300×450', '箱', 120, ''),
    ('SN', '水泥 42.5 级', '千克', 0.65, '散装'),
    ('AZ', '安装服务', '小时', 80, '上门安装');
