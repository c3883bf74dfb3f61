/*
 * Checks how data-driven objects are turned into drawable ones before a paint, and that the job
 * comes out as it went in. The fixture builds a job holding one plate, installs the painter hooks
 * and supplies small versions of the composer's services. A test adds a source object, sets the
 * current record and runs the first paint pass; the pass appends drawn objects behind the source,
 * and the test reads them back by their drawn flag. Barcode texts are asked for directly through
 * their own hook, and one test runs the complete paint. The job, hooks, flags and services are
 * globals, so each test starts and ends by resetting them.
 */
#include "output/variable_objects_painter.h"

#include <gtest/gtest.h>

#include <array>

#include <QImage>
#include <QTemporaryDir>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/sheet_composer.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"
#include "texts/variable_fields.h"

namespace lx {
namespace {

class VariableObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before the job is built, since CurrentJob is part of the same global
        // state. Paint flags, settings, hooks and context are replaced by fresh values, so a
        // record number or hook set by one test can't reach the next.
        ResetProgramState();
        PaintFlags = TPaintFlags();
        PainterSettings = TPainterSettings();
        PainterHooks = TPainterHooks();
        PaintContext() = TPaintContext();
        ScreenFactors = TScreenFactors();
        ScreenFactors.ScaleFactor = 0.02;
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        // The plate goes in first and so takes index 0. The tests rely on this: their own first
        // object is Items(1), and loops that look for generated objects or delete them stop short
        // of the plate.
        plate->Kind = ObjectKind::Plate;
        plate->XR = plate->Width = 30000;
        plate->YR = plate->Height = 20000;
        CurrentJob->AddObject(std::move(plate));
        // Has to follow the assignment to PainterHooks above, which would otherwise overwrite the
        // hooks just installed. Expand and the barcode tests call straight through PainterHooks.
        InstallVariableObjectHooks();
        ASSERT_TRUE(m_dir.isValid());
        // The composer's part as the tests need it: lines serve copies by
        // their quantities and are expanded for the copy when the fields
        // are on; list names resolve inside one folder only.
        TVariableObjectServices &s = VariableObjectServices;
        // A text whose first line holds a field reports a million copies, so a counter with
        // quantity 1 can still be expanded for record 3. A fixed text reports the sum of its
        // quantities: 2 and 3 give 5. Lines and quantities count from 1.
        s.CopyCountOfText = [](const TBMObject &o) -> std::int64_t {
            if (o.LineCount() > 0 && o.GetLine(1).contains(QLatin1String("@#")))
                return 1000000;
            std::int64_t n = 0;
            for (int k = 1; k <= o.LineCount(); ++k)
                n += o.GetQuantity(k);
            return n;
        };
        s.TextForCopy = [](TBMObject &o, std::int32_t n) {
            int line = 1;
            for (std::int64_t covered = o.GetQuantity(1); covered < n && line < o.LineCount(); )
                covered += o.GetQuantity(++line);
            QString source = o.GetLine(line);
            QString dest;
            ExpandVariableFields(source, dest, n);
            return dest;
        };
        // On failure the bitmap is still filled, with 10 x 10 red pixels, and only the result
        // tells the caller. A test can therefore tell a loaded picture from a failed one by its
        // colour.
        s.LoadVariableFieldPicture = [](const QString &name, QImage &bitmap) {
            if (!name.isEmpty() && bitmap.load(name))
                return true;
            bitmap = QImage(10, 10, QImage::Format_RGB32);
            bitmap.fill(Qt::red); // the error picture
            return false;
        };
        // Any name containing two dots in a row gives a null string; others are joined to the
        // test's folder without a check that the file exists. The lambda holds this, so it must
        // not outlive the fixture.
        s.ResolveListFileName = [this](const QString &name) {
            return name.contains(QLatin1String("..")) ? QString() : m_dir.filePath(name);
        };
    }
    void TearDown() override
    {
        // Drops the lambda that captured the fixture, and any lambda a test put in with references
        // to its own locals, before those could be called again.
        VariableObjectServices = TVariableObjectServices();
        PainterHooks = TPainterHooks();
        PaintFlags = TPaintFlags();
        PaintContext() = TPaintContext();
        ScreenFactors = TScreenFactors();
        CurrentJob.reset();
        ResetProgramState();
    }

