/*
 * Runs a CUPS scheduler of the tests' own on a loopback port, with its settings, spool, logs and
 * one backend in a temporary folder. Start() builds the folder, tries ports until a server answers
 * and then points CUPS_SERVER and libcups at it; Stop() ends the process and puts the former
 * server back. Queues added in between print through the capture backend, a shell script that
 * writes each job into a file, which the Read functions then fetch. The calls that reach the
 * server take its address from m_server, which holds one only between a successful start and
 * Stop(). The fixture at the end wraps this around a test with one ready queue.
 */
#include "support/private_cupsd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <iostream>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace lx::test {
namespace {

// Tries PATH first, then fixed folders, because the PATH of a normal user often lacks the sbin
// folders where cupsd and lpadmin may live. Empty when neither search finds the program; callers
// take that as not installed.
QString FindProgram(const QString &name)
{
    const QStringList systemDirs = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                    QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin"),
                                    QStringLiteral("/usr/local/bin")};
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, systemDirs);
    return path;
}

// The folder holding daemon/cups-exec, which cupsd starts every backend through.
QString SystemServerBin()
{
    for (const char *dir : {"/usr/lib/cups", "/usr/libexec/cups", "/usr/local/lib/cups", "/usr/lib64/cups"}) {
        if (QFileInfo::exists(QString::fromLatin1(dir) + QStringLiteral("/daemon/cups-exec")))
            return QString::fromLatin1(dir);
    }
    return {};
}

// The CUPS data folder, known by its mime/mime.types; empty when there is none. The private server
// reads this folder in place, while its other folders are its own.
QString SystemDataDir()
{
    for (const char *dir : {"/usr/share/cups", "/usr/local/share/cups"}) {
        if (QFileInfo::exists(QString::fromLatin1(dir) + QStringLiteral("/mime/mime.types")))
            return QString::fromLatin1(dir);
    }
    return {};
}

// A loopback port nobody listens on right now. cupsd may still lose it to
// another process before it binds; Start() then tries another.
int FreeLoopbackPort()
{
    // Binding to port 0 lets the kernel choose a free port, and getsockname tells which one it
    // chose. The socket is closed again before returning, so that cupsd can bind the port itself.
    // 0 stands for failure.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Whether a TCP connection to the loopback port is accepted. No request is sent, so this shows
// that something listens there, not that a print request would succeed.
bool Answers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

// Replaces the file's content and sets its mode explicitly afterwards, so that the mode does not
// depend on the umask. error may be null.
bool WriteText(const QString &path, const QByteArray &text, QFile::Permissions permissions, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    f.close();
    f.setPermissions(permissions);
    return true;
}

// The device of every queue: copies the job (argv[6], else standard input)
// into the file named by the URI, as often as argv[4] asks for a file, and
// the job's options (argv[5]) into that file + ".options".
constexpr const char *CaptureBackend = R"(#!/bin/sh
# Without arguments CUPS asks for devices: there are none to list.
[ "$#" -eq 0 ] && exit 0
out="${DEVICE_URI#capture:}"
copies="${4:-1}"
[ -n "$6" ] || copies=1
: > "$out.part" || exit 1
i=0
while [ "$i" -lt "$copies" ]; do
  if [ -n "$6" ]; then cat "$6" >> "$out.part" || exit 1; else cat >> "$out.part" || exit 1; fi
  i=$((i + 1))
done
printf '%s\n' "$5" > "$out.options" || exit 1
# From the part file, before it takes the name: a test may remove the name
# between jobs, and a failed backend would leave the job held.
cat "$out.part" >> "$out.all" || exit 1
mv -f "$out.part" "$out" || exit 1
exit 0
)";

} // namespace

PrivateCupsd::PrivateCupsd() = default;

// Stopping comes first: the members are destroyed after this body, and with m_dir goes the folder
// the server works in.
PrivateCupsd::~PrivateCupsd()
{
    Stop();
}

QString PrivateCupsd::CupsdProgram()
{
    return FindProgram(QStringLiteral("cupsd"));
}

