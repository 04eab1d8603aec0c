// The end of a run of the real program: the automatic backup when the system asks it to stop,
// after a run that was killed, and none when nothing changed.
#include "TestFolder.h"
#include "core/auth/DirectLogin.h"
#include "core/backup/AutoBackup.h"
#include "core/data/Database.h"
#include "core/data/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace lanshi;
using lanshi::test::TestFolder;

class TestProgramEnd final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void killedRun_isBackedUpAtTheNextEnd();

private:
    /// Starts the program and waits until it holds its data folder (the lock names its process);
    /// from then on a stop request ends it the ordinary way.
    bool start(QProcess& program);
    QStringList automaticBackups() const;

    std::unique_ptr<TestFolder> m_folder;
    QTemporaryDir m_backups;
    QString m_program;
};

void TestProgramEnd::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_program = QDir(m_folder->paths().programDir()).filePath("lanshi-receipt");
    QVERIFY(QFile::copy(QStringLiteral(LANSHI_PROGRAM), m_program));
    QVERIFY(WriteSetting(m_folder->config(), Settings::BackupFolder, m_backups.path()).ok());
    Database db(m_folder->paths().databaseFile());
    QVERIFY(db.open());
    QVERIFY(SetDirectLogin(db, true).ok());
}

bool TestProgramEnd::start(QProcess& program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(m_program, {});
    if (!program.waitForStarted())
        return false;
    QFile lock(m_folder->paths().lockFile());
    const QByteArray pid = QByteArray::number(program.processId());
    const bool locked = QTest::qWaitFor(
        [&] {
            const bool ours = lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == pid;
            lock.close();
            return ours;
        },
        20000);
    // The program listens for the stop request before it takes the lock.
    return locked && program.state() == QProcess::Running;
}

QStringList TestProgramEnd::automaticBackups() const
{
    QStringList names;
    for (const BackupFile& b : ListBackups(m_backups.path()))
        if (b.automatic())
            names << b.path;
    return names;
}

void TestProgramEnd::killedRun_isBackedUpAtTheNextEnd()
{
    // A run that ends by a crash leaves its lock behind, and with it changes no backup took.
    QProcess crashed;
    QVERIFY(start(crashed));
    crashed.kill();
    QVERIFY(crashed.waitForFinished());
    QVERIFY(QFileInfo::exists(m_folder->paths().lockFile()));
    QVERIFY(automaticBackups().isEmpty());

    // The next run ends the ordinary way when the system asks it to stop, and backs up.
    QProcess next;
    QVERIFY(start(next));
    ::kill(pid_t(next.processId()), SIGTERM);
    QVERIFY(next.waitForFinished(30000));
    QCOMPARE(next.exitStatus(), QProcess::NormalExit);
    QCOMPARE(next.exitCode(), 0);
    QCOMPARE(automaticBackups().size(), 1);
    QVERIFY(!ReadSetting(m_folder->config(), Settings::BackupPending));
    QVERIFY(!QFileInfo::exists(m_folder->paths().lockFile()));
    Database copy(automaticBackups().constFirst());
    QVERIFY(copy.open());
    QCOMPARE(copy.GetStringList(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});

    // A run that changes nothing adds no backup.
    QProcess quiet;
    QVERIFY(start(quiet));
    ::kill(pid_t(quiet.processId()), SIGTERM);
    QVERIFY(quiet.waitForFinished(30000));
    QCOMPARE(quiet.exitCode(), 0);
    QCOMPARE(automaticBackups().size(), 1);
    QVERIFY(!ReadSetting(m_folder->config(), Settings::BackupPending));
}

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_programend.moc"
