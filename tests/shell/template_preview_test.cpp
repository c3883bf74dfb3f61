#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

#include "files/material_database.h"
#include "model/bm_job.h"
#include "output/output_device.h"
#include "shell/template_preview.h"

using namespace lx;

TEST(TemplateCopies, LargestCountThatFits)
{
    const struct {
        int available, plate, gap, copies;
    } cases[] = {
        {28000, 9000, 500, 3}, // 3 * 90 + 2 * 5 = 280
        {28000, 9000, 600, 2},
        {28000, 29000, 0, 0},  // wider than the sheet
        {28000, 0, 500, 0},    // a plate without width
        {28000, -100, 0, 0},
        {0, 9000, 0, 0},
        {9000, 9000, 100000, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CopiesAlong(c.available, c.plate, c.gap), c.copies) << c.available << " " << c.plate << " " << c.gap;
}

namespace {

// The bounding box of the pixels that are not the grey of the box.
QRect SheetArea(const QImage &image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0x80, 0x80, 0x80))
                r |= QRect(x, y, 1, 1);
    return r;
}

class TemplatePreview : public ::testing::Test {
protected:
    TBMJob job;
    void SetUp() override
    {
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 9000;
        plate->Height = 4000;
        job.AddObject(std::move(plate));
        job.PrinterLayout.MaterialWidth = 30000;
        job.PrinterLayout.MaterialLength = 10000;
        job.PrinterLayout.BorderLeft = job.PrinterLayout.BorderRight = 1000;
        job.PrinterLayout.ColDistance = 500;
        job.SurfaceColor = 0x0000FF; // red
    }
};

} // namespace

TEST_F(TemplatePreview, InfoNamesSizesAndCounts)
{
    QTemporaryDir dir;
    const TTemplateInfo info = ReadTemplateInfo(job, TMaterialDatabase(dir.path()), QStringLiteral("0.00"));
    EXPECT_EQ(info.PageSize, "100.00 mm x 300.00 mm");
    EXPECT_EQ(info.LabelSize, "90.00 mm x 40.00 mm");
    EXPECT_EQ(info.Across, 3);
    EXPECT_EQ(info.Down, 2);
    EXPECT_EQ(info.Material, " ");
}

TEST_F(TemplatePreview, SheetIsFittedAndTurnedByTheLayoutKind)
{
    const QSize box(300, 360);
    const QRect flat = SheetArea(DrawTemplatePreview(job, box));
    EXPECT_EQ(flat.width(), 290);
    EXPECT_GT(flat.width(), flat.height() * 2);
    EXPECT_EQ(flat.center().y(), 180);

    job.PrinterLayout.Orientation = 3;
    const QRect turned = SheetArea(DrawTemplatePreview(job, box));
    EXPECT_GT(turned.height(), turned.width() * 2);
    EXPECT_EQ(turned.height(), 350);

    // Upside down at the same scale: the copies (red) move to the bottom.
    job.PrinterLayout.Orientation = 0;
    const QImage upright = DrawTemplatePreview(job, box);
    job.PrinterLayout.Orientation = 4;
    const QImage down = DrawTemplatePreview(job, box);
    EXPECT_EQ(SheetArea(down), flat);
    const int topRow = flat.top() + 3, bottomRow = flat.bottom() - 3, x = flat.left() + 20;
    EXPECT_EQ(upright.pixel(x, topRow), qRgb(255, 0, 0));
    EXPECT_NE(upright.pixel(x, bottomRow), qRgb(255, 0, 0));
    EXPECT_EQ(down.pixel(flat.right() - 20, bottomRow), qRgb(255, 0, 0));

    // A failed template, or a sheet without size: plain grey.
    EXPECT_TRUE(SheetArea(DrawTemplatePreview(job, box, true)).isEmpty());
    job.PrinterLayout.MaterialWidth = 0;
    EXPECT_TRUE(SheetArea(DrawTemplatePreview(job, box)).isEmpty());
}

namespace {

// A 700 x 450 mm multi-matrix sheet around the 300 x 100 mm sheet. On the
// 300 x 360 box the scale is 290 / 70000: the multi-matrix sheet starts at
// (5, 87), the sheet picture is 124 x 41 pixels, its first copy (red)
// covers about (4..41, 0..16) of it.
class MultiMatrixPreview : public TemplatePreview {
protected:
    const QSize box{300, 360};
    static constexpr double scale = 290.0 / 70000;
    void SetUp() override
    {
        TemplatePreview::SetUp();
        TPrinterLayout &l = job.PrinterLayout;
        SetMultiMatrixSwitch(l, true);
        l.MultiMatrixWidth = 70000;
        l.MultiMatrixLength = 45000;
    }
    // Whether a sheet picture's first copy lies at sheet origin (x, y) (model units).
    static bool PictureAt(const QImage &image, double x, double y)
    {
        const int px = 5 + int(std::nearbyint(scale * x)) + 10;
        const int py = 87 + int(std::nearbyint(scale * y)) + 8;
        return image.pixel(px, py) == qRgb(255, 0, 0);
    }
    static int RedPixels(const QImage &image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(255, 0, 0);
        return n;
    }
    static QRect RedArea(const QImage &image)
    {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0))
                    r |= QRect(x, y, 1, 1);
        return r;
    }
};

} // namespace

