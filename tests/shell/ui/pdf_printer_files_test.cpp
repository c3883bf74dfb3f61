// The PDF printer in the running program writes over no file: a second
// print of a job from the print panel, a counter print and a marker print
// each take the next free name beside the files already there (those of
// earlier prints and of Auto-Job runs), also where another program took the
// name while the print was under way, and the message at the end names the
// file written. Before a print, what killed prints left in the printer's
// work folder goes, whatever file they were writing; a print under way
// keeps its file, and files of the user's or of other programs stay.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPlainTextEdit>
#include <QPrinter>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/pdf_document.h"
#include "platform/atomic_file.h"
#include "platform/printer_service.h"
#include "printers/print_progress.h"
#include "support/time_bounds.h"
#include "support/unwritable_folder.h"
#include "settings/program_option.h"
#include "modal_closer.h"
#include "shell_fixture.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

class PdfPrinterFiles : public LaunchedShellTest {
protected:
    QString folder;

    void SetUp() override
    {
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
        LaunchedShellTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        UseLabelSheet(*CurrentJob, 3000, 2000, 9000, 8000);
        ProgramOptions->ShowPrinterSettings = false;
        folder = root.filePath(QStringLiteral("pdf"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ProgramOptions->PdfOptions.OutputDir = folder;
        ProgramOptions->PdfOptions.CREATESUBFOLDER = false;
        CurrentJob->FileName = root.filePath(QStringLiteral("Namensschild.qxf"));
        UsePrinter("LabelprinterButton");
    }

    void UsePrinter(const char *button) const
    {
        QAbstractButton *b = Button(button);
        ASSERT_TRUE(b && !b->isHidden() && b->isEnabled()) << button;
        b->click();
        QCoreApplication::processEvents();
        CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    }

    QString File(const char *name) const { return QDir(folder).filePath(QString::fromUtf8(name)); }
    QStringList Pdfs() const { return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }
    static QByteArray Bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file itself, not only its bytes: a file put in its place is another.
    static std::uint64_t Inode(const QString &path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
    }

    // The message that ends a run the button started; any window that comes
    // up is closed (none should).
    QString Run(const std::function<void()> &press)
    {
        notifier.clear();
        {
            ModalCloser closer;
            press();
            QCoreApplication::processEvents();
            EXPECT_TRUE(closer.Opened.isEmpty()) << closer.Opened.join(u' ').toStdString();
        }
        EXPECT_FALSE(notifier.boxes().empty());
        return notifier.boxes().empty() ? QString() : notifier.last().text;
    }
    QString Print() { return Run([this] { Click("PrintOutputButton"); }); }
    // Three labels from the counter tab.
    QString PrintCounters()
    {
        return Run([this] {
            Click("PrintOrderToNoCheck");
            Edit("PrintNoCounterEdit")->setText(QStringLiteral("3"));
            Edit("PrintCounterCopiesEdit")->setText(QStringLiteral("1"));
            qobject_cast<QPlainTextEdit *>(form->Component(QStringLiteral("PrintDocWithOrderMemo")))->clear();
            Click("PrintWithOrderButton");
        });
    }
    // Every entry of dir, hidden ones too, with its bytes (a folder's and a
    // pipe's are empty; a pipe is not opened).
    static QMap<QString, QByteArray> Contents(const QString &dir)
    {
        QMap<QString, QByteArray> all;
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &e : entries)
            all.insert(e.fileName(), e.isFile() && !e.isSymLink() ? Bytes(e.filePath()) : QByteArray());
        return all;
    }
    // What stands under path, looked at without following a link.
    static std::string Kind(const QString &path)
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return "nothing";
        if (S_ISLNK(st.st_mode))
            return "link to " + QFileInfo(path).symLinkTarget().toStdString();
        if (S_ISFIFO(st.st_mode))
            return "pipe";
        if (S_ISDIR(st.st_mode))
            return "folder";
        return "file: " + Bytes(path).toStdString();
    }

