// libFuzzer target: the text list's control lines, walked as the print
// walks them. The input fills the text list (rows at line breaks, cells at
// tabs); module printing reads every label end and block length the way the
// print checks and prints them, control-line sections are walked to the end
// of the list. Every walk must move forward and end; a number that does not
// fit is a ControlLineError naming its cell, never undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>
#include <QStringList>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/control_lines.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

constexpr int kMaxRows = 300;
constexpr int kMaxCols = 12;

void Fill(const QString &text)
{
    TTextListGrid &grid = TextList();
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int rows = std::min<int>(int(lines.size()), kMaxRows);
    int cols = 2;
    for (int r = 0; r < rows; ++r)
        cols = std::max<int>(cols, std::min<int>(int(lines[r].count(QLatin1Char('\t'))) + 1, kMaxCols));
    grid.SetSize(2, 2);
    grid.ClearCells();
    grid.SetSize(cols, rows + 2); // row 0 headers, the last row empty as in the program
    for (int r = 0; r < rows; ++r) {
        const QStringList cells = lines[r].split(QLatin1Char('\t'));
        for (int c = 0; c < std::min<int>(int(cells.size()), cols); ++c)
            grid.SetCell(c, r + 1, cells[c]);
    }
}

void WalkModules()
{
    const int last = TextList().RowCount() - 1;
    try {
        if (!IsModulePrinting())
            return;
        int start = 2;
        int end = ParseLabelEndLine(start);
        while (end > 0) {
            if (end < start || end > last)
                std::abort(); // a walk that does not move forward never ends
            const std::int32_t length = SumModuleLabelLength(start, end, 0);
            (void)length;
            if (FindModuleLabelStartRow(end) <= 0)
                std::abort(); // the label end itself starts a block
            start = end + 1;
            end = ParseLabelEndLine(start);
        }
    } catch (const ControlLineError &e) {
        if (e.Row < 1 || e.Row > last || e.Column < 1) // the message's text needs the language files
            std::abort();
    }
    NumberModuleLabels();
    for (int row = 1; row <= last; row += 7) {
        MarkModuleLabelRows(row);
        UnmarkModuleLabelRows(row);
    }
}

void WalkControlLines()
{
    // The print walks the records: empty rows at the end are none.
    const int last = TextListRecordCount();
    TextListHasControlLines();
    int first = 1;
    int end = FindNextControlLineRow(first);
    while (first <= last) {
        if (end < first)
            std::abort();
        ControlLineDocuments(GetRowControlLine(end));
        first = end + 1;
        end = FindNextControlLineRow(first);
    }
    for (int a = 1; a <= last; a = FindJobEndRow(a) + 1)
        if (FindJobEndRow(a) < a - 1)
            std::abort();
    TextListHasJobEnd();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QGuiApplication app(*argc, *argv);
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = plate->XR = 5000;
    plate->Height = plate->YR = 3000;
    CurrentJob->AddObject(std::move(plate));
    fuzz::WriteSeeds({
        {"modules.txt", "1\t:#moduleprinting;:#DL2;\n2\ta\t12.5\n\tb\t20\n\t:#labelend;:#copies2;:#marker8,1,2,Typ A;\n"
                        "3\tc\t7\n\t:#labelend;:%cutlabel;:#pause;\n"},
        {"plate.txt", "1\t:#moduleprinting;\n2\ta\n\t:#labelend;\n3\tb\n\t:#labelend;:#copies3;\n"},
        {"sections.txt", "1\ta\n2\tb\t:%cutlabel\n3#JE\tc\n4\t:%formfeed\n5\td\n"},
        {"overflow.txt", "1\t:#moduleprinting;:#DL2;\n2\ta\t1e300\n3\tb\t1\n\t:#labelend;\n"},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fill(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    LabelEndState() = TLabelEndState();
    WalkModules();
    WalkControlLines();
    return 0;
}