// Empty until Start() has made the folder. Stop() leaves the folder in place, so output files and
// logs can still be read after it.
QString PrivateCupsd::Folder() const
{
    return m_dir ? m_dir->path() : QString();
}

// Writes cupsd.conf and cups-files.conf into the folder, replacing those of an earlier attempt,
// since each attempt has another port. Except for DataDir, the paths set here lie below the
// folder, which keeps this server apart from an installed one.
bool PrivateCupsd::WriteConfiguration(int port, QString *error)
{
    const QString root = Folder();
    const QByteArray r = QFile::encodeName(root);
    QByteArray conf;
    conf += "LogLevel debug\n";
    // 0 turns log rotation off, so error_log keeps everything from the start for Log().
    conf += "MaxLogSize 0\n";
    conf += "Listen 127.0.0.1:" + QByteArray::number(port) + "\n";
    conf += "Browsing No\n";
    conf += "WebInterface No\n";
    conf += "DefaultAuthType None\n";
    conf += "<Location />\nOrder Allow,Deny\nAllow all\n</Location>\n";
    // With this order and no Deny line requests are allowed by default, and no authentication is
    // asked for, so lpadmin works without a password prompt.
    conf += "<Policy default>\n<Limit All>\nOrder Deny,Allow\n</Limit>\n</Policy>\n";
    if (!WriteText(root + QStringLiteral("/cupsd.conf"), conf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, error))
        return false;

    QByteArray files;
    files += "FileDevice Yes\n";
    files += "Printcap " + r + "/printcap\n";
    files += "ServerRoot " + r + "/root\n";
    files += "StateDir " + r + "/state\n";
    files += "CacheDir " + r + "/cache\n";
    files += "RequestRoot " + r + "/spool\n";
    files += "TempDir " + r + "/tmp\n";
    // The server's own program folder, filled by Start(): it holds the capture backend and a link
    // to cups-exec.
    files += "ServerBin " + r + "/bin\n";
    files += "DataDir " + QFile::encodeName(SystemDataDir()) + "\n";
    files += "AccessLog " + r + "/log/access_log\n";
    files += "ErrorLog " + r + "/log/error_log\n";
    files += "PageLog " + r + "/log/page_log\n";
    if (::getuid() != 0) {
        // cupsd refuses to run as root's User; a normal user runs it as
        // itself, with its own group as the administrators' group.
        const passwd *pw = ::getpwuid(::getuid());
        const group *gr = ::getgrgid(::getgid());
        if (pw)
            files += QByteArray("User ") + pw->pw_name + "\n";
        // The group is looked up on its own: if the system has no entry for it, both lines are
        // left out and cupsd uses its defaults.
        if (gr) {
            files += QByteArray("Group ") + gr->gr_name + "\n";
            files += QByteArray("SystemGroup ") + gr->gr_name + "\n";
        }
    }
    return WriteText(root + QStringLiteral("/cups-files.conf"), files,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, error);
}

