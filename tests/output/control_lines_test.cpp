/*
 * Checks how control texts in the cells of a text list are parsed, turned into raw printer
 * documents and followed during a print run. The first tests fill the list, call one parsing
 * function and read the result from the shared LabelEndState, OutputState or the cells themselves.
 * Cells are addressed as column, then row; column 0 holds the row headers and the first row given
 * to FillList becomes row 1. IsModulePrinting has to run before lengths are summed, because it
 * stores the length column. The later fixture runs OutputJob with a recording printer path and
 * compares the blocks printed with the documents sent.
 */
#include "output_fixture.h"

#include <QLocale>

using namespace lx;

namespace {

using ControlLines = lx::test::OutputFixture;

// ---------------------------------------------------------------------------
// The grammar

struct LabelEndCase {
    // Goes into column 1 of row 3, the row that ends the label begun in row 2.
    const char *cell;
    int copies;
    // The marker values stay at 2, 0 and 0 when no marker part is read.
    int size, x, y;
    const char *marker; // "#" stands for the running label number
    bool cut, pause;
};

// Copies are read only directly behind the label end, a marker only there or directly behind the
// copies. Cut and pause are also found behind other parts.
TEST_F(ControlLines, LabelEndOptionsAreReadByPosition)
{
    // Marker cases without a text of their own expect this number as the marker text, so it is set
    // before the first parse.
    OutputState().ModuleLabelNumber = 4;
    // In marker8,1,2,Typ A, rot the first three commas split off size 8, x 1 and y 2; the rest,
    // its comma included, is the text. The last case shows that text before the label end and
    // blanks around the 5 are accepted.
    const LabelEndCase cases[] = {
        {":#labelend;", 1, 2, 0, 0, "", false, false},
        {":#labelend;:#copies3;", 3, 2, 0, 0, "", false, false},
        {":#labelend;:#marker10,5,3,;", 1, 10, 5, 3, "#", false, false},
        {":#labelend;:#marker10,5,3;", 1, 10, 5, 3, "#", false, false},
        {":#labelend;:#copies2;:#marker8,1,2,Typ A, rot;", 2, 8, 1, 2, "Typ A, rot", false, false},
        // The copies part is not first: not read.
        {":#labelend;:#pause;:#copies3;", 1, 2, 0, 0, "", false, true},
        // The marker part is not next: not read.
        {":#labelend;:#copies2;:%cutlabel;:#marker1,1,1,x;", 2, 2, 0, 0, "", true, false},
        {":#labelend;:%cutlabel;:#pause;", 1, 2, 0, 0, "", true, true},
        {"x:#labelend;:#copies 5 ;", 5, 2, 0, 0, "", false, false},
    };
    for (const LabelEndCase &c : cases) {
        SCOPED_TRACE(c.cell);
        // The state is shared between cases; a fresh one keeps values of the case before from
        // passing as parsed ones.
        LabelEndState() = TLabelEndState();
        FillList({{"1", ":#moduleprinting;"}, {"2", "a"}, {"", QString::fromUtf8(c.cell)}, {"3", "b"}});
        // The call gets the first row of the label and returns the row of its end.
        EXPECT_EQ(ParseLabelEndLine(2), 3);
        const TLabelEndState &s = LabelEndState();
        EXPECT_EQ(s.Copies, c.copies);
        EXPECT_EQ(s.MarkerSize, c.size);
        EXPECT_EQ(s.MarkerX, c.x);
        EXPECT_EQ(s.MarkerY, c.y);
        EXPECT_EQ(s.MarkerText, qstrcmp(c.marker, "#") == 0 ? QStringLiteral("4") : QString::fromUtf8(c.marker));
        EXPECT_EQ(s.CutFlag, c.cut);
        EXPECT_EQ(s.PauseFlag, c.pause);
    }
}

// cell11 is column 1 of row 1, where the length column is named; labelEnd is column 1 of row 3.
// The last three fields are what the thrown error must carry.
struct BadNumberCase {
    const char *cell11;
    const char *labelEnd;
    int row, col;
    const char *text;
};

// IsModulePrinting converts the number behind :#DL, ParseLabelEndLine those behind copies and
// marker. For :#copies3x; the error names row 3, column 1 and the text 3x. A missing number is an
// error too, with an empty text.
TEST_F(ControlLines, ANumberThatDoesNotConvertNamesItsCellAndChangesNothing)
{
    const BadNumberCase cases[] = {
        {":#moduleprinting;:#DLx;", ":#labelend;", 1, 1, "x"},
        {":#moduleprinting;", ":#labelend;:#copies3x;", 3, 1, "3x"},
        {":#moduleprinting;", ":#labelend;:#markera,1,1,t;", 3, 1, "a"},
        {":#moduleprinting;", ":#labelend;:#copies;", 3, 1, ""},
    };
    for (const BadNumberCase &c : cases) {
        SCOPED_TRACE(c.labelEnd);
        LabelEndState() = TLabelEndState();
        FillList({{"1", QString::fromUtf8(c.cell11)}, {"2", "a"}, {"", QString::fromUtf8(c.labelEnd)}});
        try {
            // The first case throws in this condition already, so its label end is not reached.
            if (IsModulePrinting())
                ParseLabelEndLine(2);
            ADD_FAILURE() << "no error";
        } catch (const ControlLineError &e) {
            EXPECT_EQ(e.Row, c.row);
            EXPECT_EQ(e.Column, c.col);
            EXPECT_EQ(e.Text, QString::fromUtf8(c.text));
        }
        // 1 is the value of a fresh state: nothing half read was stored before the throw.
        EXPECT_EQ(LabelEndState().Copies, 1);
    }
}

// The second row argument is exclusive: (2, 3) takes 12.5 mm from row 2 as 1250, (2, 4) adds the
// 20 mm of row 3 for 3250. The 999 beside the label end is in neither sum.
TEST_F(ControlLines, ModuleLengthsFromTheNamedColumnOrThePlateWidth)
{
    // Typed with the decimal sign of the current locale, so the test holds for a comma as well as
    // for a point.
    const QString half = QStringLiteral("12") + QLocale().decimalPoint() + QStringLiteral("5");
    FillList({{"1", ":#moduleprinting;:#DL3;", "", ""},
              {"2", "a", "", half},
              {"", "b", "", "20"},
              {"", ":#labelend;", "", "999"}});
    ASSERT_TRUE(IsModulePrinting());
    EXPECT_EQ(LabelEndState().ModuleLengthColumn, 3);
    EXPECT_EQ(SumModuleLabelLength(2, 3, 0), 1250);
    EXPECT_EQ(SumModuleLabelLength(2, 4, 0), 3250);
    EXPECT_THROW(SumModuleLabelLength(1, 2, 0), ControlLineError); // an empty length cell

    TextList().SetCell(1, 1, QStringLiteral(":#moduleprinting;"));
    // Asked again so that the stored length column follows the changed cell; 0 means that no
    // column is named.
    ASSERT_TRUE(IsModulePrinting());
    EXPECT_EQ(LabelEndState().ModuleLengthColumn, 0);
    // Plate width times the rows, the third argument plays no part.
    EXPECT_EQ(SumModuleLabelLength(2, 4, 5), 60000);

    // Without :# in front the word is ordinary text and does not switch module printing on.
    TextList().SetCell(1, 1, QStringLiteral("moduleprinting"));
    EXPECT_FALSE(IsModulePrinting());
}

// A length the 32-bit sum in 1/100 mm cannot hold (alone or added up) is
// named by its cell like one that is no number: never a wrapped length.
TEST_F(ControlLines, LengthsOutOfRangeNameTheirCell)
{
    // badRow is the row the error must name; for a sum that runs over it is the row whose length
    // tipped it.
    const struct {
        const char *row2, *row3;
        int badRow;
        const char *text;
    } cases[] = {
        {"1e300", "1", 2, "1e300"},
        {"-1e300", "1", 2, "-1e300"},
        {"21474836", "1", 3, "1"}, // the sum runs over
        {"inf", "1", 2, "inf"},
        {"nan", "1", 2, "nan"},
    };
    // 21474836 mm are 2147483600 in 1/100 mm and still fit. One more millimetre makes 2147483700,
    // above the limit of 2147483647, so the error names row 3 and its text 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row2);
        FillList({{"1", ":#moduleprinting;:#DL2;", ""},
                  {"2", "a", QString::fromUtf8(c.row2)},
                  {"3", "b", QString::fromUtf8(c.row3)},
                  {"", ":#labelend;", ""}});
        ASSERT_TRUE(IsModulePrinting());
        try {
            SumModuleLabelLength(2, 4, 0);
            ADD_FAILURE() << "no error";
        } catch (const ControlLineError &e) {
            EXPECT_EQ(e.Row, c.badRow);
            EXPECT_EQ(e.Column, 2);
            EXPECT_EQ(e.Text, QString::fromUtf8(c.text));
        }
    }
    // The largest that fits still adds up.
    FillList({{"1", ":#moduleprinting;:#DL2;", ""}, {"2", "a", "21474836"}, {"", ":#labelend;", ""}});
    ASSERT_TRUE(IsModulePrinting());
    EXPECT_EQ(SumModuleLabelLength(2, 3, 0), 2147483600);
}

