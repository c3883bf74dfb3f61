#pragma once
// The notice of a window or output path that is not in the program yet.
#include <QString>

namespace lx {

// "This window is not part of this version yet", naming the command by its
// caption (access-key marks and a trailing "..." dropped).
void ShowLaterWindowNotice(const QString &commandCaption);

} // namespace lx
