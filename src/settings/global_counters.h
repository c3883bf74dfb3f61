#pragma once
// Global counters: running numbers that outlive a job, one INI file per
// counter (Folder/Name.ini), shared between workstations through the file
// system.
//
// Counter files are read straight from disk on every read (no cache may hide
// another workstation's write) and replaced as a whole through a temporary
// file. An output holds each counter it reads locked from the read through
// the write-back (GlobalCounterOutput), so that no number is issued twice.
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <map>
#include <stdexcept>
#include <vector>

#include "settings/counter_lock.h"
#include "settings/global_counter.h"

namespace lx {

class IniFile;
class TLanguagePropertyDialog;
class TProgramOption;

// A counter file that exists but cannot be used (unreadable, damaged value,
// a name that cannot be a file name).
class CounterFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A counter file is a few lines; anything larger is no counter file.
inline constexpr qint64 MaxCounterFileBytes = 1024 * 1024;

// True when name can become a file name: not empty, no path separators, no
// "..", no control characters, none of the characters Windows refuses in
// file names (the folders are shared with Windows workstations).
bool IsValidCounterName(const QString &name);

// Folder + "/" + Name + ".ini", found without regard to case. Throws
// CounterFileError for an invalid name or an empty folder.
QString GlobalCounterFileName(const TGlobalCounterValues &counter);

// Section GLOBALCOUNTERS of the main settings file: COUNTERNAME<i> and
// COUNTERDIR<i>. Names left empty become "GLOBAL" (counter 0) and
// "Counter <i>"; folders left empty become defaultFolder (DIR GLOBALCOUNTER).
void ReadGlobalCounterList(const IniFile &settings, const QString &defaultFolder, TGlobalCounterArray &counters);
void WriteGlobalCounterList(IniFile &settings, const TGlobalCounterArray &counters);

// Index of the first counter whose Name equals name exactly, else -1.
int FindGlobalCounter(const TGlobalCounterArray &counters, const QString &name);

void SetGlobalCountersLoaded(TGlobalCounterArray &counters, bool value);
void IncrementGlobalCounters(TGlobalCounterArray &counters);
void RestoreGlobalCounterValues(TGlobalCounterArray &counters);  // RunningValue := StoredValue
void CommitGlobalCounterValues(TGlobalCounterArray &counters);   // StoredValue := RunningValue

// Reads the counter's file into StoredValue, NoOfDigits, Password and
// CountCopies; a missing file gives 1, 1 digit, no password, no copies and
// creates nothing. RunningValue := StoredValue, plus one when startAhead
// (sorted printing of several copies) and the counter does not count
// copies. Sets Loaded. Throws CounterFileError
// for a file that exists but cannot be read or whose value is damaged; the
// counter is unchanged then.
void ReadGlobalCounterFile(TGlobalCounterValues &counter, bool startAhead);

// Writes the counter's file (StoredValue, the in-use mark, digits, password
// hash, copies) as one replacement, creating the folder (one level) when
// missing. Throws IniWriteError ("Unable to write to <file>") on failure,
// CounterFileError for an invalid name.
void WriteGlobalCounterFile(const TGlobalCounterValues &counter, bool inUse = false);

// Removes the counter's file when it exists; false when that fails.
bool DeleteGlobalCounterFile(const TGlobalCounterValues &counter);

// Outside an output (the counter dialog): writes the counter under its lock,
// waiting while an output elsewhere holds it. Cancelled or Failed: nothing
// was written. Throws like WriteGlobalCounterFile.
CounterLockResult SaveGlobalCounter(const TGlobalCounterValues &counter, const CounterWaitCallback &keepWaiting,
                                     const CounterLockOptions &options = {});

// Counter passwords are kept as a salted PBKDF2-HMAC-SHA256 hash, in the file
// and in TGlobalCounterValues::Password (empty: no password). A value read
// from a file that is not such a hash (written by hand) is taken as the
// plain password and hashed on reading.
QString HashCounterPassword(const QString &plain);
bool IsCounterPasswordHash(const QString &value);
// True when typed matches the stored hash; an empty stored value means no
// password and matches anything.
bool CheckCounterPassword(const QString &stored, const QString &typed);

// The counters of one output. Begin before the output, Use at the first
// expansion of a counter, then Commit when the output is done or Abort when
// it is abandoned. Every counter used stays locked from its read to Commit
// or Abort, so other programs wait for it.
class GlobalCounterOutput {
public:
    explicit GlobalCounterOutput(TGlobalCounterArray &counters);
    ~GlobalCounterOutput(); // aborts an output still open
    GlobalCounterOutput(const GlobalCounterOutput &) = delete;
    GlobalCounterOutput &operator=(const GlobalCounterOutput &) = delete;

    void SetWaitCallback(CounterWaitCallback keepWaiting) { m_keepWaiting = std::move(keepWaiting); }
    void SetLockOptions(const CounterLockOptions &options) { m_options = options; }

