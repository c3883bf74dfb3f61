#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "files/material_database.h"
#include "model/bm_job.h"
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
