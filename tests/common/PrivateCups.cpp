/*
 * Runs a private CUPS print server for tests. It lays out a temporary folder, writes the server's
 * configuration there and starts cupsd in the foreground. It then waits until the server answers
 * and adds a queue that prints to a file in the folder through the PDF printer driver. Client
 * tools get CUPS_SERVER set to the folder's socket, so they reach only this server. Each failing
 * step leaves a message in m_error, and run also overwrites m_error with each tool's standard
 * error. The destructor stops the daemon.
 */
#include "PrivateCups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>

namespace lanshi::test {

namespace {

bool writeFile(const QString& file, const QString& text)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

// The XXXXXX tail is replaced by a unique suffix, so separate test processes each get their own
// server folder.
PrivateCups::PrivateCups() : m_dir(QDir::tempPath() + QStringLiteral("/lanshi-cups-XXXXXX")) {}

PrivateCups::~PrivateCups()
{
    // The daemon first gets SIGTERM so it can stop in order. It is killed only if it has not ended
    // after 5 seconds.
    if (m_daemon.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_daemon.processId()), SIGTERM);
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(2000);
        }
    }
}

QString PrivateCups::path(const QString& name) const
{
    return m_dir.filePath(name);
}

QString PrivateCups::socket() const
{
    return path(QStringLiteral("cups.sock"));
}

QString PrivateCups::jobFile() const
{
    return path(QStringLiteral("out/job.pdf"));
}

QString PrivateCups::installedPpd()
{
    return QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
}

bool PrivateCups::writePpd()
{
    // The PDF printer's description takes custom page sizes (the generic sample driver turns a
    // custom size into its default paper). One line more makes the queue hand on PDF after the
    // page-size filter instead of PostScript, so that the job's text can still be read.
    QFile in(installedPpd());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = in.readAll();
    // The extra filter line is inserted just before *PCFileName:, inside the PPD's header. A PPD
    // without that keyword counts as missing.
    const qsizetype at = text.indexOf("*PCFileName:");
    if (at < 0)
        return false;
    text.insert(at, "*cupsFilter: \"application/vnd.cups-pdf 0 -\"\n");
    QFile out(path(QStringLiteral("pdf-printer.ppd")));
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
}

QString PrivateCups::log() const
{
    QFile f(path(QStringLiteral("log/error_log")));
    // Only the last 2000 bytes are returned. A missing or unreadable log gives an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(2000)) : QString();
}

bool PrivateCups::start()
{
    const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("临时目录无法创建");
        return false;
    }
    if (!QFileInfo(cupsd).isExecutable()) {
        m_error = QStringLiteral("找不到 %1：请先运行 scripts/install-deps.sh 安装 cups").arg(cupsd);
        return false;
    }
    // cups-files.conf names these folders, and they must exist before cupsd starts.
    for (const char* folder : {"spool", "cache", "state", "tmp", "log", "out", "ppd"})
        QDir(m_dir.path()).mkpath(QLatin1String(folder));
    // Filters run as the daemon's unprivileged user: they must be able to write the temporary
    // and the output folders.
    for (const char* folder : {"tmp", "out"})
        QFile::setPermissions(path(QLatin1String(folder)), QFileDevice::Permissions(0x7777));
    // In Qt's flags, 0x7777 gives everyone read, write and pass-through. 0x7755 gives the owner
    // everything and others read and pass-through, so the daemon's user can reach tmp and out.
    QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7755));

    const QString dir = m_dir.path();
    // cupsd listens only on the socket in the private folder, with the web interface, browsing and
    // authentication off. Every location is open, so lpadmin works without a password.
    const QString cupsdConf =
        QStringLiteral("Listen %1/cups.sock\n"
                       "LogLevel warn\n"
                       "WebInterface No\n"
                       "Browsing No\n"
                       "DefaultAuthType None\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                       "  </Limit>\n</Policy>\n")
            .arg(dir);
    const QString filesConf = QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                             "StateDir %1/state\nTempDir %1/tmp\n"
                                             "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                             "PageLog %1/log/page_log\nFileDevice Yes\n"
                                             "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
                                  .arg(dir);
    if (!writeFile(path(QStringLiteral("cupsd.conf")), cupsdConf) ||
        !writeFile(path(QStringLiteral("cups-files.conf")), filesConf)) {
        m_error = QStringLiteral("CUPS 配置文件无法写入");
        return false;
    }

    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so QProcess owns it and the destructor can stop it. -c and
    // -s point cupsd at the two files just written.
    m_daemon.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
                           QStringLiteral("-s"), path(QStringLiteral("cups-files.conf"))});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("cupsd 无法启动: ") + m_daemon.errorString();
        return false;
    }
    // Up once its socket takes connections.
    const QDeadlineTimer deadline(10000);
    bool listening = false;
    // Polls every 50 ms for up to 10 seconds and gives up early if cupsd exits. The socket file is
    // not enough on its own: lpstat -r must also report a running scheduler, and run sets LC_ALL=C
    // so that wording stays fixed.
    while (!deadline.hasExpired() && m_daemon.state() == QProcess::Running) {
        if (QFileInfo::exists(socket()) &&
            run(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QLatin1String("is running"))) {
            listening = true;
            break;
        }
        QThread::msleep(50);
    }
    if (!listening) {
        // The message includes the daemon's merged output and the tail of its log.
        m_error = QStringLiteral("cupsd 没有在 %1 上监听。输出: %2 日志: %3")
                      .arg(socket(), QString::fromUtf8(m_daemon.readAll()), log());
        return false;
    }
    if (!writePpd()) {
        m_error = QStringLiteral("找不到 %1：请先运行 scripts/install-deps.sh 安装 printer-driver-cups-pdf")
                      .arg(installedPpd());
        return false;
    }
    return addQueue(queueName());
}

bool PrivateCups::addQueue(const QString& name)
{
    int exitCode = -1;
    run(QStringLiteral("lpadmin"),
        {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
         QStringLiteral("file://") + jobFile(), QStringLiteral("-P"),
         path(QStringLiteral("pdf-printer.ppd"))},
        &exitCode);
    if (exitCode != 0) {
        m_error = QStringLiteral("打印队列无法添加: ") + m_error + log();
        return false;
    }
    return true;
}

QString PrivateCups::run(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // Each tool gets 20 seconds. On a timeout the process is killed, the exit code becomes -1 and
    // the output is empty.
    if (!process.waitForFinished(20000)) {
        m_error = program + QStringLiteral(" 没有结束: ") + process.errorString();
        process.kill();
        process.waitForFinished(2000);
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    m_error = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool PrivateCups::waitForJob(int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    while (!deadline.hasExpired()) {
        const QString pending = run(QStringLiteral("lpstat"), {QStringLiteral("-o")});
        const QFileInfo out(jobFile());
        // The job counts as done only when lpstat -o lists nothing pending and the output file
        // exists with at least one byte. Each round costs one lpstat run plus 100 ms. On a
        // timeout, m_error gets the log tail.
        if (pending.trimmed().isEmpty() && out.exists() && out.size() > 0)
            return true;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("打印任务在期限内没有写出 %1。日志: %2").arg(jobFile(), log());
    return false;
}

} // namespace lanshi::test
