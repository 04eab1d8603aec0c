/*
 * Builds the Debian package with cpack once and unpacks it with dpkg-deb into a scratch root; each
 * test then reads either the .deb (lintian, control area, Depends field) or the unpacked files
 * (file list, desktop entry, AppStream data, manual page). The last test runs the unpacked program
 * as an ordinary account with a fresh HOME, around a receipt stored in a child process, and
 * compares a snapshot of every unpacked file before and after. Every test relies on m_deb and
 * m_root set by initTestCase; a test whose tool is missing calls needTool to skip.
 */
#include "ChildCheck.h"
#include "core/data/Database.h"
#include "core/money/Money.h"
#include "core/receipts/ReceiptStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <unistd.h>

using namespace lanshi;
using lanshi::test::ChildAccount;
using lanshi::test::kOrdinaryAccountId;
using lanshi::test::RunInChild;

/// The Debian package as the project's build makes it (cpack): what lintian says of it, what it
/// holds, and the installed program run by a clerk's ordinary account with a fresh home folder.
class TestDebPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void lintian_findsNoError();
    void contents_programSharedFilesAndNoUserData();
    void dependencies_readFromTheLibraries();
    void desktopEntryAppStreamAndManualPage_validate();
    void installedProgram_asAClerk_seedsTheOwnFolder_printsAPdf_writesNothingInstalled();

private:
    // code stays -1 when the process had to be killed after the timeout and is -2 when it crashed;
    // otherwise it is the exit code.
    struct Run {
        int code = -1;
        QString output;
        QString errors;
    };
    static Run run(const QString& program, const QStringList& arguments, int timeoutMs = 300000,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                   bool asClerk = false);
    void needTool(const QString& tool);

    QTemporaryDir m_scratch;
    QString m_deb;
    QString m_root; ///< the package unpacked, as dpkg would install it below /
};

namespace {

// The template name passed to --template in both runs of the installed program.
const QString kTemplate = QStringLiteral("三等分（固定行数）");

/// Every file below the folder with its size and time of change: what a run may not alter.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Recursive, hidden and system entries included; folders are recorded with size 0, so only
    // their time of change counts. Each entry reads "path size msecs".
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        files << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.isDir() ? 0 : info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorted, so two snapshots compare equal regardless of the order the iterator walks the
    // folders.
    files.sort();
    return files;
}

} // namespace

// Waits up to timeoutMs (300 s by default); on timeout the process is killed and waited for, and
// the message names the program and the limit in seconds.
TestDebPackage::Run TestDebPackage::run(const QString& program, const QStringList& arguments, int timeoutMs,
                                        const QProcessEnvironment& env, bool asClerk)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (asClerk) {
        // The superuser writes anywhere: the installed program runs as a clerk's ordinary account.
        process.setChildProcessModifier([] {
            // Runs in the child before exec: supplementary groups and then the group must be
            // dropped while the child still has the superuser's rights, so setuid comes last. Any
            // failure ends the child with 99. When not the superuser, nothing changes and the
            // program runs as the current account.
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryAccountId) != 0 ||
                                     ::setuid(kOrdinaryAccountId) != 0))
                ::_exit(99);
        });
    }
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.errors = QStringLiteral("%1 did not end within %2 s").arg(program).arg(timeoutMs / 1000);
        return result;
    }
    // A crash becomes -2, so it can never be mistaken for an exit code.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestDebPackage::needTool(const QString& tool)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        QSKIP(qPrintable(
            QStringLiteral("%1 is missing on this machine (scripts/install-deps.sh installs it)").arg(tool)));
}

