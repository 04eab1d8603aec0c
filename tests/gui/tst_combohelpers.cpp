/*
 * Tests the combo box helpers against a database that is created fresh for each test.
 * BindComboBox1 fills a box from a name list read from the database, replacing what it held, and
 * returns the number of entries. With rows it selects the first, and with none it leaves the box
 * empty at index -1. When the read fails, it keeps the old entries and reports once through the
 * message sink. SetComboBoxItemIndex selects an exact match only.
 */
#include "RecordingSink.h"
#include "TestFolder.h"
#include "gui/common/ComboHelpers.h"
#include "core/data/Database.h"
#include "core/refdata/NameLists.h"

#include <QComboBox>
#include <QTest>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

class TestComboHelpers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void bind_fillsAndSelectsFirst();
    void bind_noRows_leavesBoxEmpty();
    void bind_failedSelect_keepsEntries();
    void setIndex_exactMatchOnly();

private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

void TestComboHelpers::init()
{
    // Releases the database before its folder is replaced, so no open database points into a
    // removed folder.
    m_db.reset();
    m_folder = std::make_unique<TestFolder>();
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
}

void TestComboHelpers::bind_fillsAndSelectsFirst()
{
    QComboBox box;
    box.addItem("old");
    // The entry "old" is replaced: the box ends with exactly the table's four names.
    QCOMPARE(BindComboBox1(&box, ReadNameList(*m_db, NameTable::PayType)), 4);
    QCOMPARE(box.count(), 4);
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(box.currentText(), QStringLiteral("现金"));
}

void TestComboHelpers::bind_noRows_leavesBoxEmpty()
{
    QComboBox box;
    box.addItem("old");
    QVERIFY(m_db->ExecDelete("delete from tb_PayType"));
    QCOMPARE(BindComboBox1(&box, ReadNameList(*m_db, NameTable::PayType)), 0);
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.currentIndex(), -1);
}

void TestComboHelpers::bind_failedSelect_keepsEntries()
{
    RecordingSink sink;
    QComboBox box;
    box.addItems({"a", "b"});
    // Dropping the table makes the later select fail. The count is checked only as non-negative,
    // meaning the statement ran.
    QVERIFY(m_db->ExecCount("drop table tb_PayType") >= 0);
    QCOMPARE(BindComboBox1(&box, ReadNameList(*m_db, NameTable::PayType)), 0);
    QCOMPARE(box.count(), 2);
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
}

void TestComboHelpers::setIndex_exactMatchOnly()
{
    QComboBox editable;
    editable.setEditable(true);
    editable.addItems({"Cash", "微信"});
    SetComboBoxItemIndex(&editable, "微信");
    QCOMPARE(editable.currentIndex(), 1);
    // The match is case-sensitive, so "cash" does not select "Cash". The editable box keeps the
    // given text with index -1.
    SetComboBoxItemIndex(&editable, "cash");
    QCOMPARE(editable.currentIndex(), -1);
    QCOMPARE(editable.currentText(), QStringLiteral("cash"));
    SetComboBoxItemIndex(&editable, "");
    QCOMPARE(editable.currentText(), QString());

    QComboBox choiceOnly;
    choiceOnly.addItems({"Cash"});
    // A box that is not editable has no text to show for a missing entry, so it ends with no
    // selection and empty text.
    SetComboBoxItemIndex(&choiceOnly, "Card");
    QCOMPARE(choiceOnly.currentIndex(), -1);
    QCOMPARE(choiceOnly.currentText(), QString());
}

QTEST_MAIN(TestComboHelpers)
#include "tst_combohelpers.moc"
