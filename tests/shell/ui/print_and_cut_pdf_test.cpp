// Print and cut as PDF from the started program, as a user does it: a
// sticker whose frame is stroked in the CutContour separation dropped on
// the part list and placed with "Place all PDFs", or a text alone; output
// mode PDF with a separate cut file, registration marks switched off in the
// PDF output window, the output button. Ghostscript splits both files into
// their ink plates: the sticker's cut lines lie on the cut file's CutContour
// plate where the sticker lies on the sheet, and nothing that the options
// switch off is drawn.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDirIterator>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <map>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "pdf/cut_fixtures.h"
#include "pdf/pdf_fixtures.h"
#include "pdf/pdf_options_dialog.h"
#include "settings/program_option.h"
#include "shell/part_list_panel_view.h"
#include "plate_tool_steps.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

constexpr int kDpi = 72; // one pixel a point
constexpr double kSheet = 100 / 25.4 * 72; // the shipped 100 x 100 mm sheet in points

using Plates = std::map<QString, InkPlate>;

// Ink of the plates (all but the one left out) inside a rectangle given in
// points from the page's bottom-left corner.
int InkIn(const Plates &plates, const QRectF &pt, const QString &leftOut = QString())
{
    int n = 0;
    for (const auto &[name, plate] : plates) {
        if (name == leftOut)
            continue;
        for (int y = int(kSheet - pt.bottom()); y <= int(kSheet - pt.top()); ++y)
            for (int x = int(pt.left()); x <= int(pt.right()); ++x)
                n += plate.Ink(x, y);
    }
    return n;
}

int InkOf(const Plates &plates, const QString &name)
{
    const auto it = plates.find(name);
    return it == plates.end() ? 0 : it->second.InkCount();
}

int InkOutside(const Plates &plates, const QRectF &pt, const QString &name)
{
    const auto it = plates.find(name);
    if (it == plates.end())
        return 0;
    return it->second.InkCount() - InkIn(Plates{{name, it->second}}, pt);
}

