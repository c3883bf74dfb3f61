#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <future>
#include <numeric>
#include <vector>

#include <sys/file.h>
#include <sys/fsuid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/printer_service.h"
#include "support/second_user.h"
#include "support/unwritable_folder.h"

using namespace lx;

TEST(PrinterService, TheSystemAlwaysOffersThePdfPrinter)
{
    SystemPrinterService system;
    const QStringList names = system.PrinterNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last(), QLatin1String(PdfPrinterName));
    EXPECT_EQ(names.count(QLatin1String(PdfPrinterName)), 1);
    EXPECT_FALSE(system.DefaultPrinterName().isEmpty());
    EXPECT_TRUE(names.contains(system.DefaultPrinterName()));
}

TEST(PrinterService, ThePdfPrinterWritesPdfFilesAndUnknownNamesAreRefused)
{
    QPrinter printer;
    EXPECT_TRUE(SelectPrinter(printer, QLatin1String(PdfPrinterName), QStringLiteral("/tmp/out.pdf")));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/out.pdf"));
    EXPECT_FALSE(SelectPrinter(printer, QStringLiteral("no such printer")));
}

TEST(PrinterService, ThePdfPrinterHasNoHardwareMargins)
{
    SystemPrinterService system;
    const std::optional<TPrinterPageInfo> info = system.PageInfo(QLatin1String(PdfPrinterName));
    ASSERT_TRUE(info.has_value());
    ASSERT_GT(info->PageWidth, 0);
    EXPECT_EQ(info->OffsetLeft, 0);
    EXPECT_EQ(info->OffsetTop, 0);
    EXPECT_EQ(info->PrintableWidth, info->PageWidth);
    EXPECT_EQ(info->PrintableHeight, info->PageHeight);
}

namespace {

// The name FreePdfFileName gives for base "Schild" in a folder holding
// the numbers there (1: "Schild.pdf") and links to nothing at the numbers
// dangling, each a name lstat sees.
struct FreeNameCase {
    const char *what;
    std::vector<int> there;
    std::vector<int> dangling;
    const char *expected;
    bool dropFolder = false; // written and searched, not listed (mode 333)
};

QString SeriesName(int n)
{
    return n == 1 ? QStringLiteral("Schild.pdf") : QStringLiteral("Schild %1.pdf").arg(n);
}

} // namespace

// The next free name comes from looking at a few names of the series, not
// from a listing of the folder: it is found the same in a drop folder that
// may be written but not listed, and without gaps it is the first free one.
TEST(PrinterService, TheFreePdfNameComesFromAFewNamesAndNoListing)
{
    std::vector<int> thousand(1000);
    std::iota(thousand.begin(), thousand.end(), 1);
    const FreeNameCase cases[] = {
        {"empty", {}, {}, "Schild.pdf"},
        {"the first print", {1}, {}, "Schild 2.pdf"},
        {"ten", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, "Schild 11.pdf"},
        {"a thousand", thousand, {}, "Schild 1001.pdf"},
        {"a link to nothing in the series", {1, 2}, {3}, "Schild 4.pdf"},
        {"a link to nothing as the first", {2}, {1}, "Schild 3.pdf"},
        {"a drop folder", {1, 2, 3}, {}, "Schild 4.pdf", true},
    };
    for (const FreeNameCase &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath(QStringLiteral("pdf"));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const int n : c.there) {
            QFile f(QDir(folder).filePath(SeriesName(n)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        for (const int n : c.dangling)
            ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone")), QDir(folder).filePath(SeriesName(n))));
        QString name;
        if (c.dropFolder) {
            // Root lists any folder: its file accesses are made as an
            // ordinary user's meanwhile (per thread).
            ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                | QFile::ExeGroup | QFile::ExeOther));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0333), 0);
            const int previous = ::geteuid() == 0 ? ::setfsuid(65534) : -1;
            const bool listed = QDir(folder).entryList(QDir::Files).size() > 0;
            name = FreePdfFileName(folder, QStringLiteral("Schild"));
            if (previous >= 0)
                ::setfsuid(uid_t(previous));
            ::chmod(QFile::encodeName(folder).constData(), 0700);
            ASSERT_FALSE(listed) << "the folder can be listed here";
        } else {
            name = FreePdfFileName(folder, QStringLiteral("Schild"));
        }
        EXPECT_EQ(name.toStdString(), QDir(folder).filePath(QString::fromUtf8(c.expected)).toStdString());
    }
}

