/*
 * Checks and carries out changes to a global counter: its value, digits, name and folder, or its
 * password. Each change is built on a copy, saved to the counter's own file, and taken over in
 * memory only when that has worked, so a failed change leaves the caller's counter as it was. A
 * counter that moves also needs the list in the settings rewritten, and its old file goes last.
 * Outcomes come back as a status, with a reason or file name where there is one.
 */
#include "settings/global_counter_changes.h"

#include <QFile>

#include "platform/ini_file.h"

namespace lx {

namespace {

// A counter file, written under its lock; the result tells why not.
TCounterChangeResult Save(const TGlobalCounterValues &counter, const CounterWaitCallback &keepWaiting)
{
    // Lock failures and exceptions both become WriteFailed, so the callers need to look only at
    // the status; a cancelled wait stays distinct.
    try {
        switch (SaveGlobalCounter(counter, keepWaiting)) {
        case CounterLockResult::Acquired: return {};
        case CounterLockResult::Cancelled: return {CounterChangeStatus::Cancelled, {}};
        case CounterLockResult::Failed: break;
        }
        return {CounterChangeStatus::WriteFailed, GlobalCounterFileName(counter)};
    } catch (const std::exception &e) {
        return {CounterChangeStatus::WriteFailed, QString::fromUtf8(e.what())};
    }
}

QString FileOf(const TGlobalCounterValues &counter)
{
    // An empty result means that no file name can be formed for this counter; callers test for it
    // before they touch the file.
    try {
        return GlobalCounterFileName(counter);
    } catch (const CounterFileError &) {
        return QString();
    }
}

// Empty when the counter's file reads (or is missing: a new counter),
// else why not.
QString UnreadReason(const TGlobalCounterValues &counter)
{
    // Reads into a copy, so the probe does not alter the caller's counter.
    TGlobalCounterValues probe = counter;
    try {
        ReadGlobalCounterFile(probe, false);
    } catch (const CounterFileError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

QString FormattedCounterValue(std::int32_t value, std::int32_t digits)
{
    // 42 with 5 digits gives "00042"; 12345 with 3 digits stays whole.
    const QString text = QString::number(value);
    return digits > text.size() ? text.rightJustified(digits, u'0') : text;
}

CounterChangeStatus CheckCounterChangeFields(const TGlobalCounterArray &counters, int index,
                                             const TCounterChange &change)
{
    bool ok = false;
    // toInt also fails on values beyond 32 bits, so 2147483648 is refused as well.
    change.ValueText.trimmed().toInt(&ok);
    if (!ok)
        return CounterChangeStatus::ValueNotWhole;
    const std::int32_t digits = change.DigitsText.trimmed().toInt(&ok);
    if (!ok || digits < 0 || digits > 10)
        return CounterChangeStatus::DigitsNotWhole;
    // Counter 0 has a fixed name, so it is not checked. For the others an unchanged name passes
    // without a check.
    if (index > 0 && index < GlobalCounterCount) {
        const QString name = change.Name.trimmed();
        if (name != counters[std::size_t(index)].Name) {
            if (!IsValidCounterName(name))
                return CounterChangeStatus::InvalidName;
            const int other = FindGlobalCounter(counters, name);
            // Finding the counter itself is no clash.
            if (other >= 0 && other != index)
                return CounterChangeStatus::NameTaken;
        }
    }
    return CounterChangeStatus::Done;
}

TCounterChangeResult ApplyCounterChange(TGlobalCounterArray &counters, int index, const TCounterChange &change,
                                        IniFile &settings, const CounterWaitCallback &keepWaiting)
{
    if (index < 0 || index >= GlobalCounterCount)
        return {CounterChangeStatus::WriteFailed, {}};
    const TGlobalCounterValues old = counters[std::size_t(index)];
    const QString unread = UnreadReason(old);
    if (!unread.isEmpty() && !change.ReplaceUnread)
        return {CounterChangeStatus::NotRead, unread};
    if (unread.isEmpty() && !CheckCounterPassword(old.Password, change.Password))
        return {CounterChangeStatus::WrongPassword, {}};
    if (const CounterChangeStatus fields = CheckCounterChangeFields(counters, index, change);
        fields != CounterChangeStatus::Done)
        return {fields, {}};
    // Both texts convert here, since CheckCounterChangeFields has already accepted them.
    const std::int32_t value = change.ValueText.trimmed().toInt();
    const std::int32_t digits = change.DigitsText.trimmed().toInt();

    TGlobalCounterValues updated = old;
    updated.StoredValue = value;
    updated.RunningValue = value;
    updated.NoOfDigits = digits;
    updated.CountCopies = change.CountCopies;
    // The password held for a counter that did not read was never its file's.
    if (!unread.isEmpty())
        updated.Password = change.Password.isEmpty() ? QString() : HashCounterPassword(change.Password);
    if (index != 0) {
        updated.Name = change.Name.trimmed();
        // An empty folder means "keep the present one".
        if (!change.Folder.isEmpty())
            updated.Folder = change.Folder;
    }

    const QString oldFile = FileOf(old);
    const QString newFile = FileOf(updated);
    const bool moved = updated.Name != old.Name || updated.Folder != old.Folder;
    // Must be asked before Save, which creates the file: the undo below may remove only a file
    // that this change brought into being.
    const bool newExisted = moved && !newFile.isEmpty() && QFile::exists(newFile);
    TCounterChangeResult r = Save(updated, keepWaiting);
    if (r.Status != CounterChangeStatus::Done)
        return r;
    if (moved) {
        // The list is written from a copy, so counters still holds the old entry if the settings
        // refuse it.
        TGlobalCounterArray list = counters;
        list[std::size_t(index)] = updated;
        try {
            WriteGlobalCounterList(settings, list);
        } catch (const std::exception &e) {
            // The list still names the old file: the new one goes again.
            if (!newExisted)
                QFile::remove(newFile);
            return {CounterChangeStatus::WriteFailed, QString::fromUtf8(e.what())};
        }
        // Names that differ only in case can mean the same file on Windows; deleting the "old" one
        // would then remove the file just saved.
        if (!oldFile.isEmpty() && oldFile.compare(newFile, Qt::CaseInsensitive) != 0)
            DeleteGlobalCounterFile(old);
    }
    counters[std::size_t(index)] = updated;
    return {};
}

TCounterChangeResult ChangeCounterPassword(TGlobalCounterValues &counter, const QString &typed,
                                           const QString &newPassword, const CounterWaitCallback &keepWaiting)
{
    // Save writes the whole counter from memory, so a file that does not read is left alone
    // instead of being overwritten with these values.
    if (const QString unread = UnreadReason(counter); !unread.isEmpty())
        return {CounterChangeStatus::NotRead, unread};
    if (!CheckCounterPassword(counter.Password, typed))
        return {CounterChangeStatus::WrongPassword, {}};
    TGlobalCounterValues updated = counter;
    updated.Password = HashCounterPassword(newPassword);
    TCounterChangeResult r = Save(updated, keepWaiting);
    if (r.Status == CounterChangeStatus::Done)
        counter = updated;
    return r;
}

} // namespace lx
