#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace lanshi::test {

/// A print system of the test's own: a CUPS daemon with its configuration, spool and socket in
/// a temporary folder, and one queue whose device is a file, so that the system's printers are
/// never touched. The daemon is stopped by its process id when the object goes.
class PrivateCups final {
public:
    PrivateCups();
    ~PrivateCups();

    /// Starts the daemon and adds the queue; false with the reason in error() when it cannot.
    bool start();
    QString error() const { return m_error; }

    /// Adds another queue writing to the same job file; false with the reason in error().
    bool addQueue(const QString& name);

    /// The socket clients reach the daemon through (CUPS_SERVER).
    QString socket() const;
    /// The queue's name.
    static QString queueName() { return QStringLiteral("lanshi_test"); }
    /// The file the queue writes each job to: PDF, at the page size the queue chose.
    QString jobFile() const;
    /// Waits until no queue has a job left and the job file is written; false after the
    /// deadline, with the reason in error().
    bool waitForJob(int deadlineMs);

    /// Runs one of the CUPS commands against this daemon; its output, or empty with error() set.
    QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr);

private:
    QString path(const QString& name) const;
    static QString installedPpd();
    bool writePpd();
    QString log() const;

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_error;
};

} // namespace lanshi::test
