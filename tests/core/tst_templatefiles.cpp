#include "core/report/TemplateFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lanshi;

class TestTemplateFiles : public QObject {
    Q_OBJECT
private slots:
    void listTemplates_data();
    void listTemplates();
    void listFiles_withoutExtension_givesEveryFile();
    void listTemplates_missingFolder_givesNothing();
    void templateFile_addsTheExtension();
};

void TestTemplateFiles::listTemplates_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("extension case counts, folders and other files left out")
        << QStringList{"a.fr3", "B.FR3", "c.txt", "sub.fr3/"} << QStringList{"a"};
    QTest::newRow("first occurrence cut")
        << QStringList{"x.fr3.fr3", "a.fr3b.fr3"} << QStringList{"ab.fr3", "x.fr3"};
    QTest::newRow("cut ignores case inside the name") << QStringList{"x.FR3y.fr3"} << QStringList{"xy.fr3"};
    QTest::newRow("sorted without regard to case")
        << QStringList{"三等分（固定行数）.fr3", "b.fr3", "A.fr3", ".hidden.fr3"}
        << QStringList{".hidden", "A", "b", "三等分（固定行数）"};
    QTest::newRow("empty folder") << QStringList{} << QStringList{};
}

void TestTemplateFiles::listTemplates()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    for (const QString& f : files) {
        if (f.endsWith('/')) {
            QVERIFY(QDir(dir.path()).mkdir(f.chopped(1)));
        } else {
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    QCOMPARE(ListTemplateNames(dir.path()), names);
}

void TestTemplateFiles::listFiles_withoutExtension_givesEveryFile()
{
    QTemporaryDir dir;
    for (const QString f : {"b.fr3", "a.txt"}) {
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QCOMPARE(ListFiles(dir.path(), true, QString()), (QStringList{"a.txt", "b.fr3"}));
}

void TestTemplateFiles::listTemplates_missingFolder_givesNothing()
{
    QTemporaryDir dir;
    QCOMPARE(ListTemplateNames(dir.filePath("missing")), QStringList());
    QCOMPARE(ListTemplateNames(QString()), QStringList());
}

void TestTemplateFiles::templateFile_addsTheExtension()
{
    QCOMPARE(QFileInfo(TemplateFile("/t", "x.fr3")).fileName(), QStringLiteral("x.fr3.fr3"));
    QCOMPARE(QFileInfo(TemplateFile("/t", "x.fr3")).absolutePath(), QStringLiteral("/t"));
}

QTEST_GUILESS_MAIN(TestTemplateFiles)
#include "tst_templatefiles.moc"