    // A variable text (engraving font) with the given lines, one copy each.
    TBMObject &AddVariableText(const QStringList &lines)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->FontType = FontKind::Engraving;
        // Flag 0 is what the source objects of the generating tests carry; the header made from
        // one has flag 1 instead.
        o->TextFlags.Include(0);
        o->Group = CurrentJob->NextFreeGroup();
        o->XL = 1000;
        o->YL = 1000;
        o->XR = 9000;
        o->YR = 3000;
        o->Width = 8000;
        o->Height = 2000;
        o->Size = 500;
        for (const QString &l : lines) {
            o->AddLine(l);
            o->AddQuantity(1);
        }
        CurrentJob->AddObject(std::move(o));
        // Objects are appended, so the new one is the last. The job owns it; tests hold the
        // reference while the pass appends more objects, but not beyond its deletion.
        return CurrentJob->Items(CurrentJob->Count() - 1);
    }

    // Runs pass 1 on a canvas of the kind, as the painter does.
    void Expand(CanvasKind kind)
    {
        QImage image(100, 100, QImage::Format_RGB32);
        TPaintCanvas canvas(image, kind);
        // The context keeps only a pointer to this local canvas, so it is cleared again before the
        // canvas goes out of scope.
        PaintContext().PaintCanvas = &canvas;
        PainterHooks.ExpandVariableData(*CurrentJob, 1);
        PaintContext().PaintCanvas = nullptr;
    }

    QTemporaryDir m_dir;

    std::vector<TBMObject *> Generated()
    {
        std::vector<TBMObject *> v;
        // Starts behind the plate and keeps job order, which is why made[0] is the header and the
        // characters follow it. The pointers belong to the job and must not be used once the
        // objects are deleted.
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).DrawnFlag)
                v.push_back(&CurrentJob->Items(i));
        return v;
    }
};

TEST_F(VariableObjects, SeparatedTextBecomesLinesOfCharacters)
{
    TBMObject &source = AddVariableText({QStringLiteral("A\t\tB")});
    source.ColumnOption1 = 1;
    source.SeparatorText = QStringLiteral("\t");
    Expand(CanvasKind::Surface);
    const auto made = Generated();
    // One header and three characters. The two tabs enclose an empty piece, which becomes a single
    // space, so it still gets a line and a character object of its own.
    ASSERT_EQ(made.size(), 4u);
    const TBMObject &header = *made[0];
    EXPECT_EQ(header.Kind, ObjectKind::DataHeader);
    EXPECT_EQ(header.Lines, (QStringList{"A", " ", "B"}));
    EXPECT_TRUE(header.TextFlags.Has(1));
    EXPECT_FALSE(header.TextFlags.Has(0));
    EXPECT_NE(header.Group, source.Group);
    EXPECT_TRUE(header.Temporary && header.Generated);
    const QStringList chars = {"A", " ", "B"};
    for (int k = 1; k <= 3; ++k) {
        const TBMObject &c = *made[std::size_t(k)];
        EXPECT_EQ(c.Kind, ObjectKind::Character);
        // GroupIndex counts from 1, in step with the header's lines, while the group number ties
        // the characters to the generated header and not to the source.
        EXPECT_EQ(c.GroupIndex, k);
        EXPECT_EQ(c.Group, header.Group);
        EXPECT_EQ(c.Lines, QStringList{chars[k - 1]});
        EXPECT_TRUE(c.FromDataText && c.Generated && c.Temporary && c.Marked);
        // The mask 0x32 is bits 1, 4 and 5, counted from 0; comparing with the mask itself demands
        // all three, whatever other bits are set.
        EXPECT_EQ(c.TextFlags.Bits & 0x32u, 0x32u);
    }
    // The source stays as it was.
    EXPECT_EQ(source.Lines, QStringList{QStringLiteral("A\t\tB")});
}