// One attempt on a fresh port: writes the configuration, forks cupsd and waits until it answers or
// ends. error must not be null here; Start() sees to that. On success m_pid and m_server are set.
bool PrivateCupsd::StartOnce(QString *error)
{
    const int port = FreeLoopbackPort();
    if (port <= 0) {
        *error = QStringLiteral("no free loopback port");
        return false;
    }
    if (!WriteConfiguration(port, error))
        return false;

    // The strings are made before the fork. In a program with several threads the child may
    // inherit a locked allocator, so between fork and exec it makes system calls only.
    const QByteArray program = QFile::encodeName(CupsdProgram());
    const QByteArray conf = QFile::encodeName(Folder() + QStringLiteral("/cupsd.conf"));
    const QByteArray files = QFile::encodeName(Folder() + QStringLiteral("/cups-files.conf"));
    const QByteArray out = QFile::encodeName(Folder() + QStringLiteral("/log/cupsd.out"));
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = QStringLiteral("fork failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (pid == 0) {
        // The scheduler ends with the test program, even when that is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // id reveals that. Linux ties the signal to the thread that forked, so Start() belongs on
        // a thread that outlives the server.
        if (::getppid() != parent)
            ::_exit(127);
        // What cupsd prints before it opens its own log lands here, and Log() shows it. The file
        // is emptied at each attempt.
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        ::execl(program.constData(), program.constData(), "-f", "-c", conf.constData(), "-s", files.constData(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // With -f cupsd stays in the foreground, so this id is the server itself and can be waited for
    // and signalled.
    m_pid = pid;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Checked before the port, so that a server that ended is noticed within one round instead
        // of after 60 seconds. The status is the raw wait value: a failed exec, exit code 127,
        // shows as 32512 (127 * 256).
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The child is reaped and its id may be reused, so Stop() must not signal it any more.
            m_pid = -1;
            *error = QStringLiteral("cupsd ended at once (status %1)").arg(status);
            return false;
        }
        if (Answers(port)) {
            m_server = QStringLiteral("127.0.0.1:%1").arg(port);
            return true;
        }
        QThread::msleep(25);
    }
    *error = QStringLiteral("cupsd did not answer on port %1").arg(port);
    // Ends and reaps the silent server. This attempt has not set m_server, so on a first start
    // Stop() leaves CUPS_SERVER alone.
    Stop();
    return false;
}

// Returns true at once when the server already runs. Otherwise it checks what is installed, builds
// the folder and makes up to five attempts. On failure error holds the reason, that of the last
// attempt if several were made.
bool PrivateCupsd::Start(QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (Running())
        return true;
    if (CupsdProgram().isEmpty()) {
        *error = QStringLiteral("cupsd is not installed");
        return false;
    }
    const QString serverBin = SystemServerBin();
    if (serverBin.isEmpty() || SystemDataDir().isEmpty()) {
        *error = QStringLiteral("CUPS's daemon/cups-exec or mime.types not found");
        return false;
    }

    // A later start gets a new folder, and the former one is removed with its files, so paths from
    // queues added before are no longer valid.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lx-cupsd-XXXXXX"));
    if (!m_dir->isValid()) {
        *error = QStringLiteral("no temporary folder: %1").arg(m_dir->errorString());
        return false;
    }
    const QString root = Folder();
    // cupsd checks that its folders and programs are not writable by others;
    // as root it hands spool and cache to its group and needs to reach them.
    ::chmod(QFile::encodeName(root).constData(), 0755);
    // mkpath would make the parents by itself, but "bin" is listed too so that it gets its chmod
    // like the rest, whatever the umask.
    for (const char *sub : {"spool", "cache", "state", "log", "tmp", "root", "bin", "bin/backend", "bin/filter", "bin/daemon"}) {
        if (!QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub))) {
            *error = QStringLiteral("cannot create %1 in %2").arg(QLatin1String(sub), root);
            return false;
        }
        ::chmod(QFile::encodeName(root + QLatin1Char('/') + QLatin1String(sub)).constData(), 0755);
    }
    if (!QFile::link(serverBin + QStringLiteral("/daemon/cups-exec"), root + QStringLiteral("/bin/daemon/cups-exec"))) {
        *error = QStringLiteral("cannot link cups-exec");
        return false;
    }
    // Mode 0700: when cupsd runs as root it runs the backend as root too, so
    // the backend can write the test's files; as a user it runs as that user.
    if (!WriteText(root + QStringLiteral("/bin/backend/capture"), CaptureBackend,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, error))
        return false;

    // Saved before the first change. qgetenv gives an empty value both for an unset and for an
    // empty variable, so whether it was set is kept separately.
    m_hadPreviousServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_previousServer = qgetenv("CUPS_SERVER");
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (StartOnce(error)) {
            // The variable reaches programs started later and libcups in other threads;
            // cupsSetServer covers this thread, where libcups may already have settled on a
            // server. libcups keeps that choice per thread.
            qputenv("CUPS_SERVER", m_server.toUtf8());
            cupsSetServer(m_server.toUtf8().constData());
            return true;
        }
        // The start of StartOnce()'s message decides: a server that ended may have lost its port
        // to another process, so a new port is worth a try. After other failures, such as a silent
        // server, the loop stops.
        if (!error->startsWith(QStringLiteral("cupsd ended at once")))
            break;
    }
    return false;
}

