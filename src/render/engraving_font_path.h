#pragma once
// The one way from an engraving-font name (as a job, the settings or a
// window names it) to a file: only a plain file name, joined to the font
// folder. A name with a folder part of its own ("../x.qv2", "..\x.qv2",
// "sub/x.qv2", an absolute path) or "." / ".." names no font: it loads
// nothing and draws as a missing font, so no file outside the font folder
// is ever opened.
#include <QString>

namespace lx {

bool IsPlainFontFileName(const QString &name);

// folder/name for a plain name; empty for any other name or without a folder.
QString EngravingFontPath(const QString &folder, const QString &name);

} // namespace lx