TEST_F(VariableObjects, WithoutSplittingTheSeparatorsStayInOneLine)
{
    TBMObject &source = AddVariableText({QStringLiteral("A\t\tB")});
    source.ColumnOption1 = 0;
    Expand(CanvasKind::Surface);
    const auto made = Generated();
    // One header and four characters: without splitting, each tab counts as a character beside A
    // and B.
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made[0]->Lines, QStringList{QStringLiteral("A\t\tB")});
}

TEST_F(VariableObjects, ColourTagsColourTheHeaderAndAreRemoved)
{
    AddVariableText({QStringLiteral("#TC255;Red")});
    Expand(CanvasKind::Surface);
    const auto made = Generated();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made[0]->LineColor, 255);
    EXPECT_EQ(made[0]->FillColor, 255);
    EXPECT_EQ(made[0]->Lines, QStringList{QStringLiteral("Red")});
    // One header and the three letters of Red. The tag has to be gone before the characters are
    // made, or its own characters would add to the count.
    EXPECT_EQ(made.size(), 4u);
}

TEST_F(VariableObjects, SurfaceExpandsForRecordOnePrinterForTheCurrentRecord)
{
    // A counter starting at 1, step 1.
    AddVariableText({QStringLiteral("@#CNT0_001_0_1#@")});
    PaintFlags.CurrentTextRow = 3;
    Expand(CanvasKind::Surface);
    auto made = Generated();
    ASSERT_FALSE(made.empty());
    // Copied as a string, because the object it comes from is deleted before the second expansion.
    const QString onSurface = made[0]->GetLine(1);
    // Removes the generated objects but keeps the plate at 0 and the source at 1. Running
    // backwards keeps the remaining indexes valid while objects are deleted.
    for (int i = CurrentJob->Count() - 1; i >= 2; --i)
        CurrentJob->DeleteObject(i);
    Expand(CanvasKind::PrinterGraphic);
    made = Generated();
    ASSERT_FALSE(made.empty());
    const QString onPrinter = made[0]->GetLine(1);
    EXPECT_EQ(onSurface, QStringLiteral("001"));
    // The counter starts at 1 with step 1, so record 3 gives 1 + 2 = 3, padded to three digits.
    // The surface ignores the row and shows record 1.
    EXPECT_EQ(onPrinter, QStringLiteral("003"));
}

TEST_F(VariableObjects, PictureListNeedsALineForTheRecord)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::DataHeader;
    o->TextFlags.Include(0);
    o->VariableGraphic = 1;
    o->AddLine(QStringLiteral("one.png"));
    o->Width = 1000;
    o->Height = 1000;
    CurrentJob->AddObject(std::move(o));
    // Unlike a counter text, a picture list follows the current row on the surface as well: the
    // list has one line, so row 2 finds nothing and no object is made.
    PaintFlags.CurrentTextRow = 2;
    Expand(CanvasKind::Surface);
    EXPECT_TRUE(Generated().empty());

    // A picture of the folder is loaded and sized to the source box.
    QImage blue(20, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(m_dir.filePath(QStringLiteral("one.png"))));
    PaintFlags.CurrentTextRow = 1;
    Expand(CanvasKind::Surface);
    auto pictures = Generated();
    ASSERT_EQ(pictures.size(), 1u);
    // Blue proves that the file itself was loaded, since a failed load would have left red.
    EXPECT_EQ(pictures[0]->Bitmap.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(pictures[0]->Width, PixelsToModel(20));
    // Clears the picture just made, so the count of 1 further down can only come from the next
    // expansion.
    for (int i = CurrentJob->Count() - 1; i >= 2; --i)
        CurrentJob->DeleteObject(i);

    // A name that climbs out of the folders shows the stand-in picture, never the file.
    CurrentJob->Items(1).SetLine(1, QStringLiteral("../../etc/passwd"));
    PaintFlags.CurrentTextRow = 1;
    Expand(CanvasKind::Surface);
    const auto made = Generated();
    // The resolver refuses the name, yet one picture object is still made, with the loader's error
    // picture in it. This differs from a missing line, which makes no object at all.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Kind, ObjectKind::Picture);
    EXPECT_FALSE(made[0]->Bitmap.isNull());
}

