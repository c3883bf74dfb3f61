/*
 * Changes counters the way a user's entries would, as texts for value, digits, name, folder and
 * password, and checks the returned status against what is left in memory and on disk. A change
 * goes through ApplyCounterChange, which works on the counter array, the counter's own file and
 * the list of names in the main settings file. Most cases use counter 3, which has a file from the
 * start. A refused change must leave all three places as they were, so the tests compare copies
 * taken beforehand.
 */
#include "settings/global_counter_changes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ini_file.h"

using namespace lx;

namespace {

class CounterChanges : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;
    // Shared by the steps of a test: successful changes are written back into this array, so later
    // steps start from their result.
    TGlobalCounterArray counters{};
    std::unique_ptr<IniFile> settings;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("counters"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Nothing has been written to this file yet; the test of refused changes relies on it not
        // existing until a change succeeds.
        settings = std::make_unique<IniFile>(dir.filePath(QStringLiteral("LudexSettings.ini")));
        for (int i = 0; i < GlobalCounterCount; ++i) {
            // Each counter has its own name, so a clash arises only where a test asks for one.
            counters[std::size_t(i)].Name = i == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("Counter %1").arg(i);
            counters[std::size_t(i)].Folder = folder;
        }
        counters[3].Name = QStringLiteral("Alpha");
        // Two counter files on disk.
        for (int i : {0, 3}) {
            // The two files start with different values, 40 for counter 0 and 43 for counter 3.
            counters[std::size_t(i)].StoredValue = 40 + i;
            WriteGlobalCounterFile(counters[std::size_t(i)]);
        }
    }

    QString File(const QString &name) const { return QDir(folder).filePath(name + QStringLiteral(".ini")); }

    // Folder, Password and ReplaceUnread keep their defaults; tests that need them set them on the
    // result.
    static TCounterChange Change(const QString &value, const QString &digits, const QString &name)
    {
        TCounterChange c;
        c.ValueText = value;
        c.DigitsText = digits;
        c.Name = name;
        return c;
    }
    TCounterChangeResult Apply(int index, TCounterChange change)
    {
        // An empty folder stands for the counter's present one, so a test names a folder only when
        // it moves the counter.
        if (change.Folder.isEmpty())
            change.Folder = counters[std::size_t(index)].Folder;
        return ApplyCounterChange(counters, index, change, *settings, {});
    }
};

TEST(CounterFormat, PaddedNeverCut)
{
    // The digits are a minimum width: 42 with 5 digits gets three zeros in front, with 1 digit it
    // stays whole.
    EXPECT_EQ(FormattedCounterValue(42, 5), "00042");
    EXPECT_EQ(FormattedCounterValue(42, 1), "42");
    EXPECT_EQ(FormattedCounterValue(42, 0), "42");
}

