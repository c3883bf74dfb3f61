// Saving jobs: a current file rewrites to its own bytes, the older targets
// read back equal, a failed save keeps the old file and says so, and the
// backup twin goes beside the job without renaming it.
#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/job_trailing_blocks.h"
#include "platform/atomic_file.h"
#include "platform/byte_stream.h"
#include "render/barcode_objects.h"
#include "texts/text_table_block.h"

#include "files/job_file_test_fixture.h"
#include "settings/program_texts.h"

using namespace lx;
using namespace lx::test;

namespace {

// Each test calls SaveToFile or SaveBackup and judges the outcome by the raw bytes on disk, by a
// job loaded from them, or by what notifier recorded. Much of what a save writes and a load
// restores is global: CurrentJob, options, the text lists, SheetMatrix, DefaultObject and the
// JobFileHooks callbacks. The round-trip tests therefore change such state between saving and
// loading, since a value left in place would compare equal even if the file never held it. The
// last tests add child processes and bare AtomicFileWriter objects to cover a size limit and saves
// killed half way.
class JobFileSave : public JobFileProgram {};

// The expected bytes are the fixture's own, patched in the two places that hold the job's path,
// and the whole file is then compared. Any other byte the reader drops or the writer makes up
// shows as a difference.
TEST_F(JobFileSave, OpenedCurrentFileSavesToTheSameBytes)
{
    for (const char *name : {"v38_LUDEX_BM3.0_BUILD-408.qxf", "odd_backup_name.qxf"}) {
        const JobFixture f = Fixture(QString::fromLatin1(name));
        CurrentJob = NewJob();
        TBMJob &job = *CurrentJob;
        job.FileName = CopyFixture(f);
        ASSERT_TRUE(LoadFromFile(job));
        // What the windows would hand the writer: the preview on show, the
        // printer of the file's machine, the text list restored.
        const QJsonArray names = f.expect["printer"]["names"].toArray();
        JobFileHooks.DrawPreview = [](const TBMJob &) { return JobPreviewImage; };
        JobFileHooks.CurrentPrinterNames = [&] {
            return TPrinterNames{names.at(0).toString(), names.at(1).toString(), names.at(2).toString()};
        };
        // Loading fills TLSaveList while saving takes its list from TextList, so without this copy
        // the file would get whatever TextList held before.
        TextList() = TLSaveList();
        // Loading may leave the flag set, so it is cleared here; the 1 found after the save must
        // then come from the save itself.
        job.Saved = 0;
        bool busyWhileSaving = false;
        // This hook runs inside the save, which makes it a place to sample EditorBusy. If it were
        // never called, busyWhileSaving would stay false and the check below would fail. The grid
        // values it returns are the loaded ones, so the bytes do not change.
        JobFileHooks.GridValues = [&] {
            busyWhileSaving = EditorBusy;
            return TGridValues{options->GridXSize, options->GridYSize, std::uint8_t(options->UseGrid)};
        };

        ASSERT_TRUE(SaveToFile(job, {})) << notifier.last().text.toStdString();
        const QByteArray saved = FileBytes(job.FileName);
        // Field 21 and the "PA#" line of the production data hold the path
        // the job is saved under now; all else is as read.
        QByteArray expected = f.data;
        // The name field starts at byte 260 + 19600 + 56 = 19916 and takes 256 bytes, so the patch
        // must be 256 bytes long as well to leave what follows in its place.
        constexpr int StoredName = 260 + 19600 + 56;
        ByteWriter field;
        field.shortString(job.FileName);
        expected.replace(StoredName, 256, field.data());
        // The block's name is stored as a length byte, 7, followed by the seven letters, eight
        // bytes in all. Searching from the end finds the last such mark even if the same bytes
        // turn up earlier in the file.
        const qsizetype jobData = expected.lastIndexOf(QByteArray("\x07JobDATA", 8));
        ASSERT_GT(jobData, 0);
        // The name takes a 256-byte field; behind it come a 32-bit length and that many bytes of
        // text.
        ByteReader block(expected.mid(jobData + 256));
        const QByteArray text = block.bytes(block.i32());
        const QByteArray oldPath = f.expect["header"]["StoredFileName"].toString().toLatin1();
        QByteArray newText = text;
        newText.replace("\r\nPA#" + oldPath + "\r\n", "\r\nPA#" + ToAnsi(job.FileName) + "\r\n");
        // A replace that finds nothing changes nothing, so this proves that the old path line was
        // present and that the new path differs from it.
        ASSERT_NE(newText, text);
        ByteWriter newBlock;
        newBlock.i32(std::int32_t(newText.size()));
        newBlock.bytes(newText);
        // The length is written anew because the new path may be longer or shorter than the old
        // one. Nothing is appended after the rebuilt block, so the saved file has to end with it
        // too.
        expected = expected.left(jobData + 256) + newBlock.data();
        EXPECT_EQ(saved.size(), expected.size()) << name;
        // The size check above does not stop the test, so the files may differ in length here;
        // giving mismatch both end positions keeps it inside the shorter one.
        EXPECT_TRUE(saved == expected) << name << " differs from byte "
                                       << std::mismatch(saved.begin(), saved.end(), expected.begin(), expected.end())
                                                  .first -
                                              saved.begin();
        EXPECT_EQ(job.Saved, 1);
        EXPECT_TRUE(busyWhileSaving);
        EXPECT_FALSE(EditorBusy);
        // Two of these hooks capture locals of this pass by reference, so they must not stay
        // installed after it.
        JobFileHooks.DrawPreview = nullptr;
        JobFileHooks.CurrentPrinterNames = nullptr;
        JobFileHooks.GridValues = nullptr;
    }
}

// Names the object fields a target version has no room for. The checks add up from newest to
// oldest: a version below Build402 passes each of them and gets the full list, while Build407 or
// later gets an empty one. A field added to the format needs an entry here, or the round trip to
// older targets will expect it back.
QStringList FieldsAbsentIn(int version)
{
    QStringList absent;
    if (version < JobVersion::Build407)
        absent << "ColumnOption2";
    if (version < JobVersion::Build406)
        absent << "PDFData";
    if (version < JobVersion::Build404)
        absent << "Symbology" << "ShowBarcodeText" << "ModuleSize" << "ModuleSize2" << "FillColorCopy"
               << "LineColorCopy" << "BarcodeByte" << "BarcodeFontName" << "BarcodeValue1" << "ModuleChoice"
               << "SymbolVersion" << "BarHeight";
    if (version < JobVersion::Build402)
        absent << "SpareWord2" << "SpareText" << "SpareInt7" << "SpareWord3" << "BarcodeInputMode"
               << "SeparatorText" << "SeparatorKind" << "DividerText";
    return absent;
}

// Writes one richly filled job under four tags, the empty one meaning the current format, and
// reads each back. A field the target can hold must return as written; one it cannot hold must
// return as in a fresh TBMObject, not as leftover data.
TEST_F(JobFileSave, EveryTargetInUseReadsBackWithEqualValues)
{
    for (const char *tag : {"", "LUDEX/BM3.0/BUILD-405", "LUDEX/BM3.0/BUILD-403", "LUDEX/BM2.0/BUILD327"}) {
        CurrentJob = std::make_unique<TBMJob>();
        TBMJob &job = *CurrentJob;
        FillRichJob(job);
        *DefaultObject = *RichObject(ObjectKind::Default, 9);
        SheetMatrix.SetMember(3, 1234);
        SheetMatrix.SetMember(13, -5);
        options->GridXSize = 250;
        options->MSystem = 2;
        options->XOrigin = job.XOrigin;
        options->YOrigin = job.YOrigin;
        options->Kerning = job.Kerning;
        TextList().SetSize(3, 4);
        TextList().SetCell(2, 3, QStringLiteral("Zelle ✓"));
        TextList().SetColWidth(2, 140);
        job.FileName = QDir(work).filePath(QStringLiteral("target.qxf"));
        ASSERT_TRUE(SaveToFile(job, QString::fromLatin1(tag))) << tag;

        // Read back into a fresh program state.
        const QJsonObject defaultWritten = ObjectJson(*DefaultObject);
        *DefaultObject = TBMObject();
        // Writer and reader share these globals. Resetting them means that the 1234, 250 and 2
        // expected below can come only from the file.
        SheetMatrix = TMatrixObj();
        options->GridXSize = 0;
        options->MSystem = 1;
        ResetTextList(TLSaveList(), {});
        auto read = NewJob();
        read->FileName = job.FileName;
        ASSERT_TRUE(LoadFromFile(*read)) << tag;

        // The empty tag has no text to compare with, so the tag read back is checked against the
        // one JobVersionTag gives for the resolved version. The number also decides below which
        // fields are expected.
        const int version = JobTargetVersion(QString::fromLatin1(tag));
        EXPECT_EQ(read->VersionTag, JobVersionTag(version));
        const QStringList absent = FieldsAbsentIn(version);
        const TBMObject fresh;
        ASSERT_EQ(read->Count(), job.Count());
        // The loop runs one step past the last item on purpose: at i == Count() it compares the
        // default object, which is kept outside the job's list, against the copy taken before the
        // reset.
        for (int i = 0; i <= job.Count(); ++i) {
            const QJsonObject written = i < job.Count() ? ObjectJson(job.Items(i)) : defaultWritten;
            const TBMObject &got = i < job.Count() ? read->Items(i) : *DefaultObject;
            for (const auto &[name, get] : ObjectFields()) {
                const QJsonValue want = absent.contains(name) ? get(fresh) : written.value(name);
                EXPECT_TRUE(SameJson(get(got), want)) << tag << " object " << i << " field " << name.toStdString()
                                                      << ": " << Show(get(got)) << " instead of " << Show(want);
            }
        }
        EXPECT_EQ(read->Password, job.Password);
        EXPECT_EQ(read->PasswordLevel, 1);
        EXPECT_EQ(read->PrinterLayout, job.PrinterLayout);
        EXPECT_EQ(read->BackgroundBitmap, job.BackgroundBitmap);
        EXPECT_EQ(read->MatrixTextList4, job.MatrixTextList4);
        EXPECT_EQ(read->PrinterChoice, job.PrinterChoice);
        EXPECT_EQ(read->StoredFileName, job.FileName);
        // The tolerance is stored from Build401 on; for an older target the reader has to leave
        // the value a new TBMJob starts with.
        EXPECT_EQ(read->EngraveBorderTolerance,
                  version >= JobVersion::Build401 ? job.EngraveBorderTolerance : TBMJob().EngraveBorderTolerance);
        EXPECT_EQ(SheetMatrix.Member(3), 1234);
        EXPECT_EQ(SheetMatrix.Member(13), -5);
        // Members 3 and 13 were set by hand above, but member 6 was not: after the round trip it
        // has to match the job's MatrixColumns.
        EXPECT_EQ(SheetMatrix.Member(6), job.MatrixColumns);
        EXPECT_EQ(options->GridXSize, 250);
        EXPECT_EQ(options->MSystem, 2);
        EXPECT_EQ(TLSaveList().Cell(2, 3), QStringLiteral("Zelle ✓"));
        EXPECT_EQ(TLSaveList().ColWidth(2), 140);
    }
}

// Converting an object a second time would change its symbology, so a barcode written by this
// program must come back with Symbology 34 and give ConvertOldBarcodeObjects nothing to do.
TEST_F(JobFileSave, BarcodesSavedHereAreNotConvertedWhenOpenedAgain)
{
    TBMJob &job = *CurrentJob;
    auto barcode = std::make_unique<TBMObject>();
    barcode->Kind = ObjectKind::DataHeader;
    barcode->FontType = FontKind::Barcode;
    barcode->Symbology = 34;
    barcode->AddLine(QStringLiteral("12345"));
    barcode->XL = barcode->YL = 1000;
    barcode->XR = barcode->YR = 5000;
    job.AddObject(std::move(barcode));
    job.FileName = QDir(work).filePath(QStringLiteral("barcode.qxf"));
    ASSERT_TRUE(SaveToFile(job, {}));

    CurrentJob = NewJob();
    CurrentJob->FileName = QDir(work).filePath(QStringLiteral("barcode.qxf"));
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    EXPECT_TRUE(JobHasBarcodes);
    EXPECT_FALSE(ConvertOldBarcodeObjects(*CurrentJob)) << "nothing to convert";
    int found = 0;
    // Item 0 is the object a job has from the start, so the added barcode can only follow it.
    // Counting the finds keeps the test from passing when the barcode is lost and the loop checks
    // nothing.
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).FontType == FontKind::Barcode) {
            ++found;
            EXPECT_EQ(CurrentJob->Items(i).Symbology, 34);
        }
    EXPECT_EQ(found, 1);
}