    // The print with something else than this user's own folder under the
    // work folder's name (made by make): it works in a private folder of its
    // own, which goes with it; what stands under the name stays as it was,
    // and nothing is written or removed in elsewhere (where a link there
    // leads).
    void ExpectPassedBy(const std::function<void(const QString &work)> &make, const QString &elsewhere = {})
    {
        const QString work = PdfPrinterWorkFolder(folder);
        make(work);
        const std::string before = Kind(work);
        const QMap<QString, QByteArray> there = elsewhere.isEmpty() ? QMap<QString, QByteArray>() : Contents(elsewhere);
        const QString message = Print();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(File("Namensschild.pdf")))) << message.toStdString();
        EXPECT_FALSE(message.contains(QDir::toNativeSeparators(work))) << message.toStdString();
        EXPECT_EQ(Kind(work), before);
        EXPECT_EQ(Contents(folder).keys(), (QStringList{QFileInfo(work).fileName(), QStringLiteral("Namensschild.pdf")}));
        EXPECT_TRUE(Bytes(File("Namensschild.pdf")).startsWith("%PDF"));
        if (!elsewhere.isEmpty()) {
            EXPECT_EQ(Contents(elsewhere), there) << "written or removed through the link";
        }
        QFile::remove(work);
        QFile::remove(File("Namensschild.pdf"));
    }

    static void ThreeRows()
    {
        TTextListGrid &list = TextList();
        list.SetSize(2, 4);
        for (int r = 1; r <= 3; ++r)
            list.SetCell(1, r, QStringLiteral("Row %1").arg(r));
    }
};

// Two prints of a job: the first keeps its file as it was (the very file),
// the second is "<job> 2.pdf", and each message names its own file.
TEST_F(PdfPrinterFiles, ASecondPrintOfAJobKeepsTheFirstFileAndNamesItsOwn)
{
    const QString first = File("Namensschild.pdf");
    const QString second = File("Namensschild 2.pdf");
    QString message = Print();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(first))) << message.toStdString();
    ASSERT_EQ(Pdfs(), QStringList{QStringLiteral("Namensschild.pdf")});
    const QByteArray bytes = Bytes(first);
    const std::uint64_t inode = Inode(first);
    ASSERT_TRUE(bytes.startsWith("%PDF"));

    message = Print();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(second))) << message.toStdString();
    EXPECT_EQ(Pdfs(), (QStringList{QStringLiteral("Namensschild 2.pdf"), QStringLiteral("Namensschild.pdf")}));
    EXPECT_EQ(Inode(first), inode) << "the first print's file was replaced";
    EXPECT_EQ(Bytes(first), bytes);
    EXPECT_TRUE(Bytes(second).startsWith("%PDF"));
    EXPECT_FALSE(QFileInfo::exists(PdfPrinterWorkFolder(folder))) << "the empty work folder stays";
}

// The numbered files an Auto-Job run made stay as they are under a counter
// print and a marker print, which follow them.
TEST_F(PdfPrinterFiles, CounterAndMarkerPrintsFollowTheFilesAlreadyThere)
{
    const char *const made[] = {"Namensschild.pdf", "Namensschild 2.pdf"};
    for (const char *name : made)
        Write(File(name), QByteArray("Auto-Job: ") + name);

    const QString counter = PrintCounters();
    EXPECT_TRUE(counter.contains(QDir::toNativeSeparators(File("Namensschild 3.pdf")))) << counter.toStdString();
    for (const char *name : made)
        EXPECT_EQ(Bytes(File(name)).toStdString(), std::string("Auto-Job: ") + name);
    EXPECT_EQ(Pdfs().size(), 3) << Pdfs().join(u',').toStdString();

    UsePrinter("MarkerButton");
    ThreeRows();
    const QString marker = Print();
    EXPECT_TRUE(marker.contains(QDir::toNativeSeparators(File("Namensschild 4.pdf")))) << marker.toStdString();
    for (const char *name : made)
        EXPECT_EQ(Bytes(File(name)).toStdString(), std::string("Auto-Job: ") + name);
    EXPECT_EQ(Pdfs(), (QStringList{QStringLiteral("Namensschild 2.pdf"), QStringLiteral("Namensschild 3.pdf"),
                                   QStringLiteral("Namensschild 4.pdf"), QStringLiteral("Namensschild 5.pdf"),
                                   QStringLiteral("Namensschild 6.pdf"), QStringLiteral("Namensschild.pdf")}))
        << "a label a row";
}

// A print to the PDF printer of target killed while it writes: its hidden
// temporary stays behind, and its lock went with the process.
QString KilledPrintsTemporary(const QString &target)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return {};
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0) {
        ::close(ready[0]);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        PdfPrinterDocument document(printer);
        // The printer names the file it holds; where that file lies.
        const QByteArray name =
            document.Start() ? QFile::encodeName(QFileInfo(printer.outputFileName()).symLinkTarget()) : QByteArray();
        (void)!::write(ready[1], name.constData(), size_t(name.size()));
        ::close(ready[1]);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    QByteArray name;
    char buffer[512];
    for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            name.append(buffer, n);
        else if (errno != EINTR)
            break;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return QFile::decodeName(name);
}

