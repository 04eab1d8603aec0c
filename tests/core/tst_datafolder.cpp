/*
 * Tests where a start keeps its data and how a first start fills a new data folder. Each choice
 * row builds a tree under a temporary folder (program, home, locked, afile and, unless missing,
 * program/Data) and hands it to an ordinary account. It then locks folders by permission bits and
 * calls ChooseDataFolder in a child running as that account. The child reports a problem as text,
 * and an empty string means the row passed. The seed tests read SeedDataFolder's Result<bool>:
 * true when it filled the folder, false when it left a folder in use alone, and a failure when the
 * shipped folder is absent.
 */
#include "ChildCheck.h"
#include "TestFolder.h"
#include "core/data/DataFolder.h"
#include "core/data/Database.h"
#include "core/data/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace lanshi;
using lanshi::test::ChildAccount;
using lanshi::test::GiveToOrdinaryAccount;
using lanshi::test::RunInChild;
using lanshi::test::TestFolder;

/// Where a start keeps its data, and what a first start puts into a new data folder.
class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the layout and environment, then either the expected folder with its
    // DataFolderSource or an empty expected folder plus fragments that the refusal text must all
    // contain.
    void choice_data();
    void choice();
    void seed_newFolder_getsTheShippedFilesWritableAndAWorkingBook();
    void seed_folderInUse_isLeftAsItIs_data();
    void seed_folderInUse_isLeftAsItIs();
    void seed_withoutShippedFiles_saysWhyAndMakesNoBook();
    void shippedDataDir_foundBesideAnInstalledProgram();
};

namespace {

// The subfolder a per-user choice ends in, appended below XDG_DATA_HOME or home/.local/share when
// building expected paths, e.g. "xdg/" + kPerUser.
const QString kPerUser = QStringLiteral("lanshi-receipt/Data");

// Returns the text "<unreadable>" for a file that cannot be opened, so comparing a missing copy
// with its source fails visibly instead of matching two empty strings.
QString fileText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
}

} // namespace

