#pragma once
// A CUPS scheduler of the test's own: cupsd -f with its own configuration,
// spool, cache, state and logs in a temporary folder, listening on a free
// loopback port, run as the user running the tests. CUPS_SERVER (and the
// calling thread's libcups server) point at it while it runs, so the code
// under test prints to it through the ordinary CUPS client paths.
//
// Queues are raw queues whose jobs land byte for byte in a file of the
// temporary folder. CUPS 2.4 writes nothing to a file: device when no filter
// runs (a raw queue, or a raw job on a driver queue), so the device is a
// small backend in the scheduler's private ServerBin that copies each job
// into the file named by its URI ("capture:<file>").
//
// Tests use PrivateCupsdTest (below) or own a PrivateCupsd themselves.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <sys/types.h>

#include <gtest/gtest.h>

class QTemporaryDir;

namespace lx::test {

class PrivateCupsd {
public:
    PrivateCupsd();
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd &) = delete;
    PrivateCupsd &operator=(const PrivateCupsd &) = delete;

    // The cupsd program, or empty when CUPS's scheduler is not installed.
    static QString CupsdProgram();

    // Writes the configuration, starts cupsd and waits until it answers;
    // points CUPS_SERVER at it. False with the reason in *error (and the
    // scheduler's log in Log()).
    bool Start(QString *error);
    // Stops cupsd by its process id and puts CUPS_SERVER back.
    void Stop();
    bool Running() const { return m_pid > 0; }

    // "127.0.0.1:<port>"
    QString Server() const { return m_server; }
    // The temporary folder holding everything of this scheduler.
    QString Folder() const;

    // Adds an enabled raw queue (lpadmin -p <name> -E -v capture:<file> -m raw)
    // whose jobs land in <folder>/<name>.prn, or in outFile when given.
    // Returns the file, empty on failure (reason in *error).
    QString AddRawQueue(const QString &name, QString *error = nullptr, const QString &outFile = {});
    // lpadmin -x <name>.
    bool RemoveQueue(const QString &name, QString *error = nullptr);
    // Runs lpadmin with args against this scheduler; output in *output.
    bool Lpadmin(const QStringList &args, QString *output = nullptr);
    // cupsreject / cupsaccept: the queue refuses new jobs, or takes them again.
    bool RefuseJobs(const QString &queue, bool refuse, QString *output = nullptr);

    // Waits until no job of the scheduler is pending or printing; false when
    // jobs are still active after timeoutMs.
    bool WaitUntilIdle(int timeoutMs = 30000) const;
    // Number of completed jobs of queue (all queues when empty).
    int CompletedJobs(const QString &queue = {}) const;

    // What the queue's file holds (empty when nothing arrived).
    static QByteArray ReadOutput(const QString &file);
    // Every job the queue's file held, in the order they were printed.
    static QByteArray ReadAllOutput(const QString &file);
    // The options the last job of that file was printed with, as the
    // scheduler handed them to the device ("name=value ...").
    static QString ReadJobOptions(const QString &file);

    // The scheduler's error log (its last maxLines lines).
    QString Log(int maxLines = 400) const;

private:
    // Runs an administration program of CUPS against this scheduler.
    bool RunAdmin(const QString &program, const QStringList &args, QString *output);
    bool WriteConfiguration(int port, QString *error);
    bool StartOnce(QString *error);

    std::unique_ptr<QTemporaryDir> m_dir;
    pid_t m_pid = -1;
    QString m_server;
    QByteArray m_previousServer;
    bool m_hadPreviousServer = false;
};

// A fixture with a running private scheduler and the queue "labels" whose
// jobs land in labelsFile. Skips only when cupsd is not installed; any other
// failure to start fails the test. A failed test shows cupsd's log.
class PrivateCupsdTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    PrivateCupsd cupsd;
    QString labelsFile;
};

} // namespace lx::test
