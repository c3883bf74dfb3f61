#pragma once
// The application's style, with each standard icon made once per process.
// The base style builds a new icon, decoding its pictures, on every call,
// and every toolbar and the menu bar ask for their extension buttons' when
// they are made.

namespace lx {

// Puts the sharing style over the application's style; later calls change
// nothing. Everything but the standard icons is the base style's.
void ShareStandardIcons();

} // namespace lx
