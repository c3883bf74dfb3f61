// Times of the text layout: 1,000 fixed texts of 30 characters in an
// engraving font, laid out one by one (the first pass reads the font; each
// call walks the job to find its group), through one index of the job's
// groups, with fitting, and all at once through the job-wide text fit.
// Prints one line per step; no pass or fail.
#include <chrono>
#include <cstdio>
#include <functional>

#include "render/text_group_layout.h"
#include "render/text_measure.h"
#include "editor/editor_test_job.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "editor/text_test_font.h"

using namespace lx;
using namespace lx::test;

namespace {

constexpr int Texts = 1000;
constexpr int Length = 30;

double Millis(const std::function<void()> &step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char *what, double ms)
{
    std::printf("%-52s %10.2f ms  (%.2f us per text)\n", what, ms, ms * 1000.0 / Texts);
}

// Each call looks its group up in the job.
void LayOutAll()
{
    for (int g = 1; g <= Texts; ++g)
        RecalcGroupGeometry(Job(), g);
}

// One index of the job's groups serves every call.
void LayOutAllIndexed()
{
    const TTextGroupIndex index(Job());
    for (int g = 1; g <= Texts; ++g)
        RecalcGroupGeometry(Job(), g, &index);
}

} // namespace

int main()
{
    NewEditor(200000, 200000);
    const auto font = InstallTestFont();
    const QString line = QString::fromLatin1("ABC AB CAB ").repeated(3).left(Length);
    for (int g = 1; g <= Texts; ++g) {
        TextSpec spec;
        spec.Group = g;
        spec.Lines = {line};
        spec.Size = 300 + (g % 4) * 100;
        spec.Left = (g % 20) * 9000;
        spec.Top = (g / 20) * 1500;
        spec.Right = spec.Left + 8000;
        spec.Bottom = spec.Top + 1200;
        spec.Flags = 0x2 | 0x100; // fixed, centred
        AddText(spec);
    }
    std::printf("%d texts of %d characters, %d objects\n", Texts, Length, Job().Count());

    Report("lay out every text (first pass)", Millis(LayOutAll));
    Report("lay out every text again", Millis(LayOutAll));
    Report("lay out every text through one group index", Millis(LayOutAllIndexed));
    for (int i = 1; i < Job().Count(); ++i) {
        TBMObject &o = Job().Items(i);
        if (o.Kind == ObjectKind::DataHeader)
            o.TextFlags.Bits |= 0x8 | 0x20 | 0x40; // ideal width, limit height, proportional
    }
    Report("lay out every fitted text", Millis(LayOutAll));
    Job().CondensingMode = 1;
    Report("job text fit, one factor for all", Millis([] { ApplyJobTextFit(Job()); }));
    Job().CondensingMode = 2;
    Report("job text fit, one factor per line height", Millis([] { ApplyJobTextFit(Job()); }));
    ResetTextMeasuring();
    ResetEditor();
    return 0;
}