TEST_F(VariableObjects, PdfFileFromTheListIsResolvedOrRefused)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::DataHeader;
    o->FontType = FontKind::PdfPage;
    o->TextFlags.Include(1);
    o->PDFData.FileNameSource = 2;
    // An old name is set beforehand so that the check below shows it was replaced by the one from
    // the list.
    o->PDFData.FileName = QStringLiteral("old.pdf");
    o->AddLine(QStringLiteral("part.pdf"));
    o->AddQuantity(1);
    CurrentJob->AddObject(std::move(o));
    int fitted = 0;
    // Counts the calls in place of real page fitting; part.pdf is never created, so only the name
    // is under test.
    VariableObjectServices.ApplyPdfPageSize = [&fitted](TBMObject &) { ++fitted; };
    TBMObject &pdf = CurrentJob->Items(1);
    Expand(CanvasKind::Surface);
    EXPECT_EQ(pdf.PDFData.FileName, m_dir.filePath(QStringLiteral("part.pdf")));
    EXPECT_EQ(fitted, 1);
    EXPECT_TRUE(Generated().empty());

    pdf.SetLine(1, QStringLiteral("../../secret.pdf"));
    Expand(CanvasKind::Surface);
    EXPECT_EQ(pdf.PDFData.FileName, QString()); // drawn as a missing document
    // Not on printers: there the sheet output fills the file.
    pdf.SetLine(1, QStringLiteral("other.pdf"));
    // The name is still empty from the refused step before. Had this pass resolved the list line,
    // the folder's path to other.pdf would appear here.
    Expand(CanvasKind::PrinterGraphic);
    EXPECT_EQ(pdf.PDFData.FileName, QString());
}

TEST_F(VariableObjects, BarcodeTextKeepsFixedTextAroundTheField)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::DataHeader;
    o->FontType = FontKind::Barcode;
    o->TextFlags.Include(1);
    o->AddLine(QStringLiteral("AB@+CCT1,0042,1,1#@CD"));
    CurrentJob->AddObject(std::move(o));
    TBMObject &b = CurrentJob->Items(1);
    // The field is replaced where it stands, so AB stays in front of 0042 and CD behind it. The
    // text is both returned and stored in the object, and no expansion pass is needed first.
    EXPECT_EQ(PainterHooks.BuildBarcodeText(b), QStringLiteral("AB0042CD"));
    EXPECT_EQ(b.BarcodeData, QStringLiteral("AB0042CD"));
}

TEST_F(VariableObjects, EachBarcodeGetsItsOwnCopyText)
{
    for (const char *text : {"FIRST", "SECOND"}) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->FontType = FontKind::Barcode;
        o->TextFlags.Include(0);
        o->AddLine(QString::fromLatin1(text));
        o->AddQuantity(1);
        CurrentJob->AddObject(std::move(o));
    }
    PaintFlags.CurrentTextRow = 1;
    // Two calls in a row for the same record: the second must read its own object's line and not
    // return a text kept from the first.
    EXPECT_EQ(PainterHooks.BuildBarcodeText(CurrentJob->Items(1)), QStringLiteral("FIRST"));
    EXPECT_EQ(PainterHooks.BuildBarcodeText(CurrentJob->Items(2)), QStringLiteral("SECOND"));
}