// Marking the rows of a module label reads only where it ends: a label end
// whose number does not convert (named when printing) neither throws out of
// the click nor changes the label-end state.
TEST_F(ControlLines, MarkingAModuleLabelReadsNoLabelEndOptions)
{
    FillList({{"1", ":#moduleprinting;"}, {"2", "a"}, {"", "b"}, {"", ":#labelend;:#copies3x;"}, {"3", "c"}});
    ASSERT_TRUE(IsModulePrinting());
    LabelEndState() = TLabelEndState();
    // 7 is neither the default 1 nor the 3 in the cell, so a write by the marking would show.
    LabelEndState().Copies = 7;
    EXPECT_NO_THROW(MarkModuleLabelRows(2));
    // The star in the row header is the mark. Rows 2 and 3 form the label; the row of its end gets
    // none.
    EXPECT_TRUE(TextList().Cell(0, 2).contains(QLatin1Char('*')));
    EXPECT_TRUE(TextList().Cell(0, 3).contains(QLatin1Char('*')));
    EXPECT_FALSE(TextList().Cell(0, 4).contains(QLatin1Char('*')));
    // Any row of the label serves as the handle: it was marked from row 2 and is unmarked from row
    // 3.
    EXPECT_NO_THROW(UnmarkModuleLabelRows(3));
    EXPECT_FALSE(TextList().Cell(0, 2).contains(QLatin1Char('*')));
    EXPECT_EQ(LabelEndState().Copies, 7);
    EXPECT_THROW(ParseLabelEndLine(2), ControlLineError); // the print still names it

    // Numbering after an edit reads no length column either.
    TextList().SetCell(1, 1, QStringLiteral(":#moduleprinting;:#DLx;"));
    // Row 5 stands behind the first label end and so belongs to label 2, whatever the module line
    // says about lengths.
    EXPECT_NO_THROW(NumberModuleLabels());
    EXPECT_EQ(TextList().Cell(0, 5), QStringLiteral("2"));
    EXPECT_THROW(IsModulePrinting(), ControlLineError);
}