// The PDF printer writes in a hidden work folder of the PDF folder. What a
// killed print of a later run's file left there goes with the next print;
// the file of a print under way (its writer holds it) stays, and so does
// any file without this program's mark. Nothing in the PDF folder itself
// is removed: the user's own hidden files, other programs' files on their
// way (which look alike and need not be locked), not even a file of this
// program's marking.
TEST_F(PdfPrinterFiles, WhatKilledPrintsLeftGoesWithTheNextPrintAndAPrintUnderWayKeepsItsFile)
{
    const QString work = PdfPrinterWorkFolder(folder);
    EXPECT_EQ(QFileInfo(work).absolutePath().toStdString(), QFileInfo(folder).absoluteFilePath().toStdString());
    EXPECT_TRUE(QFileInfo(work).fileName().startsWith(u'.')) << work.toStdString();
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(File("Sheet 3.pdf"));
    PdfPrinterDocument underWay(printer);
    ASSERT_TRUE(underWay.Start());
    const QString underWayFile = QFileInfo(printer.outputFileName()).symLinkTarget();
    EXPECT_EQ(QFileInfo(underWayFile).absolutePath().toStdString(), work.toStdString());
    const QString killed = KilledPrintsTemporary(File("Sheet 2.pdf"));
    ASSERT_FALSE(killed.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(killed));
    EXPECT_EQ(QFileInfo(killed).absolutePath().toStdString(), work.toStdString());
    EXPECT_TRUE(QFileInfo(killed).fileName().startsWith(QStringLiteral(".Sheet 2.pdf.ludex-")));
    EXPECT_TRUE(QFileInfo::exists(underWayFile)) << "the killed print's start took the file of a print under way";
    const char *const others[] = {
        ".Notizen.backup",           // the user's
        ".thesis.pdf.backup",        // the user's, named like a file on its way
        ".Schild.pdf.a1B2c3",        // another program's copy on its way
        ".Namensschild.pdf.Zz9yX8",  // another program's, of the very file printed
        ".Sheet 4.pdf.ludex-a1B2c3", // marked, but not in the work folder
    };
    for (const char *name : others)
        Write(File(name), QByteArray("kept: ") + name);
    const QString unmarked = QDir(work).filePath(QStringLiteral(".Sheet 5.pdf.a1B2c3"));
    Write(unmarked, "kept: unmarked");

    const QString message = Print();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(File("Namensschild.pdf")))) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(killed)) << "a killed print's file stays for good";
    EXPECT_TRUE(QFileInfo::exists(underWayFile)) << "a print under way lost its file";
    for (const char *name : others)
        EXPECT_EQ(Bytes(File(name)).toStdString(), std::string("kept: ") + name);
    EXPECT_EQ(Bytes(unmarked), QByteArray("kept: unmarked"));
    Write(underWayFile, "%PDF-1.4\n%%EOF\n");
    EXPECT_EQ(underWay.Commit(), PdfPrinterDocument::Result::Done);
    EXPECT_EQ(underWay.Target(), File("Sheet 3.pdf"));
    EXPECT_EQ(Bytes(File("Sheet 3.pdf")), QByteArray("%PDF-1.4\n%%EOF\n"));
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral(".Sheet 5.pdf.a1B2c3")});
}

// Earlier prints of which the user deleted some, and a link that leads
// nowhere in the series: the print takes a name under which nothing was,
// after a taken one, and replaces nothing.
TEST_F(PdfPrinterFiles, APrintIntoASeriesWithGapsTakesAFreeNameAndReplacesNothing)
{
    struct Case {
        const char *what;
        int last;
        int missing;
        int dangling; // a link to nothing at that number
    };
    const Case cases[] = {
        {"1 to 10 without 4", 10, 4, 0},
        {"1 to 10 without 3", 10, 3, 0},
        {"1 to 10, 2 a link to nothing", 10, 0, 2},
        {"1, 2 a link to nothing", 1, 0, 2},
    };
    const auto nameOf = [](int n) {
        return n == 1 ? QStringLiteral("Namensschild.pdf") : QStringLiteral("Namensschild %1.pdf").arg(n);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder));
        QMap<QString, QByteArray> there; // name, bytes
        for (int n = 1; n <= c.last; ++n)
            if (n != c.missing && n != c.dangling)
                there.insert(nameOf(n), "earlier " + QByteArray::number(n));
        for (auto it = there.cbegin(); it != there.cend(); ++it)
            Write(QDir(folder).filePath(it.key()), it.value());
        const QString nowhere = root.filePath(QStringLiteral("gone.pdf"));
        if (c.dangling) {
            ASSERT_TRUE(QFile::link(nowhere, QDir(folder).filePath(nameOf(c.dangling))));
        }

        const QString message = Print();
        QStringList made = Pdfs();
        for (auto it = there.cbegin(); it != there.cend(); ++it)
            made.removeOne(it.key());
        ASSERT_EQ(made.size(), 1) << made.join(u',').toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(QDir(folder).filePath(made[0])))) << message.toStdString();
        int number = 0;
        for (int n = 2; n <= 2 * c.last + 2 && !number; ++n)
            number = made[0] == nameOf(n) ? n : 0;
        ASSERT_GT(number, 1) << made[0].toStdString();
        EXPECT_NE(number, c.dangling);
        EXPECT_TRUE(there.contains(nameOf(number - 1)) || number - 1 == c.dangling) << "no taken name before it";
        EXPECT_TRUE(Bytes(QDir(folder).filePath(made[0])).startsWith("%PDF"));
        for (auto it = there.cbegin(); it != there.cend(); ++it)
            EXPECT_EQ(Bytes(QDir(folder).filePath(it.key())), it.value()) << it.key().toStdString();
        if (c.dangling) {
            EXPECT_EQ(QFileInfo(QDir(folder).filePath(nameOf(c.dangling))).symLinkTarget(), nowhere);
            EXPECT_FALSE(QFileInfo::exists(nowhere)) << "written through the link";
        }
    }
}