TEST_F(VariableObjects, NothingGeneratedIsLeftAfterThePaint)
{
    AddVariableText({QStringLiteral("Hello\tWorld")});
    const int before = CurrentJob->Count();
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TPaintCanvas canvas(image, CanvasKind::Surface);
        // Runs the whole paint and not just the first pass, so whatever was appended for drawing
        // has to be removed again before it returns.
        TEngrave().PaintJobOnCanvas(canvas);
    }
    EXPECT_EQ(CurrentJob->Count(), before);
    for (int i = 1; i < CurrentJob->Count(); ++i)
        EXPECT_FALSE(CurrentJob->Items(i).DrawnFlag);
}

TEST_F(VariableObjects, WithTheComposersCopyTextsTheRecordFollowsTheCanvas)
{
    TVariableObjectServices &s = VariableObjectServices;
    // Inside these lambdas the names mean the composer's free functions, which replace the
    // fixture's simpler versions for this test.
    s.CopyCountOfText = [](const TBMObject &o) { return CopyCountOfText(o); };
    s.TextForCopy = [](TBMObject &o, std::int32_t n) { return TextForCopy(o, n); };
    TBMObject &source = AddVariableText({QStringLiteral("@#CNT0_001_0_1#@")});
    PaintFlags.CurrentTextRow = 4;
    Expand(CanvasKind::Surface);
    auto made = Generated();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made[0]->GetLine(1), QStringLiteral("001"));
    for (int i = CurrentJob->Count() - 1; i >= 2; --i)
        CurrentJob->DeleteObject(i);
    Expand(CanvasKind::PrinterGraphic);
    made = Generated();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made[0]->GetLine(1), QStringLiteral("004"));
    // Expanding a copy must leave the field switch on and the source line unexpanded, or the next
    // record would be built from the text of this one.
    EXPECT_TRUE(PaintFlags.VariableFieldsEnabled);
    EXPECT_EQ(source.GetLine(1), QStringLiteral("@#CNT0_001_0_1#@"));
}

TEST_F(VariableObjects, AGroupedVariableTextsLettersAreLaidOutAsWhenItStoodAlone)
{
    // The letters' frames, with the text alone or grouped with a rectangle
    // into group 50 (as grouping leaves it: the old number in its links).
    const auto letters = [this](bool grouped) {
        for (int i = CurrentJob->Count() - 1; i >= 1; --i)
            CurrentJob->DeleteObject(i);
        TBMObject &source = AddVariableText({QStringLiteral("AB")});
        if (grouped) {
            // The link has to take the old group number before the next line overwrites it with
            // 50.
            source.Links.push_back({source.Group, 0, 0});
            source.Group = 50;
            auto rect = std::make_unique<TBMObject>();
            rect->Kind = ObjectKind::Rectangle;
            rect->Group = 50;
            rect->XR = rect->YR = 500;
            CurrentJob->AddObject(std::move(rect));
            auto header = std::make_unique<TBMObject>();
            // This header has no lines and no flag 0, so it adds no letters: both layouts must
            // give exactly two frames.
            header->Kind = ObjectKind::DataHeader;
            header->Group = 50;
            CurrentJob->AddObject(std::move(header));
        }
        Expand(CanvasKind::Surface);
        std::vector<std::array<std::int32_t, 4>> frames;
        for (const TBMObject *o : Generated())
            if (o->Kind == ObjectKind::Character)
                frames.push_back({o->XL, o->YL, o->XR, o->YR});
        return frames;
    };
    const auto alone = letters(false);
    ASSERT_EQ(alone.size(), 2u);
    // Laid out: the letters are no longer the frame they were copied with.
    EXPECT_NE(alone[0], (std::array<std::int32_t, 4>{1000, 1000, 9000, 3000}));
    EXPECT_EQ(letters(true), alone);
}

} // namespace
} // namespace lx