// A job end is #JE in a row header. TextListHasJobEnd leaves out the last row, while FindJobEndRow
// accepts it. FindNextControlLineRow answers with the last row, here 3, when no control text
// follows.
TEST_F(ControlLines, JobEndsStartRowsAndControlRows)
{
    FillList({{"1", "a"}, {"2", "b"}, {"3#JE", "c"}});
    // "#JE" only in the last row: no job end inside the list, yet the row is found.
    EXPECT_FALSE(TextListHasJobEnd());
    EXPECT_EQ(FindJobEndRow(1), 3);
    // A start behind the three rows gives 4, one past the list.
    EXPECT_EQ(FindJobEndRow(5), 4);
    // The @ behind #JE is what ClearJobEndAtMarks looks for; it removes both and leaves the plain
    // header 2, in the saved list as well.
    TextList().SetCell(0, 2, QStringLiteral("2#JE@"));
    EXPECT_TRUE(TextListHasJobEnd());
    EXPECT_EQ(FindJobEndRow(1), 2);
    ClearJobEndAtMarks();
    EXPECT_EQ(TextList().Cell(0, 2), "2");
    EXPECT_EQ(TLSaveList().Cell(0, 2), "2");

    EXPECT_FALSE(TextListHasControlLines());
    EXPECT_EQ(FindNextControlLineRow(1), 3);
    EXPECT_EQ(GetRowControlLine(2), "");
    // The control text need not begin the cell, and GetRowControlLine returns the cell with the x
    // in front.
    TextList().SetCell(1, 2, QStringLiteral("x :%formfeed"));
    EXPECT_TRUE(TextListHasControlLines());
    EXPECT_EQ(FindNextControlLineRow(1), 2);
    EXPECT_EQ(FindNextControlLineRow(3), 3);
    EXPECT_EQ(GetRowControlLine(2), "x :%formfeed");
}

