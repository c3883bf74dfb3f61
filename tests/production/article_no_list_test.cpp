// The article-number list over a tree of jobs saved by the job writer:
// list names by plate size, the line fields, appending or starting anew,
// and the open job left as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "costing_fixture.h"
#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "production/article_no_list.h"

namespace lx::test {
namespace {

// A job with its plate and info lines, saved at path.
bool SaveJob(const QString &path, int width, int height, const QStringList &info)
{
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = width;
    plate->Height = height;
    job.AddObject(std::move(plate));
    auto text = std::make_unique<TBMObject>();
    text->Kind = ObjectKind::Polyline;
    text->Points = {{0, 0, 0}, {100, 100, 1}};
    job.AddObject(std::move(text));
    job.JobInfo = info;
    // SaveToFile gets no path argument of its own here; the target travels only in FileName, so it
    // has to be set before the save.
    job.FileName = path;
    // Callers pass paths several folders deep, such as Jobs/A/B/wide.qxf, and this creates
    // whatever parent folders are missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    const bool ok = SaveToFile(job, QString(), &error);
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
}

// Gives the lines of a list without their CRLF ends. A list that can't be opened comes back empty,
// so a missing file shows up as a wrong line count in the caller's check.
QStringList ReadLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    // The CRLF after the last line leaves one empty piece: "a\r\nb\r\n" splits into three and is
    // cut back to two. Only one piece is dropped, so a stray blank line at the end would still be
    // counted.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Each test gets its own temporary tree with three good jobs, and Run sends a fresh TArticleNoList
// over it. What passes from one run to the next is the files in the out folder and the names
// gathered in trashed.
class ArticleNoListTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // SetUp fills jobs but never creates out, so the first run of a test starts without an export
    // folder.
    QString jobs, out;
    QStringList trashed;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        jobs = root.filePath("Jobs");
        out = root.filePath("Auftragnummer-Tool");
        const QStringList four{"Kunde", "01.01.2027", "Auftrag 1", "Schild"};
        const QStringList eight{"1", "2", "3", "4", "5", "6", "7", "8"};
        // The widths 10040 and 10090 differ, but both give 100 when divided by 100, so this job
        // and the next one belong in the same list, 01000050.set.
        ASSERT_TRUE(SaveJob(jobs + "/A/narrow.qxf", 10040, 5000, four));
        ASSERT_TRUE(SaveJob(jobs + "/A/B/wide.qxf", 10090, 5000, eight));
        ASSERT_TRUE(SaveJob(jobs + "/big.qxf", 200000, 30099, {"a", "b", "c", "d", "e", "f"}));
        // A file that is no job, lying among the jobs; the expected total of 3 holds only if it is
        // passed over.
        QFile note(jobs + "/A/readme.txt");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        UseLanguage(1);
    }
    void TearDown() override { ForgetLanguage(); }

