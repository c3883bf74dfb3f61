/*
 * Builds the fixed input that the text tests measure and lay out. InstallTestFont writes a tiny
 * engraving font to a temporary folder and points PainterSettings at it, AddText adds a header and
 * its characters to the current job, and Char finds one of those characters again. The settings
 * and measuring hooks are globals, so a test has to end with ResetTextMeasuring.
 */
#include "text_test_font.h"

#include <stdexcept>

#include "editor/group_operations.h"
#include "render/text_measure.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/engraving_font.h"
#include "render/painter_settings.h"

namespace lx::test {

// The caller has to keep the returned object: destroying it deletes the folder with the font in
// it.
std::unique_ptr<QTemporaryDir> InstallTestFont()
{
    auto dir = std::make_unique<QTemporaryDir>();
    TEngravingFontV2 f;
    f.UnitsPerEm = 1000;
    f.MajorVersion = 4;
    const std::pair<char16_t, std::uint16_t> advances[] = {{u' ', 500}, {u'A', 300}, {u'B', 200}, {u'C', 100}};
    for (auto [code, advance] : advances) {
        // With 1000 units per em an advance is also the width at size 1000. The space gets a width
        // but no strokes.
        f.SetGlyphMetrics(code, advance, 0);
        if (code != u' ') {
            f.AddStroke(code, 2, 0, 0);
            f.AddStroke(code, 2, 0, 0);
            f.AddStroke(code, 6, advance, 1000);
        }
    }
    const QString path = dir->filePath(QString::fromLatin1(TestFontName));
    QString error;
    if (!SaveQv2File(f, path, Qv2Version::V42, &error))
        throw std::runtime_error("cannot write the test font: " + error.toStdString());
    PainterSettings.FontFolder = dir->path();
    return dir;
}

void ResetTextMeasuring()
{
    PainterSettings = TPainterSettings{};
    TrueTypeMeasureHooks = TTrueTypeMeasureHooks{};
}

TBMObject &AddText(const TextSpec &spec)
{
    auto h = std::make_unique<TBMObject>();
    h->Kind = ObjectKind::DataHeader;
    h->Group = spec.Group;
    h->GroupIndex = 0;
    h->TextFlags.Bits = spec.Flags;
    h->Lines = spec.Lines;
    h->Size = spec.Size;
    h->FontName = QString::fromLatin1(TestFontName);
    h->TrueType = spec.TrueType;
    h->FontType = spec.TrueType ? 1 : 0;
    h->LineSpacing = spec.LineSpacing;
    h->CharSpacing = spec.CharSpacing;
    h->IdealWidth = 1.0;
    h->XL = h->UXL = spec.Left;
    h->YL = h->UYL = spec.Top;
    h->XR = h->UXR = spec.Right;
    h->YR = h->UYR = spec.Bottom;
    h->Width = spec.Right - spec.Left;
    h->Height = spec.Bottom - spec.Top;
    h->AnchorPos = spec.AnchorPos;
    // Needs the frame and AnchorPos set above: position 5 in a frame from (0, 0) to (2000, 2000)
    // gives (1000, 1000).
    h->UpdateAnchorPoint();
    // Taken before the move below, which leaves h null.
    TBMObject &header = *h;
    CurrentJob->AddObject(std::move(h));
    // Numbers start at 1, as 0 is the header, and run on across lines: in {"AA", "B"} the B is
    // number 3.
    int k = 0;
    for (const QString &line : spec.Lines) {
        for (QChar ch : line) {
            auto c = std::make_unique<TBMObject>();
            c->Kind = ObjectKind::Character;
            c->Group = spec.Group;
            c->GroupIndex = ++k;
            c->Lines = {QString(ch)};
            c->Size = spec.Size;
            c->FontName = header.FontName;
            c->TrueType = spec.TrueType;
            c->FontType = header.FontType;
            c->CharSpacing = spec.CharSpacing;
            c->AnchorPos = 1;
            CurrentJob->AddObject(std::move(c));
        }
    }
    return header;
}

TBMObject &Char(std::int32_t group, int k)
{
    TBMObject *c = FindObjectByGroupAndNumber(*CurrentJob, group, k);
    if (!c)
        throw std::out_of_range("no such character");
    return *c;
}

} // namespace lx::test
