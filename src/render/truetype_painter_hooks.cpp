// The TrueType and dot-matrix functions as the painter's hooks.
#include "render/matrix_font.h"
#include "render/painter.h"
#include "render/truetype_strokes.h"
#include "render/truetype_text_painter.h"

namespace lx {

void InstallTrueTypeHooks()
{
    PainterHooks.BuildTrueTypeOutline = [](TBMObject &character) {
        BuildTrueTypeTextOutline(character, CurrentTrueTypeOutlineOptions());
    };
    PainterHooks.DrawTrueTypeText = [](TBMObject &header, bool pdf) { DrawTrueTypeText(header, pdf); };
    PainterHooks.DrawMatrixFontText = [](TBMObject &object) { DrawMatrixFontText(object); };
}

} // namespace lx
