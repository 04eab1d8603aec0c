#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace lanshi::test {

/// A folder on a disk of a few hundred KB that a test can fill up and make read-only.
///
/// Where the machine lets the test mount (the superuser in a container that allows it), the folder
/// is a tmpfs of that size of the test's own: writes fail with ENOSPC once it is full. Elsewhere
/// (or with the environment variable LANSHI_TEST_DISK=limit) it is an ordinary folder, and a full
/// disk is a limit on the size of every file the process writes (RLIMIT_FSIZE with SIGXFSZ
/// ignored): a write past it fails with EFBIG. The limit holds for the whole process, so the core
/// tests meet the full disk in a child (RunInChild). way() says which ran, for the test's log.
class SmallDisk final {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isValid() const { return m_valid; }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString way() const;

    /// From now on the files on the disk can grow only as far as its size allows: nothing to do
    /// on the tmpfs; else no file of this process may grow beyond the size.
    bool limitToSize();
    /// From now on nothing more fits: the tmpfs is filled to its last byte; else no file of this
    /// process may grow at all.
    bool fill();
    /// Undoes fill() and limitToSize().
    void makeRoom();

    /// Makes the whole disk read-only (true) or writable again; only where it is mounted, and only
    /// while no file on it is open for writing.
    bool setReadOnly(bool readOnly);

private:
    bool keepLimit(qint64 before);

    QTemporaryDir m_dir;
    qint64 m_bytes;
    bool m_valid = false;
    bool m_mounted = false;
    std::optional<qint64> m_limitBefore; ///< the file size limit to go back to (-1: none)
};

} // namespace lanshi::test