void TestDataFolder::choice_data()
{
    // Folders are below the test's own folder; "locked" and a read-only "program/Data" may not be
    // written to by the account the choice runs as, "afile" is a file.
    QTest::addColumn<QString>("beside");   // writable, readonly or missing
    // A relative value is resolved against the current folder, which the child sets to the
    // temporary folder, so "asked/book" means <tmp>/asked/book.
    QTest::addColumn<QString>("asked");    // --data: relative to the current folder (the test's)
    QTest::addColumn<QString>("xdg");      // $XDG_DATA_HOME below the test's folder; "" unset
    QTest::addColumn<bool>("withHome");    // $HOME set to <test>/home
    QTest::addColumn<QString>("expected"); // the folder chosen, below the test's folder; "" refused
    // The expected DataFolderSource as an int; refusing rows put 0 here because the source is
    // never compared when expected is empty.
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("said"); // what a refusal says

    // Cast to int because the column is int and choice compares int(chosen->source) against it.
    const int beside = int(DataFolderSource::BesideProgram);
    const int perUser = int(DataFolderSource::PerUser);
    const int asked = int(DataFolderSource::Asked);
    QTest::newRow("Data beside the program may be written: there")
        << "writable"
        << ""
        << "xdg" << true << "program/Data" << beside << QStringList();
    QTest::newRow("Data beside the program is read-only: the per-user folder, made")
        << "readonly"
        << ""
        << "xdg" << true << "xdg/" + kPerUser << perUser << QStringList();
    QTest::newRow("no Data beside the program (a package): the per-user folder")
        << "missing"
        << ""
        << "xdg" << true << "xdg/" + kPerUser << perUser << QStringList();
    QTest::newRow("XDG_DATA_HOME unset: ~/.local/share")
        << "missing"
        << ""
        << "" << true << "home/.local/share/" + kPerUser << perUser << QStringList();
    QTest::newRow("XDG_DATA_HOME relative: ignored, ~/.local/share")
        << "readonly"
        << ""
        << "relative" << true << "home/.local/share/" + kPerUser << perUser << QStringList();
    QTest::newRow("--data wins over a writable Data beside the program")
        << "writable"
        << "asked/book"
        << "xdg" << true << "asked/book" << asked << QStringList();
    QTest::newRow("--data wins over the per-user folder")
        << "missing"
        << "asked"
        << "xdg" << true << "asked" << asked << QStringList();
    // The asked path lies below a plain file, so the refusal must name both the asked path and
    // afile as a file rather than a folder.
    QTest::newRow("--data below a file")
        << "writable"
        << "afile/book"
        << "xdg" << true << "" << 0
        << QStringList{"无法使用数据文件夹", "afile/book", "afile”是一个文件，不是文件夹"};
    QTest::newRow("--data that is a file")
        << "writable"
        << "afile"
        << "xdg" << true << "" << 0 << QStringList{"无法使用数据文件夹", "afile”是一个文件，不是文件夹"};
    // program/Data is writable here, yet an unwritable --data must be refused rather than replaced
    // by the folder beside the program or the per-user one.
    QTest::newRow("--data in a folder the user may not write to: never another folder instead")
        << "writable"
        << "locked/book"
        << "xdg" << true << "" << 0
        << QStringList{"无法使用数据文件夹", "locked/book", "当前用户没有写入", "locked”的权限"};
    QTest::newRow("--data a folder the user may not write to")
        << "writable"
        << "locked"
        << "xdg" << true << "" << 0 << QStringList{"无法使用数据文件夹", "locked", "当前用户没有写入"};
    // With xdg set to "locked", the per-user folder would be locked/lanshi-receipt/Data, which
    // cannot be created, so the refusal must name that full path.
    QTest::newRow("the per-user folder cannot be made")
        << "readonly"
        << ""
        << "locked" << true << "" << 0
        << QStringList{"无法使用数据文件夹", "locked/" + kPerUser, "当前用户没有写入", "locked”的权限"};
    // Without HOME or XDG_DATA_HOME no per-user folder can be derived, so the refusal only has to
    // mention HOME and the --data option.
    QTest::newRow("Data read-only, no HOME and no XDG_DATA_HOME")
        << "readonly"
        << ""
        << "" << false << "" << 0 << QStringList{"HOME", "--data"};
}