class PrintAndCutPdf : public LaunchedShellTest {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form->resize(1200, 900);
        form->show();
        QCoreApplication::processEvents();
    }

    QString DataDir() const { return QDir(root.path()).filePath(QStringLiteral("data")); }
    QStringList Pdfs() const
    {
        QStringList pdfs;
        QDirIterator it(DataDir(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            pdfs << it.next();
        std::sort(pdfs.begin(), pdfs.end());
        return pdfs;
    }

    TPartListPanel *OpenPartListTab() const
    {
        auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("ListPageControl")));
        auto *sheet = qobject_cast<QWidget *>(form->Component(QStringLiteral("ObjectListTabSheet")));
        if (!tabs || !sheet)
            return nullptr;
        tabs->setVisible(true);
        tabs->setTabVisible(tabs->indexOf(sheet), true);
        tabs->setCurrentWidget(sheet);
        QCoreApplication::processEvents();
        return qobject_cast<TPartListPanel *>(form->Component(QStringLiteral("ObjectListTabPanel")));
    }

    // A file dragged from a file manager and dropped on the part list.
    void DropOnPartList(const QString &file) const
    {
        auto *sheet = qobject_cast<QWidget *>(form->Component(QStringLiteral("ObjectListTabSheet")));
        ASSERT_TRUE(sheet && sheet->isVisible());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = form->mapFromGlobal(sheet->mapToGlobal(sheet->rect().center()));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
    }

    // PDF output with a separate cut file and cut lines from PDF, as the
    // window offers them once "Separate cut file" is checked, but without
    // registration marks; border is the label border of the cut file.
    void ChoosePrintAndCut(bool border, bool printData = true) const
    {
        Click("LudexPDFRadioButton");
        QCoreApplication::processEvents();
        ASSERT_EQ(CurrentJob->OutputMode, OutputMode::Pdf);
        bool set = false;
        OnModal<TPDFPrintPropDlg>([&set, border, printData](TPDFPrintPropDlg *d) {
            ASSERT_FALSE(d->CreateCutDataCheckbox->isChecked());
            d->CreateCutDataCheckbox->click();
            EXPECT_TRUE(d->ExtractCutContourToCutDataCheckBox->isChecked());
            EXPECT_TRUE(d->UsePrintMarkCheckBox->isChecked()) << "the cut file switches the marks on";
            d->UsePrintMarkCheckBox->click();
            if (d->PrintUmrandungToCutDataCheckBox->isChecked() != border)
                d->PrintUmrandungToCutDataCheckBox->click();
            if (d->CreatePrintDataCheckBox->isChecked() != printData)
                d->CreatePrintDataCheckBox->click();
            d->OKButton->click();
            set = true;
        });
        form->RunCommand(QStringLiteral("PrinterSetup"));
        ASSERT_TRUE(set);
        const TProgramOption &o = *ProgramOptions;
        ASSERT_EQ(o.CreatePrintData, printData);
        ASSERT_TRUE(o.CreateCutData && o.ExtractCutContourToCutData);
        ASSERT_FALSE(o.UsePrintMarks);
        ASSERT_TRUE(o.UseDegridInPrint && o.UseDegridInCut) << "weeding frames asked for, but no marks";
    }

    // The output button; the print and the cut file it wrote, split into
    // plates (print is null when no print data is asked for).
    void Output(Plates *print, Plates *cut)
    {
        notifier.clear();
        Click("PrintOutputButton");
        QCoreApplication::processEvents();
        QString printPdf, cutPdf;
        for (const QString &pdf : Pdfs())
            (QFileInfo(pdf).fileName().contains(QStringLiteral(" CUT ")) ? cutPdf : printPdf) = pdf;
        ASSERT_EQ(Pdfs().size(), print ? 2 : 1) << Pdfs().join(u' ').toStdString();
        ASSERT_FALSE(cutPdf.isEmpty() || printPdf.isEmpty() == bool(print)) << Pdfs().join(u' ').toStdString();
        for (const MessageBoxRequest &box : notifier.boxes())
            EXPECT_FALSE(box.text.contains(QStringLiteral("contours.pdf"))) << "work files are not named";
        EXPECT_EQ(QFileInfo(cutPdf).fileName(), QStringLiteral("Untitled CUT - 001.pdf"));
        const QString keep = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!keep.isEmpty() && QDir().mkpath(keep))
            for (const QString &pdf : {printPdf, cutPdf}) {
                if (pdf.isEmpty())
                    continue;
                const QString to = QDir(keep).filePath(QStringLiteral("print-and-cut-") + test + u'-'
                                                       + QFileInfo(pdf).fileName());
                QFile::remove(to);
                QFile::copy(pdf, to);
            }
        QString error;
        if (print) {
            *print = InkPlates(printPdf, kDpi, &error);
            ASSERT_FALSE(print->empty()) << error.toStdString();
        }
        *cut = InkPlates(cutPdf, kDpi, &error);
        ASSERT_FALSE(cut->empty()) << error.toStdString();
        cutFile = cutPdf;
    }

    QString test;
    QString cutFile;
};

// The sheet's corners (registration marks), the weeding frame's lines 23 mm
// inside the edges (3 mm marks and 20 mm distance) and the direction mark
// at the top: none of them may carry ink when the marks are off.
void NoMarksOrWeedingFrame(const Plates &plates, const QRectF &art, const char *file)
{
    SCOPED_TRACE(file);
    // Inside the 3 mm marks, clear of a label border along the sheet's edge.
    const double s = 3 / 25.4 * 72, f = 23 / 25.4 * 72, e = 2, m = s - 2 * e;
    for (const QRectF &corner : {QRectF(e, e, m, m), QRectF(kSheet - s + e, e, m, m), QRectF(e, kSheet - s + e, m, m),
                                 QRectF(kSheet - s + e, kSheet - s + e, m, m),
                                 QRectF(kSheet / 2 - s, kSheet - s + e, 2 * s, m)})
        EXPECT_EQ(InkIn(plates, corner), 0) << "a mark at " << corner.x() << ", " << corner.y();
    // The weeding frame's lines, piece by piece, where the artwork is not.
    int pieces = 0;
    for (double d = f; d + 4 <= kSheet - f; d += 4)
        for (const QRectF &piece : {QRectF(f - 2, d, 4, 4), QRectF(kSheet - f - 2, d, 4, 4), QRectF(d, f - 2, 4, 4),
                                    QRectF(d, kSheet - f - 2, 4, 4)}) {
            if (piece.intersects(art))
                continue;
            ++pieces;
            EXPECT_EQ(InkIn(plates, piece), 0) << "a weeding line at " << piece.x() << ", " << piece.y();
        }
    EXPECT_GT(pieces, 20) << "enough of the frame's place is free to look at";
}

