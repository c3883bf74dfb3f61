/*
 * Builds a one-character text as a pair of model objects. CreateSymbolObjects takes a free group
 * number, measures the character once and makes both objects from the same defaults, so they
 * differ only in their kind and one text flag. SymbolCharacter supplies the character here and
 * also the cells of the wizard's list.
 */
#include "editor/symbol_wizard.h"

#include <memory>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "platform/code_page.h"
#include "render/truetype_strokes.h"

namespace lx {

QString SymbolCharacter(int code)
{
    // Codes outside 32 to 255 become a space, so the cast to a single byte loses nothing: 300
    // gives 32, 255 stays 255.
    if (code < 32 || code > 255)
        code = 32;
    return FromAnsi(QByteArray(1, char(code)));
}

void CreateSymbolObjects(TBMJob &job, const TBMObject &defaults, const TSymbolRequest &request)
{
    const std::int32_t group = job.NextFreeGroup();
    const QString character = SymbolCharacter(request.Code);
    const std::int32_t h = request.Height;

    TLogFont font;
    font.FaceName = request.FontName;
    font.Height = h / 100;
    // Style 1 sets only the heavy weight, 2 only italic, 3 both.
    font.Weight = (defaults.FontStyle == 1 || defaults.FontStyle == 3) ? 900 : 100;
    font.Italic = defaults.FontStyle == 2 || defaults.FontStyle == 3;
    const char16_t ch = character.isEmpty() ? u' ' : character.at(0).unicode();
    const std::int32_t w = GetTrueTypeCharWidth(ch, font, defaults.CharSpacing);

    const auto make = [&](std::uint8_t kind) {
        auto o = std::make_unique<TBMObject>();
        TBMJob::CopyObject(defaults, *o);
        o->Width = w;
        o->Height = h;
        o->Kind = kind;
        o->Group = group;
        o->Marked = 1;
        o->TrueType = 1;
        o->FontType = FontKind::TrueType;
        o->Size = h;
        o->FontName = request.FontName.left(255);
        o->ClearLines();
        o->AddLine(character);
        o->Points.clear();
        o->BoundsFromAnchor();
        o->UpdateAnchorPoint();
        return o;
    };
    auto header = make(ObjectKind::DataHeader);
    header->TextFlags.Include(1); // fixed text
    auto glyph = make(ObjectKind::Character);
    job.AddObject(std::move(header));
    job.AddObject(std::move(glyph));
}

} // namespace lx