// Makes a save fail in three ways: a record too big for the format, a path that cannot exist, and
// a target tag that is not known. After the first and the last the old bytes are compared, and the
// first two also check that one message appears and the job still counts as unsaved.
TEST_F(JobFileSave, FailedSaveKeepsTheOldFileAndTellsTheUser)
{
    TBMJob &job = *CurrentJob;
    job.FileName = QDir(work).filePath(QStringLiteral("kept.qxf"));
    ASSERT_TRUE(SaveToFile(job, {}));
    const QByteArray before = FileBytes(job.FileName);

    // A record the format cannot hold.
    auto o = std::make_unique<TBMObject>();
    for (int i = 0; i < 40000; ++i)
        o->Lines.append(QStringLiteral("x"));
    job.AddObject(std::move(o));
    // Adding an object has to clear the flag set by the successful save before it. Without that,
    // the same check after the failure would say nothing about whether a failed save marks the job
    // as saved.
    ASSERT_EQ(job.Saved, 0);
    notifier.clear();
    QString error;
    EXPECT_FALSE(SaveToFile(job, {}, &error));
    EXPECT_EQ(FileBytes(job.FileName), before);
    EXPECT_EQ(job.Saved, 0);
    EXPECT_FALSE(EditorBusy);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
    EXPECT_EQ(notifier.last().caption, QStringLiteral("Ludex"));
    EXPECT_TRUE(error.contains(QStringLiteral("text lines")));
    EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList{QStringLiteral("kept.qxf")});

    // A place that cannot be written.
    job.DeleteObject(job.Count() - 1);
    // kept.qxf is a plain file, so nothing can be created below it, whatever rights the user
    // running the test has. The oversized object is removed first, so that the path is the one
    // reason left for the failure.
    job.FileName = QDir(work).filePath(QStringLiteral("kept.qxf/inside.qxf"));
    notifier.clear();
    EXPECT_FALSE(SaveToFile(job, {}));
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(job.Saved, 0);

    // An unknown target.
    job.FileName = QDir(work).filePath(QStringLiteral("kept.qxf"));
    EXPECT_FALSE(SaveToFile(job, QStringLiteral("LUDEX/BM9")));
    EXPECT_EQ(FileBytes(job.FileName), before);
}