    // Reports a failure together with the error text and also returns the result, so that a
    // caller's ASSERT_TRUE ends the test before it looks at lists that were not written.
    bool Run(bool anew, QStringList *log = nullptr)
    {
        TArticleNoList list;
        list.SearchPath = jobs;
        list.ExportPath = out;
        list.DeleteExisting = anew;
        // Stands in for the desktop's trash: the name is noted for the test to compare and the
        // file is deleted at once.
        list.Trash = [this](const QString &path) {
            trashed << QFileInfo(path).fileName();
            return QFile::remove(path);
        };
        list.Log = [log](const QString &line) {
            if (log)
                *log << line;
        };
        QString error;
        const bool ok = list.Run(&error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
};

TEST(ArticleNoListNames, PlateSizesInWholeMillimetres)
{
    // Each side is divided by 100, rounded down and padded to at least four digits: 10090 gives
    // 0100, 199 gives 0001 and 99 gives 0000. A larger side is not cut, so 1234567 gives 12345 and
    // a name of nine digits.
    const struct {
        int width, length;
        const char *name;
    } cases[] = {
        {10040, 5000, "01000050.set"}, {10090, 5000, "01000050.set"}, {99, 199, "00000001.set"},
        {1234567, 100, "123450001.set"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SetFileName(c.width, c.length), c.name) << c.width << " x " << c.length;
}

TEST_F(ArticleNoListTest, JobsOfOnePlateSizeShareAListWithTheirExactSizes)
{
    QStringList log;
    ASSERT_TRUE(Run(true, &log));
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"01000050.set", "20000300.set"}));
    QStringList lines = ReadLines(out + "/01000050.set");
    // The order in which the folders are walked is not part of this check. After sorting,
    // A/B/wide.qxf comes before A/narrow.qxf, because "B" sorts before "n".
    lines.sort();
    ASSERT_EQ(lines.size(), 2);
    // Three fields come first: the path relative to the search folder, the width and the height,
    // undivided. Of eight info lines seven follow, 3 + 7 = 10, and the eighth is dropped.
    EXPECT_EQ(lines[0], "A/B/wide.qxf#10090#5000#1#2#3#4#5#6#7") << "eight info lines give 10 fields";
    EXPECT_EQ(lines[1], "A/narrow.qxf#10040#5000#Kunde#01.01.2027#Auftrag 1#Schild") << "four give 7";
    EXPECT_EQ(ReadLines(out + "/20000300.set"), QStringList{"big.qxf#200000#30099#a#b#c#d#e"})
        << "six lines: the fifth only";
    // The total counts jobs, not lists: three jobs went into two files.
    EXPECT_TRUE(log.contains(QStringLiteral("Insgesamt: 3"))) << log.join('\n').toStdString();
    EXPECT_EQ(log.last(), "Datenerfassung abgeschlossen!");
}

TEST_F(ArticleNoListTest, WithoutStartingAnewASecondRunDoublesEveryLine)
{
    ASSERT_TRUE(Run(false));
    const QStringList first = ReadLines(out + "/01000050.set");
    ASSERT_TRUE(Run(false));
    // Comparing with first + first also needs both runs to meet the jobs in the same order.
    EXPECT_EQ(ReadLines(out + "/01000050.set"), first + first);
    EXPECT_EQ(ReadLines(out + "/20000300.set").size(), 2);
    EXPECT_TRUE(trashed.isEmpty());

    // Starting anew puts the old lists away first, through the trash.
    QFile stale(out + "/09990999.set");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(Run(true));
    trashed.sort();
    EXPECT_EQ(trashed, (QStringList{"01000050.set", "09990999.set", "20000300.set"}));
    // Two lines rather than six: the four from the earlier runs went with the old list.
    EXPECT_EQ(ReadLines(out + "/01000050.set").size(), 2);
    EXPECT_FALSE(QFile::exists(out + "/09990999.set"));
}

TEST_F(ArticleNoListTest, TheOpenJobAndTheProgramsDefaultsStayAsTheyWere)
{
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = 77700;
    CurrentJob->AddObject(std::move(plate));
    CurrentJob->AddObject(std::make_unique<TBMObject>());
    CurrentJob->FileName = QStringLiteral("/work/open.qxf");
    CurrentJob->JobInfo = QStringList{"offen"};
    CurrentJob->Saved = 0;
    DefaultObject = std::make_unique<TBMObject>();
    DefaultObject->Height = 4321;
    // Kept only to compare addresses, which shows that the job object itself was not swapped for
    // another with equal contents.
    TBMJob *open = CurrentJob.get();

    ASSERT_TRUE(Run(true));
    EXPECT_EQ(CurrentJob.get(), open);
    EXPECT_EQ(CurrentJob->Count(), 2);
    EXPECT_EQ(CurrentJob->Plate().Width, 77700);
    EXPECT_EQ(CurrentJob->FileName, "/work/open.qxf");
    EXPECT_EQ(CurrentJob->JobInfo, QStringList{"offen"});
    EXPECT_EQ(CurrentJob->Saved, 0) << "unsaved work stays unsaved";
    EXPECT_EQ(DefaultObject->Height, 4321) << "the jobs' default objects are not taken over";
    // Both objects are held outside the fixture and would otherwise still be there for the next
    // test in this process.
    CurrentJob.reset();
    DefaultObject.reset();
}

