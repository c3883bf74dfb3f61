// A print whose labels hold a barcode the library refused (a letter its
// symbology cannot hold) ends as done, but its closing message says so and
// names the first row, whatever range, copies, start label or order the
// print has and however the barcode gets its content.
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include "model/sheet_matrix.h"
#include "output/output_dispatcher.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "output/variable_objects_painter.h"
#include "platform/printer_service.h"
#include "printers/print_run.h"
#include "render/barcode_objects.h"
#include "render/painter.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"

namespace lx::test {
namespace {

// Runs whole prints of a five-row list with one barcode per label through OutputJob and reads the
// message that closes each run. The fixture puts a PDF-only printer service, painter hooks and
// sheet state into globals for the run and takes them out again afterwards. Each case then
// rebuilds list, barcode and print options before it prints. Of these five contents the second and
// the fourth are refused and the third is not, so a range that begins at row 3 must name row 4.
const QStringList kRows = {QStringLiteral("A1"), QStringLiteral("\u0219"), QStringLiteral("\u00e9"),
                           QStringLiteral("\u20ac"), QStringLiteral("B5")};

// Offers the PDF printer as the one queue and the default, so the print does not depend on the
// queues of the machine.
class QueuesWithThePdfPrinter : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QString::fromLatin1(PdfPrinterName)}; }
    QString DefaultPrinterName() const override { return QString::fromLatin1(PdfPrinterName); }
};

class RefusedBarcodePrint : public OutputFixture {
protected:
    QueuesWithThePdfPrinter queues;
    PrinterService *previous = nullptr;
    TPainterHooks hooksBefore;