TEST_F(PrintAndCutPdf, APlacedStickersCutLinesGoToTheCutFilesCutContourPlate)
{
    test = QStringLiteral("sticker");
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    TPartListPanel *panel = OpenPartListTab();
    ASSERT_TRUE(panel);
    ASSERT_NO_FATAL_FAILURE(DropOnPartList(PdfFixtures::Get().Path("cut_label")));
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 1);
    panel->PasteAllPDFFromOLToPageButton->click();
    // The 100 x 50 mm sticker at the top of the 100 x 100 mm plate and sheet.
    const TBMObject *sticker = nullptr;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if ((*CurrentJob)[i].FontType == FontKind::PdfPage)
            sticker = &(*CurrentJob)[i];
    ASSERT_TRUE(sticker);
    ASSERT_EQ(QRect(sticker->XL, sticker->YL, sticker->Width, sticker->Height), QRect(0, 0, 10000, 5000));
    ASSERT_EQ(CurrentJob->PrinterLayout.MaterialWidth, 10000);
    ASSERT_EQ(CurrentJob->PrinterLayout.MaterialLength, 10000);
    ASSERT_NO_FATAL_FAILURE(ChoosePrintAndCut(false));
    Plates print, cut;
    ASSERT_NO_FATAL_FAILURE(Output(&print, &cut));

    // The sticker's frame (10..273 x 10..131 pt of the sticker) on the sheet,
    // the sticker lying in its upper half.
    const double top = kSheet - 141.73;
    const QRectF sticker_pt(0, top, 283.46, 141.73);
    ASSERT_TRUE(cut.count(QStringLiteral("CutContour"))) << "the cut file has a CutContour plate";
    const InkPlate &contour = cut.at(QStringLiteral("CutContour"));
    for (const QPointF &p : {QPointF(141, top + 10), QPointF(141, top + 131), QPointF(10, top + 70),
                             QPointF(273, top + 70), QPointF(10, top + 10), QPointF(273, top + 131)})
        EXPECT_TRUE(contour.InkNearPoint(p.x(), p.y(), kSheet, kDpi)) << "the frame at " << p.x() << ", " << p.y();
    // The other cut lines of the sticker: its rectangle and the form's line.
    EXPECT_TRUE(contour.InkNearPoint(200, top + 20, kSheet, kDpi));
    EXPECT_TRUE(contour.InkNearPoint(50, top + 110, kSheet, kDpi));
    EXPECT_FALSE(contour.InkNearPoint(70, top + 50, kSheet, kDpi)) << "none inside the frame";
    EXPECT_EQ(InkOutside(cut, sticker_pt, QStringLiteral("CutContour")), 0) << "none outside the sticker";
    EXPECT_EQ(InkIn(cut, QRectF(0, 0, kSheet, kSheet), QStringLiteral("CutContour")), 0)
        << "the cut file has ink on the CutContour plate only";
    EXPECT_TRUE(LayerNames(cutFile).contains(QStringLiteral("CutContour")));
    QpdfJson json;
    ASSERT_TRUE(json.Load(cutFile));
    EXPECT_GE(json.CountObjects([](const QJsonObject &d) { return d.value("/OP").toBool(); }), 1) << "overprint";

    // The print file: the sticker's artwork, its cut lines taken out, nothing else.
    EXPECT_EQ(InkOf(print, QStringLiteral("CutContour")), 0);
    EXPECT_GT(InkIn(print, QRectF(25, top + 25, 80, 50)), 1000) << "the blue field";
    EXPECT_EQ(InkIn(print, QRectF(0, 0, kSheet, top - 1)), 0) << "nothing below the sticker";
    EXPECT_EQ(InkIn(print, QRectF(8, top + 30, 4, 40)), 0) << "the frame's left line is cut, not printed";
    NoMarksOrWeedingFrame(print, sticker_pt, "print file");
    NoMarksOrWeedingFrame(cut, sticker_pt, "cut file");
}