// A print into a folder that cannot be written fails at its start with the
// folder named, and leaves nothing there, no work folder either.
TEST(PrinterService, APdfFolderThatCannotBeWrittenIsNamedAndGetsNothing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("Schild.pdf")));
    QString reason;
    bool started = true;
    {
        lx::test::UnwritableFolder readOnly(root.path(), folder);
        if (!readOnly.Unwritable())
            GTEST_SKIP() << "the folder can be written here";
        PdfPrinterDocument document(printer);
        started = document.Start(&reason);
    }
    EXPECT_FALSE(started);
    EXPECT_TRUE(reason.startsWith(folder + u':')) << reason.toStdString();
    EXPECT_EQ(printer.outputFileName(), QDir(folder).filePath(QStringLiteral("Schild.pdf")));
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

// The work folder the PDF printer writes in is its user's alone whatever
// the PDF folder's permissions and the user's umask (under a set-group-ID
// folder it keeps the bit, so that its files keep the group); a document
// dropped unfinished leaves neither its file nor that folder.
TEST(PrinterService, ThePdfWorkFolderIsItsUsersAlone)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const mode_t mode : {mode_t(02775), mode_t(0700), mode_t(0777)}) {
        SCOPED_TRACE(mode);
        const QString folder = root.filePath(QStringLiteral("pdf%1").arg(mode, 0, 8));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("Schild.pdf")));
        const mode_t mask = ::umask(077);
        struct stat work {};
        bool made = false;
        {
            PdfPrinterDocument document(printer);
            made = document.Start();
            ::umask(mask);
            ASSERT_TRUE(made);
            // Written through a name that leads to the file made there.
            EXPECT_EQ(QFileInfo(QFileInfo(printer.outputFileName()).symLinkTarget()).absolutePath().toStdString(),
                      PdfPrinterWorkFolder(folder).toStdString());
            ASSERT_EQ(::lstat(QFile::encodeName(PdfPrinterWorkFolder(folder)).constData(), &work), 0);
        }
        EXPECT_TRUE(S_ISDIR(work.st_mode));
        EXPECT_EQ(work.st_mode & 07777, (mode & S_ISGID) | S_IRWXU);
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    }
}

namespace {

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The name a print chose a moment before was taken meanwhile by something
// else than a file: the print starts all the same and its file takes the
// next name, as where a file took it; what stands there stays as it was.
TEST(PrinterService, WhateverTookTheChosenNameIsPassedLikeAFile)
{
    struct Case {
        const char *what;
        std::function<bool(const QString &name, const QString &root)> make;
    };
    const Case cases[] = {
        {"a folder", [](const QString &name, const QString &) { return QDir().mkdir(name); }},
        {"a pipe", [](const QString &name, const QString &) { return ::mkfifo(QFile::encodeName(name).constData(), 0600) == 0; }},
        {"a link to a folder", [](const QString &name, const QString &root) { return QFile::link(root, name); }},
        {"a looping link", [](const QString &name, const QString &) { return QFile::link(name, name); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath(QStringLiteral("pdf"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString chosen = QDir(folder).filePath(QStringLiteral("Schild.pdf"));
        ASSERT_TRUE(c.make(chosen, root.path()));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(chosen).constData(), &before), 0);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(chosen);
        PdfPrinterDocument document(printer);
        QString reason;
        ASSERT_TRUE(document.Start(&reason)) << reason.toStdString();
        {
            QFile file(printer.outputFileName());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n%%EOF\n");
        }
        EXPECT_EQ(document.Commit(&reason), PdfPrinterDocument::Result::Done) << reason.toStdString();
        const QString next = QDir(folder).filePath(QStringLiteral("Schild 2.pdf"));
        EXPECT_EQ(document.Target(), next);
        QFile written(next);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4\n%%EOF\n"));
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(chosen).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(Entries(root.path()), QStringList{QStringLiteral("pdf")}) << "written through the link";
        EXPECT_EQ(Entries(folder), (QStringList{QStringLiteral("Schild 2.pdf"), QStringLiteral("Schild.pdf")}));
    }
}

// A work folder of this user's name that the print may not write in (mode
// 000): the print is refused naming it, and the folder stays as it was
// found. Run as root, the print is made as an ordinary user, since root
// writes into any folder.
TEST(PrinterService, AWorkFolderThePrintCannotUseStaysAsItWasFound)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder shared with everyone, so that the ordinary user may write there.
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QString work = PdfPrinterWorkFolder(folder);
    ASSERT_TRUE(QDir().mkdir(work));
    ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0), 0);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("Schild.pdf")));
    QString reason;
    bool started = true;
    {
        const int previous = ::geteuid() == 0 ? ::setfsuid(65534) : -1;
        PdfPrinterDocument document(printer);
        started = document.Start(&reason);
        if (previous >= 0)
            ::setfsuid(uid_t(previous));
    }
    EXPECT_FALSE(started);
    EXPECT_TRUE(reason.startsWith(work + u':')) << reason.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(work).constData(), &st), 0) << "the other user's folder was removed";
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0u);
    EXPECT_EQ(Entries(folder), QStringList{QFileInfo(work).fileName()});
    ::chmod(QFile::encodeName(work).constData(), 0700);
}

