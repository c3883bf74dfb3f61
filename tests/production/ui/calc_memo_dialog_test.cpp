// The calculation window after a real usage calculation of a job: a PDF
// pass of the job collects the statistics, the window shows them with the
// material from the material list, in the window's own unit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "costing_fixture.h"
#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "pdf/pdf_object_painter.h"
#include "pdf/pdf_output.h"
#include "pdf/pdf_tools.h"
#include "platform/ini_file.h"
#include "production/calc_memo_dialog.h"
#include "production/calc_tools.h"
#include "production/material_parameter.h"

namespace lx::test {
namespace {

// Runs the usage calculation through hooks that point at the fixture's own tools and PDF object,
// then compares the calculation window with the figures those tools hold. The window is modal, so
// a zero timer is queued before it opens; once its event loop runs, the timer stores the window in
// a member and closes it, and the calculation can return. The tests then read and click the closed
// window. Setup must have installed the hooks and filled the job before a calculation starts, and
// a further calculation points the member at the window it showed.
TCalcGrid GridRows(const QTableWidget *grid)
{
    TCalcGrid rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        // A cell without an item becomes an empty string, so a row keeps one entry per column and
        // can be compared with a full list.
        for (int c = 0; c < grid->columnCount(); ++c)
            row << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows.push_back(row);
    }
    return rows;
}

// A job of 50 x 30 mm plates, ten on a 100 x 150 mm sheet page: a filled
// box engraved, a circle cut out, a frame, and three rows of data.
class CalcMemoWindow : public OutputFixture {
protected:
    TPDFTools pdf;
    TCalcTools tools;
    TMaterialParameter material;
    QString list;
    // Not owned here. It is null when no calculation window was the active modal widget, which is
    // why the tests assert it before using it.
    TCalcMemoDlg *shown = nullptr; // the window the last calculation showed