// The message comes from the language table: a German user reads German,
// with the path and the technical reason below.
TEST_F(JobFileSave, FailedSaveSpeaksTheUsersLanguage)
{
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    // The pass with language 0 comes last, so the test ends with the English texts selected.
    for (const auto &[language, opening] :
         {std::pair{GermanLanguage, "Der Auftrag konnte nicht als "}, std::pair{0, "The job could not be saved as "}}) {
        UseProgramLanguage(store, language);
        TBMJob &job = *CurrentJob;
        // The folder fehlt is not created, so the save fails before any file of that name can
        // appear.
        job.FileName = QDir(work).filePath(QStringLiteral("fehlt/kept.qxf"));
        notifier.clear();
        QString error;
        EXPECT_FALSE(SaveToFile(job, {}, &error));
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.startsWith(QString::fromUtf8(opening) + job.FileName))
            << notifier.last().text.toStdString();
        // The caller's error string and the message on show must be the same text, so a caller
        // that passes one need not word its own.
        EXPECT_EQ(error, notifier.last().text);
    }
}

// A job opened from its own backup is not backed up onto itself, and the
// user is told so in the user's language.
TEST_F(JobFileSave, ABackupOfABackupIsRefusedInTheUsersLanguage)
{
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    for (const auto &[language, rest] : {std::pair{GermanLanguage, " ist selbst eine Sicherungsdatei"},
                                         std::pair{0, " is itself a backup file"}}) {
        UseProgramLanguage(store, language);
        TBMJob &job = *CurrentJob;
        // The backup name is made by swapping the extension for .bak, so the twin of Schild.bak is
        // Schild.bak itself.
        job.FileName = QDir(work).filePath(QStringLiteral("Schild.bak"));
        notifier.clear();
        QString error;
        EXPECT_FALSE(SaveBackup(job, &error));
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.startsWith(job.FileName + QString::fromUtf8(rest)))
            << notifier.last().text.toStdString();
        EXPECT_EQ(error, notifier.last().text);
        // The job was never saved under this name, so a file here would mean that the refusal came
        // only after something had been written.
        EXPECT_FALSE(QFileInfo::exists(job.FileName));
    }
}

