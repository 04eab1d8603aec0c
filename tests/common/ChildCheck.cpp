/*
 * Runs a test check in a forked child, which can first drop to the ordinary account, and passes
 * the check's text answer back through a pipe. It also prepares folders so that such a child can
 * reach them. The parent reads the pipe to its end before reaping the child, so a long answer
 * cannot fill the pipe and stall the child.
 */
#include "ChildCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lanshi::test {

namespace {

QString changeAccount(ChildAccount account)
{
    // Only the superuser can switch accounts. Supplementary groups are cleared and the group is
    // set before the user, because after setuid the process can no longer change its group. A
    // child that is not running as the superuser keeps its account.
    if (account == ChildAccount::Ordinary && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryAccountId) != 0 ||
         ::setuid(kOrdinaryAccountId) != 0))
        return QStringLiteral("cannot become the ordinary account");
    return {};
}

} // namespace

QString RunInChild(const std::function<QString()>& check, ChildAccount account)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("pipe failed");
    const pid_t child = ::fork();
    if (child < 0)
        return QStringLiteral("fork failed");
    if (child == 0) {
        ::close(channel[0]);
        QString answer = changeAccount(account);
        if (answer.isEmpty())
            answer = check();
        // The answer goes back even when no file may grow any more: a pipe is no file.
        const QByteArray bytes = answer.toUtf8();
        qsizetype sent = 0;
        // After a short write, sending resumes where it stopped. An error or a zero-byte write
        // stops the loop, and the parent then receives a truncated answer.
        while (sent < bytes.size()) {
            const ssize_t n = ::write(channel[1], bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        ::close(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    // Reads until end of file, which comes once the child closes its end. This works only because
    // the parent closed its own write end first.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        answer.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return QStringLiteral("the child ended by signal %1").arg(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child ended with code %1").arg(WEXITSTATUS(status));
    return QString::fromUtf8(answer);
}

bool GiveToOrdinaryAccount(const QString& folder)
{
    // Without the superuser, chown to another account is impossible, so nothing is changed and
    // true is returned.
    if (::geteuid() != 0)
        return true;
    const auto give = [](const QString& path) {
        return ::chown(QFile::encodeName(path).constData(), kOrdinaryAccountId, kOrdinaryAccountId) == 0;
    };
    bool ok = give(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = give(it.next()) && ok;
    // The folders above, up to the shared temporary folder, are passed through, not read.
    const QString top = QDir::cleanPath(QDir::tempPath());
    // For /tmp/t/a/b this adds execute-for-others to /tmp/t/a and /tmp/t. The loop stops at /tmp,
    // which is left unchanged.
    for (QString above = QFileInfo(folder).absolutePath(); above.startsWith(top + QLatin1Char('/'));
         above = QFileInfo(above).absolutePath()) {
        ok = QFile::setPermissions(above, QFileInfo(above).permissions() | QFile::ExeOther) && ok;
    }
    return ok;
}

} // namespace lanshi::test
