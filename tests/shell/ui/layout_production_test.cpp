// The print layout's production page from the shipped material list: a
// code chosen from the list, the work steps edited, kept in the job file
// and counted in the total cost, the production article written, and the
// order form of the "Ludex FA" menu.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/print_layout_dialog.h"
#include "production/article_dialog.h"
#include "production/calc_memo_dialog.h"
#include "production/calc_tools.h"
#include "production/material_dialog.h"
#include "production/material_parameter.h"
#include "settings/configuration_dialog.h"
#include "settings/program_paths.h"
#include "shell/later_services.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

using LayoutProduction = ShippedStartTest;

// Two tests run the started program through its dialogs and compare what these show with the job
// behind them. Modal windows are handled by OnModal callbacks, set up before the click or command
// that opens them; they copy what they see into locals, which are checked after the window has
// closed. The first test is one chain: the material code and work step chosen early pass into the
// job, the saved file, the cost window and the article files, so later steps depend on earlier
// ones. The second looks at the order form's copy of the job and its drawn page.
TEST_F(LayoutProduction, MaterialAndWorkStepsFromTheLayoutDialogEndToEnd)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    TBMJob &job = *CurrentJob;
    job.Plate().Width = job.Plate().XR = 5000;
    job.Plate().Height = job.Plate().YR = 3000;
    job.PrinterLayout.MaterialWidth = 10000;
    job.PrinterLayout.MaterialLength = 15000;
    job.ArticleNo = QStringLiteral("A42");
    auto box = std::make_unique<TBMObject>();
    box->Kind = ObjectKind::Rectangle;
    box->XR = 2000;
    box->YR = 1000;
    box->Width = 2000;
    box->Height = 1000;
    box->EngraveMode = 1;
    job.AddObject(std::move(box));

    TPrinterLayoutDef &dialog = form->PrinterLayoutDef();
    dialog.show();
    // indexOf gives -1 for a page that is not in the tab control, so this is settled before the
    // caption is looked up by index.
    ASSERT_GE(dialog.PageControl->indexOf(dialog.ProductionPage), 0);
    EXPECT_EQ(dialog.PageControl->tabText(dialog.PageControl->indexOf(dialog.ProductionPage)), Text(88933));
    EXPECT_EQ(dialog.ProductionPage->findChild<QLabel *>(QStringLiteral("ProductionIDArticleNoLabel"))->text(),
              Text(88937));

    // "Aus Liste wählen": the second material of the list.
    QString chosen;
    OnModal<TCalcSettingsDlg>([&](TCalcSettingsDlg *w) {
        EXPECT_TRUE(w->EditMaterialCodeButton->isHidden());
        w->MaterialListBox->setCurrentRow(1);
        // Read right after the row is set, so the list's change of row must already have updated
        // MaterialCode.
        chosen = w->MaterialCode;
        w->accept();
    });
    dialog.SelectMaterialCodeFromListButton->click();
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(dialog.MaterialCode, chosen);
    EXPECT_EQ(dialog.MaterialCodeComboBox->currentText(), chosen);
    EXPECT_EQ(job.Materialcode, chosen);
    EXPECT_FALSE(dialog.MaterialNameLabel->text().isEmpty());
    EXPECT_TRUE(dialog.MaterialSizeLabel->text().contains(QStringLiteral(" x "))) << dialog.MaterialSizeLabel->text().toStdString();

    // The resource box lists what the material allows, as "id name".
    ASSERT_TRUE(MaterialParameter);
    // The material is loaded here apart from the dialog, so that its resource count and ids can be
    // compared with the box; the code is set before the loads.
    MaterialParameter->MaterialCode = chosen;
    ASSERT_TRUE(MaterialParameter->LoadResources() && MaterialParameter->LoadMaterial());
    ASSERT_GT(MaterialParameter->UsableResourceCount(), 0);
    ASSERT_EQ(dialog.ResourceComboBox->count(), MaterialParameter->UsableResourceCount());
    for (int i = 0; i < dialog.ResourceComboBox->count(); ++i)
        EXPECT_GE(MaterialParameter->IndexOfUsableResource(dialog.ResourceComboBox->itemText(i).left(2)), 0);
    // Called directly because a combo box sends no change signal when the index is already the
    // current one.
    dialog.ResourceComboBoxChange(0);
    EXPECT_EQ(job.RessourceID, dialog.ResourceComboBox->itemText(0).left(2));
    EXPECT_TRUE(dialog.ResourceComboBox->itemText(0).endsWith(job.ResourceName));

    // "Arbeitsgänge bearbeiten": one step without material.
    QString resource;
    // Selections and hint come before the click that creates the step. The resource id is noted to
    // find the step again in the job and in the cost list.
    OnModal<TProductionArticleEditDlg>([&](TProductionArticleEditDlg *w) {
        w->MaterialGrid->setCurrentCell(0, 0);
        w->ResourceGrid->setCurrentCell(1, 0);
        resource = w->SelectedResourceId;
        w->WSHintForProductionEdit->setText(QStringLiteral("entgraten"));
        w->CreateNewWSButton->click();
        w->accept();
    });
    dialog.EditWorkstepsButton->click();
    ASSERT_EQ(job.JobWorksteps.size(), 1);
    // A work step is one string with its fields set between # signs, the resource id first, as in
    // "#FG#ohne Material#Gravur##01".
    EXPECT_TRUE(job.JobWorksteps[0].startsWith(QStringLiteral("#") + resource + QStringLiteral("#")));
    EXPECT_EQ(dialog.WSStringGrid->rowCount(), 1);
    EXPECT_EQ(dialog.WSStringGrid->item(0, 0)->text(), "2");
    dialog.OKButton->click();
    EXPECT_EQ(job.Materialcode, chosen);

    // Kept after save and reopen.
    job.FileName = QDir(root.path()).filePath(QStringLiteral("schild.qxf"));
    QString error;
    ASSERT_TRUE(SaveToFile(job, QString(), &error)) << error.toStdString();
    // Loading into a fresh job means that matching values can only have come from the file;
    // FileName tells LoadFromFile what to read.
    TBMJob back;
    back.FileName = job.FileName;
    ASSERT_TRUE(LoadFromFile(back, &error)) << error.toStdString();
    EXPECT_EQ(back.JobWorksteps, job.JobWorksteps);
    EXPECT_EQ(back.Materialcode, chosen);

    // Listed in "Gesamtkosten".
    QStringList ids;
    OnModal<TCalcMemoDlg>([&](TCalcMemoDlg *w) {
        w->CalcCompleteCostButton->click();
        for (int r = 0; r < w->JobCompleteCostGrid->rowCount(); ++r)
            if (w->JobCompleteCostGrid->item(r, 0))
                ids << w->JobCompleteCostGrid->item(r, 0)->text();
        w->close();
    });
    notifier.clear();
    form->RunCommand(QStringLiteral("PrintStatistics"));
    EXPECT_TRUE(ids.contains(resource)) << ids.join(QLatin1Char(',')).toStdString();

    // The production article: the job and its production data.
    notifier.clear();
    dialog.show();
    dialog.CreateProductionArticleButton->click();
    // The article's file name: with resource FG, version 1 and material M1 it would be "FG A42 - 1
    // M1", with .qxf for the job and .pa for the production data.
    const QString base = job.RessourceID + QLatin1Char(' ') + job.ArticleNo + QStringLiteral(" - ") +
                         job.ArticleVersionNo + QLatin1Char(' ') + chosen;
    const QDir articles(ProductionArticleDir());
    EXPECT_TRUE(QFileInfo::exists(articles.filePath(base + QStringLiteral(".qxf"))));
    QFile pa(articles.filePath(base + QStringLiteral(".pa")));
    ASSERT_TRUE(pa.open(QIODevice::ReadOnly));
    QStringList lines;
    // The expected lines are produced anew from the same job, which CalcTools has to be given
    // first. The file ends each line with CR LF, the last included, so the lines a and b are
    // stored as six bytes.
    CalcTools->Job = &job;
    CalcTools->GetProductionData(lines);
    EXPECT_EQ(QString::fromUtf8(pa.readAll()), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    ASSERT_GE(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(base));
    dialog.reject();

    // After a known code an unknown one shows no material figures.
    job.Materialcode = QStringLiteral("GIBTESNICHT");
    QString width, errorLabel;
    // Starts at -1, so a cost window that never opened cannot pass for an empty grid.
    int rows = -1;
    OnModal<TCalcMemoDlg>([&](TCalcMemoDlg *w) {
        width = w->MCWidthEdit->text();
        errorLabel = w->MaterialErrorLabel->text();
        rows = w->MEVGrid->rowCount();
        w->close();
    });
    form->RunCommand(QStringLiteral("PrintStatistics"));
    EXPECT_TRUE(width.isEmpty()) << width.toStdString();
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(errorLabel.contains(QStringLiteral("GIBTESNICHT")));

    // Pictures of the page in both languages, into LUDEX_SHOT_DIR when set.
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!shots.isEmpty()) {
        job.Materialcode = chosen;
        dialog.show();
        dialog.PageControl->setCurrentWidget(dialog.ProductionPage);
        for (int language : {1, 0}) {
            LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
            form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
            QCoreApplication::processEvents();
            dialog.grab().save(shots + (language == 1 ? QStringLiteral("/layout_production_de.png")
                                                      : QStringLiteral("/layout_production_en.png")));
        }
        dialog.reject();
    }
}