// A save goes to disk in pieces: a record that cannot be stored, found after
// many pieces have been written, still leaves the old file as it was.
TEST_F(JobFileSave, LargeJobSavesInPiecesAndAFailureLateInItKeepsTheOldFile)
{
    TBMJob &job = *CurrentJob;
    for (int i = 0; i < 600; ++i) { // about 1.5 MB: several pieces
        auto o = std::make_unique<TBMObject>();
        o->Kind = i % 2 ? ObjectKind::Character : ObjectKind::Polyline;
        o->Lines = {QStringLiteral("Zeile %1").arg(i)};
        // The number of points runs from 0 to 6: item 13 gets six, item 14 none. Records thus
        // differ in length instead of repeating one size.
        for (int p = 0; p < i % 7; ++p)
            o->Points.push_back({i, p, std::uint8_t(p % 2)});
        o->XL = i;
        job.AddObject(std::move(o));
    }
    const QString path = QDir(work).filePath(QStringLiteral("large.qxf"));
    job.FileName = path;
    ASSERT_TRUE(SaveToFile(job, {}));
    const QByteArray before = FileBytes(path);
    // Guards the premise of the test: with a much smaller file, the late failure below might come
    // before any piece had gone to disk.
    ASSERT_GT(before.size(), 1024 * 1024);

    // Read back and written again: the same bytes.
    CurrentJob = NewJob();
    TBMJob &read = *CurrentJob;
    read.FileName = path;
    ASSERT_TRUE(LoadFromFile(read));
    // 601 is the object a new job starts with plus the 600 added. The shift by one is also why
    // item 599 holds the text and XL of pass 598.
    ASSERT_EQ(read.Count(), 601);
    EXPECT_EQ(read.Items(599).Lines, QStringList{QStringLiteral("Zeile 598")});
    EXPECT_EQ(read.Items(599).XL, 598);
    TextList() = TLSaveList();
    ASSERT_TRUE(SaveToFile(read, {}));
    EXPECT_TRUE(FileBytes(read.FileName) == before);

    // The last record cannot be stored.
    auto bad = std::make_unique<TBMObject>();
    bad->Links.resize(40000);
    read.AddObject(std::move(bad));
    notifier.clear();
    QString error;
    EXPECT_FALSE(SaveToFile(read, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("links"))) << error.toStdString();
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList{QStringLiteral("large.qxf")});
}

