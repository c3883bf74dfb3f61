// The usage calculation from the main window: the PDF pass collects the
// statistics and the calculation window shows them; without a material
// list the user is told which file is missing and the statistics still show.
#include <QLineEdit>
#include <QTableWidget>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "production/calc_memo_dialog.h"
#include "settings/program_paths.h"
#include "shell/later_services.h"
#include "shell/shell_hooks.h"
#include "shell_fixture.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

using UsageCalculation = ShippedStartTest;

TEST_F(UsageCalculation, EndsInTheCalculationWindow)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    TBMJob &job = *CurrentJob;
    job.Plate().Width = job.Plate().XR = 5000;
    job.Plate().Height = job.Plate().YR = 3000;
    job.PrinterLayout.MaterialWidth = 10000;
    job.PrinterLayout.MaterialLength = 15000;
    job.Materialcode = QStringLiteral("PL10");
    auto box = std::make_unique<TBMObject>();
    box->Kind = ObjectKind::Rectangle;
    box->XL = box->YL = 200;
    box->XR = 2200;
    box->YR = 1700;
    box->Width = 2000;
    box->Height = 1500;
    box->EngraveMode = 1;
    job.AddObject(std::move(box));
    // Without its material list the window still opens and names the file.
    ASSERT_TRUE(QFile::remove(QDir(ResourceDir()).filePath(QStringLiteral("Ludex Materialliste V2.xlsx"))));
    TTextListGrid &list = TextList();
    list.SetSize(2, 3);
    for (int r = 1; r <= 2; ++r)
        list.SetCell(1, r, QStringLiteral("R%1").arg(r));

    QString shown, label, rows;
    OnModal<TCalcMemoDlg>([&](TCalcMemoDlg *w) {
        shown = w->windowTitle();
        label = w->findChild<QLineEdit *>(QStringLiteral("BMLabelWidthEdit"))->text();
        rows = w->findChild<QLineEdit *>(QStringLiteral("VecNormEdit"))->text();
        w->close();
    });
    form->RunCommand(QStringLiteral("PrintStatistics"));
    EXPECT_EQ(shown, Text(98830));
    EXPECT_EQ(label, "50.00 mm");
    EXPECT_EQ(rows, "140.00 mm"); // two 20 x 15 mm boxes
    ASSERT_GE(notifier.count(), 1u);
    const QString missing = QDir::toNativeSeparators(
        QDir(ResourceDir()).filePath(QStringLiteral("Ludex Materialliste V2.xlsx")));
    EXPECT_EQ(notifier.boxes().front().text, Text(98919).arg(missing));
    EXPECT_EQ(CalcTools->Material, MaterialParameter.get());
}

} // namespace
} // namespace lx::test