    void SetUp() override
    {
        OutputFixture::SetUp();
        // The installed service is a member of the fixture and dies with it, so the one before is
        // kept here for TearDown to put back.
        previous = SetPrinterService(&queues);
        hooksBefore = PainterHooks;
        ResetSheetComposer();
        // Set after ResetSheetComposer, so that the reset cannot undo it.
        SheetRunState().PdfPrintSide = true;
        SheetMatrix = TMatrixObj();
        InstallBarcodeHooks();
        InstallVariableObjectHooks();
        // The painter asks for copy counts and texts through these two functions. They bring in
        // the contents that change from label to label, and TearDown puts a default-constructed
        // set back.
        VariableObjectServices.CopyCountOfText = [](const TBMObject &object) { return CopyCountOfText(object); };
        VariableObjectServices.TextForCopy = [](TBMObject &object, std::int32_t n) { return TextForCopy(object, n); };
        TBMJob &job = *CurrentJob;
        job.Plate().Width = job.Plate().XR = 5000;
        job.Plate().Height = job.Plate().YR = 3000;
        // The page is twice the plate each way: 2 x 5000 = 10000 and 2 x 3000 = 6000. Five rows
        // therefore need a second page, and the refused codes need not all lie on one page.
        job.PrinterLayout.MaterialWidth = 10000; // 2 x 2 labels a page
        job.PrinterLayout.MaterialLength = 6000;
        job.FileName = root.filePath(QStringLiteral("Schild.qxf"));
        job.PrinterName = QString::fromLatin1(PdfPrinterName);
        job.OutputMode = OutputMode::Printers;
        OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); };
    }
    // The base fixture goes down last, the reverse of SetUp, because the hooks and the service
    // were installed on top of it.
    void TearDown() override
    {
        VariableObjectServices = TVariableObjectServices();
        PainterHooks = hooksBefore;
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        SetPrinterService(previous);
        OutputFixture::TearDown();
    }

    // A Code 128 barcode in the label; its content from the list's column 1,
    // a column field, its own values or fixed.
    enum class Content { Column, ColumnField, OwnValues, Fixed };
    // Adds the barcode to the current job, which owns it from then on; the reference holds until
    // the object is deleted from the job. The values count only for OwnValues, one line each, and
    // for Fixed, which takes the first.
    static TBMObject &Barcode(Content content, const QStringList &values = {})
    {
        auto b = std::make_unique<TBMObject>();
        b->Kind = ObjectKind::DataHeader;
        b->FontType = FontKind::Barcode;
        b->Group = 7;
        b->EngraveMode = 1;
        b->XL = 300;
        b->YL = 300;
        b->XR = 4700;
        b->YR = 2700;
        // Width and Height repeat the differences of the four values above, 4700 - 300 = 4400 and
        // 2700 - 300 = 2400, so change them together.
        b->Width = 4400;
        b->Height = 2400;
        b->TextFlags.Bits |= 0x02 | 0x04 | 0x08 | 0x20;
        b->Symbology = 11; // Code 128
        b->ModuleSize = 30;
        b->ShowBarcodeText = 0;
        b->BarBackColor = 0xFFFFFF;
        b->BarcodeFontName = QStringLiteral("DejaVu Sans");
        switch (content) {
        case Content::Column:
            b->TextFlags.Include(0);
            b->Name = QStringLiteral("1");
            break;
        case Content::ColumnField:
            b->TextFlags.Include(0);
            b->AddLine(QStringLiteral("@#TLC1#@"));
            break;
        case Content::OwnValues:
            b->TextFlags.Include(0);
            for (const QString &v : values)
                b->AddLine(v);
            break;
        case Content::Fixed:
            b->TextFlags.Include(1);
            b->AddLine(values.value(0));
            b->BarcodeData = values.value(0);
            break;
        }
        // Taken before the move, which leaves the pointer null.
        TBMObject &ref = *b;
        CurrentJob->AddObject(std::move(b));
        return ref;
    }

    // Column 0 gets the row number counted from 1 and column 1 the cell, which is the column that
    // both list-bound kinds of barcode name.
    static void ListOf(const QStringList &cells)
    {
        std::vector<QStringList> rows;
        for (int r = 0; r < cells.size(); ++r)
            rows.push_back({QString::number(r + 1), cells[r]});
        FillList(rows);
    }

    // The closing message of a print, after the done text.
    QString ClosingNote()
    {
        // Messages of an earlier run must not be taken for this one's.
        notifier.clear();
        const OutputResult r = OutputJob(true);
        EXPECT_EQ(r, OutputResult::Done);
        EXPECT_EQ(Boxes(27701), 1);
        if (notifier.count() == 0)
            return QStringLiteral("(no message)");
        const QString text = notifier.last().text;
        // A text that is not found gives -1, so the larger index is that of the note present. With
        // neither present the result is -1 and the caller gets an empty string. The cut also keeps
        // digits of the done text out of the search for the row number.
        const qsizetype at = std::max(text.indexOf(QStringLiteral("(99511)")), text.indexOf(QStringLiteral("(99512)")));
        return at < 0 ? QString() : text.mid(at);
    }
};