// Opens a Build 406 job and saves it both as the current format and as Build 405. The PDF parts,
// driver settings and worksteps are expected back only from the current format; for the older one
// they must return as the defaults, while the placeholder survives in both.
TEST_F(JobFileSave, Build406FileSavesIntoEveryTarget)
{
    const JobFixture f = Fixture(QStringLiteral("v36_LUDEX_BM3.0_BUILD-406.qxf"));
    for (const char *tag : {"", "LUDEX/BM3.0/BUILD-405"}) {
        CurrentJob = NewJob();
        TBMJob &job = *CurrentJob;
        // The save below overwrites this copy, so each pass starts from a new one.
        job.FileName = CopyFixture(f);
        ASSERT_TRUE(LoadFromFile(job));
        job.Saved = 0;
        ASSERT_TRUE(SaveToFile(job, QString::fromLatin1(tag))) << tag << ": " << notifier.last().text.toStdString();
        EXPECT_EQ(job.Saved, 1);
        auto read = NewJob();
        read->FileName = job.FileName;
        ASSERT_TRUE(LoadFromFile(*read));
        const bool current = QByteArray(tag).isEmpty();
        // This must stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(read->PDFPartList.size(), current ? job.PDFPartList.size() : 0u) << tag;
        for (std::size_t i = 0; i < read->PDFPartList.size(); ++i)
            EXPECT_EQ(PartListEntryJson(read->PDFPartList[i]), PartListEntryJson(job.PDFPartList[i]));
        EXPECT_EQ(read->PrinterDriverSettings, current ? job.PrinterDriverSettings : QStringList()) << tag;
        EXPECT_EQ(read->Items(2).Placeholder, job.Items(2).Placeholder) << tag;
        EXPECT_EQ(read->JobWorksteps, current ? job.JobWorksteps : TBMJob().JobWorksteps) << tag;
    }
}

// The counter field and the marker blocks belong to the program rather than to the job. Without
// hooks they travel through KeptCounterField and the Kept blocks; the second half checks that
// installed hooks are asked and told instead.
TEST_F(JobFileSave, CounterFieldAndMarkerBlockComeFromTheProgram)
{
    TBMJob &job = *CurrentJob;
    job.FileName = QDir(work).filePath(QStringLiteral("counter.qxf"));
    options->StretchAlways = false;
    options->MarkerGen2.HEADSIZE = 7000;
    options->MarkerGen2.COVERLENGTHFACTOR = 1.5;
    // The counter start is typed text but is stored as a number: "42" is kept as 42, and text that
    // is no number falls back to 1.
    for (const auto &[typed, stored] : {std::pair{"42", 42}, std::pair{"kein Wert", 1}}) {
        KeptCounterField = {QString::fromLatin1(typed), true};
        ASSERT_TRUE(SaveToFile(job, {}));
        KeptCounterField = {};
        // The file was written with false, so the option is turned to true here to show that
        // loading brings the stored value back. After that check it is false again, ready for the
        // next pass.
        options->StretchAlways = true;
        auto read = NewJob();
        read->FileName = job.FileName;
        ASSERT_TRUE(LoadFromFile(*read));
        EXPECT_EQ(KeptCounterField.StartWith, QString::number(stored));
        EXPECT_TRUE(KeptCounterField.RefreshAfterOutput);
        EXPECT_FALSE(options->StretchAlways);
    }
    // A new marker: the options' head size first, the cover factor as a 6-byte real at byte 60.
    ASSERT_EQ(KeptMarkerBlock2.size(), MarkerBlock2Size);
    ByteReader marker(KeptMarkerBlock2);
    EXPECT_EQ(marker.i32(), 7000);
    marker.seek(47);
    EXPECT_EQ(marker.u8(), 1);
    marker.seek(60);
    // An exact comparison works because 1.5 is a sum of powers of two and fits the shorter
    // mantissa without loss; a factor such as 0.1 would come back slightly different.
    EXPECT_EQ(marker.real6(), 1.5);

    // Hooks take the place of the kept values.
    JobFileHooks.CounterField = [] { return TCounterField{QStringLiteral("9"), false}; };
    TCounterField shown;
    JobFileHooks.SetCounterField = [&](const TCounterField &f) { shown = f; };
    // A block of one repeated byte is unlike what the options would yield, so finding it again
    // proves that the hook supplied it and that it was handed on at full length.
    JobFileHooks.MarkerBlock2 = [] { return QByteArray(MarkerBlock2Size, '\x02'); };
    QByteArray marker2;
    JobFileHooks.ReadMarkerBlock2 = [&](const QByteArray &b) { marker2 = b; };
    ASSERT_TRUE(SaveToFile(job, {}));
    auto read = NewJob();
    read->FileName = job.FileName;
    ASSERT_TRUE(LoadFromFile(*read));
    EXPECT_EQ(shown, (TCounterField{QStringLiteral("9"), false}));
    EXPECT_EQ(marker2, QByteArray(MarkerBlock2Size, '\x02'));
}