// Labels are counted by their ends: rows up to the first label end get 1, the rows behind it 2,
// and control rows get an empty header.
TEST_F(ControlLines, ModuleLabelsAreNumberedMarkedAndUnmarked)
{
    FillList({{"1", ":#moduleprinting;"},
              {"2", "a"},
              {"3", "b"},
              {"4", ":#labelend;"},
              {"5", "c"},
              {"6", ":#labelend;:#copies2;"}});
    NumberModuleLabels();
    QStringList headers;
    for (int r = 1; r <= 6; ++r)
        headers << TextList().Cell(0, r);
    EXPECT_EQ(headers, QStringList({"", "1", "1", "", "2", ""}));

    // The start is the control row in front of the label: row 1 for row 3, and the first label end
    // in row 4 for row 5. Row 9 lies outside the list and gives 0.
    EXPECT_EQ(FindModuleLabelStartRow(3), 1);
    EXPECT_EQ(FindModuleLabelStartRow(5), 4);
    EXPECT_EQ(FindModuleLabelStartRow(9), 0);
    // Called with row 3, the marking also reaches back to row 2, but does not cross the label end
    // to row 5.
    MarkModuleLabelRows(3);
    EXPECT_EQ(TextList().Cell(0, 2), "*1");
    EXPECT_EQ(TextList().Cell(0, 3), "*1");
    EXPECT_EQ(TextList().Cell(0, 5), "2");
    UnmarkModuleLabelRows(2);
    EXPECT_EQ(TextList().Cell(0, 2), "1");
    EXPECT_EQ(TextList().Cell(0, 3), "1");
}

// One control text can hold several commands, and each becomes a document of its own. The cut goes
// out before the formfeed although the text names them the other way round.
TEST_F(ControlLines, ControlTextsBecomeRawDocumentsForLSOfficePrintersOnly)
{
    CurrentJob->PrinterName = QStringLiteral("LS 1");
    ExecutePrinterControlLine(QStringLiteral(":%formfeed cutlabel"));
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0].first, "LS 1");
    EXPECT_EQ(sink.sent[0].second.Name, QStringLiteral("Druckermesser wird ausgelöst"));
    // The literal is split behind \x01 because the F that follows would otherwise be read as
    // another hex digit.
    EXPECT_EQ(sink.sent[0].second.Lines, QList<QByteArray>({QByteArray("\x01" "FCDD--r1-------\x17")}));
    EXPECT_EQ(sink.sent[1].second.Name, "Formfeed");
    EXPECT_EQ(sink.sent[1].second.Lines,
              QList<QByteArray>({QByteArray("\x01" "FCCL--r0003000-\x17"), QByteArray("\x01" "FE----r--------\x17")}));

    sink.sent.clear();
    sink.lsOffice = false;
    ExecutePrinterControlLine(QStringLiteral(":%cutlabel"));
    EXPECT_TRUE(sink.sent.empty());
    // An unknown command yields no document and no error.
    EXPECT_TRUE(ControlLineDocuments(QStringLiteral(":%nothing")).empty());
}

// ---------------------------------------------------------------------------
// Printing

class ModulePrinting : public ControlLines {
protected:
    // Copied inside the printer call, because the run puts the panel and job values back before
    // OutputJob returns.
    struct Print {
        QString first, last;
        std::int32_t width;
        bool modulePrint;
        PrintRange range;
    };
    std::vector<Print> prints;

