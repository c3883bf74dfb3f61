// The order form's page: a job of its own drawn by the painter while the
// main window's job stays the current one.
#include "production/order_form_page.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_flags.h"
#include "render/screen_factors.h"

namespace lx::test {
namespace {

// Sizes are in hundredths of a millimetre, so 30000 is 300 mm. The plate is filled in before it is
// moved into the job, which owns it from then on.
std::unique_ptr<TBMJob> JobWithPlate(std::int32_t width, std::int32_t height, TColor surface)
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = plate->XR = width;
    plate->Height = plate->YR = height;
    job->AddObject(std::move(plate));
    job->SurfaceColor = surface;
    return job;
}

// A black filled rectangle over the box.
void AddBar(TBMJob &job, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    // Both sets of edges get the same box, and width and height are derived from it, so the values
    // agree with each other.
    auto bar = std::make_unique<TBMObject>();
    bar->Kind = ObjectKind::Rectangle;
    bar->XL = bar->UXL = l;
    bar->YL = bar->UYL = t;
    bar->XR = bar->UXR = r;
    bar->YR = bar->UYR = b;
    bar->Width = r - l;
    bar->Height = b - t;
    bar->EngraveMode = 1;
    bar->UseFillColor = 1;
    bar->FillColor = 0;
    bar->LineColor = 0;
    job.AddObject(std::move(bar));
}

// Counts pixels with a grey value below 60, so the page's grey of 0x80 (128) does not count. The
// right and bottom of a QRect belong to it, hence "<=", and points outside the image are skipped.
int DarkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.valid(x, y) && qGray(image.pixel(x, y)) < 60;
    return n;
}

class OrderFormPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentJob = JobWithPlate(30000, 20000, 0xFFFFFF);
        PaintFlags = TPaintFlags();
        ScreenFactors = TScreenFactors();
        // These two values are set so that the test can tell whether drawing puts the screen
        // factors back.
        ScreenFactors.ScaleFactor = 0.5;
        ScreenFactors.OriginX = 7;
    }
    void TearDown() override
    {
        // The job, the flags and the factors are global, so they are reset here to keep one test
        // from affecting the next.
        PaintFlags = TPaintFlags();
        ScreenFactors = TScreenFactors();
        ResetProgramState();
    }
};

TEST_F(OrderFormPageTest, TheFormsJobIsDrawnFittedAndTheMainJobStaysCurrent)
{
    // Plain pointers remember which job was where. After drawing, both owners must hold the very
    // same objects, not copies.
    TBMJob *const main = CurrentJob.get();
    // A plate of 100 x 50 mm in white, its right half covered black.
    std::unique_ptr<TBMJob> form = JobWithPlate(10000, 5000, 0xFFFFFF);
    AddBar(*form, 5000, 0, 10000, 5000);
    TBMJob *const formJob = form.get();

    const QImage page = DrawOrderFormPage(form, QSize(420, 400));
    ASSERT_EQ(page.size(), QSize(420, 400));
    EXPECT_EQ(CurrentJob.get(), main);
    EXPECT_EQ(form.get(), formJob);
    EXPECT_EQ(ScreenFactors.ScaleFactor, 0.5);
    EXPECT_EQ(ScreenFactors.OriginX, 7);
    EXPECT_FALSE(PaintFlags.PreviewPainting);
    // The plate and the bar: drawing neither adds an object to the job nor removes one.
    EXPECT_EQ(formJob->Count(), 2);

    // 400 pixels across, 200 down, centred: the plate from (10, 100).
    EXPECT_EQ(page.pixel(5, 200), qRgb(0x80, 0x80, 0x80));
    // The plate is drawn at 0.04 pixels per unit, so 10000 x 5000 becomes 400 x 200. The bar
    // starts at 5000, which is pixel 10 + 200 = 210, and 100 lies to the left of it.
    EXPECT_EQ(page.pixel(100, 200), qRgb(255, 255, 255));       // the white left half
    // The area has 160 x 160 = 25600 pixels inside the bar; the bound of 20000 leaves room for
    // other marks on it.
    EXPECT_GT(DarkPixels(page, QRect(230, 120, 160, 160)), 20000); // the black right half
    EXPECT_EQ(page.pixel(210, 50), qRgb(0x80, 0x80, 0x80));     // above the plate
}

TEST_F(OrderFormPageTest, APlateWithoutSizeOrNoJobLeavesTheBoxGrey)
{
    std::unique_ptr<TBMJob> none;
    std::unique_ptr<TBMJob> flat = JobWithPlate(10000, 0, 0xFFFFFF);
    // The loop goes over pointers because a unique_ptr cannot be copied into the list.
    for (std::unique_ptr<TBMJob> *job : {&none, &flat}) {
        const QImage page = DrawOrderFormPage(*job, QSize(100, 80));
        ASSERT_EQ(page.size(), QSize(100, 80));
        EXPECT_EQ(DarkPixels(page, page.rect()), 0);
        EXPECT_EQ(page.pixel(50, 40), qRgb(0x80, 0x80, 0x80));
    }
    // An empty size gives a null image instead of a grey one.
    EXPECT_TRUE(DrawOrderFormPage(flat, QSize()).isNull());
}

} // namespace
} // namespace lx::test