    // Clears Loaded of every counter; aborts an output still open.
    void Begin();
    bool IsOpen() const { return m_open; }

    // Locks and reads counter index (0..10) and marks its file in use; a
    // counter already used in this output is left as it is. Cancelled: the
    // user gave up waiting, the output must be abandoned. Failed (an invalid
    // name, a damaged or unwritable counter file): see errorString(); the
    // counter is unchanged and not locked.
    CounterLockResult Use(int index, bool startAhead);
    bool IsUsed(int index) const { return m_used.count(index) != 0; }

    // Before a number of counter index goes out (its RunningValue): the
    // file holds it already, written durably under the lock, so that a
    // program killed after this never lets another issue it again (a kill
    // leaves a gap, never a duplicate). Numbers are reserved a few ahead,
    // more as the output goes on, or as many as ExpectNumbers said at once.
    // False when the file cannot be written (see errorString()): the number
    // must not go out.
    bool Reserve(int index);
    // The output will take about count numbers of each counter (a print
    // knows its labels): the next reservation takes them in one write, or
    // for a counter used after this, the write of its in-use mark.
    void ExpectNumbers(std::int64_t count) { ExpectNumbers(count, count); }
    // The same where copies share a number unless the counter counts them:
    // withCopies numbers for a counter that counts copies, labels for one
    // that does not. The in-use mark reserves exactly these.
    void ExpectNumbers(std::int64_t withCopies, std::int64_t labels);

    // StoredValue := RunningValue for the counters used, written back
    // (numbers reserved beyond it are given back), locks released. Counters
    // not used are neither changed nor written. A write that fails throws
    // IniWriteError after every lock is released.
    void Commit();
    // What the output's documents sent: a print run tells after each
    // document whether any page of it left the program (to a queue, into a
    // placed file). Once one did, it stays so for the output.
    void NoteSent(bool anything);

    // An output that was not done. A number handed to an expansion may be
    // on a page a queue already has or a sheet that was kept: the counters
    // that issued numbers keep the last one issued (StoredValue and
    // RunningValue), the others get their value as read. Where every
    // document told that nothing went out, all get their value as read. Their files get
    // that value (numbers reserved beyond it are given back, the in-use mark
    // cleared), locks released.
    // The file is set only while it still holds this output's reservation:
    // when another program has taken numbers since (its lock was broken as
    // stale), the file stays as it is.
    void Abort();

    // Keeps the locks fresh for other hosts; runs on a timer on the main
    // thread while the event loop turns, and may be called by long outputs.
    void Heartbeat();

    const QString &errorString() const { return m_error; }

private:
    struct HeldLock;
    void ReleaseAll();
    HeldLock *LockFor(const QString &counterFile);

    TGlobalCounterArray &m_counters;
    CounterWaitCallback m_keepWaiting;
    CounterLockOptions m_options;
    bool m_open = false;
    enum class Sent { Untold, Nothing, Something };
    Sent m_sent = Sent::Untold;
    // Numbers a reservation takes at once (counting copies, and not); 0: a few, growing.
    std::int32_t m_expectedWithCopies = 0;
    std::int32_t m_expectedLabels = 0;
    std::int32_t Expected(const TGlobalCounterValues &counter) const
    {
        return counter.CountCopies ? m_expectedWithCopies : m_expectedLabels;
    }
    struct UsedCounter {
        TGlobalCounterValues asRead; // as read from the file, for Abort
        bool fileExisted = false;
        std::int32_t reserved = 0; // the value the file holds for this output
        std::int32_t block = 1;    // how many numbers the next reservation takes
        std::int32_t issued = 0;   // the last number handed to an expansion
    };
    // Writes value into the counter's file unless another program changed
    // it since this output's last write.
    void WriteBack(int index, const UsedCounter &used, std::int32_t value);
    std::map<int, UsedCounter> m_used;
    std::vector<std::unique_ptr<HeldLock>> m_locks;
    struct Timer;
    std::unique_ptr<Timer> m_timer;
    QString m_error;
};

// The wait window of a counter that another program holds: after a quiet
// moment (short waits show nothing), one window with text and the holder
// that stays until the wait is over; its Cancel gives up.
CounterWaitCallback CounterWaitBox(const QString &text, const QString &caption,
                                   std::chrono::milliseconds quiet = std::chrono::milliseconds(1500));
// The same window with the language texts 45069 (text) and 45025 (caption).
CounterWaitCallback CounterWaitBox(const TLanguagePropertyDialog &store,
                                   std::chrono::milliseconds quiet = std::chrono::milliseconds(1500));

// Sorted printing of several copies (print sort mode not 0, more than one
// copy) starts a freshly read counter that does not count copies one ahead
// of its stored value: the startAhead of ReadGlobalCounterFile and
// GlobalCounterOutput::Use.
bool CounterStartsAhead(std::uint8_t printSortMode, std::int32_t copyCount);
bool CounterStartsAhead(const TProgramOption &options);

} // namespace lx