// A print killed as another user left that user's work folder in a shared
// PDF folder, with its temporary file in it: a folder this user may not
// write in (the name all users once shared, and the other user's own). This
// user's print succeeds through a work folder of its own, and the other
// folders stay as they were found, their file, owner, mode and time. Run
// as root, the print is made as root (who could write there) and as an
// ordinary user.
TEST(PrinterService, AnotherUsersWorkFolderNeitherBlocksNorIsTouched)
{
    const bool root = ::geteuid() == 0;
    for (const bool asOther : {false, true}) {
        if (asOther && !root)
            continue;
        SCOPED_TRACE(asOther ? "as an ordinary user" : "as this user");
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        const QString folder = top.filePath(QStringLiteral("pdf"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        // The other user: nobody where this user is root, root where it is
        // nobody. (The print as nobody keeps root's id, and with it root's
        // own name: only the shared name stands for root's folder then.)
        const uid_t other = asOther ? 0 : 65534;
        QStringList foreign{QDir(folder).filePath(QStringLiteral(".ludex-pdf-work"))};
        if (!asOther)
            foreign << PdfPrinterWorkFolder(folder, 65534);
        for (const QString &work : foreign) {
            ASSERT_TRUE(QDir().mkdir(work));
            const QString left = QDir(work).filePath(QStringLiteral(".Schild.pdf.ludex-a1B2c3"));
            QFile f(left);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 cut off");
            f.close();
            if (root) {
                ASSERT_EQ(::chown(QFile::encodeName(left).constData(), other, other), 0);
                ASSERT_EQ(::chown(QFile::encodeName(work).constData(), other, other), 0);
            }
            ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0700), 0);
            const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(work).constData(), old, 0), 0);
        }
        const auto look = [&foreign] {
            std::vector<std::pair<QString, QString>> r;
            for (const QString &work : foreign) {
                struct stat st {};
                if (::lstat(QFile::encodeName(work).constData(), &st) != 0)
                    continue;
                r.emplace_back(QFileInfo(work).fileName(),
                               QStringLiteral("%1 %2 %3 %4 ").arg(st.st_uid).arg(st.st_mode, 0, 8).arg(st.st_mtim.tv_sec)
                                   .arg(st.st_mtim.tv_nsec)
                                   + Entries(work).join(u' '));
            }
            return r;
        };
        const auto found = look();
        ASSERT_FALSE(found.empty());
        const QString target = QDir(folder).filePath(QStringLiteral("Schild.pdf"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        QString reason;
        PdfPrinterDocument::Result result = PdfPrinterDocument::Result::Failed;
        {
            const int previous = asOther ? ::setfsuid(65534) : -1;
            PdfPrinterDocument document(printer);
            if (document.Start(&reason)) {
                QPainter painter;
                if (painter.begin(&printer)) {
                    painter.drawRect(100, 100, 400, 200);
                    painter.end();
                }
                result = document.Commit(&reason);
            }
            if (previous >= 0)
                ::setfsuid(uid_t(previous));
        }
        EXPECT_EQ(result, PdfPrinterDocument::Result::Done) << reason.toStdString();
        QFile placed(target);
        ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
        EXPECT_TRUE(placed.readAll().startsWith("%PDF-"));
        EXPECT_EQ(look(), found) << "another user's work folder was touched";
        QStringList expected{QStringLiteral("Schild.pdf")};
        for (const auto &[name, state] : found)
            expected << name;
        expected.sort();
        EXPECT_EQ(Entries(folder), expected) << "this user's own work folder goes once empty";
        for (const QString &work : foreign)
            ::chmod(QFile::encodeName(work).constData(), 0700);
    }
}

