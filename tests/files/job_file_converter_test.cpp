// The file converter: a folder tree into one output folder through jobs of
// its own, damaged files skipped and listed, names kept apart, the open
// job and the options left alone.
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "files/job_file_converter.h"

#include "files/job_file_test_fixture.h"

using namespace lx;
using namespace lx::test;

namespace {

class JobFileConverter : public JobFileProgram {
protected:
    QString jobs;

    void SetUp() override
    {
        JobFileProgram::SetUp();
        jobs = QDir(work).filePath(QStringLiteral("Jobs"));
        QDir().mkpath(jobs + QStringLiteral("/sub/deeper"));
        CopyFixture(Fixture(QStringLiteral("v38_LUDEX_BM3.0_BUILD-408.qxf")), QStringLiteral("Jobs/a.qxf"));
        CopyFixture(Fixture(QStringLiteral("odd_wrong_magic.qxf")), QStringLiteral("Jobs/kaputt.qxf"));
        CopyFixture(Fixture(QStringLiteral("v20_LUDEX_BM2.0_BUILD299.qxf")), QStringLiteral("Jobs/sub/a.qxf"));
        CopyFixture(Fixture(QStringLiteral("v36_LUDEX_BM3.0_BUILD-406.qxf")), QStringLiteral("Jobs/sub/b.qxf"));
        CopyFixture(Fixture(QStringLiteral("v12_SE_BUILD238.qxf")), QStringLiteral("Jobs/sub/deeper/c.QXF"));
        QFile note(jobs + QStringLiteral("/notiz.txt"));
        EXPECT_TRUE(note.open(QIODevice::WriteOnly));
    }

    static std::unique_ptr<TJobFileContent> ReadBack(const QString &path)
    {
        return ReadJobFile(FileBytes(path), TBMJob(), TBMObject(), {});
    }