// The name has two dots to show that only the last extension gives way: Schild.v2.qxf is backed up
// as Schild.v2.bak. The twin is then read back once with the short text list and once with the
// complete one.
TEST_F(JobFileSave, BackupGoesBesideTheJobWithTheShortTextList)
{
    const JobFixture f = Fixture(QStringLiteral("v38_LUDEX_BM3.0_BUILD-408.qxf"));
    TBMJob &job = *CurrentJob;
    const QString path = CopyFixture(f, QStringLiteral("Schild.v2.qxf"));
    job.FileName = path;
    ASSERT_TRUE(LoadFromFile(job));
    TextList() = TLSaveList();
    job.Saved = 0;
    // With this off, the twin gets a list of two columns with "1" at cell (0, 1) and "1/A" at (1,
    // 0). With it on, as further down, it gets the job's own three columns, with "Name:" at (1,
    // 0).
    options->CompleteBackup = false;
    ASSERT_TRUE(SaveBackup(job));
    EXPECT_EQ(job.FileName, path);
    // A backup counts as a save even though the job's own file is not written. The .bak path goes
    // into the file as its stored name, while job.FileName stays the same.
    EXPECT_EQ(job.Saved, 1);
    const QString backup = QDir(work).filePath(QStringLiteral("Schild.v2.bak"));
    EXPECT_EQ(BackupFileName(path), backup);
    const QByteArray bak = FileBytes(backup);
    ASSERT_FALSE(bak.isEmpty());
    EXPECT_FALSE(bak.contains("PRINTERREG") || bak.contains("#STARTAJDATA")) << "the backup ends after its last record";
    EXPECT_EQ(FileBytes(path), f.data) << "the job file itself is untouched";

    auto read = NewJob();
    read->FileName = backup;
    ASSERT_TRUE(LoadFromFile(*read));
    // Shows that the source had PDF parts to lose; otherwise the empty list in the backup would
    // prove nothing.
    ASSERT_FALSE(job.PDFPartList.empty());
    EXPECT_TRUE(read->PDFPartList.empty());
    EXPECT_EQ(read->StoredFileName, backup);
    EXPECT_EQ(read->Count(), job.Count());
    EXPECT_EQ(TLSaveList().ColCount(), 2);
    EXPECT_EQ(TLSaveList().Cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(TLSaveList().Cell(1, 0), QStringLiteral("1/A"));

    options->CompleteBackup = true;
    // Loading the twin replaced TLSaveList but not TextList, so the fixture's full list is still
    // there for this second save, which overwrites the first twin.
    ASSERT_TRUE(SaveBackup(job));
    read = NewJob();
    read->FileName = backup;
    ASSERT_TRUE(LoadFromFile(*read));
    EXPECT_EQ(TLSaveList().ColCount(), 3);
    EXPECT_EQ(TLSaveList().Cell(1, 0), QStringLiteral("Name:"));

    // A job opened from its twin would overwrite itself.
    notifier.clear();
    const QByteArray twin = FileBytes(backup);
    read->Saved = 0;
    EXPECT_FALSE(SaveBackup(*read));
    EXPECT_EQ(FileBytes(backup), twin);
    EXPECT_EQ(notifier.count(), 1u);
    // A dot in a folder name must not be taken for the start of an extension: the whole path is
    // kept and .bak is added.
    EXPECT_EQ(BackupFileName(QStringLiteral("/a.b/job")), QStringLiteral("/a.b/job.bak"));
}

// The job was never loaded from a file, so it has no marker block to pass on and the writer has to
// build one from the plate and the options.
TEST_F(JobFileSave, NewJobWritesAMarkerBlockFromTheOptions)
{
    TBMJob &job = *CurrentJob;
    job.Plate().Width = 2500;
    job.Plate().Height = 900;
    options->MarkerGen2.USETLCOLASDIAMETER = true;
    options->MarkerGen2.NOOFTEXCOPIES = 3;
    job.FileName = QDir(work).filePath(QStringLiteral("marker.qxf"));
    ASSERT_TRUE(SaveToFile(job, {}));
    auto read = NewJob();
    read->FileName = job.FileName;
    ASSERT_TRUE(LoadFromFile(*read));
    // The block is 28 bytes long, with the plate's width at byte 1, its height at byte 5 and the
    // number of copies in the last four bytes. Order and widths matter, as the whole block is
    // compared at once.
    ByteWriter expected;
    expected.u8(0);
    expected.i32(2500);
    expected.i32(900);
    expected.i32(0);
    expected.i32(0);
    expected.i32(1);
    expected.u8(1);
    expected.u8(0);
    expected.u8(0);
    expected.i32(3);
    EXPECT_EQ(KeptMarkerBlock1, expected.data());
}

} // namespace

