#include "render/paint_flags.h"

namespace lx {

TPaintFlags PaintFlags;

} // namespace lx