TEST_F(ArticleNoListTest, AJobThatDoesNotReadIsNamedAndSkipped)
{
    QFile bad(jobs + "/A/broken.qxf");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a job");
    bad.close();
    QStringList log;
    ASSERT_TRUE(Run(true, &log));
    // The two good jobs of this size are still listed, so the bad file neither ends the run nor
    // adds a line.
    EXPECT_EQ(ReadLines(out + "/01000050.set").size(), 2);
    EXPECT_TRUE(log.join('\n').contains(QLatin1String("broken.qxf"))) << log.join('\n').toStdString();
    // In German, as the rest of the memo: the reader's technical reason is
    // English and stays out of it.
    const QString said = log.filter(QLatin1String("broken.qxf")).join('\n');
    EXPECT_TRUE(said.contains(QStringLiteral("wurde übersprungen"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QLatin1String(" the "))) << said.toStdString();
    EXPECT_FALSE(said.contains(QLatin1String("byte"))) << said.toStdString();
}

// Folder links back up the tree are walked once: a link to the search
// folder and two folders linking each other end, and every job is listed
// once; so is a job reached only through a link.
TEST_F(ArticleNoListTest, FolderLinksAreWalkedOnce)
{
    // Lies outside the search folder, so outside.qxf can be reached only through the link
    // X/extern.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(SaveJob(elsewhere.filePath("outside.qxf"), 10040, 5000, {"aussen"}));
    ASSERT_TRUE(QFile::link(jobs, jobs + "/A/self"));
    // A relative target is resolved from the folder holding the link, so this one leads back to
    // Jobs itself.
    ASSERT_TRUE(QFile::link(".", jobs + "/dot"));
    ASSERT_TRUE(QDir().mkpath(jobs + "/X/Y"));
    ASSERT_TRUE(QFile::link(jobs + "/X", jobs + "/X/Y/up"));
    // Together with the link above this makes a loop, X/down to Y and Y/up to X, and gives Y two
    // routes.
    ASSERT_TRUE(QFile::link(jobs + "/X/Y", jobs + "/X/down"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), jobs + "/X/extern"));
    ASSERT_TRUE(QFile::link(jobs + "/nowhere", jobs + "/dangling"));

    QStringList files;
    FindFiles(jobs, "*.qxf", true, files);
    QStringList names;
    for (const QString &f : files)
        names << QFileInfo(f).fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList{"big.qxf", "narrow.qxf", "outside.qxf", "wide.qxf"}));

    QStringList folders;
    CollectFolders(jobs, true, folders);
    EXPECT_EQ(folders.size(), 6) << folders.join('\n').toStdString(); // Jobs, A, B, X, Y, extern

    ASSERT_TRUE(Run(true));
    // The two jobs from SetUp plus outside.qxf, which has the same plate size.
    EXPECT_EQ(ReadLines(out + "/01000050.set").size(), 3);
    EXPECT_EQ(ReadLines(out + "/20000300.set").size(), 1);
}

// A file name with a "#" or a line break would split its line: the file is
// left out with a reason and the list's lines stay whole.
TEST_F(ArticleNoListTest, NamesThatWouldSplitALineAreSkippedWithAReason)
{
    for (const char *name : {"/A/Schild #3.qxf", "/A/zwei\nZeilen.qxf", "/A/wagen\rruecklauf.qxf"})
        ASSERT_TRUE(SaveJob(jobs + QString::fromUtf8(name), 10040, 5000, {"k"}));
    // Here the "#" is in the folder's name. The line carries the relative path, so it would be
    // split just the same.
    ASSERT_TRUE(SaveJob(jobs + "/Ordner#1/tief.qxf", 10040, 5000, {"k"}));
    QStringList log;
    ASSERT_TRUE(Run(true, &log));
    const QStringList lines = ReadLines(out + "/01000050.set");
    EXPECT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    // A line has one "#" fewer than it has fields: 9 for the ten of wide.qxf, 6 for the seven of
    // narrow.qxf.
    for (const QString &line : lines)
        EXPECT_EQ(line.count('#'), line.startsWith("A/B/") ? 9 : 6) << line.toStdString();
    // Three bad file names and one bad folder name, with one log entry for each job left out.
    EXPECT_EQ(log.filter(QStringLiteral("übersprungen")).size(), 4) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("Schild #3.qxf")).size(), 1);
}

} // namespace
} // namespace lx::test