    static QStringList Names(const std::vector<TConvertedFile> &files, bool targets)
    {
        QStringList names;
        for (const TConvertedFile &f : files)
            names << QFileInfo(targets ? f.Target : f.Source).fileName();
        return names;
    }
};

TEST_F(JobFileConverter, FolderTreeGoesIntoOneFolderBesideIt)
{
    // The open job and the program's state stay as they are.
    TBMJob &open = *CurrentJob;
    open.FileName = QDir(work).filePath(QStringLiteral("offen.qxf"));
    open.AddObject(std::make_unique<TBMObject>());
    open.Saved = 0;
    options->GridXSize = 321;
    DefaultObject->Name = QStringLiteral("Vorgabe des Programms");
    const TProgramOptionValues optionsBefore = *options;

    TConvertRequest request;
    request.Folder = jobs;
    request.ConvertAllFiles = true;
    request.IncludeSubfolders = true;
    QStringList progress;
    const TConvertResult r = ConvertFiles(request, [&](const QString &path, int n) {
        progress << QStringLiteral("%1 %2").arg(n).arg(QFileInfo(path).fileName());
    });

    EXPECT_EQ(r.OutputFolder, jobs + QStringLiteral("-186"));
    EXPECT_TRUE(r.Error.isEmpty());
    // Depth first, subfolders before the folder's own files.
    EXPECT_EQ(Names(r.Converted, false), (QStringList{"c.QXF", "a.qxf", "b.qxf", "a.qxf"}));
    EXPECT_EQ(Names(r.Converted, true), (QStringList{"c.QXF", "a.qxf", "b.qxf", "a (2).qxf"}));
    EXPECT_EQ(progress, (QStringList{"1 c.QXF", "2 a.qxf", "3 b.qxf", "4 a.qxf", "5 kaputt.qxf"}));
    ASSERT_EQ(r.Renamed.size(), 1u);
    EXPECT_EQ(r.Renamed[0].Source, jobs + QStringLiteral("/a.qxf"));
    ASSERT_EQ(r.Skipped.size(), 1u);
    EXPECT_EQ(QFileInfo(r.Skipped[0].Source).fileName(), QStringLiteral("kaputt.qxf"));
    EXPECT_FALSE(r.Skipped[0].Reason.isEmpty());

    const QDir out(r.OutputFolder);
    EXPECT_EQ(out.entryList(QDir::Files, QDir::Name), (QStringList{"a (2).qxf", "a.qxf", "b.qxf", "c.QXF"}))
        << "no file for the damaged one; no name taken from inside a file";
    for (const QString &name : out.entryList(QDir::Files)) {
        const std::unique_ptr<TJobFileContent> c = ReadBack(out.filePath(name));
        EXPECT_EQ(c->Job.VersionTag, QStringLiteral("LUDEX/BM3.0/BUILD-403")) << name.toStdString();
        EXPECT_EQ(c->Job.StoredFileName, out.filePath(name));
    }
    // What the file itself carried is kept.
    const JobFixture current = Fixture(QStringLiteral("v38_LUDEX_BM3.0_BUILD-408.qxf"));
    const std::unique_ptr<TJobFileContent> a2 = ReadBack(out.filePath(QStringLiteral("a (2).qxf")));
    EXPECT_EQ(a2->Job.Count(), current.expect["objects"].toArray().size());
    EXPECT_EQ(a2->DefaultObject.Name, QStringLiteral("Vorgabe"));
    EXPECT_EQ(a2->Header.GridX, current.expect["header"]["GridX"].toInt());
    EXPECT_EQ(a2->Header.TextTable.Cell(2, 2), QStringLiteral("Ülm ✓"));
    EXPECT_EQ(a2->Trailing.MarkerBlock2.toHex(), current.expect["trailing"]["markerBlock2"].toString().toLatin1());
    EXPECT_EQ(a2->Job.Items(2).Placeholder, QStringLiteral("Wert ✓ €"));

    EXPECT_EQ(CurrentJob.get(), &open);
    EXPECT_EQ(open.Count(), 2);
    EXPECT_EQ(open.FileName, QDir(work).filePath(QStringLiteral("offen.qxf")));
    EXPECT_EQ(open.Saved, 0);
    EXPECT_TRUE(static_cast<const TProgramOptionValues &>(*options) == optionsBefore);
    EXPECT_EQ(DefaultObject->Name, QStringLiteral("Vorgabe des Programms"));
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(JobFileConverter, OneFileOrOneFolderAndTheTargets)
{
    TConvertRequest one;
    one.Folder = jobs + QStringLiteral("/sub");
    one.FileName = QStringLiteral("b.qxf");
    one.Target = ConvertTarget::Version270;
    TConvertResult r = ConvertFiles(one);
    ASSERT_EQ(r.Converted.size(), 1u);
    EXPECT_EQ(r.OutputFolder, jobs + QStringLiteral("/sub-270"));
    const std::unique_ptr<TJobFileContent> b = ReadBack(r.Converted[0].Target);
    EXPECT_EQ(b->Job.VersionTag, QStringLiteral("LUDEX/BM3.0/BUILD-408"));
    EXPECT_EQ(b->Job.PDFPartList.size(), 3u) << "the part list of build 406 carried into the current format";

    TConvertRequest folder;
    folder.Folder = jobs + QStringLiteral("/");
    folder.ConvertAllFiles = true;
    folder.Target = ConvertTarget::Version260;
    r = ConvertFiles(folder);
    EXPECT_EQ(r.OutputFolder, jobs + QStringLiteral("-260"));
    EXPECT_EQ(Names(r.Converted, false), QStringList{QStringLiteral("a.qxf")}) << "no subfolders";
    EXPECT_EQ(ReadBack(r.Converted[0].Target)->Job.VersionTag, QStringLiteral("LUDEX/BM3.0/BUILD-405"));
    EXPECT_EQ(r.Skipped.size(), 1u);

    TConvertRequest empty;
    empty.Folder = jobs + QStringLiteral("/sub/deeper/leer");
    QDir().mkpath(empty.Folder);
    empty.ConvertAllFiles = true;
    r = ConvertFiles(empty);
    EXPECT_TRUE(r.Converted.empty());
    EXPECT_TRUE(r.Skipped.empty());
    EXPECT_TRUE(r.Error.isEmpty());

    EXPECT_EQ(ConvertTargetTag(ConvertTarget::Version186), QStringLiteral("LUDEX/BM3.0/BUILD-403"));
    EXPECT_EQ(ConvertOutputFolder(QStringLiteral("/a/Jobs/"), ConvertTarget::Version186), QStringLiteral("/a/Jobs-186"));
}

TEST_F(JobFileConverter, OutputFolderInsideTheTreeIsNotWalked)
{
    TConvertRequest request;
    request.Folder = jobs;
    request.OutputFolder = jobs + QStringLiteral("/sub");
    request.ConvertAllFiles = true;
    request.IncludeSubfolders = true;
    const TConvertResult r = ConvertFiles(request);
    EXPECT_EQ(Names(r.Converted, false), QStringList{QStringLiteral("a.qxf")})
        << "the files of the output folder are not converted again";
    EXPECT_TRUE(r.Error.isEmpty());

    // An output folder that cannot be made ends the run before it starts.
    QFile blocker(QDir(work).filePath(QStringLiteral("Jobs-186")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    request.OutputFolder.clear();
    const TConvertResult refused = ConvertFiles(request);
    EXPECT_FALSE(refused.Error.isEmpty());
    EXPECT_TRUE(refused.Converted.empty());
}

} // namespace