TEST_F(CounterChanges, ValueDigitsAndARenameWriteTheNewFileFirst)
{
    // Changes value, digits and name in one go, so the new file must hold all of them and the old
    // one must be gone.
    TCounterChangeResult r = Apply(3, Change(QStringLiteral("42"), QStringLiteral("5"), QStringLiteral("Beta")));
    ASSERT_EQ(r.Status, CounterChangeStatus::Done) << r.Error.toStdString();
    EXPECT_FALSE(QFile::exists(File(QStringLiteral("Alpha"))));
    ASSERT_TRUE(QFile::exists(File(QStringLiteral("Beta"))));
    TGlobalCounterValues read = counters[3];
    ReadGlobalCounterFile(read, false);
    EXPECT_EQ(read.StoredValue, 42);
    EXPECT_EQ(read.NoOfDigits, 5);
    // The list of names in the main settings file.
    const IniFile saved(dir.filePath(QStringLiteral("LudexSettings.ini")));
    // Names are listed by the counter's index, hence COUNTERNAME3. The file is opened anew so that
    // the name comes from disk.
    EXPECT_EQ(saved.ReadString(QStringLiteral("GLOBALCOUNTERS"), QStringLiteral("COUNTERNAME3"), {}), "Beta");

    // The defaults of the fields: 0 with 0 digits.
    r = Apply(3, Change(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Beta")));
    // Zero is a valid entry for both fields, unlike an empty text, which is refused as not whole.
    ASSERT_EQ(r.Status, CounterChangeStatus::Done);
    EXPECT_EQ(counters[3].StoredValue, 0);
    EXPECT_EQ(counters[3].NoOfDigits, 0);
}

TEST_F(CounterChanges, RefusedChangesLeaveCountersFilesAndSettingsAlone)
{
    // Copies of the whole array and of the file's bytes, so that a change to any counter shows,
    // not just to the one addressed.
    const TGlobalCounterArray before = counters;
    const QByteArray alpha = [&] {
        QFile f(File(QStringLiteral("Alpha")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A folder that cannot be made: a file is in the way.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // A plain file named "file" makes it impossible to create the folder "file/sub", which brings
    // about the write error.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TCounterChange moved = Change(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("Alpha"));
    moved.Folder = dir.filePath(QStringLiteral("file/sub"));

    // Each entry has one thing wrong, so the status shows which check refused it. "../x" would
    // lead out of the folder, "GLOBAL" belongs to counter 0, and 11 digits are too many.
    const struct {
        TCounterChange change;
        CounterChangeStatus status;
    } cases[] = {
        {Change(QString(), QStringLiteral("0"), QStringLiteral("Alpha")), CounterChangeStatus::ValueNotWhole},
        {Change(QStringLiteral("1.5"), QStringLiteral("0"), QStringLiteral("Alpha")), CounterChangeStatus::ValueNotWhole},
        {Change(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("Alpha")), CounterChangeStatus::DigitsNotWhole},
        {Change(QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("Alpha")), CounterChangeStatus::DigitsNotWhole},
        {Change(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("../x")), CounterChangeStatus::InvalidName},
        {Change(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("GLOBAL")), CounterChangeStatus::NameTaken},
        {moved, CounterChangeStatus::WriteFailed},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Apply(3, c.change).Status, c.status) << c.change.ValueText.toStdString() << " "
                                                         << c.change.Name.toStdString();
        // Checked after every case, the failed write included: the array may take the new values
        // only once the file is written.
        EXPECT_EQ(counters, before);
    }
    QFile f(File(QStringLiteral("Alpha")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), alpha) << "the old file stays as it was";
    // Just the two files from SetUp: a refused change leaves no new counter file and no lock file
    // behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("LudexSettings.ini")))) << "no list written";

    // Counter 0 keeps its name and folder whatever the fields say.
    ASSERT_EQ(Apply(0, Change(QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("Other"))).Status,
              CounterChangeStatus::Done);
    // The name "Other" is ignored rather than refused, and the rest of the change still goes
    // through.
    EXPECT_EQ(counters[0].Name, "GLOBAL");
    EXPECT_TRUE(QFile::exists(File(QStringLiteral("GLOBAL"))));
}

TEST_F(CounterChanges, PasswordsAreCheckedAndKeptAsAHash)
{
    // A reference into the array, so the password set through it is the one that Apply checks
    // later.
    TGlobalCounterValues &c = counters[3];
    // The counter has no password yet, so an empty old one is accepted.
    ASSERT_EQ(ChangeCounterPassword(c, QString(), QStringLiteral("geheim"), {}).Status, CounterChangeStatus::Done);
    EXPECT_TRUE(IsCounterPasswordHash(c.Password));
    QFile f(File(QStringLiteral("Alpha")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("geheim"));

    TCounterChange change = Change(QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("Alpha"));
    change.Password = QStringLiteral("falsch");
    // The right password is needed for a change of value as well as for a new password.
    EXPECT_EQ(Apply(3, change).Status, CounterChangeStatus::WrongPassword);
    EXPECT_EQ(ChangeCounterPassword(c, QStringLiteral("falsch"), QString(), {}).Status,
              CounterChangeStatus::WrongPassword);
    change.Password = QStringLiteral("geheim");
    EXPECT_EQ(Apply(3, change).Status, CounterChangeStatus::Done);
    EXPECT_EQ(c.StoredValue, 9);
}

// What the program holds of a counter whose file does not read was never
// read from it: neither a change nor a new password writes it. Only a
// change told to replace the file writes, with the value, digits and
// password given, never the ones held.
TEST_F(CounterChanges, ACounterFileThatDoesNotReadIsWrittenOnlyWhenToldToReplaceIt)
{
    QByteArray utf16; // UTF-16 without a byte-order mark, holding 5000
    // The low byte goes first, then the high one, so each of these characters is followed by a
    // zero byte.
    for (const QChar ch : QStringLiteral("[COUNTER]\r\nCOUNTER=5000\r\n"))
        utf16.append(char(ch.unicode() & 0xff)).append(char(ch.unicode() >> 8));
    const QString file = File(QStringLiteral("Alpha"));
    // Three ways for a file not to read: another encoding, no content at all, and a number
    // followed by zero bytes.
    for (const QByteArray &bytes : {utf16, QByteArray(), QByteArray("[COUNTER]\r\nCOUNTER=12") + QByteArray(8, '\0')}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const auto write = [&] {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
        const auto read = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
        };
        // Needed in every round, because the round before ended with a readable file in its place.
        write();
        // Held values that differ from those entered below: a 43 or a 6 in the new file would mean
        // that it was written from memory.
        counters[3].StoredValue = counters[3].RunningValue = 43;
        counters[3].NoOfDigits = 6;
        counters[3].Password.clear(); // held: no password; the file's is not known
        const TGlobalCounterArray before = counters;

        TCounterChange change = Change(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Alpha"));
        TCounterChangeResult r = Apply(3, change);
        EXPECT_EQ(r.Status, CounterChangeStatus::NotRead);
        EXPECT_TRUE(r.Error.contains(file)) << r.Error.toStdString();
        // The empty old password fits the empty one held, yet the call is refused, because the
        // file may hold a password the program has not seen.
        r = ChangeCounterPassword(counters[3], QString(), QStringLiteral("neu"), {});
        EXPECT_EQ(r.Status, CounterChangeStatus::NotRead);
        EXPECT_TRUE(r.Error.contains(file)) << r.Error.toStdString();
        EXPECT_EQ(counters, before);
        // Not one byte may change, since the unreadable file may still contain the real count.
        EXPECT_EQ(read(), bytes);

        change = Change(QStringLiteral("7000"), QStringLiteral("4"), QStringLiteral("Alpha"));
        // When the file is replaced, this becomes the counter's new password; there is no known
        // one to check it against.
        change.Password = QStringLiteral("geheim");
        change.ReplaceUnread = true;
        ASSERT_EQ(Apply(3, change).Status, CounterChangeStatus::Done);
        TGlobalCounterValues now = counters[3];
        // Overwrites the copied values first, so the 7000 and 4 expected below can only come from
        // the file.
        now.StoredValue = now.NoOfDigits = -1;
        ReadGlobalCounterFile(now, false);
        EXPECT_EQ(now.StoredValue, 7000);
        EXPECT_EQ(now.NoOfDigits, 4);
        EXPECT_TRUE(CheckCounterPassword(now.Password, QStringLiteral("geheim")));
        EXPECT_FALSE(CheckCounterPassword(now.Password, QStringLiteral("x")));
        EXPECT_EQ(counters[3].StoredValue, 7000);
    }
    // A file that reads is changed as always: ReplaceUnread changes nothing then.
    TCounterChange change = Change(QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("Alpha"));
    // The last round left a readable file protected by a password, and the flag must not be a way
    // around it.
    change.ReplaceUnread = true;
    change.Password = QStringLiteral("falsch");
    EXPECT_EQ(Apply(3, change).Status, CounterChangeStatus::WrongPassword);
}

TEST_F(CounterChanges, ASaveWaitsWhileAnOutputHoldsTheCounter)
{
    CounterFileLock held;
    ASSERT_TRUE(held.TryAcquire(File(QStringLiteral("Alpha"))));
    int asked = 0;
    // Letting go from inside the callback needs no second thread: the save asks while it waits,
    // and the third question frees the lock for its next try.
    const CounterWaitCallback wait = [&](const CounterLockWait &) {
        if (++asked == 3)
            held.Release();
        return true;
    };
    TCounterChange change = Change(QStringLiteral("77"), QStringLiteral("1"), QStringLiteral("Alpha"));
    // This test calls ApplyCounterChange itself to pass a callback, so the folder that Apply would
    // fill in has to be set here.
    change.Folder = folder;
    ASSERT_EQ(ApplyCounterChange(counters, 3, change, *settings, wait).Status, CounterChangeStatus::Done);
    // Fewer than three questions would mean that the save went ahead while the lock was still
    // held.
    EXPECT_GE(asked, 3);
    TGlobalCounterValues read = counters[3];
    ReadGlobalCounterFile(read, false);
    EXPECT_EQ(read.StoredValue, 77);

    // Giving up writes nothing.
    ASSERT_TRUE(held.TryAcquire(File(QStringLiteral("Alpha"))));
    change.ValueText = QStringLiteral("78");
    // The lock could be taken again, so the finished save has given up its own. This time the
    // callback declines at the first question, and the value stays 77 instead of becoming 78.
    EXPECT_EQ(ApplyCounterChange(counters, 3, change, *settings, [](const CounterLockWait &) { return false; }).Status,
              CounterChangeStatus::Cancelled);
    EXPECT_EQ(counters[3].StoredValue, 77);
}

} // namespace