// In a PDF folder shared with everyone (mode 1777) another user left an
// entry under this user's work folder name: a folder of theirs, a link, a
// pipe or a file, which the sticky bit keeps this user from removing. This
// user's print succeeds all the same in a private folder of its own, which
// goes with it, and the entry stays as it was found (kind, owner, mode,
// time, what is in it). Run as root, the entries are made the other user's.
TEST(PrinterService, AnotherUsersEntryAtThisUsersWorkFolderNameNeverBlocks)
{
    struct Case {
        const char *what;
        std::function<bool(const QString &work, const QString &elsewhere)> make;
    };
    const Case cases[] = {
        {"a folder", [](const QString &work, const QString &) {
             if (!QDir().mkdir(work))
                 return false;
             QFile f(QDir(work).filePath(QStringLiteral(".Schild.pdf.ludex-a1B2c3")));
             return f.open(QIODevice::WriteOnly) && f.write("theirs") == 6
                    && ::chmod(QFile::encodeName(work).constData(), 0700) == 0;
         }},
        {"a link to a folder", [](const QString &work, const QString &elsewhere) { return QFile::link(elsewhere, work); }},
        {"a pipe", [](const QString &work, const QString &) { return ::mkfifo(QFile::encodeName(work).constData(), 0600) == 0; }},
        {"a file", [](const QString &work, const QString &) {
             QFile f(work);
             return f.open(QIODevice::WriteOnly) && f.write("theirs") == 6;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        const QString folder = top.filePath(QStringLiteral("pdf"));
        const QString elsewhere = top.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        const QString work = PdfPrinterWorkFolder(folder);
        ASSERT_TRUE(c.make(work, elsewhere));
        if (::geteuid() == 0) {
            ASSERT_EQ(::lchown(QFile::encodeName(work).constData(), 65534, 65534), 0);
            for (const QString &inside : Entries(work).filter(QStringLiteral(".ludex-")))
                ASSERT_EQ(::chown(QFile::encodeName(QDir(work).filePath(inside)).constData(), 65534, 65534), 0);
        }
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(work).constData(), old, AT_SYMLINK_NOFOLLOW), 0);
        const auto look = [&] {
            struct stat st {};
            if (::lstat(QFile::encodeName(work).constData(), &st) != 0)
                return QStringLiteral("nothing");
            QString inside;
            if (S_ISDIR(st.st_mode))
                inside = Entries(work).join(u' ');
            else if (S_ISREG(st.st_mode)) {
                QFile f(work);
                inside = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("unread");
            }
            return QStringLiteral("%1 %2 %3 %4 %5 ")
                       .arg(st.st_ino).arg(st.st_uid).arg(st.st_mode, 0, 8).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec)
                   + inside;
        };
        const QString found = look();
        const QString target = QDir(folder).filePath(QStringLiteral("Schild.pdf"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        QString reason;
        PdfPrinterDocument::Result result = PdfPrinterDocument::Result::Failed;
        QString usedFolder;
        {
            PdfPrinterDocument document(printer);
            if (document.Start(&reason)) {
                usedFolder = QFileInfo(QFileInfo(printer.outputFileName()).symLinkTarget()).absolutePath();
                QPainter painter;
                if (painter.begin(&printer)) {
                    painter.drawRect(100, 100, 400, 200);
                    painter.end();
                }
                result = document.Commit(&reason);
            }
        }
        EXPECT_EQ(result, PdfPrinterDocument::Result::Done) << reason.toStdString();
        EXPECT_TRUE(usedFolder.startsWith(work + u'-')) << usedFolder.toStdString();
        QFile placed(target);
        ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
        EXPECT_TRUE(placed.readAll().startsWith("%PDF-"));
        EXPECT_EQ(look().toStdString(), found.toStdString()) << "the other user's entry was touched";
        EXPECT_EQ(Entries(folder), (QStringList{QFileInfo(work).fileName(), QStringLiteral("Schild.pdf")}))
            << "the print's own folder goes with it";
        EXPECT_TRUE(Entries(elsewhere).isEmpty()) << "written through the link";
        ::chmod(QFile::encodeName(work).constData(), 0700);
    }
}

// Another user of a shared PDF folder puts a link to a folder of theirs in
// the work folder's place once the print has started, and may put the
// folder back before it ends: the PDF is written into the file the print
// made all the same, nothing reaches their folder, and the file placed is
// the whole PDF. A print that wrote nothing places nothing.
TEST(PrinterService, AWorkFolderSwappedForALinkLeadsNoPdfElsewhere)
{
    enum class Swap { LeftAsLink, PutBack, NothingPainted };
    for (const Swap swap : {Swap::LeftAsLink, Swap::PutBack, Swap::NothingPainted}) {
        SCOPED_TRACE(int(swap));
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString folder = root.filePath(QStringLiteral("pdf"));
        const QString theirs = root.filePath(QStringLiteral("theirs"));
        const QString moved = root.filePath(QStringLiteral("moved"));
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(theirs));
        const QString target = QDir(folder).filePath(QStringLiteral("Schild.pdf"));
        const QString work = PdfPrinterWorkFolder(folder);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        PdfPrinterDocument document(printer);
        QString reason;
        ASSERT_TRUE(document.Start(&reason)) << reason.toStdString();
        ASSERT_TRUE(QDir().rename(work, moved));
        ASSERT_TRUE(QFile::link(theirs, work));
        if (swap != Swap::NothingPainted) {
            QPainter painter;
            ASSERT_TRUE(painter.begin(&printer));
            painter.drawRect(100, 100, 400, 200);
            ASSERT_TRUE(painter.end());
        }
        if (swap == Swap::PutBack) {
            ASSERT_TRUE(QFile::remove(work));
            ASSERT_TRUE(QDir().rename(moved, work));
        }
        const PdfPrinterDocument::Result result = document.Commit(&reason);
        EXPECT_TRUE(Entries(theirs).isEmpty()) << "written through the link: " << Entries(theirs).join(u' ').toStdString();
        EXPECT_TRUE(Entries(swap == Swap::PutBack ? work : moved).isEmpty());
        if (swap == Swap::NothingPainted) {
            EXPECT_EQ(result, PdfPrinterDocument::Result::Incomplete);
            EXPECT_FALSE(QFileInfo::exists(target));
            continue;
        }
        EXPECT_EQ(result, PdfPrinterDocument::Result::Done) << reason.toStdString();
        EXPECT_EQ(document.Target(), target);
        QFile placed(target);
        ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
        const QByteArray bytes = placed.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF-")) << bytes.size() << " bytes placed";
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    }
}