TEST_F(RefusedBarcodePrint, TheClosingMessageNamesTheFirstRowWhoseCodeWasRefused)
{
    // The entries below fill these fields by position, so a new field in the middle shifts the
    // values of every entry.
    struct Case {
        const char *what;
        Content content;
        PrintRange range = PrintRange::All;
        const char *from = "1", *to = "1";
        int copies = 1;
        std::uint8_t copyOrder = 0;
        const char *startLabel = "1";
        bool reverse = false;
        std::vector<int> marked;
        int row; // the row named; 0: none
        QString content_;
    };
    // The refused letters of rows 2 and 4; the message has to quote the one that belongs to the
    // row it names.
    const QString s = QStringLiteral("\u0219"), euro = QStringLiteral("\u20ac");
    const Case cases[] = {
        {"all rows", Content::Column, PrintRange::All, "1", "1", 1, 0, "1", false, {}, 2, s},
        {"rows 3 to 5", Content::Column, PrintRange::Area, "3", "5", 1, 0, "1", false, {}, 4, euro},
        {"a selection of rows 1, 3 and 4", Content::Column, PrintRange::Selection, "1", "1", 1, 0, "1", false, {1, 3, 4},
         4, euro},
        {"two copies set after set", Content::Column, PrintRange::All, "1", "1", 2, 0, "1", false, {}, 2, s},
        {"three copies together", Content::Column, PrintRange::All, "1", "1", 3, 1, "1", false, {}, 2, s},
        {"from label 3", Content::Column, PrintRange::All, "1", "1", 1, 0, "3", false, {}, 2, s},
        {"in reverse order", Content::Column, PrintRange::All, "1", "1", 1, 0, "1", true, {}, 2, s},
        {"a column field", Content::ColumnField, PrintRange::All, "1", "1", 1, 0, "1", false, {}, 2, s},
        {"a column field, rows 3 to 5", Content::ColumnField, PrintRange::Area, "3", "5", 1, 0, "1", false, {}, 4, euro},
        {"a column field, two copies set after set", Content::ColumnField, PrintRange::All, "1", "1", 2, 0, "1", false,
         {}, 2, s},
        {"its own values", Content::OwnValues, PrintRange::All, "1", "1", 1, 0, "1", false, {}, 2, s},
        {"its own values, two copies set after set", Content::OwnValues, PrintRange::All, "1", "1", 2, 0, "1", false, {},
         2, s},
        {"a fixed content", Content::Fixed, PrintRange::All, "1", "1", 1, 0, "1", false, {}, 0, s},
    };
    // The reversed print still expects row 2 although row 4 is refused too: the row named is the
    // lowest one in the list, not the first met from the end. The fixed content belongs to no row,
    // so its case expects the other note, without a number.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Deletes from the end and keeps the object at index 0, so that just one barcode is in the
        // job for each case.
        while (CurrentJob->Count() > 1)
            CurrentJob->DeleteObject(CurrentJob->Count() - 1);
        ListOf(kRows);
        for (int r : c.marked)
            MarkTextListRow(r);
        // Assigned after the marking, so that the marked rows are part of what the saved list
        // takes over.
        TLSaveList() = TextList();
        Barcode(c.content, c.content == Content::Fixed ? QStringList{s} : kRows);
        panel.range = c.range;
        panel.startValue = QLatin1String(c.from);
        panel.lastValue = QLatin1String(c.to);
        panel.startLabel = QLatin1String(c.startLabel);
        options->CopyCount = c.copies;
        options->PrintSortMode = c.copyOrder;
        options->ChangePrintOrder = c.reverse;
        const QString note = ClosingNote();
        // An empty note ends the whole test here, not only this case, since the checks below need
        // a text.
        ASSERT_FALSE(note.isEmpty()) << "the closing message says nothing of the refused code";
        if (c.row > 0) {
            EXPECT_TRUE(note.startsWith(QStringLiteral("(99511)"))) << note.toStdString();
            // The number must stand alone: 2 matches in "row 2:" but not in "12" or "20".
            const QRegularExpression row(QStringLiteral("(^|\\D)%1(\\D|$)").arg(c.row));
            EXPECT_TRUE(note.contains(row)) << note.toStdString();
        } else {
            EXPECT_TRUE(note.startsWith(QStringLiteral("(99512)"))) << note.toStdString();
        }
        EXPECT_TRUE(note.contains(c.content_)) << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("(99505)"))) << "the label's reason: " << note.toStdString();
        // Lists, marks and the selection view are global and would carry over into the next case.
        ResetTextList(TextList(), {});
        ResetTextList(TLSaveList(), {});
        SelectionViewActive = false;
    }

    // Every code encoded: no such note, also not from the print before.
    while (CurrentJob->Count() > 1)
        CurrentJob->DeleteObject(CurrentJob->Count() - 1);
    // The letter of row 3 above is used again here, which shows that a letter outside ASCII alone
    // does not bring the note.
    ListOf({QStringLiteral("A1"), QStringLiteral("\u00e9"), QStringLiteral("B3")});
    Barcode(Content::Column);
    panel.range = PrintRange::All;
    panel.startLabel = QStringLiteral("1");
    options->CopyCount = 1;
    options->ChangePrintOrder = false;
    // Needs a closing message without a note: if no message came at all, ClosingNote returns "(no
    // message)" and this fails.
    EXPECT_EQ(ClosingNote(), QString());
}

} // namespace
} // namespace lx::test
