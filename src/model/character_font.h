#pragma once
// Which kind of font a character of a text is drawn from.
#include "model/bm_object.h"

namespace lx {

// A character not drawn from an engraving font: its TrueType flag is set,
// or its font type is TrueType. The flag alone does not tell: it also means
// "drawn as text by its header", and the output copies that cannot be drawn
// so have it cleared; their font type still says TrueType.
inline bool IsTrueTypeCharacter(const TBMObject &o)
{
    return o.Kind == ObjectKind::Character && (o.TrueType != 0 || o.FontType == FontKind::TrueType);
}

} // namespace lx