// A PDF folder that cannot be written: the print's message names the
// folder and nothing is written there, no work folder either.
TEST_F(PdfPrinterFiles, APdfFolderThatCannotBeWrittenIsNamedAndGetsNothing)
{
    QString message;
    {
        UnwritableFolder readOnly(root.path(), folder);
        if (!readOnly.Unwritable())
            GTEST_SKIP() << "the folder can be written here";
        message = Print();
    }
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(folder) + u':')) << message.toStdString();
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

// A folder shared by a group: another user or program put a link to
// another folder, a file or a pipe under the work folder's name. The print
// goes on beside it, the link's folder keeps every file (those named like
// this program's temporaries too) and gets none.
TEST_F(PdfPrinterFiles, SomethingElseThanAFolderAtTheWorkFolderNeitherStopsThePrintNorPassesAnything)
{
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    for (const char *name : {"Notizen.txt", ".Namensschild.pdf.ludex-a1B2c3", ".Sheet 2.pdf.ludex-Zz9yX8"})
        Write(QDir(elsewhere).filePath(QString::fromLatin1(name)), QByteArray("kept: ") + name);
    {
        SCOPED_TRACE("a link to another folder");
        ExpectPassedBy([&](const QString &work) { ASSERT_TRUE(QFile::link(elsewhere, work)); }, elsewhere);
    }
    {
        SCOPED_TRACE("a file");
        ExpectPassedBy([](const QString &work) { Write(work, "the user's own"); });
    }
    {
        SCOPED_TRACE("a pipe");
        ExpectPassedBy([](const QString &work) { ASSERT_EQ(::mkfifo(QFile::encodeName(work).constData(), 0600), 0); });
    }
}

// The same with a link to a folder on another file system: the print goes
// on beside it, and nothing reaches that folder.
TEST_F(PdfPrinterFiles, ALinkAtTheWorkFolderToAnotherFileSystemDoesNotStopThePrint)
{
    struct stat here {}, shm {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(folder).constData(), &here) != 0
        || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no /dev/shm on another file system than the test's folder";
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/ludex-test-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    Write(elsewhere.filePath(QStringLiteral(".Namensschild.pdf.ludex-a1B2c3")), "kept");
    ExpectPassedBy([&](const QString &work) { ASSERT_TRUE(QFile::link(elsewhere.path(), work)); }, elsewhere.path());
}

// Another program makes folders named like the next file of the job while
// the print starts (here: whenever the print asks for the printers, which it
// does after it chose its name). A name taken by a folder is passed like
// one taken by a file: the print takes a free name after it.
TEST_F(PdfPrinterFiles, AFolderMadeUnderTheChosenNameIsPassedLikeAFile)
{
    class FoldersAtTheNextName final : public FakePrinters {
    public:
        QString folder;
        mutable QStringList made;
        QStringList PrinterNames() const override
        {
            const QString next = FreePdfFileName(folder, QStringLiteral("Namensschild"));
            if (QDir().mkdir(next))
                made << next;
            return names;
        }
    } racing;
    racing.names = printers.names;
    racing.defaultName = printers.defaultName;
    racing.folder = folder;
    PrinterService *const shown = SetPrinterService(&racing);
    const QString message = Print();
    SetPrinterService(shown);

    ASSERT_FALSE(racing.made.isEmpty()) << "the print never asked for the printers";
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << message.toStdString();
    const QString written = QDir(folder).filePath(files[0]);
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(written))) << message.toStdString();
    EXPECT_TRUE(Bytes(written).startsWith("%PDF"));
    for (const QString &made : std::as_const(racing.made))
        EXPECT_EQ(Kind(made), "folder") << made.toStdString();
    EXPECT_FALSE(QFileInfo::exists(PdfPrinterWorkFolder(folder)));
}