// Only the cut file: the sticker's cut lines are still taken from it, and
// its labels are not counted as printed.
TEST_F(PrintAndCutPdf, WithoutPrintDataTheCutFileStillCarriesTheStickersCutLines)
{
    test = QStringLiteral("cut-only");
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    TPartListPanel *panel = OpenPartListTab();
    ASSERT_TRUE(panel);
    ASSERT_NO_FATAL_FAILURE(DropOnPartList(PdfFixtures::Get().Path("cut_label")));
    panel->PasteAllPDFFromOLToPageButton->click();
    ASSERT_NO_FATAL_FAILURE(ChoosePrintAndCut(false, false));
    const std::int32_t printed = CurrentJob->PrintedCount;
    Plates cut;
    ASSERT_NO_FATAL_FAILURE(Output(nullptr, &cut));
    EXPECT_EQ(CurrentJob->PrintedCount, printed);
    const double top = kSheet - 141.73;
    ASSERT_TRUE(cut.count(QStringLiteral("CutContour"))) << "the cut file has a CutContour plate";
    const InkPlate &contour = cut.at(QStringLiteral("CutContour"));
    EXPECT_TRUE(contour.InkNearPoint(141, top + 10, kSheet, kDpi));
    EXPECT_TRUE(contour.InkNearPoint(273, top + 70, kSheet, kDpi));
    EXPECT_EQ(InkOutside(cut, QRectF(0, top, 283.46, 141.73), QStringLiteral("CutContour")), 0);
    EXPECT_EQ(InkIn(cut, QRectF(0, 0, kSheet, kSheet), QStringLiteral("CutContour")), 0) << "no artwork";
    EXPECT_TRUE(LayerNames(cutFile).contains(QStringLiteral("CutContour")));
}

TEST_F(PrintAndCutPdf, ATextAloneHasNoWeedingLinesOrMarksThatAreSwitchedOff)
{
    test = QStringLiteral("text");
    const std::int32_t group =
        TextToolOnPlate(*form, QRect(QPoint(1000, 4000), QPoint(9000, 6000)), QStringLiteral("SCHILD"));
    ASSERT_GT(group, 0);
    ASSERT_NO_FATAL_FAILURE(ChoosePrintAndCut(true));
    Plates print, cut;
    ASSERT_NO_FATAL_FAILURE(Output(&print, &cut));

    // The text between 40 and 60 mm from the top, 10 to 90 mm across.
    const double mm = 72 / 25.4;
    const QRectF text(8 * mm, 38 * mm, 84 * mm, 24 * mm);
    EXPECT_GT(InkIn(print, text), 200) << "the text is printed";
    EXPECT_EQ(InkIn(print, QRectF(0, 0, kSheet, kSheet)), InkIn(print, text)) << "nothing but the text";
    NoMarksOrWeedingFrame(print, text, "print file");
    // The cut file: the label border at the sheet's edge and no text.
    EXPECT_EQ(InkIn(cut, QRectF(3, 3, kSheet - 6, kSheet - 6)), 0) << "no text, no frame inside the label";
    EXPECT_GT(InkIn(cut, QRectF(0, 0, 3, kSheet)), 0) << "the label border";
    EXPECT_EQ(InkOf(cut, QStringLiteral("CutContour")) + InkOf(print, QStringLiteral("CutContour")), 0);
    NoMarksOrWeedingFrame(cut, QRectF(), "cut file");
}

} // namespace
} // namespace lx::test