// Asks the server to end, and kills it if it is still there after 15 seconds. Either way it is
// reaped, so no zombie stays. A second call finds m_pid at -1 and m_server empty, and does
// nothing.
void PrivateCupsd::Stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        bool ended = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                ended = true;
                break;
            }
            QThread::msleep(20);
        }
        if (!ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    // A set m_server means that Start() changed the environment, so only then is it put back: to
    // the old value, or to unset if there was none.
    if (!m_server.isEmpty()) {
        if (m_hadPreviousServer)
            qputenv("CUPS_SERVER", m_previousServer);
        else
            qunsetenv("CUPS_SERVER");
        // Null makes libcups drop the private address and go back to its default.
        cupsSetServer(nullptr);
        m_server.clear();
    }
}

bool PrivateCupsd::Lpadmin(const QStringList &args, QString *output)
{
    return RunAdmin(QStringLiteral("lpadmin"), args, output);
}

bool PrivateCupsd::RefuseJobs(const QString &queue, bool refuse, QString *output)
{
    return RunAdmin(refuse ? QStringLiteral("cupsreject") : QStringLiteral("cupsaccept"), {queue}, output);
}

// Runs a CUPS command-line tool against the private server and waits up to 60 seconds. output may
// be null; otherwise it gets the tool's normal and error output together, or the reason when the
// tool is not installed.
bool PrivateCupsd::RunAdmin(const QString &program, const QStringList &args, QString *output)
{
    const QString tool = FindProgram(program);
    if (tool.isEmpty()) {
        if (output)
            *output = program + QStringLiteral(" is not installed (cups-client)");
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set explicitly, so that the tool changes the private server even if the test has altered
    // CUPS_SERVER in its own environment.
    env.insert(QStringLiteral("CUPS_SERVER"), m_server);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    const bool finished = p.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    // All three are needed: finished is false on a timeout or a failed start, and the exit code
    // means something only after a normal exit. A tool still running is killed when p is
    // destroyed.
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Adds a queue that prints through the capture backend and returns the file its jobs go to, or an
// empty string on failure. Without outFile, a queue "labels" writes to labels.prn in the server's
// folder.
QString PrivateCupsd::AddRawQueue(const QString &name, QString *error, const QString &outFile)
{
    const QString file = outFile.isEmpty() ? Folder() + QLatin1Char('/') + name + QStringLiteral(".prn") : outFile;
    QString output;
    // -E must come after -p: there it enables the queue and lets it accept jobs, while before it
    // would ask for encryption. The raw model passes the job on unfiltered, so the file holds the
    // bytes as submitted.
    if (!Running() || !Lpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                QStringLiteral("capture:") + file, QStringLiteral("-m"), QStringLiteral("raw")},
                               &output)) {
        if (error)
            *error = QStringLiteral("lpadmin could not add %1: %2").arg(name, output);
        return {};
    }
    return file;
}

bool PrivateCupsd::RemoveQueue(const QString &name, QString *error)
{
    QString output;
    const bool ok = Running() && Lpadmin({QStringLiteral("-x"), name}, &output);
    if (!ok && error)
        *error = QStringLiteral("lpadmin could not remove %1: %2").arg(name, output);
    return ok;
}

// Polls until the server has no active job in any queue, of any user. Held jobs count as active,
// so one that is stuck makes this run to the timeout and return false.
bool PrivateCupsd::WaitUntilIdle(int timeoutMs) const
{
    if (!Running())
        return false;
    http_t *http = httpConnect2("127.0.0.1", m_server.section(QLatin1Char(':'), 1).toInt(), nullptr, AF_INET,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
    if (!http)
        return false;
    bool idle = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The test at the end makes sure of one query even with a timeout of 0. A failed query gives
    // -1, which is not taken for idle but tried again; it is turned into 0 for cupsFreeJobs.
    do {
        cups_job_t *jobs = nullptr;
        const int n = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n > 0 ? n : 0, jobs);
        if (n == 0) {
            idle = true;
            break;
        }
        QThread::msleep(25);
    } while (std::chrono::steady_clock::now() < deadline);
    httpClose(http);
    return idle;
}

