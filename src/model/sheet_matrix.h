#pragma once
// The sheet composer's settings: the record that places copies of the plate
// on a sheet of material. The job header carries eleven of its members.
// One instance, SheetMatrix, for the program's run.
#include <cstdint>

namespace lx {

class TMatrixObj {
public:
    // ---- members 1 to 17, in declaration order ----
    std::int32_t RowGap = 0;       // 1: vertical gap between rows of copies
    std::int32_t ColumnGap = 0;    // 2: horizontal gap between columns
    std::int32_t SheetWidth = 0;   // 3
    std::int32_t SheetLength = 0;  // 4
    std::int32_t RecordCount = 0;  // 5: records of the current run (number of copies)
    std::int32_t CopiesAcross = 0; // 6: copies per row
    std::int32_t CopiesDown = 0;   // 7: copies per column
    std::int32_t ObjectCount = 0;  // 8: objects of the job before copies were added
    std::int32_t LastIndex = 0;    // 9: last object after the latest composition
    std::int32_t LeftBorder = 0;   // 10
    std::int32_t RightBorder = 0;  // 11
    std::int32_t TopBorder = 0;    // 12
    std::int32_t BottomBorder = 0; // 13
    std::int32_t FirstCopy = 0;    // 14: first copy number of the current page, 1-based
    std::int32_t LastCopy = 0;     // 15
    std::int32_t XOffset = 0;      // 16: printer offsets of the layout
    std::int32_t YOffset = 0;      // 17
    std::uint8_t OwnCanvas = 0;    // paint into TargetCanvas instead of the drawing surface
    void *TargetCanvas = nullptr;  // not owned

    static constexpr int MemberCount = 17;
    // Member n (1..17); another n throws std::out_of_range.
    std::int32_t Member(int n) const;
    void SetMember(int n, std::int32_t value);

    bool operator==(const TMatrixObj &) const = default;
};

// The members that job-header fields 4 to 14 hold, in file order.
inline constexpr int SheetHeaderMembers[11] = {3, 4, 1, 2, 5, 6, 7, 10, 11, 12, 13};

extern TMatrixObj SheetMatrix;

} // namespace lx