    void SetUp() override
    {
        ControlLines::SetUp();
        CurrentJob->OutputMode = OutputMode::Printers;
        // Differs from the widths the blocks produce (1500, 700 and 100), so a width left over
        // from a block cannot pass as restored.
        CurrentJob->PrinterLayout.MaterialWidth = 777;
        CurrentJob->PrinterName = QStringLiteral("LS");
        // Returns answer, so a test chooses the outcome of each print by setting it before
        // OutputJob.
        OutputPaths().PrintJobToPrinter = [this] {
            EXPECT_TRUE(PaintFlags.PrinterOutputActive);
            prints.push_back({panel.startValue, panel.lastValue, CurrentJob->PrinterLayout.MaterialWidth,
                              OutputState().ModulePrintActive, panel.range});
            return answer;
        };
        panel.startValue = QStringLiteral("s");
        panel.lastValue = QStringLiteral("l");
        // Three labels with their lengths in column 2: rows 2 and 3 with 10 + 5 mm and three
        // copies, row 5 with 7 mm, and row 7 with 1 mm and a cut behind it.
        FillList({{"1", ":#moduleprinting;:#DL2;", ""},
                  {"1", "a", "10"},
                  {"1", "b", "5"},
                  {"", ":#labelend;:#copies3;", ""},
                  {"2", "c", "7"},
                  {"", ":#labelend;", ""},
                  {"3", "d", "1"},
                  {"", ":#labelend;:%cutlabel;", ""}});
    }

    // The run overwrites these values for each block, so they have to be back after success,
    // failure and cancel alike.
    void ExpectRestored()
    {
        EXPECT_EQ(panel.startValue, "s");
        EXPECT_EQ(panel.lastValue, "l");
        EXPECT_EQ(CurrentJob->PrinterLayout.MaterialWidth, 777);
        EXPECT_FALSE(OutputState().ModulePrintActive);
        EXPECT_GE(panel.textListRepaints, 1);
    }
};

// Each block is printed as an area of row numbers with the sum of its lengths as material width.
// Copies are further calls of the printer path, so 3 + 1 + 1 make five prints.
TEST_F(ModulePrinting, AllBlocksWithTheirCopiesAndLengthsThenTheCut)
{
    panel.range = PrintRange::All;
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    ASSERT_EQ(prints.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prints[i].first, "2");
        EXPECT_EQ(prints[i].last, "3");
        EXPECT_EQ(prints[i].width, 1500);
        EXPECT_TRUE(prints[i].modulePrint);
        EXPECT_EQ(prints[i].range, PrintRange::Area);
    }
    EXPECT_EQ(prints[3].first, "5");
    EXPECT_EQ(prints[3].last, "5");
    EXPECT_EQ(prints[3].width, 700);
    EXPECT_EQ(prints[4].first, "7");
    EXPECT_EQ(prints[4].width, 100);
    // The last block cuts: its box, then the cutter document.
    EXPECT_EQ(Boxes(45014), 1);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].second.Name, QStringLiteral("Druckermesser wird ausgelöst"));
    EXPECT_EQ(panel.range, PrintRange::All);
    // One past the three labels of the list.
    EXPECT_EQ(OutputState().ModuleLabelNumber, 4);
    ExpectRestored();
}

// For a selection the star in the row header picks the block. For an area the panel holds label
// numbers: 2 to 3 selects the blocks in rows 5 and 7, and the printer path then receives those row
// numbers.
TEST_F(ModulePrinting, SelectionPrintsMarkedBlocksOnceAndAreaTheWantedLabels)
{
    TextList().SetCell(0, 5, QStringLiteral("*2"));
    panel.range = PrintRange::Selection;
    OutputJob(false);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].first, "5");
    EXPECT_EQ(panel.range, PrintRange::Selection);
    ExpectRestored();

    prints.clear();
    TextList().SetCell(0, 5, QStringLiteral("2"));
    panel.range = PrintRange::Area;
    panel.startValue = QStringLiteral("2");
    panel.lastValue = QStringLiteral("3");
    OutputJob(false);
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].first, "5");
    EXPECT_EQ(prints[1].first, "7");
    EXPECT_TRUE(OutputState().LastModuleLabel);
    // The label number is back, not the row number of the last block.
    EXPECT_EQ(panel.startValue, "2");
}

