/*
 * Sets up and clears the global editor state that the tests share, and fills the current job with
 * small objects. NewEditor calls ResetEditor before it makes the jobs, the default object and the
 * selection, so a test may call it again between two cases. The builders append to CurrentJob and
 * so need NewEditor to have run first. They return a reference to the new object, which the job
 * owns.
 */
#include "editor_test_job.h"

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/program_state.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"

namespace lx::test {

void ResetEditor()
{
    ResetEditorState();
    ResetProgramState();
    PaintFlags = TPaintFlags{};
    PainterHooks = TPainterHooks{};
    PaintContext() = TPaintContext{};
    ScreenFactors = TScreenFactors{};
    ZoomHistoryDepth = 0;
    // Only the pointer is cleared; the engine itself belongs to whoever set it.
    EngraveEngine = nullptr;
}

void NewEditor(std::int32_t plateWidth, std::int32_t plateHeight)
{
    ResetEditor();
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = plateWidth;
    plate->Height = plateHeight;
    plate->XR = plateWidth;
    plate->YR = plateHeight;
    CurrentJob->AddObject(std::move(plate));
    CurrentJob->Saved = 1;
    UndoJob = std::make_unique<TBMJob>();
    // The undo job gets an object at index 0, just as the current job has its plate there.
    UndoJob->AddObject(std::make_unique<TBMObject>());
    DefaultObject = std::make_unique<TBMObject>();
    DefaultObject->Kind = ObjectKind::Default;
    ObjectSelection = std::make_unique<TMarkObj>();
    ScreenFactors.ScaleFactor = 1.0;
}

TBMJob &Job()
{
    return *CurrentJob;
}

namespace {

TBMObject &Append(std::unique_ptr<TBMObject> o)
{
    // The reference has to be taken before the move, because o is null afterwards.
    TBMObject &ref = *o;
    CurrentJob->AddObject(std::move(o));
    return ref;
}

void SetBounds(TBMObject &o, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    o.XL = o.UXL = l;
    o.YL = o.UYL = t;
    o.XR = o.UXR = r;
    o.YR = o.UYR = b;
    o.Width = r - l;
    o.Height = b - t;
    // The anchor is worked out last, when the frame it depends on is complete.
    o.AnchorPos = 1;
    o.UpdateAnchorPoint();
}

} // namespace

TBMObject &AddRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t group)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Rectangle;
    o->Group = group;
    SetBounds(*o, l, t, r, b);
    return Append(std::move(o));
}

TBMObject &AddFixedText(std::int32_t group, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, int n)
{
    auto h = std::make_unique<TBMObject>();
    h->Kind = ObjectKind::DataHeader;
    h->Group = group;
    h->GroupIndex = 0;
    h->TextFlags.Include(1);
    SetBounds(*h, l, t, r, b);
    h->AddLine(QString(n, QLatin1Char('A')));
    TBMObject &header = Append(std::move(h));
    // The division drops any remainder: 1000 units over 3 characters gives 333 each, so the last
    // one ends at 999. With n = 0 the header stands alone and nothing is divided by zero.
    const std::int32_t w = n > 0 ? (r - l) / n : 0;
    for (int k = 0; k < n; ++k) {
        auto c = std::make_unique<TBMObject>();
        c->Kind = ObjectKind::Character;
        c->Group = group;
        c->GroupIndex = k + 1;
        c->AddLine(QStringLiteral("A"));
        SetBounds(*c, l + k * w, t, l + (k + 1) * w, b);
        Append(std::move(c));
    }
    return header;
}

TBMObject &AddPdf(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int16_t page,
                  const char *position, const char *file)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::DataHeader;
    o->FontType = FontKind::PdfPage;
    o->PDFData.JobPage = page;
    o->PDFData.PositionName = QString::fromLatin1(position);
    o->PDFData.FileName = QString::fromLatin1(file);
    SetBounds(*o, l, t, r, b);
    return Append(std::move(o));
}

std::vector<int> MarkedIndices()
{
    std::vector<int> out;
    // Starts at 1 because index 0 is the plate.
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        if (CurrentJob->Items(i).Marked)
            out.push_back(i);
    }
    return out;
}

} // namespace lx::test
