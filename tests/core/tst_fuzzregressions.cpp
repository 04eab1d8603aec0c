#include "FuzzEntries.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

using namespace lanshi;

/// Every input a fuzz target ever failed on (tests/data/fuzz-regressions/<target>/) and every
/// seed of the targets (fuzz/corpus/<target>/), fed to the same entry points as the fuzzers:
/// each must be handled, read or refused with a reason, and keep the promises the entry checks.
class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void inputs_data();
    void inputs();

private:
    fuzz::SettingsRun m_settings;
    fuzz::SheetRun m_sheet;
};

void TestFuzzRegressions::inputs_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("file");
    const QDir source(QStringLiteral(LANSHI_SOURCE_DIR));
    int regressions = 0;
    for (const char* target : {"template", "expression", "settings", "sheet"}) {
        for (const QString& folder : {QStringLiteral("tests/data/fuzz-regressions/"), QStringLiteral("fuzz/corpus/")}) {
            const QDir dir(source.filePath(folder + QLatin1String(target)));
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                QTest::addRow("%s%s/%s", qPrintable(folder), target, qPrintable(name))
                    << QString::fromLatin1(target) << dir.filePath(name);
                regressions += folder.startsWith(QLatin1String("tests")) ? 1 : 0;
            }
        }
    }
    QVERIFY2(regressions > 0, "no regression inputs found");
}

void TestFuzzRegressions::inputs()
{
    QFETCH(QString, target);
    QFETCH(QString, file);
    QFile in(file);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(file));
    const QByteArray bytes = in.readAll();
    QString problem;
    if (target == QLatin1String("template"))
        problem = fuzz::RunTemplate(bytes);
    else if (target == QLatin1String("expression"))
        problem = fuzz::RunExpression(bytes);
    else if (target == QLatin1String("settings"))
        problem = m_settings.run(bytes);
    else
        problem = m_sheet.run(bytes);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(TestFuzzRegressions) // laying out a template measures texts: fonts need a GUI application
#include "tst_fuzzregressions.moc"