    void SetUp() override
    {
        OutputFixture::SetUp();
        LanguagePropertyDialog().SetShowTextIds(false);
        // The expected texts are German and have a decimal point, so both the language and the
        // default locale are fixed here.
        UseLanguage(1);
        QLocale::setDefault(QLocale::c());
        // Composer and matrix are globals; they start fresh so that a sheet layout left by another
        // test cannot change the page count or the grid.
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        ASSERT_TRUE(QDir().mkpath(ResourceDir()));
        list = QDir(ResourceDir()).filePath(QStringLiteral("Ludex Materialliste V2.xlsx"));
        ASSERT_TRUE(WriteMaterialList(list));
        // The file is named after the material code PL10 that the job gets below; that is how the
        // window comes to offer FG and DS.
        IniFile mc(QDir(ResourceDir()).filePath(QStringLiteral("PL10.mc")));
        // The count must match the entries that follow, which are numbered from 0.
        mc.WriteInteger(QStringLiteral("Resource"), QStringLiteral("NoOfUseableRes"), 2);
        // Speed 50 and cost 36 are the inputs of the time page: 210 mm at 50 mm/s is 4.2 s, shown
        // as 4 s, and 4.2 / 3600 x 36 gives 0.042, shown as 0.04.
        mc.WriteString(QStringLiteral("Resource"), QStringLiteral("UseableRes0"),
                       QStringLiteral("FG#ResTyp:XYZ;ResBearb:B;VXY:50;VZ:10;ResKosten:36;KEinheit:3;"));
        mc.WriteString(QStringLiteral("Resource"), QStringLiteral("UseableRes1"),
                       QStringLiteral("DS#ResTyp:XYZ;ResBearb:S;VXY:20;VZ:5;ResKosten:1.5;KEinheit:2;"));

        // The shipped settings, as a new user's first start makes them.
        LoadShippedSettings(QStringLiteral(LUDEX_SOURCE_DIR));
        // A fatal assertion inside a called function leaves that function alone, so setup has to
        // stop itself here.
        if (HasFatalFailure())
            return;
        // One copy per data row: the three rows give the three plates that the tests count.
        options->CopyCount = 1;
        pdf.SetTempFolder(options->DirTemp);
        InstallPdfPainterHooks([this] { return &pdf; });
        InstallCalcToolsHooks(&tools);
        tools.Material = &material;
        // The figures live in the fixture's tools, which outlast a single run. Without this reset
        // a second calculation would add to the first.
        UsageCalcHooks().ResetStatistics = [this] { tools.ResetStatistics(); };
        UsageCalcHooks().ShowReport = [this] {
            // Must be queued before the window opens, because the call below blocks in the modal
            // loop. The timer fires inside that loop.
            QTimer::singleShot(0, [this] {
                shown = qobject_cast<TCalcMemoDlg *>(QApplication::activeModalWidget());
                if (shown)
                    shown->close();
            });
            ShowUsageCalculation(tools);
        };
        OutputPaths().Pdf = [] { return RunPdfOutput(); };

        TBMJob &job = *CurrentJob;
        // Job units are hundredths of a millimetre: 5000 is 50.00 mm. The right edge equals the
        // width because the plate begins at 0.
        job.Plate().Width = job.Plate().XR = 5000;
        job.Plate().Height = job.Plate().YR = 3000;
        // A page of 100 x 150 mm holds 100 / 50 = 2 plates across and 150 / 30 = 5 down, hence the
        // ten per page.
        job.PrinterLayout.MaterialWidth = 10000;
        job.PrinterLayout.MaterialLength = 15000;
        job.Materialcode = QStringLiteral("PL10");
        job.UnitFactor = 100;
        job.UnitName = QStringLiteral("mm");
        job.AreaFactor = 1;
        job.AreaUnitName = QStringLiteral("mm²");
        // The last argument sorts the object into the standard, cut-out or frame statistics (1, 3
        // and 2 here). The fill makes this box count as surface too: 20 x 15 mm on three plates is
        // 900 mm².
        Add(ObjectKind::Rectangle, 200, 200, 2000, 1500, 1).UseFillColor = 1;
        Add(ObjectKind::Circle, 3000, 500, 1000, 1000, 3);
        Add(ObjectKind::Rectangle, 100, 100, 4800, 2800, 2);
        job.OutputMode = OutputMode::Printers;
        OutputState().PdfNumberingCheck = 0;
        std::vector<QStringList> rows;
        for (int r = 1; r <= 3; ++r)
            rows.push_back({QString::number(r), QStringLiteral("R%1").arg(r)});
        FillList(rows);
    }
    void TearDown() override
    {
        // The hooks hold pointers to members of this fixture, so they are dropped before the
        // fixture is destroyed.
        InstallCalcToolsHooks(nullptr);
        UsageCalcHooks() = TUsageCalcHooks();
        PdfPaintHooks = TPdfPaintHooks();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        ForgetLanguage();
        OutputFixture::TearDown();
    }
    // Takes position and size in job units and hands the object to the job. The returned reference
    // lets the caller set further fields and is valid as long as the job keeps the object.
    TBMObject &Add(std::uint8_t kind, int x, int y, int w, int h, std::uint8_t mode)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = kind;
        // The right and bottom edges are stored next to the size, so both have to be set
        // consistently.
        o->XL = x, o->YL = y, o->XR = x + w, o->YR = y + h;
        o->Width = w, o->Height = h;
        o->EngraveMode = mode;
        o->FillColor = 0;
        // Taken before the move, since the pointer is empty afterwards.
        TBMObject &ref = *o;
        CurrentJob->AddObject(std::move(o));
        return ref;
    }
    // Joins the texts of the message boxes so far, as an explanation when a calculation does not
    // end as expected.
    std::string Boxes() const
    {
        std::string all;
        for (const MessageBoxRequest &r : notifier.boxes())
            all += r.text.toStdString() + "\n";
        return all;
    }
    // Looks an edit up by its object name. An unknown name is reported as a failure and yields an
    // empty string, so the test goes on instead of dereferencing null.
    static QString Field(QWidget *w, const char *name)
    {
        if (auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(name)))
            return e->text();
        ADD_FAILURE() << name;
        return QString();
    }
};