// The bad length stands in the last block, yet the first is not printed either: the numbers have
// to be read for the whole list before the first print, or a run would stop halfway.
TEST_F(ModulePrinting, ABadNumberAnywherePrintsNothingAndRestores)
{
    TextList().SetCell(2, 7, QStringLiteral("eins"));
    panel.range = PrintRange::All;
    EXPECT_EQ(OutputJob(true), OutputResult::Failed);
    EXPECT_TRUE(prints.empty());
    EXPECT_EQ(Boxes(96000), 1);
    EXPECT_EQ(Boxes(27701), 0);
    ExpectRestored();
}

// The cancel comes at the first of three copies; neither the other copies nor the later blocks
// follow.
TEST_F(ModulePrinting, ACancelledPrintStopsTheWalk)
{
    answer = OutputResult::Cancelled;
    panel.range = PrintRange::All;
    EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
    EXPECT_EQ(prints.size(), 1u);
    ExpectRestored();
}

// Without a module line the list is split into sections, each ending with a control row. Controls
// in rows 2 and 5 give the sections 1-2, 3-5 and 6-6.
TEST_F(ModulePrinting, ControlLineSectionsPrintTheirRangesAndSendTheirLines)
{
    FillList({{"1", "a"}, {"2", "b :%cutlabel"}, {"3", "c"}, {"4", "d"}, {"5", ":%formfeed"}, {"6", "e"}});
    panel.range = PrintRange::All;
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    ASSERT_EQ(prints.size(), 3u);
    EXPECT_EQ(prints[0].first + "-" + prints[0].last, "1-2");
    EXPECT_EQ(prints[1].first + "-" + prints[1].last, "3-5");
    EXPECT_EQ(prints[2].first + "-" + prints[2].last, "6-6");
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0].second.Name, QStringLiteral("Druckermesser wird ausgelöst"));
    EXPECT_EQ(sink.sent[1].second.Name, "Formfeed");
    EXPECT_EQ(sink.sent[1].second.Lines.size(), 2);
    ExpectRestored();

    prints.clear();
    sink.sent.clear();
    // A last value of 99 ends at row 6, the last one. An area prints its sections but sends none
    // of their control lines.
    panel.range = PrintRange::Area;
    panel.startValue = QStringLiteral("3");
    panel.lastValue = QStringLiteral("99");
    OutputJob(true);
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].first + "-" + prints[0].last, "3-5");
    EXPECT_EQ(prints[1].first + "-" + prints[1].last, "6-6");
    EXPECT_TRUE(sink.sent.empty());

    prints.clear();
    // A selection is not split into sections; the run ends as cancelled before a print.
    panel.range = PrintRange::Selection;
    EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
    EXPECT_TRUE(prints.empty());
}

TEST_F(ModulePrinting, AControlLineThatCannotBeSentStopsTheRun)
{
    // The sink still records what it is handed, so one entry in sent means one attempt, not a
    // success.
    sink.sendResult = false;
    FillList({{"1", "a"}, {"2", "b :%formfeed cutlabel"}, {"3", "c"}});
    panel.range = PrintRange::All;
    EXPECT_EQ(OutputJob(true), OutputResult::Failed);
    // The first section printed; its cut failed, so the formfeed and the
    // next section never went out.
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].first + "-" + prints[0].last, "1-2");
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(Boxes(27701), 0);
    ExpectRestored();

    // A module label whose cut fails ends the walk after that block.
    prints.clear();
    sink.sent.clear();
    FillList({{"1", ":#moduleprinting;", ""},
              {"1", "a", ""},
              {"", ":#labelend;:%cutlabel;", ""},
              {"2", "b", ""},
              {"", ":#labelend;", ""}});
    // Label 2 would give a second print if the walk went on.
    EXPECT_EQ(OutputJob(true), OutputResult::Failed);
    EXPECT_EQ(prints.size(), 1u);
    EXPECT_EQ(sink.sent.size(), 1u);
}

} // namespace