void TestDataFolder::choice()
{
    QFETCH(QString, beside);
    QFETCH(QString, asked);
    QFETCH(QString, xdg);
    QFETCH(bool, withHome);
    QFETCH(QString, expected);
    QFETCH(int, source);
    QFETCH(QStringList, said);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    // locked and program/Data are created before ownership is given away and before their write
    // bits are dropped; creating them afterwards would fail.
    QVERIFY(root.mkpath("program") && root.mkpath("home") && root.mkpath("locked"));
    if (beside != "missing")
        QVERIFY(root.mkpath("program/Data"));
    QFile file(root.filePath("afile"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The superuser may write anywhere: the choice runs as an ordinary account that owns the folders.
    QVERIFY(GiveToOrdinaryAccount(dir.path()));
    // Every write bit is dropped, the owner's included, so the ordinary account that now owns
    // locked still cannot create entries in it.
    const QFile::Permissions readOnly =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(root.filePath("locked"), readOnly));
    if (beside == "readonly")
        QVERIFY(QFile::setPermissions(root.filePath("program/Data"), readOnly));

    DataFolderPlaces places;
    places.programDir = root.filePath("program");
    places.asked = asked;
    // "relative" becomes the bare "share", a relative path that the choice must ignore; the
    // matching row expects home/.local/share instead.
    places.xdgDataHome = xdg == "relative" ? QStringLiteral("share")
                         : xdg.isEmpty()   ? QString()
                                           : root.filePath(xdg);
    places.home = withHome ? root.filePath("home") : QString();

    // The lambda runs in a child as ChildAccount::Ordinary and sends its verdict back as text:
    // empty means the row passed, anything else is shown by QVERIFY2.
    const QString failed = RunInChild(
        [&]() -> QString {
            // Entering the temporary folder makes relative --data values resolve below it, so they
            // can match root.filePath(expected).
            if (::chdir(QFile::encodeName(dir.path()).constData()) != 0)
                return QStringLiteral("cannot enter the test's folder");
            const Result<DataFolderChoice> chosen = ChooseDataFolder(places);
            if (expected.isEmpty()) {
                if (chosen.ok())
                    return QStringLiteral("chose %1 where it should refuse").arg(chosen->folder);
                for (const QString& part : said) {
                    if (!chosen.error().contains(part))
                        return QStringLiteral("the refusal does not say \"%1\": %2")
                            .arg(part, chosen.error());
                }
                return {};
            }
            if (!chosen.ok())
                return QStringLiteral("refused: ") + chosen.error();
            // Folder and source must both match. For example, the row "Data beside the program is
            // read-only" needs <tmp>/xdg/lanshi-receipt/Data with source PerUser.
            if (chosen->folder != root.filePath(expected) || int(chosen->source) != source)
                return QStringLiteral("chose %1 (source %2)").arg(chosen->folder).arg(int(chosen->source));
            // The chosen folder must exist and pass access(W_OK) for the child's account, so a
            // path that was only computed, or was made but cannot be written, fails.
            if (!QFileInfo(chosen->folder).isDir() ||
                ::access(QFile::encodeName(chosen->folder).constData(), W_OK) != 0)
                return QStringLiteral("the folder chosen is not there to write to");
            // The per-user folder is made only when it is the one chosen.
            if (source != int(DataFolderSource::PerUser) && places.xdgDataHome.startsWith(dir.path()) &&
                QFileInfo::exists(QDir(places.xdgDataHome).filePath(kPerUser)))
                return QStringLiteral("the per-user folder was made although not chosen");
            return {};
        },
        ChildAccount::Ordinary);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestDataFolder::seed_newFolder_getsTheShippedFilesWritableAndAWorkingBook()
{
    // A shipped folder as a package installs it: read-only files.
    TestFolder shippedFolder;
    QVERIFY(shippedFolder.isValid());
    const QDir shipped(shippedFolder.paths().dataDir());
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // The shipped files are made read-only as a package would install them, so the copy must end
    // up writable on its own; the loop below checks WriteOwner.
    QVERIFY(QFile::setPermissions(shipped.filePath("Data.db"), readOnly));
    QVERIFY(QFile::setPermissions(shipped.filePath("Config.ini"), readOnly));
    const QStringList templates =
        QDir(shipped.filePath("Template")).entryList({"*.fr3"}, QDir::Files, QDir::Name);
    QVERIFY(!templates.isEmpty());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = QDir(dir.path()).filePath("Data");
    QVERIFY(QDir().mkpath(data));
    // true means the folder was filled; a second call on the same folder must give false.
    const Result<bool> seeded = SeedDataFolder(data, shipped.path());
    QVERIFY2(seeded.ok(), qPrintable(seeded.error()));
    QVERIFY(*seeded);

    const QDir made(data);
    QCOMPARE(QDir(made.filePath("Template")).entryList({"*.fr3"}, QDir::Files, QDir::Name), templates);
    for (const QString& name : {QStringLiteral("Data.db"), QStringLiteral("Config.ini"),
                                QStringLiteral("Template/") + templates.first()}) {
        QVERIFY2(QFileInfo(made.filePath(name)).permissions().testFlag(QFile::WriteOwner), qPrintable(name));
    }
    QCOMPARE(fileText(made.filePath("Config.ini")), fileText(shipped.filePath("Config.ini")));
    // No file ending in .part may remain in the new folder after the copy.
    QVERIFY(made.entryList({"*.part"}, QDir::Files).isEmpty());

    Database db(made.filePath("Data.db"));
    QVERIFY2(db.open(), qPrintable(db.openError()));
    // The copied book is a usable database: it opens and holds exactly one user named admin.
    Statement admin(db, QStringLiteral("SELECT COUNT(*) FROM tb_User WHERE UserName = 'admin'"));
    QVERIFY(admin.next());
    QCOMPARE(admin.value(0).toInt(), 1);
    db.close();

    // The next start finds the folder in use.
    const Result<bool> again = SeedDataFolder(data, shipped.path());
    QVERIFY(again.ok());
    QVERIFY(!*again);
}

// Data.db or Config.ini alone marks the folder as in use, so it is not seeded. A template alone
// does not, so that folder is seeded.
void TestDataFolder::seed_folderInUse_isLeftAsItIs_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("seeds");
    // A book whose settings went missing runs on the default settings; settings whose book went
    // missing (a disk not plugged in) are told at start, never covered up by an empty new book.
    QTest::newRow("a book without settings") << QStringList{"Data.db"} << false;
    QTest::newRow("settings without a book") << QStringList{"Config.ini"} << false;
    // The folder is seeded, but the clerk's file with a shipped template's name must keep its own
    // text, which the fileText check confirms.
    QTest::newRow("only the clerk's own template of a shipped name")
        << QStringList{"Template/A4纸张（固定行数）.fr3"} << true;
}

void TestDataFolder::seed_folderInUse_isLeftAsItIs()
{
    QFETCH(QStringList, present);
    QFETCH(bool, seeds);
    TestFolder shipped;
    QVERIFY(shipped.isValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir data(dir.path());
    QVERIFY(data.mkpath("Template"));
    // Each present file gets the same marker text, which every one must still hold after
    // SeedDataFolder.
    for (const QString& name : present) {
        QFile f(data.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the clerk's own");
    }

    const Result<bool> seeded = SeedDataFolder(data.path(), shipped.paths().dataDir());
    QVERIFY2(seeded.ok(), qPrintable(seeded.error()));
    QCOMPARE(*seeded, seeds);
    for (const QString& name : present)
        QCOMPARE(fileText(data.filePath(name)), QStringLiteral("the clerk's own"));
    // Data.db exists afterwards only if seeding ran or it was present before. For example,
    // "settings without a book" must not gain an empty new book.
    QCOMPARE(QFileInfo::exists(data.filePath("Data.db")), seeds || present.contains("Data.db"));
    QCOMPARE(QFileInfo::exists(data.filePath("Config.ini")), seeds || present.contains("Config.ini"));
}

// A missing shipped folder must fail with a message that names the data folder and contains the
// reinstall wording, and it must create no Data.db.
void TestDataFolder::seed_withoutShippedFiles_saysWhyAndMakesNoBook()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = QDir(dir.path()).filePath("no-such-share");
    const Result<bool> seeded = SeedDataFolder(dir.path(), missing);
    QVERIFY(!seeded.ok());
    QVERIFY2(seeded.error().contains(dir.path()) && seeded.error().contains("重新安装"),
             qPrintable(seeded.error()));
    QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath("Data.db")));
}

void TestDataFolder::shippedDataDir_foundBesideAnInstalledProgram()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir prefix(dir.path());
    QVERIFY(prefix.mkpath("lib/lanshi-receipt"));
    // Beside <prefix>/lib/lanshi-receipt the answer is empty until <prefix>/share/lanshi-receipt
    // exists; after that it is that folder.
    QCOMPARE(ShippedDataDir(prefix.filePath("lib/lanshi-receipt")), QString());
    QVERIFY(prefix.mkpath("share/lanshi-receipt"));
    QCOMPARE(ShippedDataDir(prefix.filePath("lib/lanshi-receipt")), prefix.filePath("share/lanshi-receipt"));
    // The build tree stages the shipped files inside itself.
    QVERIFY(prefix.mkpath("build/share/lanshi-receipt"));
    // Given the build folder itself, the files staged at build/share/lanshi-receipt are found.
    QCOMPARE(ShippedDataDir(prefix.filePath("build")), prefix.filePath("build/share/lanshi-receipt"));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