TEST_F(CalcMemoWindow, ShowsTheFiguresOfTheRunInTheWindowsUnit)
{
    ASSERT_EQ(CalcUsagePdf(), OutputResult::Done) << Boxes();
    ASSERT_NE(shown, nullptr);
    TCalcMemoDlg &w = *shown;
    // Three copies on one sheet page.
    EXPECT_EQ(CurrentJob->SheetPageCount, 1);
    EXPECT_EQ(tools.Standard.ObjectCount, 3);
    EXPECT_EQ(tools.CutOuts.ObjectCount, 3);
    EXPECT_EQ(w.windowTitle(), "Kalkulation");

    // "Abmessungen", millimetres.
    EXPECT_EQ(Field(&w, "BMLabelWidthEdit"), "50.00 mm");
    EXPECT_EQ(Field(&w, "BMLabelLengthEdit"), "30.00 mm");
    EXPECT_EQ(Field(&w, "BMMatrixWidthEdit"), "100.00 mm");
    EXPECT_EQ(Field(&w, "BMMatrixLengthEdit"), "150.00 mm");
    // The plate size of 200 x 300 mm is that of the material, not of the job, whose page is 100 x
    // 150 mm.
    EXPECT_EQ(Field(&w, "MCWidthEdit"), "200.00 mm");
    EXPECT_EQ(Field(&w, "MCLengthEdit"), "300.00 mm");
    EXPECT_TRUE(w.MaterialTypePlateRadioButton->isChecked());
    EXPECT_EQ(w.UnitComboBox->currentText(), "mm - mm²");

    // The path tabs are the statistics of the run.
    auto mm = [](double units) { return QString::number(units / 100, 'f', 2) + QStringLiteral(" mm"); };
    EXPECT_EQ(Field(&w, "VecNormNoOfObjEdit"), "3");
    EXPECT_EQ(Field(&w, "CONoOfObjEdit"), "3");
    EXPECT_EQ(Field(&w, "FrameNoOfObjEdit"), QString::number(tools.Frames.ObjectCount));
    EXPECT_EQ(Field(&w, "VecNormEdit"), mm(tools.Standard.ObjectLength));
    EXPECT_EQ(Field(&w, "VecNormEdit"), "210.00 mm"); // three 20 x 15 mm boxes
    EXPECT_EQ(Field(&w, "VecNormMoveEdit"), mm(tools.Standard.TravelLength));
    EXPECT_EQ(Field(&w, "VecCOEdit"), mm(tools.CutOuts.ObjectLength));
    EXPECT_EQ(Field(&w, "VecCOEdit"), "94.25 mm"); // three 10 mm circles
    // One frame is 2 x (48 + 28) = 152 mm long, three are 456 mm.
    EXPECT_EQ(Field(&w, "VecFrameEdit"), "456.00 mm"); // three 48 x 28 mm frames
    EXPECT_EQ(Field(&w, "AreaBMObjNormSqrMMEdit"), "900.00 mm²"); // the filled boxes
    EXPECT_EQ(Field(&w, "VecNormZEdit"), mm(tools.Standard.ZLength));
    EXPECT_EQ(Field(&w, "VecNormNoOfZEdit"), QString::number(tools.Standard.ZCount));
    EXPECT_EQ(Field(&w, "VecFrameEdit"), mm(tools.Frames.ObjectLength));
    EXPECT_EQ(Field(&w, "VecNormNoOfTextObjEdit"), "keine Zeichen vorhanden");
    EXPECT_EQ(Field(&w, "AreaBMObjNormSqrMMEdit"), QString::number(tools.SurfaceArea, 'f', 2) + QStringLiteral(" mm²"));
    // The total also includes the placed PDFs, not just the three path groups.
    EXPECT_EQ(Field(&w, "CompleteNoOfObjectEdit"),
              QString::number(tools.Standard.ObjectCount + tools.CutOuts.ObjectCount + tools.Frames.ObjectCount + tools.PdfCount));
    EXPECT_EQ(Field(&w, "CompleteVecMoveEdit"),
              mm(tools.Standard.TravelLength + tools.CutOuts.TravelLength + tools.Frames.TravelLength));

    // "Materialaufwand": one page of four per plate.
    EXPECT_EQ(w.MEVMaterialCodeLabel->text(), "MPL10");
    EXPECT_TRUE(w.MaterialErrorLabel->text().isEmpty());
    const TCalcGrid material = GridRows(w.MEVGrid);
    ASSERT_EQ(material.size(), 15u);
    // Two pages fit side by side on a plate and a row is 150 mm long. The single page therefore
    // uses up no whole plate and takes 200 x 150 mm of the last one.
    EXPECT_EQ(material[1], (QStringList{"Benötige Platten:", "200.00 x 300.00 mm", "0"}));
    EXPECT_EQ(material[2], (QStringList{"Länge letzte Platte:", "200.00 x 150.00 mm", "---"}));
    // Ten 50 x 30 mm plates fill a 100 x 150 mm page; three of them use
    // 7.5 % of a 200 x 300 mm plate.
    EXPECT_EQ(material[5], (QStringList{"Nutzung Label/Seite (Matrixaufbau):", "10", "100.00 %"}));
    EXPECT_EQ(material[6], (QStringList{"Aufteilung (max. Label pro Seite):", "In X: 2", "In Y: 5"}));
    EXPECT_EQ(material[8], (QStringList{"Nutzungsgrad Material/Autragsmenge:", "", "7.50 %"}));
    EXPECT_EQ(material[9], (QStringList{"Anzahl Seiten:", "", "1"}));
    EXPECT_EQ(material[10], (QStringList{"Aufteilung (max. Seiten pro Material):", "In X: 2", "In Y: 2"}));
    EXPECT_EQ(material[13], (QStringList{"Platten", "40.00 €", "40.00 €"}));
    EXPECT_TRUE(w.MEVGrid->item(0, 1)->font().bold());
    EXPECT_FALSE(w.MEVGrid->item(1, 1)->font().bold());

    // "Auswertung Zeit": the resources of the material, the first chosen.
    ASSERT_EQ(w.MCResInUseComboBox->count(), 2);
    EXPECT_EQ(w.MCResInUseComboBox->currentText(), "FG");
    w.CalcRessourceButton->click();
    TResourceEVResult fg;
    // The same resource is calculated again directly, so the grid is checked against the tools as
    // well as against fixed figures.
    ASSERT_TRUE(tools.CalcResourceCost(QStringLiteral("FG"), fg));
    const TCalcGrid time = GridRows(w.ProcessingEVGrid);
    ASSERT_FALSE(time.empty());
    EXPECT_EQ(time.back(), (QStringList{"Gesamt:", fg.TimeTotalText, "", "", "", QString::number(fg.Cost, 'f', 2)}));
    EXPECT_EQ(time[1].value(1), fg.TimeText);
    // 210 mm at 50 mm/s: 4 s of 36 EUR/h.
    EXPECT_EQ(time[1], (QStringList{"XY:", "00:00:04", "210.00 mm", "36.00", "EUR/h", ""}));
    EXPECT_EQ(time.back(), (QStringList{"Gesamt:", "00:00:04", "", "", "", "0.04"}));

    // "Gesamtkosten": the job's own row and, with its empty work-step list, the totals.
    w.CalcCompleteCostButton->click();
    EXPECT_EQ(w.LabelCount->text(), "Anzahl: 3");
    const TCalcGrid cost = GridRows(w.JobCompleteCostGrid);
    ASSERT_EQ(cost.size(), 4u);
    EXPECT_EQ(cost[1], (QStringList{"FG", "PL10", QString::number(fg.Cost, 'f', 2), "40.00", fg.TimeTotalText}));
    EXPECT_EQ(cost[3].value(1), "GESAMT");
    EXPECT_EQ(notifier.count(), 0u) << notifier.last().text.toStdString();

    // "cm - cm²": the window's own unit; the job keeps its unit.
    w.UnitComboBox->setCurrentIndex(1);
    // The handler is called directly, so the refresh does not depend on how the combo box reports
    // a change made from code.
    w.UnitComboBoxChange(1);
    EXPECT_EQ(Field(&w, "BMLabelWidthEdit"), "5.00 cm");
    EXPECT_EQ(Field(&w, "BMMatrixWidthEdit"), "10.00 cm");
    EXPECT_EQ(Field(&w, "VecNormEdit"), "21.00 cm");
    // Changed after the run to show that a refresh reads the tools again: 10000 mm² are 100 cm².
    tools.SurfaceArea = 10000;
    w.UnitComboBoxChange(1);
    EXPECT_EQ(Field(&w, "AreaBMObjNormSqrMMEdit"), "100.00 cm²");
    EXPECT_EQ(CurrentJob->UnitFactor, 100);
    EXPECT_EQ(CurrentJob->UnitName, "mm");
    EXPECT_EQ(CurrentJob->AreaFactor, 1);
    EXPECT_EQ(CurrentJob->AreaUnitName, "mm²");
    // The next calculation starts in millimetres again.
    ASSERT_EQ(CalcUsagePdf(), OutputResult::Done);
    // Read through the member, because the second calculation has set it anew and the reference
    // above still means the first window.
    EXPECT_EQ(shown->UnitComboBox->currentIndex(), 0);
    EXPECT_EQ(Field(shown, "BMLabelWidthEdit"), "50.00 mm");
}