// Another user puts an entry under this user's work folder name just after
// the print looked there and found nothing (or its own folder), and may take
// it away again: the print goes on in a private folder of its own as if the
// entry had been there at the look, and the entry stays as it was.
TEST(PrinterService, AnEntryThatComesUnderTheWorkFolderNameAfterTheLookNeverBlocks)
{
    enum class Before { Nothing, OwnFolder };
    enum class Entry { LinkToAFolder, File, Pipe, LinkThatGoesAgain };
    for (const Before before : {Before::Nothing, Before::OwnFolder})
        for (const Entry entry : {Entry::LinkToAFolder, Entry::File, Entry::Pipe, Entry::LinkThatGoesAgain}) {
            SCOPED_TRACE(testing::Message() << "before " << int(before) << ", entry " << int(entry));
            QTemporaryDir top;
            ASSERT_TRUE(top.isValid());
            const QString folder = top.filePath(QStringLiteral("pdf"));
            const QString elsewhere = top.filePath(QStringLiteral("elsewhere"));
            const QString moved = top.filePath(QStringLiteral("moved"));
            ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
            const QString work = PdfPrinterWorkFolder(folder);
            if (before == Before::OwnFolder)
                ASSERT_TRUE(QDir().mkdir(work));
            int looks = 0;
            SetPdfWorkFolderLookHook([&](const QString &looked) {
                ++looks;
                if (looked != work)
                    return;
                if (looks == 1) {
                    if (before == Before::OwnFolder)
                        QDir().rename(work, moved);
                    const QByteArray name = QFile::encodeName(work);
                    if (entry == Entry::File) {
                        QFile f(work);
                        if (f.open(QIODevice::WriteOnly))
                            f.write("theirs");
                    } else if (entry == Entry::Pipe) {
                        ::mkfifo(name.constData(), 0600);
                    } else {
                        QFile::link(elsewhere, work);
                    }
                } else if (looks == 2 && entry == Entry::LinkThatGoesAgain) {
                    QFile::remove(work);
                }
            });
            const QString target = QDir(folder).filePath(QStringLiteral("Schild.pdf"));
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            QString reason;
            bool started = false;
            PdfPrinterDocument::Result result = PdfPrinterDocument::Result::Failed;
            {
                PdfPrinterDocument document(printer);
                started = document.Start(&reason);
                EXPECT_FALSE(document.WorkFolderRefused());
                if (started) {
                    QPainter painter;
                    if (painter.begin(&printer)) {
                        painter.drawRect(100, 100, 400, 200);
                        painter.end();
                    }
                    result = document.Commit(&reason);
                }
            }
            SetPdfWorkFolderLookHook(nullptr);
            EXPECT_TRUE(started) << reason.toStdString();
            EXPECT_EQ(result, PdfPrinterDocument::Result::Done) << reason.toStdString();
            QFile placed(target);
            ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
            EXPECT_TRUE(placed.readAll().startsWith("%PDF-"));
            EXPECT_TRUE(Entries(elsewhere).isEmpty()) << "written through the link";
            struct stat st {};
            const bool there = ::lstat(QFile::encodeName(work).constData(), &st) == 0;
            switch (entry) {
            case Entry::LinkToAFolder: EXPECT_TRUE(there && S_ISLNK(st.st_mode)); break;
            case Entry::Pipe: EXPECT_TRUE(there && S_ISFIFO(st.st_mode)); break;
            case Entry::File: {
                EXPECT_TRUE(there && S_ISREG(st.st_mode));
                QFile f(work);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == "theirs");
                break;
            }
            case Entry::LinkThatGoesAgain: break;
            }
            // Only the entry (and a folder moved aside) stays; the print's
            // private folder goes with it.
            QStringList expected{QStringLiteral("Schild.pdf")};
            if (there)
                expected.prepend(QFileInfo(work).fileName());
            EXPECT_EQ(Entries(folder), expected);
        }
}

