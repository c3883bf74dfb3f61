/*
 * Holds the program's one sheet record and gives access to its members by number. Member and
 * SetMember both go through MemberRef, so reading and writing can't disagree about which number
 * means which member.
 */
#include "model/sheet_matrix.h"

#include <stdexcept>
#include <string>

namespace lx {

TMatrixObj SheetMatrix;

namespace {

// A template so that one switch serves both callers: a const object yields a read-only reference,
// a mutable one a writable reference.
template <typename Obj>
auto &MemberRef(Obj &m, int n)
{
    switch (n) {
    case 1: return m.RowGap;
    case 2: return m.ColumnGap;
    case 3: return m.SheetWidth;
    case 4: return m.SheetLength;
    case 5: return m.RecordCount;
    case 6: return m.CopiesAcross;
    case 7: return m.CopiesDown;
    case 8: return m.ObjectCount;
    case 9: return m.LastIndex;
    case 10: return m.LeftBorder;
    case 11: return m.RightBorder;
    case 12: return m.TopBorder;
    case 13: return m.BottomBorder;
    case 14: return m.FirstCopy;
    case 15: return m.LastCopy;
    case 16: return m.XOffset;
    case 17: return m.YOffset;
    default: break;
    }
    throw std::out_of_range("sheet composer member " + std::to_string(n) + " does not exist");
}

} // namespace

std::int32_t TMatrixObj::Member(int n) const { return MemberRef(*this, n); }

void TMatrixObj::SetMember(int n, std::int32_t value) { MemberRef(*this, n) = value; }

} // namespace lx