TEST_F(CalcMemoWindow, MissingResourceMaterialAndSave)
{
    CurrentJob->Materialcode = QStringLiteral("AL01"); // no .mc: no usable resources
    ASSERT_EQ(CalcUsagePdf(), OutputResult::Done);
    ASSERT_NE(shown, nullptr);
    TCalcMemoDlg &w = *shown;
    EXPECT_EQ(w.MCResInUseComboBox->count(), 0);
    // With nothing to choose from, the click ends in a message and the grid stays empty. The
    // notifier counts on through the test: 1 here, 2 after the next message.
    w.CalcRessourceButton->click();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, "Bitte eine Ressource auswählen.");
    EXPECT_EQ(notifier.last().caption, "Fehlende Ressource");
    EXPECT_EQ(w.ProcessingEVGrid->rowCount(), 0);

    // Cleared while the window exists, which shows that the button looks at the job at the moment
    // of the click.
    CurrentJob->Materialcode.clear();
    w.CalcCompleteCostButton->click();
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.last().text, "Es wurde kein Material im Joblayout festgelegt - bitte auswählen.");
    EXPECT_EQ(notifier.last().caption, "Kein Materialcode");

    // "Speichern" writes the statistics file to the name chosen.
    const QString chosen = QDir(options->DirJobs).filePath(QStringLiteral("statistik.txt"));
    TSaveFileRequest asked;
    // Stands in for the file dialog: it records the request and answers with the chosen name. It
    // refers to locals, so it is usable only within this test.
    OutputServices().ChooseSaveFile = [&](const TSaveFileRequest &r) -> std::optional<QString> {
        asked = r;
        return chosen;
    };
    w.SaveCalcButton->click();
    EXPECT_EQ(asked.Folder, options->DirJobs);
    EXPECT_EQ(asked.Filter, "Textdatei|*.txt");
    // The tools write the same statistics to a second file, and the two are compared byte for
    // byte.
    const QString expected = root.filePath(QStringLiteral("expected.txt"));
    ASSERT_TRUE(tools.BuildStatisticsCsv(expected));
    EXPECT_EQ(ReadAll(chosen), ReadAll(expected));
    EXPECT_TRUE(ReadAll(chosen).startsWith("Statistik:")) << ReadAll(chosen).left(40).constData();
    EXPECT_EQ(notifier.count(), 2u);
}

// With LUDEX_SHOT_DIR set, every page is saved as a picture in German and English.
TEST_F(CalcMemoWindow, Screenshots)
{
    const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    for (int language : {1, 0}) {
        UseLanguage(language);
        LanguagePropertyDialog().ApplyLanguage();
        // Calculated again per language, so that the window and its texts are made in that
        // language.
        ASSERT_EQ(CalcUsagePdf(), OutputResult::Done);
        TCalcMemoDlg &w = *shown;
        w.CalcRessourceButton->click();
        w.CalcCompleteCostButton->click();
        // The timer has closed the window, so it is shown again, this time without blocking.
        w.show();
        for (int page = 0; page < w.PageControl->count(); ++page) {
            w.PageControl->setCurrentIndex(page);
            // Lets the page change be laid out and painted before the picture is taken.
            QApplication::processEvents();
            w.grab().save(QStringLiteral("%1/calc_%2_%3.png").arg(dir).arg(page).arg(language == 1 ? "de" : "en"));
        }
        w.hide();
    }
}

} // namespace
} // namespace lx::test