// This print held after its first page: the other program prints the job
// meanwhile, told through go, and sends back its message through done.
class HeldAfterTheFirstPage final : public TPrintProgress {
public:
    HeldAfterTheFirstPage(int go, int done) : m_go(go), m_done(done) {}
    QString otherMessage;
    bool otherPrinted = false;

    void Start(int position, int, const QString &, const QString &) override { m_position = position; }
    void SetPosition(int position) override
    {
        m_position = position;
        if (otherPrinted || m_go < 0)
            return;
        (void)!::write(m_go, "x", 1);
        QByteArray message;
        char buffer[4096];
        for (;;) {
            pollfd wait{m_done, POLLIN, 0};
            if (::poll(&wait, 1, kWaitMs) != 1)
                break; // the other program hangs: the checks say so
            const ssize_t n = ::read(m_done, buffer, sizeof buffer);
            if (n > 0)
                message.append(buffer, n);
            else if (n == 0)
                otherPrinted = true;
            if (n == 0 || (n < 0 && errno != EINTR))
                break;
        }
        otherMessage = QString::fromUtf8(message);
        m_go = -1;
    }
    int GetPosition() const override { return m_position; }
    void SetAction(const QString &) override {}
    void SetHeadline(const QString &) override {}
    void ShowProgress() override {}
    void CloseProgress() override {}
    bool CancelRequested() override { return false; }

private:
    int m_go;
    int m_done;
    int m_position = 0;
};

// Two programs (an Auto-Job run beside the user's, two workstations on one
// folder) print the same job at once: both find "Namensschild.pdf" free
// when they start. The one that ends first keeps the name; the other, held
// half way until then, takes the next free name instead of replacing it.
// Both files are whole, and each message names its own.
TEST_F(PdfPrinterFiles, TwoPrintsOfAJobAtOnceNeverReplaceEachOthersFile)
{
    int go[2], done[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    // The other program: this one as it stands, which prints when told. The
    // copy shows nothing: the drawing threads of this process did not come
    // along into it, and a window drawn there would wait for them for good.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(go[1]);
        ::close(done[0]);
        for (QWidget *window : QApplication::topLevelWidgets())
            window->hide();
        SetProgressDlg(nullptr);
        char c = 0;
        if (::read(go[0], &c, 1) == 1) {
            notifier.clear();
            Click("PrintOutputButton");
            const QByteArray message = notifier.boxes().empty() ? QByteArray() : notifier.last().text.toUtf8();
            (void)!::write(done[1], message.constData(), size_t(message.size()));
        }
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(done[1]);
    HeldAfterTheFirstPage held(go[1], done[0]);
    TPrintProgress *shown = SetProgressDlg(&held);
    const QString mine = Print();
    SetProgressDlg(shown);
    ::close(go[1]);
    ::close(done[0]);
    ::kill(other, SIGKILL); // gone already unless it hangs
    ::waitpid(other, nullptr, 0);

    ASSERT_TRUE(held.otherPrinted) << "the other program did not print";
    const QString first = File("Namensschild.pdf");
    const QString second = File("Namensschild 2.pdf");
    EXPECT_TRUE(held.otherMessage.contains(QDir::toNativeSeparators(first))) << held.otherMessage.toStdString();
    EXPECT_TRUE(mine.contains(QDir::toNativeSeparators(second))) << mine.toStdString();
    EXPECT_FALSE(mine.contains(QDir::toNativeSeparators(first))) << mine.toStdString();
    EXPECT_EQ(Pdfs(), (QStringList{QStringLiteral("Namensschild 2.pdf"), QStringLiteral("Namensschild.pdf")}));
    for (const QString &file : {first, second}) {
        SCOPED_TRACE(file.toStdString());
        QString why;
        const std::unique_ptr<PdfDocument> doc = PdfDocument::Open(file, &why);
        ASSERT_TRUE(doc) << why.toStdString();
        EXPECT_TRUE(doc->Warnings().isEmpty()) << doc->Warnings().join(u' ').toStdString(); // nothing repaired
        EXPECT_EQ(doc->PageCount(), 1);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 2)
        << "a temporary file or the work folder was left";
}

} // namespace
} // namespace lx::test