namespace {

// What a second user managed against this user's work folder.
enum SecondUserDid : int {
    AddedAFile = 1,
    AddedALink = 2,
    LockedTheFolder = 4,
    SwappedTheFile = 8,
    CannotReachTheFolder = 64,
};

// As the second user: adds a file and a link to the work folder, takes an
// exclusive lock on it (held until released), and puts a file of its own
// under the name of this user's temporary file. Plain system calls only:
// the child of a process with threads.
int TryTheWorkFolder(const char *folder, const char *work, const char *temporary, const char *moved,
                     const char *intruder, const char *link)
{
    struct stat st {};
    if (::stat(folder, &st) != 0)
        return CannotReachTheFolder;
    int did = 0;
    const int file = ::open(intruder, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file >= 0) {
        did |= AddedAFile;
        ::close(file);
    }
    if (::symlink("/etc/passwd", link) == 0)
        did |= AddedALink;
    const int dir = ::open(work, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0 && ::flock(dir, LOCK_EX | LOCK_NB) == 0)
        did |= LockedTheFolder; // the descriptor stays open: the lock is held
    if (temporary[0] != '\0' && ::rename(temporary, moved) == 0) {
        const int theirs = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (theirs >= 0) {
            const char text[] = "%PDF-1.4 theirs\n%%EOF\n";
            if (::write(theirs, text, sizeof text - 1) == ssize_t(sizeof text - 1))
                did |= SwappedTheFile;
            ::close(theirs);
        }
    }
    return did;
}

} // namespace