TEST_F(MultiMatrixPreview, GridDrawsTheSheetOncePerPlace)
{
    TPrinterLayout &l = job.PrinterLayout;
    SetAutoGridSwitch(l, true);
    l.MatrixPerPageX = 2;
    l.MatrixPerPageY = 3;
    job.MatrixTextList1 = QStringList{"35000", "1"}; // only entry 0 is the step
    job.MatrixTextList2 = QStringList{"15000"};
    const QImage image = DrawTemplatePreview(job, box);
    // The multi-matrix sheet, cream, fills the box's width.
    EXPECT_EQ(SheetArea(image), QRect(QPoint(5, 87), QPoint(294, 272)));
    EXPECT_EQ(image.pixel(150, 270), qRgb(0xFF, 0xFB, 0xF0));
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(PictureAt(image, j * 35000.0, k * 15000.0)) << j << " " << k;
    EXPECT_FALSE(PictureAt(image, 0, 45000 - 4000)) << "no fourth row";
    // Six pictures of six copies each; none of them overlap.
    l.MatrixPerPageX = l.MatrixPerPageY = 1;
    const int one = RedPixels(DrawTemplatePreview(job, box));
    EXPECT_EQ(RedPixels(image), 6 * one);
}

TEST_F(MultiMatrixPreview, FreePositionsDrawWhatReads)
{
    TPrinterLayout &l = job.PrinterLayout;
    l.MultiMatrixPos = 3;
    job.MatrixTextList1 = QStringList{"0", "40000", "10000"};
    job.MatrixTextList2 = QStringList{"0", "0", "25000"};
    const QImage three = DrawTemplatePreview(job, box);
    EXPECT_TRUE(PictureAt(three, 0, 0));
    EXPECT_TRUE(PictureAt(three, 40000, 0));
    EXPECT_TRUE(PictureAt(three, 10000, 25000));
    l.MultiMatrixPos = 1;
    const int one = RedPixels(DrawTemplatePreview(job, box));
    EXPECT_EQ(RedPixels(three), 3 * one);

    // A short list, or an entry that is no number: the places that read.
    const struct {
        QStringList xs, ys;
        int drawn;
    } cases[] = {
        {{"0", "40000"}, {"0", "0", "25000"}, 2},
        {{"0", "vierzig", "10000"}, {"0", "0", "25000"}, 2},
        {{"0", "40000", "10000"}, {"", "0", "25000"}, 2},
        {{}, {}, 0},
    };
    l.MultiMatrixPos = 3;
    for (const auto &c : cases) {
        job.MatrixTextList1 = c.xs;
        job.MatrixTextList2 = c.ys;
        EXPECT_EQ(RedPixels(DrawTemplatePreview(job, box)), c.drawn * one) << c.xs.join(',').toStdString();
    }
}

TEST_F(MultiMatrixPreview, KindThreeStillTurnsAndRefits)
{
    TPrinterLayout &l = job.PrinterLayout;
    l.MultiMatrixPos = 1;
    job.MatrixTextList1 = QStringList{"0"};
    job.MatrixTextList2 = QStringList{"0"};
    const QRect flat = RedArea(DrawTemplatePreview(job, box));
    EXPECT_GT(flat.width(), 2 * flat.height());
    l.Orientation = 3;
    const QImage turned = DrawTemplatePreview(job, box);
    const QRect copies = RedArea(turned);
    EXPECT_GT(copies.height(), 2 * copies.width());
    // Refitted to the turned sheet: it fills the box's height.
    EXPECT_GT(copies.height(), 300);
    EXPECT_EQ(turned.pixel(150, 4), qRgb(0x80, 0x80, 0x80));
    EXPECT_NE(turned.pixel(150, 5), qRgb(0x80, 0x80, 0x80));
}

TEST_F(MultiMatrixPreview, AHugeGridFromAFileCostsNothing)
{
    TPrinterLayout &l = job.PrinterLayout;
    SetAutoGridSwitch(l, true);
    l.MatrixPerPageX = l.MatrixPerPageY = 2000000000;
    job.MatrixTextList1 = QStringList{"35000"};
    job.MatrixTextList2 = QStringList{"0"}; // every row on the first
    const QImage image = DrawTemplatePreview(job, box);
    EXPECT_TRUE(PictureAt(image, 35000, 0));
    EXPECT_FALSE(PictureAt(image, 0, 15000));
}
