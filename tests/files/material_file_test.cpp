// Material definition files: a written file reads back with the same values
// and true; a hand-edited size is taken but reported; missing keys give the
// defaults.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "files/material_file.h"

using namespace lx;

namespace {

// Writer and reader both work on job.Plate(), so the plate is put in as item 0 before either is
// called.
void AddPlate(TBMJob &job)
{
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
}

void WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QByteArray ReadText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The boolean result tells whether the codes in the file match its values, not whether the values
// were read: a changed size is loaded all the same, with false as the answer.
TEST(MaterialFile, WrittenFileReadsBackTrueAndHandEditsAreTold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Matrix.lqt"));
    TBMJob job;
    AddPlate(job);
    TBMObject &p = job.Plate();
    job.MaterialType = 3;
    job.MaterialColor = -2;
    job.SurfaceColor = 0x00123456;
    p.Radius = 150;
    p.BorderKind = 2;
    p.UXL = 10;
    p.UXR = 20;
    p.UYL = 30;
    p.UYR = 40;
    p.Width = 30000;
    p.Height = 12000;
    // Each member gets a value of its own, 101 for member 1, 201 for member 2 and 3701 for member
    // 37, so two members swapped in writing or reading would show when the layouts are compared.
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 34, 35, 37})
        job.PrinterLayout.SetMember(m, 100 * m + 1);
    job.PrinterLayout.UseCabBorder = 1;
    WriteMaterialFile(job, path);

    TBMJob read;
    AddPlate(read);
    EXPECT_TRUE(ReadMaterialFile(read, path));
    EXPECT_EQ(read.MaterialType, 3);
    EXPECT_EQ(read.MaterialColor, -2);
    EXPECT_EQ(read.SurfaceColor, 0x00123456);
    const TBMObject &q = read.Plate();
    EXPECT_EQ(q.Radius, 150);
    EXPECT_EQ(q.BorderKind, 2);
    EXPECT_EQ((std::array{q.UXL, q.UXR, q.UYL, q.UYR}), (std::array{10, 20, 30, 40}));
    EXPECT_EQ(q.Width, 30000);
    EXPECT_EQ(q.Height, 12000);
    EXPECT_EQ(read.PrinterLayout, job.PrinterLayout);

    // LABELWIDTH edited by hand: taken into the plate, and the result says so.
    QByteArray text = ReadText(path);
    ASSERT_TRUE(text.contains("LABELWIDTH=30000"));
    WriteText(path, text.replace("LABELWIDTH=30000", "LABELWIDTH=30001"));
    TBMJob edited;
    AddPlate(edited);
    EXPECT_FALSE(ReadMaterialFile(edited, path));
    EXPECT_EQ(edited.Plate().Width, 30001);
    // Every value the codes cover counts.
    for (const char *key : {"LABELLENGTH=12000", "LEFT=10", "RIGHT=20", "TOP=30", "BOTTOM=40",
                            "MATERIALWIDTH=101", "MATERIALLENGTH=201"}) {
        // The file is written anew in each round, so exactly one key differs from what the codes
        // were made for.
        WriteMaterialFile(job, path);
        QByteArray again = ReadText(path);
        ASSERT_TRUE(again.contains(key)) << key;
        // Appending a digit keeps the value a valid number: LEFT=10 becomes LEFT=107. The false
        // result therefore comes from the codes and not from unreadable text.
        WriteText(path, again.replace(key, QByteArray(key) + "7"));
        EXPECT_FALSE(ReadMaterialFile(edited, path)) << key;
    }
    // A value outside the codes may change.
    WriteMaterialFile(job, path);
    QByteArray free = ReadText(path);
    WriteText(path, free.replace("RADIUS=150", "RADIUS=99"));
    EXPECT_TRUE(ReadMaterialFile(edited, path));

    EXPECT_EQ(MaterialCode(QStringLiteral("x")), MaterialCode(QStringLiteral("x")));
    EXPECT_NE(MaterialCode(QStringLiteral("x")), MaterialCode(QStringLiteral("y")));
    // Even a null string gives a code of the full 32 characters.
    EXPECT_EQ(MaterialCode(QString()).size(), 32);
    // Fixed for good: files written on one machine are read on another.
    EXPECT_EQ(MaterialCode(QStringLiteral("LABEL;1000;1000;0;0")), QStringLiteral("3AA1563380F47AAACB46D29502A0FF17"));
}

TEST(MaterialFile, MissingKeysGiveTheDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("teil.lqt"));
    WriteText(path, "[MATERIAL]\r\nTYPE=4\r\n");
    TBMJob job;
    AddPlate(job);
    // These values differ from the defaults, so the zeros expected below prove that a missing key
    // overwrites what the plate held.
    job.Plate().BorderKind = 3;
    job.Plate().Radius = 5;
    job.Plate().UXL = 7;
    EXPECT_FALSE(ReadMaterialFile(job, path)) << "no codes";
    EXPECT_EQ(job.MaterialType, 4);
    EXPECT_EQ(job.Plate().BorderKind, 0);
    EXPECT_EQ(job.Plate().Radius, 0);
    EXPECT_EQ(job.Plate().UXL, 0);
    EXPECT_EQ(job.Plate().Width, 1000);
    EXPECT_EQ(job.Plate().Height, 1000);
    const TPrinterLayout &l = job.PrinterLayout;
    EXPECT_EQ((std::array{l.MaterialWidth, l.MaterialLength, l.MultiMatrixWidth, l.MultiMatrixLength,
                          l.MultiMatrixPos, l.MatrixPerPageX, l.MatrixPerPageY}),
              (std::array{1000, 200, 10000, 10000, 1, 1, 1}));

    // An unknown border type is treated differently from a missing one: 7 leaves the kind at 3,
    // whereas the file above, without the key, set it to 0.
    WriteText(path, "[BORDER]\r\nBORDERTYPE=7\r\n");
    job.Plate().BorderKind = 3;
    ReadMaterialFile(job, path);
    EXPECT_EQ(job.Plate().BorderKind, 3);

    // A file found without regard to case; a missing one is all defaults and false.
    WriteText(dir.filePath(QStringLiteral("GROSS.LQT")), "[BORDER]\r\nRADIUS=12\r\n");
    ReadMaterialFile(job, dir.filePath(QStringLiteral("gross.lqt")));
    EXPECT_EQ(job.Plate().Radius, 12);
    EXPECT_FALSE(ReadMaterialFile(job, dir.filePath(QStringLiteral("fehlt.lqt"))));
    // The radius was 12 from the file before. A missing file still resets the plate to the
    // defaults, so a caller that gets false must not expect its job to be unchanged.
    EXPECT_EQ(job.Plate().Radius, 0);

    // A BorderKind outside 0..3 writes no BORDERTYPE.
    job.Plate().BorderKind = 9;
    // A path not used before, so no BORDERTYPE from an earlier file can turn up in the text
    // searched below.
    const QString fresh = dir.filePath(QStringLiteral("neu.lqt"));
    WriteMaterialFile(job, fresh);
    EXPECT_FALSE(ReadText(fresh).contains("BORDERTYPE"));
    // The radius is 0 because reading the missing file reset it. Leaving out the border type does
    // not stop the other border values from being written.
    EXPECT_TRUE(ReadText(fresh).contains("RADIUS=0"));
}

} // namespace
