#pragma once
// The scrambling of .QV2 bodies (V3.0 and V4.x): everything after the
// header passes through this one routine, both ways. It works on blocks of
// 256 bytes with a byte-wise running key restarted for every block, and XORs
// the key stream in, so applying it twice gives the data back.
#include <QByteArray>

namespace lx {

// Scrambles or unscrambles data in place (the same operation).
void ScrambleQv2Body(QByteArray &data);

} // namespace lx
