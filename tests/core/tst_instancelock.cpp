/*
 * Checks that an InstanceLock on the lock file refuses a second holder while the first lives, can
 * be taken again once the first is gone, is taken over after a process that held it has ended
 * without releasing it, and reports Unavailable when its folder is missing.
 */
#include "TestFolder.h"
#include "core/data/InstanceLock.h"

#include <QDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace lanshi;
using lanshi::test::TestFolder;

class TestInstanceLock : public QObject {
    Q_OBJECT
private slots:
    void secondProgram_isRefusedUntilFirstEnds();
    void lockOfEndedProgram_isTakenOver();
    void missingDataFolder_isUnavailable();
};

void TestInstanceLock::secondProgram_isRefusedUntilFirstEnds()
{
    TestFolder folder(false);
    // Held in a unique_ptr so the first lock can be destroyed at a chosen point with reset.
    auto first = std::make_unique<InstanceLock>(folder.paths().lockFile());
    QCOMPARE(first->acquire(), InstanceLock::Outcome::Acquired);
    {
        InstanceLock second(folder.paths().lockFile());
        QCOMPARE(second.acquire(), InstanceLock::Outcome::AlreadyRunning);
    }
    first.reset();
    InstanceLock third(folder.paths().lockFile());
    QCOMPARE(third.acquire(), InstanceLock::Outcome::Acquired);
}

void TestInstanceLock::lockOfEndedProgram_isTakenOver()
{
    TestFolder folder(false);
    // A child process takes the lock and dies without giving it back, as after a crash.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        InstanceLock lock(folder.paths().lockFile());
        const bool taken = lock.acquire() == InstanceLock::Outcome::Acquired;
        // _exit ends the child without running destructors, so the lock object is never released,
        // as in a crash.
        _exit(taken ? 0 : 1);
    }
    int status = -1;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The lock file is still there, so the takeover cannot rest on the file being missing.
    QVERIFY(QFile::exists(folder.paths().lockFile()));

    InstanceLock lock(folder.paths().lockFile());
    QCOMPARE(lock.acquire(), InstanceLock::Outcome::Acquired);
}

void TestInstanceLock::missingDataFolder_isUnavailable()
{
    TestFolder folder(false);
    QVERIFY(QDir(folder.paths().dataDir()).removeRecursively());
    InstanceLock lock(folder.paths().lockFile());
    // With no folder to hold the lock file, the result is Unavailable rather than AlreadyRunning.
    QCOMPARE(lock.acquire(), InstanceLock::Outcome::Unavailable);
}

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