void TestDebPackage::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
        QSKIP("dpkg-deb is missing: the Debian package is neither built nor checked on this machine");
    QVERIFY(m_scratch.isValid());
    // The clerk's account passes through the scratch folder to the unpacked program and its home.
    QVERIFY(QFile::setPermissions(m_scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::ExeOther));
    const QDir scratch(m_scratch.path());

    // cpack builds the DEB generator from the build folder's config into scratch/out, and exactly
    // one .deb must come out.
    const Run built = run(QStringLiteral(LANSHI_CPACK),
                          {"-G", "DEB", "--config", QStringLiteral(LANSHI_BUILD_DIR "/CPackConfig.cmake"),
                           "-B", scratch.filePath("out")});
    QVERIFY2(built.code == 0, qPrintable(built.output + built.errors));
    const QStringList debs = QDir(scratch.filePath("out")).entryList({"*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_deb = QDir(scratch.filePath("out")).filePath(debs.first());
    qInfo().noquote() << "The package:" << debs.first() << QFileInfo(m_deb).size() / 1024 << "KiB";

    m_root = scratch.filePath("root");
    // dpkg-deb -x unpacks the data archive into m_root with the paths it would have below /.
    const Run unpacked = run(QStringLiteral("dpkg-deb"), {"-x", m_deb, m_root});
    QVERIFY2(unpacked.code == 0, qPrintable(unpacked.errors));
}

void TestDebPackage::lintian_findsNoError()
{
    needTool(QStringLiteral("lintian"));
    const Run checked =
        run(QStringLiteral("lintian"), {"--fail-on", "error", "--no-tag-display-limit", m_deb});
    qInfo().noquote() << "lintian says:"
                      << (checked.output.trimmed().isEmpty() ? "nothing" : checked.output.trimmed());
    QVERIFY2(checked.code == 0, qPrintable(checked.output + checked.errors));
    QVERIFY2(!checked.output.contains(QLatin1String("E: ")), qPrintable(checked.output));
}

void TestDebPackage::contents_programSharedFilesAndNoUserData()
{
    const QDir root(m_root);
    for (const char* file :
         {"usr/lib/lanshi-receipt/lanshi-receipt", "usr/share/lanshi-receipt/Data.db",
          "usr/share/lanshi-receipt/Config.ini", "usr/share/applications/lanshi-receipt.desktop",
          "usr/share/icons/hicolor/scalable/apps/lanshi-receipt.svg",
          "usr/share/metainfo/cn.lanshi_soft.lanshi_receipt.metainfo.xml",
          "usr/share/man/man1/lanshi-receipt.1.gz", "usr/share/doc/lanshi-receipt/copyright",
          "usr/share/doc/lanshi-receipt/changelog.gz"}) {
        QVERIFY2(QFileInfo(root.filePath(file)).isFile(), file);
    }
    // symLinkTarget resolves the link, so the usr/bin entry must lead to the program inside the
    // unpacked root.
    QCOMPARE(QFileInfo(root.filePath("usr/bin/lanshi-receipt")).symLinkTarget(),
             root.filePath("usr/lib/lanshi-receipt/lanshi-receipt"));
    // The shipped templates must be exactly the .fr3 files in the source's data/Template, compared
    // as name-sorted lists.
    const QStringList templates = QDir(QStringLiteral(LANSHI_SOURCE_DIR "/data/Template"))
                                      .entryList({"*.fr3"}, QDir::Files, QDir::Name);
    QCOMPARE(QDir(root.filePath("usr/share/lanshi-receipt/Template"))
                 .entryList({"*.fr3"}, QDir::Files, QDir::Name),
             templates);
    // Nobody's data is in the package, and no script runs at install or removal: removing it
    // leaves every user's data folder as it was.
    QVERIFY(!QFileInfo::exists(root.filePath("usr/lib/lanshi-receipt/Data")));
    const QString control = QDir(m_scratch.path()).filePath("control");
    const Run extracted = run(QStringLiteral("dpkg-deb"), {"-e", m_deb, control});
    QVERIFY2(extracted.code == 0, qPrintable(extracted.errors));
    // dpkg-deb -e extracts the control area; only control and md5sums may be there, so no preinst,
    // postinst, prerm or postrm script exists.
    QCOMPARE(QDir(control).entryList(QDir::Files, QDir::Name), QStringList({"control", "md5sums"}));
}

void TestDebPackage::dependencies_readFromTheLibraries()
{
    // dpkg-deb -f prints only the Depends field of the control file.
    const Run field = run(QStringLiteral("dpkg-deb"), {"-f", m_deb, "Depends"});
    QCOMPARE(field.code, 0);
    const QString depends = field.output.trimmed();
    qInfo().noquote() << "Depends:" << depends;
    // Read by dpkg-shlibdeps from the program's libraries, with their versions.
    for (const char* package :
         {"libc6 (>=", "libqt6core6 (>=", "libqt6widgets6 (>=", "libsodium23 (>=", "libsqlite3-0 (>="})
        QVERIFY2(depends.contains(QLatin1String(package)), package);
    // The one that no library names: Qt loads its SQLite driver as a plugin.
    QVERIFY(depends.contains(QLatin1String("libqt6sql6-sqlite")));
}

void TestDebPackage::desktopEntryAppStreamAndManualPage_validate()
{
    const QDir root(m_root);
    needTool(QStringLiteral("desktop-file-validate"));
    const Run desktop = run(QStringLiteral("desktop-file-validate"),
                            {root.filePath("usr/share/applications/lanshi-receipt.desktop")});
    // desktop-file-validate prints nothing for a file without findings, so any output fails the
    // test.
    QVERIFY2(desktop.code == 0 && desktop.output.trimmed().isEmpty(),
             qPrintable(desktop.output + desktop.errors));

    needTool(QStringLiteral("appstreamcli"));
    const Run metainfo =
        run(QStringLiteral("appstreamcli"),
            {"validate", "--no-net",
             root.filePath("usr/share/metainfo/cn.lanshi_soft.lanshi_receipt.metainfo.xml")});
    QVERIFY2(metainfo.code == 0, qPrintable(metainfo.output + metainfo.errors));
    QVERIFY2(!metainfo.output.contains(QLatin1String("W: ")) &&
                 !metainfo.output.contains(QLatin1String("E: ")),
             qPrintable(metainfo.output));

    needTool(QStringLiteral("man"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The language and width are fixed so the page renders the same text on every machine.
    env.insert("LANG", "C.UTF-8");
    env.insert("MANWIDTH", "80");
    const Run page =
        run(QStringLiteral("man"),
            {"--warnings", "-l", root.filePath("usr/share/man/man1/lanshi-receipt.1.gz")}, 60000, env);
    QCOMPARE(page.code, 0);
    QVERIFY2(page.errors.trimmed().isEmpty(), qPrintable(page.errors));
    for (const char* part : {"LANSHI-RECEIPT(1)", "--data", "--pdf", "--template", "--output", "--copies",
                             "--login", "~/.local/share/lanshi-receipt/Data", "/usr/share/lanshi-receipt/"})
        QVERIFY2(page.output.contains(QString::fromUtf8(part)), part);
}

void TestDebPackage::installedProgram_asAClerk_seedsTheOwnFolder_printsAPdf_writesNothingInstalled()
{
    const QDir scratch(m_scratch.path());
    const QString home = scratch.filePath("home");
    QVERIFY(QDir().mkpath(home));
    // As the superuser the home folder is handed to the ordinary account, which the program later
    // runs as and must be able to write there.
    if (::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(home).constData(), kOrdinaryAccountId, kOrdinaryAccountId) == 0);
    else
        qInfo() << "Not the superuser: the program runs as this account, an ordinary one";
    // The snapshot is taken before either run, so both runs are covered by the final comparison.
    const QStringList installed = filesBelow(m_root);

    // The environment starts empty, so only HOME, PATH, LANG and the sanitizer options reach the
    // program; HOME points at the fresh folder, so the data folder is made below it.
    QProcessEnvironment env;
    env.insert("HOME", home);
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("LANG", "C.UTF-8");
    // A sanitized build's program reads its options as every test's programs do.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
    const QString program = QDir(m_root).filePath("usr/bin/lanshi-receipt");
    const QString pdf = QDir(home).filePath("收据.pdf");
    const QStringList arguments{"--pdf", "PKG-001", "--template", kTemplate, "--output", pdf};

    // The first start makes the clerk's own data folder from what the package ships; the book
    // is new, so the receipt is not there yet.
    Run first = run(program, arguments, 120000, env, true);
    // The first run exits with 1 and names the missing receipt, yet must already have made the
    // data folder.
    QVERIFY2(first.code == 1, qPrintable(first.errors));
    QVERIFY2(first.errors.contains("PKG-001"), qPrintable(first.errors));
    const QDir data(QDir(home).filePath(".local/share/lanshi-receipt/Data"));
    QVERIFY(QFileInfo(data.filePath("Data.db")).isFile());
    QVERIFY(QFileInfo(data.filePath("Config.ini")).isFile());
    // The seeded templates must match those the package ships under usr/share.
    QCOMPARE(QDir(data.filePath("Template")).entryList({"*.fr3"}, QDir::Files, QDir::Name),
             QDir(QDir(m_root).filePath("usr/share/lanshi-receipt/Template"))
                 .entryList({"*.fr3"}, QDir::Files, QDir::Name));

    // A receipt stored in that book by the clerk's account, as the entry window stores it.
    const QString stored = RunInChild(
        [&]() -> QString {
            Database db(data.filePath("Data.db"));
            if (!db.open())
                return db.openError();
            EntryLines lines;
            // One line: 2 boxes at 12.5, amount 25, which is also the total in figures and in
            // capitals.
            lines[0] = {QStringLiteral("瓷砖"), QStringLiteral("箱"), QStringLiteral("2"),
                        MoneyText(12.5),        MoneyText(25),        {}};
            ReceiptEntryHeader h;
            h.receiptNO = QStringLiteral("PKG-001");
            h.date = QDate(2026, 12, 14);
            h.time = QTime(9, 0);
            h.totalText = MoneyText(25);
            h.totalBigText = AmountToCapitals(25);
            const Result<SavedReceipt> saved =
                AddReceipt(db, {data.filePath("Config.ini"), h.date}, h, lines);
            return saved.ok() ? QString() : saved.error();
        },
        ChildAccount::Ordinary);
    QVERIFY2(stored.isEmpty(), qPrintable(stored));

    // The second run finds PKG-001 and must exit with 0.
    const Run second = run(program, arguments, 120000, env, true);
    QVERIFY2(second.code == 0, qPrintable(second.errors));
    // pdftotext writes the PDF's text to standard output ("-"), which must hold the receipt number
    // and the product.
    const Run text = run(QStringLiteral("pdftotext"), {"-layout", pdf, "-"}, 60000);
    QVERIFY2(text.output.contains("PKG-001") && text.output.contains(QStringLiteral("瓷砖")),
             qPrintable(text.output));

    // Nothing below the installed folders changed.
    QCOMPARE(filesBelow(m_root), installed);
}

QTEST_GUILESS_MAIN(TestDebPackage)
#include "tst_debpackage.moc"
