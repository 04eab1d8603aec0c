/*
 * Gives a test a small disk in one of two ways. When the mount succeeds, it is a tmpfs mounted
 * over a temporary folder. Otherwise it is a process-wide RLIMIT_FSIZE. fill() and limitToSize()
 * act on whichever is in force. keepLimit() records only the first limit replaced, so makeRoom()
 * restores the original even after several calls. The destructor calls makeRoom() before
 * unmounting.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace lanshi::test {

namespace {

const char* kFiller = ".filler";

QByteArray mountOptions(qint64 bytes)
{
    // For 300 KB this gives "size=307200,mode=0755".
    return "size=" + QByteArray::number(bytes) + ",mode=0755";
}

/// Sets this process's limit on the size of a file it writes (-1: none); the limit it had
/// before, or -2 when it cannot be set.
qint64 setFileSizeLimit(qint64 bytes)
{
    // Without this, a write past the limit would kill the process; with SIGXFSZ ignored, the write
    // fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return -2;
    // An unlimited limit is reported as -1, which the caller can hand back to restore it.
    const qint64 before = limit.rlim_cur == RLIM_INFINITY ? -1 : qint64(limit.rlim_cur);
    // A negative size restores the hard maximum. For example, a limit that was unlimited comes
    // back as -1 and is set back to rlim_max.
    limit.rlim_cur = bytes < 0 ? limit.rlim_max : rlim_t(bytes);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? before : -2;
}

} // namespace

SmallDisk::SmallDisk(qint64 bytes) : m_bytes(bytes)
{
    if (!m_dir.isValid())
        return;
    m_valid = true;
    // With this variable the disk stays valid but unmounted, so every operation takes the
    // file-size-limit path.
    if (qgetenv("LANSHI_TEST_DISK") == "limit")
        return;
    // Mounting fails without the privilege, leaving m_mounted false and the limit as the fallback.
    m_mounted = ::mount("lanshi-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                        MS_NOSUID | MS_NODEV, mountOptions(bytes).constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // The filler file is removed or the old limit is restored before the folder goes, so later
    // writes by the process are not blocked.
    makeRoom();
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString SmallDisk::way() const
{
    return m_mounted ? QStringLiteral("a tmpfs of %1 KB mounted at %2").arg(m_bytes / 1024).arg(path())
                     : QStringLiteral("a file size limit of %1 KB (RLIMIT_FSIZE, writes fail with EFBIG); "
                                      "no tmpfs could be mounted or LANSHI_TEST_DISK=limit")
                           .arg(m_bytes / 1024);
}

bool SmallDisk::keepLimit(qint64 before)
{
    if (before == -2)
        return false;
    // fill() after limitToSize() keeps the original limit rather than the size limit set in
    // between.
    if (!m_limitBefore)
        m_limitBefore = before;
    return true;
}

bool SmallDisk::limitToSize()
{
    if (m_mounted)
        return true;
    return keepLimit(setFileSizeLimit(m_bytes));
}

bool SmallDisk::fill()
{
    if (!m_mounted) {
        // A limit of 0 makes any write that grows a file fail.
        return keepLimit(setFileSizeLimit(0));
    }
    const int fd = ::open(QFile::encodeName(QDir(path()).filePath(QLatin1String(kFiller))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    // Block by block, then in ever smaller pieces: nothing is left.
    const QByteArray block(4096, 'f');
    // Each size from 4096 down to 1 is written until a write falls short, so space smaller than a
    // block is filled too.
    for (qsizetype size = block.size(); size > 0; size /= 2) {
        while (::write(fd, block.constData(), size_t(size)) == size) {
        }
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

void SmallDisk::makeRoom()
{
    if (m_mounted)
        QFile::remove(QDir(path()).filePath(QLatin1String(kFiller)));
    else if (m_limitBefore)
        setFileSizeLimit(*m_limitBefore);
    // Clearing the saved limit lets the next fill() or limitToSize() record the limit in force at
    // that time.
    m_limitBefore.reset();
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    if (!m_mounted)
        return false;
    // The remount repeats the size options so that the disk keeps its size.
    return ::mount("lanshi-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                   MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0),
                   mountOptions(m_bytes).constData()) == 0;
}

} // namespace lanshi::test