// Counts the jobs that ended successfully in the queue, or in all queues when the name is empty.
// -1 means that the server does not run or could not be asked, as opposed to 0 for no such jobs.
int PrivateCupsd::CompletedJobs(const QString &queue) const
{
    if (!Running())
        return -1;
    http_t *http = httpConnect2("127.0.0.1", m_server.section(QLatin1Char(':'), 1).toInt(), nullptr, AF_INET,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
    if (!http)
        return -1;
    cups_job_t *jobs = nullptr;
    const QByteArray q = queue.toUtf8();
    const int n = cupsGetJobs2(http, &jobs, queue.isEmpty() ? nullptr : q.constData(), 0, CUPS_WHICHJOBS_COMPLETED);
    int completed = 0;
    // The list of completed jobs also holds cancelled and aborted ones: of three ended jobs with
    // one cancelled, this counts 2.
    for (int i = 0; i < n; ++i)
        completed += jobs[i].state == IPP_JSTATE_COMPLETED ? 1 : 0;
    cupsFreeJobs(n > 0 ? n : 0, jobs);
    httpClose(http);
    return n < 0 ? -1 : completed;
}

// Empty both for a missing file and for an empty one. The backend moves the finished file into
// place, so a file found here holds a whole job.
QByteArray PrivateCupsd::ReadOutput(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The backend appends each job to this file, while the file without ".all" holds the latest job
// alone.
QByteArray PrivateCupsd::ReadAllOutput(const QString &file)
{
    return ReadOutput(file + QStringLiteral(".all"));
}

// The options of the latest job; trimming removes the line end that the backend's printf adds.
QString PrivateCupsd::ReadJobOptions(const QString &file)
{
    return QString::fromUtf8(ReadOutput(file + QStringLiteral(".options"))).trimmed();
}

// The last maxLines lines of cupsd's own output and of its error log, each under a heading; a file
// that cannot be opened is left out. The empty piece after a final line end counts as a line: of
// "a", "b" and a line end, a limit of 2 keeps "b" and the empty piece.
QString PrivateCupsd::Log(int maxLines) const
{
    QString text;
    for (const char *name : {"log/cupsd.out", "log/error_log"}) {
        QFile f(Folder() + QLatin1Char('/') + QLatin1String(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'));
        if (lines.size() > maxLines)
            lines = lines.mid(lines.size() - maxLines);
        text += QStringLiteral("---- %1\n").arg(QLatin1String(name)) + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return text;
}

// Skips the test where cupsd is not installed, but fails it when an installed one does not start.
// GoogleTest makes a new fixture for each test, so each gets its own server and folder.
void PrivateCupsdTest::SetUp()
{
    if (PrivateCupsd::CupsdProgram().isEmpty())
        GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon); the CUPS tests need it";
    QString error;
    if (!cupsd.Start(&error))
        FAIL() << "private cupsd did not start: " << error.toStdString();
    labelsFile = cupsd.AddRawQueue(QStringLiteral("labels"), &error, cupsd.Folder() + QStringLiteral("/out.prn"));
    ASSERT_FALSE(labelsFile.isEmpty()) << error.toStdString();
}

void PrivateCupsdTest::TearDown()
{
    // GoogleTest calls this after a failed or skipped SetUp() too, when there may be no folder
    // yet. The log has to be printed now, since the folder goes when the fixture is destroyed.
    if (HasFailure() && !cupsd.Folder().isEmpty())
        std::cerr << "==== log of the private cupsd in " << cupsd.Folder().toStdString() << "\n"
                  << cupsd.Log().toStdString() << std::flush;
    cupsd.Stop();
}

} // namespace lx::test