namespace {

// A job of about 1.5 MB: a save of it writes many pieces.
void FillLargeJob(TBMJob &job)
{
    for (int i = 0; i < 600; ++i) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Polyline;
        o->Lines = {QStringLiteral("Zeile %1").arg(i)};
        o->XL = i;
        job.AddObject(std::move(o));
    }
}

// Asks for hidden entries too, because the writer's temporary files begin with a dot and a plain
// QDir::Files listing leaves those out. Sorting by name gives a fixed order to compare.
QStringList EveryFileIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// A file-size limit (ulimit -f) smaller than the job: the save says the
// file could not be written, the old file keeps its bytes and no temporary
// file is left. Run in a child process that starts with the system's
// default for SIGXFSZ, which ended the program in the middle of the save.
TEST_F(JobFileSave, ASaveOverTheFileSizeLimitSaysSoAndLeavesNothingBehind)
{
    TBMJob &job = *CurrentJob;
    job.FileName = QDir(work).filePath(QStringLiteral("grenze.qxf"));
    ASSERT_TRUE(SaveToFile(job, {}));
    const QByteArray before = FileBytes(job.FileName);
    FillLargeJob(job);
    notifier.clear();

    // Signal handling and file-size limits belong to the process, so they are changed in a child;
    // lowered here, they would affect the tests that follow. The child gets its own copy of the
    // job and the notifier, and leaves by _exit so that it neither returns into the test runner
    // nor runs exit handlers.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. At 256 KiB it lies well below the job's 1.5 MB, so it is
        // reached when part of the file has already been written.
        limit.rlim_cur = 256 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        const bool saved = SaveToFile(job, {}, &error);
        // Test failures recorded in the child would not reach the parent, so each finding gets its
        // own bit of the exit code. A result of 6, for instance, means that the message was wrong
        // (2) and that the path or reason was missing from it (4).
        int status = 0;
        if (saved)
            status |= 1;
        if (notifier.count() != 1 || notifier.last().text != error)
            status |= 2;
        if (!error.contains(job.FileName) || !error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
            status |= 4;
        if (job.Saved != 0)
            status |= 8;
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by SIGXFSZ has no exit code, so this case is tested first and reported with
    // its signal number.
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved, 2: no message, 4: not the reason, 8: marked saved";
    EXPECT_TRUE(FileBytes(job.FileName) == before);
    EXPECT_EQ(EveryFileIn(work), QStringList{QStringLiteral("grenze.qxf")});
}

// The temporary file of a save that was killed (kill -9, a power cut) is
// removed when the job is next saved or opened: only files of that naming
// and not held by a save still writing, however young.
TEST_F(JobFileSave, AKilledSavesTemporaryGoesWithTheNextSaveOrOpening)
{
    const QString path = QDir(work).filePath(QStringLiteral("Schild.qxf"));
    const QDateTime old = QDateTime::currentDateTime().addSecs(-600);
    // One file planted beside the job: old says whether its modification time is set back by ten
    // minutes, removed whether the next save or opening has to delete it.
    struct Leftover {
        const char *name;
        bool old;
        bool removed;
    };
    // A name counts as a leftover of this job when it is a dot, the job's file name, ".ludex-" and
    // exactly six more characters. The entries marked false each miss this in one point, such as
    // a1B2c with five characters or a name without the leading dot.
    const Leftover leftovers[] = {
        {".Schild.qxf.ludex-a1B2c3", true, true},  // a killed save's
        {".Schild.qxf.ludex-Zz9Yy8", false, true}, // as young, and no save holds it
        {".Schild.qxf.ludex-a1B2c", true, false},  // another naming
        {".Schild.qxf.ludex-a1B2c3.x", true, false},
        {"Schild.qxf.ludex-a1B2c3", true, false},
        {".Anderes.qxf.ludex-a1B2c3", true, false},
        {".Schild.qxf.a1B2c3", true, false}, // without the mark: another program's
    };
    for (const bool byOpening : {false, true}) {
        SCOPED_TRACE(byOpening);
        // The previous pass deleted some of the planted files and kept others, so each pass starts
        // in an empty folder.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        CurrentJob = NewJob();
        CurrentJob->FileName = path;
        ASSERT_TRUE(SaveToFile(*CurrentJob, {}));
        for (const Leftover &l : leftovers) {
            QFile f(QDir(work).filePath(QLatin1String(l.name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
            // The buffered bytes must reach the file before its time is set; written later, at
            // close, they would bring the time back to now.
            ASSERT_TRUE(f.flush());
            if (l.old) {
                ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
            }
        }
        // A save of this job still under way in another writer, its file
        // not touched for long.
        AtomicFileWriter writing(path);
        ASSERT_TRUE(writing.open());
        QString held;
        // The writer picks the last part of the name itself, so its file is found by form: the
        // prefix has 18 characters and six follow, which makes 24. Two planted files fit that form
        // as well and are left out by name.
        for (const QString &name : EveryFileIn(work))
            if (name.startsWith(QStringLiteral(".Schild.qxf.ludex-")) && name.size() == 24
                && !std::any_of(std::begin(leftovers), std::end(leftovers),
                                [&](const Leftover &l) { return name == QLatin1String(l.name); }))
                held = name;
        ASSERT_FALSE(held.isEmpty());
        {
            // With its time set back, the writer's file looks as old as the leftovers, so only its
            // being held can spare it.
            QFile f(QDir(work).filePath(held));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }

        CurrentJob = NewJob();
        CurrentJob->FileName = path;
        if (byOpening)
            ASSERT_TRUE(LoadFromFile(*CurrentJob));
        else
            ASSERT_TRUE(SaveToFile(*CurrentJob, {}));
        const QStringList left = EveryFileIn(work);
        for (const Leftover &l : leftovers)
            EXPECT_EQ(left.contains(QLatin1String(l.name)), !l.removed) << l.name;
        EXPECT_TRUE(left.contains(held)) << "the file of the save still writing";
        EXPECT_TRUE(left.contains(QStringLiteral("Schild.qxf")));
    }
}

// Saves killed in the middle, one after the other: the next opening of the
// job removes their files at once, while a save writing now keeps its own.
TEST_F(JobFileSave, KilledSavesTemporariesGoAtTheNextOpeningAndALiveSaveKeepsItsOwn)
{
    const QString path = QDir(work).filePath(QStringLiteral("Gross.qxf"));
    CurrentJob->FileName = path;
    ASSERT_TRUE(SaveToFile(*CurrentJob, {}));
    // The filter matches the text anywhere in a name. The job file Gross.qxf has neither the
    // leading nor the closing dot and so is not counted.
    const auto temporaries = [&] { return EveryFileIn(work).filter(QStringLiteral(".Gross.qxf.")); };
    for (int kill = 0; kill < 3; ++kill) {
        // The pipe tells the parent when the child has written its part. Without this wait the
        // kill could come before there was any temporary file to leave behind.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A save half way: its file written in part, then killed.
            AtomicFileWriter saving(path);
            // Nothing is committed, and the child then sleeps with the writer still open. SIGKILL
            // cannot be caught, so no destructor gets to tidy up and the partly written file
            // stays.
            if (saving.open())
                saving.write(QByteArray(1 << 20, 'x').constData(), 1 << 20);
            (void)!::write(ready[1], "x", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        // The parent has closed its own writing end, so a child that dies early makes this read
        // return 0 instead of blocking for ever.
        char c = 0;
        const bool started = ::read(ready[0], &c, 1) == 1;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        // Checked only after the child has been killed and waited for, so that a failure here
        // leaves no process behind.
        ASSERT_TRUE(started);
    }
    // Three files remain, one for each kill, so opening a bare AtomicFileWriter does not clear
    // away earlier leftovers; the load below has to do that.
    ASSERT_EQ(temporaries().size(), 3);
    AtomicFileWriter live(path);
    ASSERT_TRUE(live.open());
    const QString own = QFileInfo(live.temporaryPath()).fileName();

    CurrentJob = NewJob();
    CurrentJob->FileName = path;
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    EXPECT_EQ(temporaries(), QStringList{own});
    // The clean-up must leave the open writer usable, not just its name in the folder: it still
    // takes these ten bytes, and its commit replaces the job file with them.
    live.write("still ours", 10);
    EXPECT_TRUE(live.commit());
    EXPECT_EQ(FileBytes(path), QByteArray("still ours"));
}
