#pragma once
// What the counter settings window applies to one global counter: a new
// value, digit count, copy counting, name and folder, and a new password,
// each only with the counter's password.
#include <QString>

#include "settings/global_counters.h"

namespace lx {

class IniFile;

// The value padded with leading "0" to the digit count, never cut.
QString FormattedCounterValue(std::int32_t value, std::int32_t digits);

struct TCounterChange {
    QString Password; // as typed
    QString ValueText;
    QString DigitsText;
    bool CountCopies = false;
    QString Name;   // counter 0 keeps its own
    QString Folder; // counter 0 keeps its own
    // The user was told that the counter's file did not read and agreed to
    // have its content replaced: the value and digits typed, the password
    // typed as its password (nothing could be checked against).
    bool ReplaceUnread = false;
};

enum class CounterChangeStatus {
    Done,
    WrongPassword,
    ValueNotWhole,  // the value is no whole number
    DigitsNotWhole, // the digit count is no whole number from 0 to 10
    InvalidName,
    NameTaken,      // another counter has that name
    Cancelled,      // the user gave up waiting for the counter's lock
    NotRead,        // the counter's file exists but does not read (see Error); nothing was written
    WriteFailed,    // see Error
};

struct TCounterChangeResult {
    CounterChangeStatus Status = CounterChangeStatus::Done;
    QString Error;
};

// The fields of change as ApplyCounterChange would judge them (value, digit
// count, name), without the password or the counter's file: Done when all
// are right, else the first one refused.
CounterChangeStatus CheckCounterChangeFields(const TGlobalCounterArray &counters, int index,
                                             const TCounterChange &change);

// Applies change to counter index: its file is written under its lock
// (waiting while an output holds it); a new name or folder writes the new
// file first, then the list of names to settings, and removes the old file
// only after both. Anything but Done leaves the counters, their files and
// settings as they were. A counter whose file does not read is NotRead
// unless change.ReplaceUnread: what the program holds of it was never read
// from that file, and written it would pass for the counter.
TCounterChangeResult ApplyCounterChange(TGlobalCounterArray &counters, int index, const TCounterChange &change,
                                        IniFile &settings, const CounterWaitCallback &keepWaiting);

// The password becomes newPassword (kept hashed) when typed matches the
// counter's; the file is written then. WrongPassword otherwise; NotRead,
// writing nothing, when the counter's file does not read.
TCounterChangeResult ChangeCounterPassword(TGlobalCounterValues &counter, const QString &typed,
                                           const QString &newPassword, const CounterWaitCallback &keepWaiting);

} // namespace lx