// The form works on a job of its own: the copied box is expected unmarked though the original is
// marked, and CurrentJob must still point at the same job afterwards. Two grey samples then show
// whether the page is drawn in the right place.
TEST_F(LayoutProduction, OrderFormDrawsACopyOfTheJobsObjectsOnItsPage)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    TBMJob &job = *CurrentJob;
    job.Plate().Width = job.Plate().XR = 10000;
    job.Plate().Height = job.Plate().YR = 5000;
    job.SurfaceColor = 0xFFFFFF;
    // A black bar over the plate's right half, marked in the main window.
    auto box = std::make_unique<TBMObject>();
    box->Kind = ObjectKind::Rectangle;
    // The size has to agree with the edges: 10000 - 5000 gives the width of 5000.
    box->XL = box->UXL = 5000;
    box->XR = box->UXR = 10000;
    box->YR = box->UYR = 5000;
    box->Width = 5000;
    box->Height = 5000;
    box->EngraveMode = 1;
    box->UseFillColor = 1;
    box->FillColor = 0;
    box->LineColor = 0;
    box->Marked = 1;
    job.AddObject(std::move(box));
    job.JobWorksteps = {QStringLiteral("#FG#ohne Material#Gravur##01")};
    TBMJob *const main = CurrentJob.get();
    std::size_t objects = 0;
    QString title;
    QImage page;
    int marked = -1;
    OnModal<TOrderFormDlg>([&](TOrderFormDlg *w) {
        objects = w->Job().Objects().size();
        // Item 0 is the plate, so item 1 is the copied bar.
        marked = w->Job().Items(1).Marked;
        title = w->windowTitle();
        QCoreApplication::processEvents();
        page = w->PagePanel->grab().toImage();
        w->reject();
    });
    form->RunCommand(QStringLiteral("FAOrderForm"));
    EXPECT_EQ(objects, CurrentJob->Objects().size()); // the form's own plate and the copies
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(title, Text(88854));
    EXPECT_EQ(CurrentJob.get(), main);
    ASSERT_FALSE(page.isNull());
    // The plate's left half white, its right half black, both within the panel.
    const QPoint centre(page.width() / 2, page.height() / 2);
    // A 2:1 plate fitted into the panel reaches at most min(width / 2, height) to each side of the
    // centre. A quarter of that keeps both samples on the plate even with a margin: a panel of 800
    // x 600 gives min(400, 600) / 4 = 100, so x = 300 and x = 500 are read.
    const int quarter = std::min(page.width() / 2, page.height()) / 4;
    const auto grey = [&](int dx) { return qGray(page.pixel(centre.x() + dx, centre.y())); };
    EXPECT_GT(grey(-quarter), 240);
    EXPECT_LT(grey(quarter), 60);

    // Opened again after the plate changed: the form shows the new plate.
    job.Plate().Width = job.Plate().XR = 20000;
    // Starts at 0, so it can only become 20000 if the form opened again and took the changed
    // plate.
    std::int32_t width = 0;
    OnModal<TOrderFormDlg>([&](TOrderFormDlg *w) {
        width = w->Job().Plate().Width;
        objects = w->Job().Objects().size();
        w->reject();
    });
    form->RunCommand(QStringLiteral("FAOrderForm"));
    EXPECT_EQ(width, 20000);
    EXPECT_EQ(objects, CurrentJob->Objects().size());

    // Pictures of the form in both languages, into LUDEX_SHOT_DIR when set.
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!shots.isEmpty()) {
        for (int language : {1, 0}) {
            LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
            form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
            // Registered in each round, since the form is opened once per language, after the
            // switch.
            OnModal<TOrderFormDlg>([&](TOrderFormDlg *w) {
                w->resize(1200, 700);
                QCoreApplication::processEvents();
                w->grab().save(shots + (language == 1 ? QStringLiteral("/order_form_de.png")
                                                      : QStringLiteral("/order_form_en.png")));
                w->reject();
            });
            form->RunCommand(QStringLiteral("FAOrderForm"));
        }
    }
}

} // namespace
} // namespace lx::test
