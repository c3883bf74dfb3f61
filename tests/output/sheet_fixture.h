/*
 * Builds a job with a known plate, layout and objects, and records what the composer generates
 * from it. SetUp() fills the job and hangs a hook on the painter; a test then picks its copies
 * with Page() and composes. Whenever the painter asks for its surface, the hook replaces
 * `captured` with copies of the job's generated objects. The matrix, the screen factors and the
 * hook are globals, so TearDown() resets them before the base fixture takes its own part down.
 */
#pragma once
// A sheet to compose: a 50 x 30 mm plate with a rectangle and a variable
// text over a 10-row text list, on material that takes 3 x 2 plates with
// borders and gaps. The composed copies are caught as the composer hands
// the job to the drawing surface.
#include <QByteArray>

#include <string>

#include <vector>

#include "model/bm_job.h"
#include "model/job_file_versions.h"
#include "model/object_record.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "platform/byte_stream.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"

namespace lx::test {

class SheetFixture : public OutputFixture {
protected:
    static constexpr std::int32_t PlateW = 5000, PlateH = 3000;
    static constexpr std::int32_t Left = 1000, Top = 2000, ColGap = 200, RowGap = 300;

    std::vector<TBMObject> captured; // the generated objects when the page was painted
    int paints = 0;
    TScreenFactors screenBefore;

    void SetUp() override
    {
        OutputFixture::SetUp();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        screenBefore = ScreenFactors;
        CardLines().Settings = TCardLineSettings();
        TBMJob &job = *CurrentJob;
        TBMObject &plate = job.Plate();
        plate.Width = plate.XR = PlateW;
        plate.Height = plate.YR = PlateH;
        TPrinterLayout &l = job.PrinterLayout;
        l.BorderLeft = Left;
        l.BorderRight = 1000;
        l.BorderTop = Top;
        l.BorderBottom = 2000;
        l.ColDistance = ColGap;
        l.RowDistance = RowGap;
        // Sized to fit exactly: 1000 + 3 * 5000 + 2 * 200 + 1000 = 17400 wide and 2000 + 2 * 3000
        // + 300 + 2000 = 10300 long. Derived from the constants, so six cells still fit when a
        // plate or gap size is changed.
        l.MaterialWidth = Left + 3 * PlateW + 2 * ColGap + 1000;
        l.MaterialLength = Top + 2 * PlateH + RowGap + 2000;

        TBMObject &rect = AddObject(ObjectKind::Rectangle, 500, 1500, 1);
        rect.YL = 500;
        rect.YR = 1500;
        rect.Height = 1000;
        rect.UseFillColor = 1;
        rect.FillColor = 0x0000FF; // red
        auto text = std::make_unique<TBMObject>();
        text->Kind = ObjectKind::DataHeader;
        text->FontType = FontKind::Engraving;
        text->TextFlags.Include(0);
        text->Group = 1;
        text->XL = 2000;
        text->XR = 4500;
        text->YL = 1800;
        text->YR = 2500;
        text->Width = 2500;
        text->Height = 700;
        text->AddLine(QStringLiteral("@#TLC1#@"));
        job.AddObject(std::move(text));
        std::vector<QStringList> rows;
        for (int r = 1; r <= 10; ++r)
            rows.push_back({QString::number(r), QStringLiteral("Zeile %1").arg(r)});
        FillList(rows);
        job.Saved = 1;

        // The lambda holds `this`, so the hook must not outlive the test. After several paints
        // `captured` has only the last one, while `paints` goes on counting.
        PainterHooks.SurfaceCanvas = [this]() -> TPaintCanvas * {
            ++paints;
            captured.clear();
            for (const auto &o : CurrentJob->Objects())
                if (o->Generated)
                    captured.push_back(CopyOf(*o));
            return &NullCanvas();
        };
    }

    void TearDown() override
    {
        // Goes first: from here on no paint can reach the fixture's members.
        PainterHooks.SurfaceCanvas = nullptr;
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        ScreenFactors = screenBefore;
        OutputFixture::TearDown();
    }

    static TBMObject CopyOf(const TBMObject &o)
    {
        TBMObject c;
        TBMJob::CopyObject(o, c);
        c.Generated = o.Generated;
        c.Name = o.Name;
        return c;
    }

    // Every object of the job as its file record, with the job's own bytes.
    static std::string Snapshot(const TBMJob &job)
    {
        // Of the job itself only these three values are recorded, so a changed layout does not
        // show. The objects follow in job order, one hex line each, so a reordering does.
        ByteWriter out;
        out.u8(job.Saved);
        out.u8(job.ShowTextFrames);
        out.i32(job.Count());
        QByteArray all = out.take().toHex();
        for (const auto &o : job.Objects()) {
            ByteWriter record;
            WriteObjectRecord(record, *o, JobVersion::Count, TMachineGroupValues());
            all += "\n" + record.take().toHex();
        }
        return all.toStdString();
    }

    // The pointers lead into `captured` and are valid only until the next paint clears it.
    std::vector<const TBMObject *> CapturedOfKind(std::uint8_t kind) const
    {
        std::vector<const TBMObject *> r;
        for (const TBMObject &o : captured)
            if (o.Kind == kind)
                r.push_back(&o);
        return r;
    }

    // Only prepares the page; the test composes it with a call of its own. Both copy numbers are
    // inclusive and count from 1.
    void Page(std::int32_t first, std::int32_t last)
    {
        LoadLayout(SheetMatrix);
        SheetMatrix.FirstCopy = first;
        SheetMatrix.LastCopy = last;
        CardLines().Clear();
    }

    // Top-left corner of the cell in column c, row r.
    static std::int32_t CellX(int c) { return Left + (PlateW + ColGap) * c; }
    // With the sizes above, the last cell of a sheet, column 2 and row 1, starts at 11400, 5300.
    static std::int32_t CellY(int r) { return Top + (PlateH + RowGap) * r; }
};

} // namespace lx::test