// In a PDF folder shared with everyone (1777, 0777) or with a group
// (2775), a second user (a member of the group) can neither add to this
// user's work folder, nor stall a print with a lock on it, nor have a file
// of their own published as this user's PDF: the work folder is this
// user's alone, and the print ends as it would on a folder of its own.
TEST(PrinterService, ASecondUserCannotReachIntoThisUsersPdfWorkFolder)
{
    if (!lx::test::SecondUser::Available())
        GTEST_SKIP() << "only root can act as a second user";
    const gid_t group = 65534;
    for (const mode_t mode : {mode_t(01777), mode_t(0777), mode_t(02775)}) {
        SCOPED_TRACE(testing::Message() << "folder mode " << std::oct << mode);
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        const QString folder = top.filePath(QStringLiteral("pdf"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        const QString target = QDir(folder).filePath(QStringLiteral("Schild.pdf"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        QString reason;
        PdfPrinterDocument::Result result = PdfPrinterDocument::Result::Failed;
        const QString work = PdfPrinterWorkFolder(folder);
        QString placedName;
        {
            PdfPrinterDocument document(printer);
            ASSERT_TRUE(document.Start(&reason)) << reason.toStdString();
            ASSERT_EQ(document.WorkFolder(), work);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(work).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, (mode & S_ISGID) | S_IRWXU);
            const QByteArray folderName = QFile::encodeName(folder), workName = QFile::encodeName(work);
            const QByteArray temporary = QFile::encodeName(QFileInfo(printer.outputFileName()).symLinkTarget());
            const QByteArray moved = workName + "/moved", intruder = workName + "/intruder",
                             link = workName + "/link";
            lx::test::SecondUser other;
            const int did = other.Run(group, [&] {
                return TryTheWorkFolder(folderName.constData(), workName.constData(), temporary.constData(),
                                        moved.constData(), intruder.constData(), link.constData());
            });
            ASSERT_GE(did, 0);
            if (did & CannotReachTheFolder)
                GTEST_SKIP() << "the second user cannot reach the test's folder";
            EXPECT_FALSE(did & AddedAFile) << "the second user added a file";
            EXPECT_FALSE(did & AddedALink) << "the second user added a link";
            EXPECT_FALSE(did & SwappedTheFile) << "the second user put their file under this user's temporary name";
            if (did & LockedTheFolder) {
                ADD_FAILURE() << "the second user holds a lock on the work folder";
                other.Release(); // else the print would wait for ever
            }
            QPainter painter;
            ASSERT_TRUE(painter.begin(&printer));
            painter.drawRect(100, 100, 400, 200);
            painter.end();
            result = document.Commit(&reason);
            placedName = document.Target();
        }
        if (result == PdfPrinterDocument::Result::Done) {
            QFile placed(placedName);
            ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
            const QByteArray bytes = placed.readAll();
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
            EXPECT_FALSE(bytes.contains("theirs")) << "the second user's file was published";
        }
        EXPECT_EQ(result, PdfPrinterDocument::Result::Done) << reason.toStdString();
        EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("Schild.pdf")}) << "the work folder stays";
    }
}

// An earlier version made this user's work folder with its shared folder's
// mode (1777): a second user put files and a link in it and holds a lock on
// it, taken while it was open to them. The next print closes the folder,
// clears what the other user left there, and ends without waiting for
// their lock.
TEST(PrinterService, AWorkFolderLeftOpenToOthersIsClosedAndTheirLockStallsNoPrint)
{
    if (!lx::test::SecondUser::Available())
        GTEST_SKIP() << "only root can act as a second user";
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    const QString folder = top.filePath(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QString work = PdfPrinterWorkFolder(folder);
    ASSERT_TRUE(QDir().mkdir(work));
    ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 01777), 0);
    const QByteArray folderName = QFile::encodeName(folder), workName = QFile::encodeName(work);
    const QByteArray moved = workName + "/moved", intruder = workName + "/intruder", link = workName + "/link";
    lx::test::SecondUser other;
    const int did = other.Run(65534, [&] {
        return TryTheWorkFolder(folderName.constData(), workName.constData(), "", moved.constData(),
                                intruder.constData(), link.constData());
    });
    ASSERT_GE(did, 0);
    if (did & CannotReachTheFolder)
        GTEST_SKIP() << "the second user cannot reach the test's folder";
    ASSERT_EQ(did, AddedAFile | AddedALink | LockedTheFolder);

    const QString target = QDir(folder).filePath(QStringLiteral("Schild.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    QString reason;
    PdfPrinterDocument::Result result = PdfPrinterDocument::Result::Failed;
    {
        PdfPrinterDocument document(printer);
        ASSERT_TRUE(document.Start(&reason)) << reason.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(workName.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(S_IRWXU));
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer));
        painter.drawRect(100, 100, 400, 200);
        painter.end();
        // The commit in a thread of its own: where it waited for the lock,
        // the lock is let go after a generous while, so that the test ends.
        auto commit = std::async(std::launch::async, [&] { return document.Commit(&reason); });
        if (commit.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
            ADD_FAILURE() << "the print waits for the second user's lock";
            other.Release();
        }
        result = commit.get();
    }
    other.Release();
    EXPECT_EQ(result, PdfPrinterDocument::Result::Done) << reason.toStdString();
    QFile placed(target);
    ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(placed.readAll().startsWith("%PDF-"));
    // What the other user left went with the closing; the emptied folder went with the print.
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("Schild.pdf")});
}
