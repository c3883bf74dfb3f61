// A change made in the plate dialog or the print layout window is a change
// of the job: closing asks whether to save it. OK with nothing changed and
// Cancel leave a saved job saved.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <ostream>
#include <memory>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "output/print_layout_dialog.h"
#include "platform/message_texts.h"
#include "settings/program_option.h"
#include "shell/plate_dialog.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

enum class ChangeWindow { Plate, Layout };

struct PlateSavedCase {
    const char *name;
    ChangeWindow window;
    // Runs on the open window and closes it with OK or Cancel.
    std::function<void(QDialog *)> step;
    bool asks; // closing asks "Save the changes?"
    // A saved job holding a drill hole before the window opens.
    bool drillHole = false;
};

void PrintTo(const PlateSavedCase &c, std::ostream *os) { *os << c.name; }

TPlateDialog *PlateOf(QDialog *d) { return static_cast<TPlateDialog *>(d); }
TPrinterLayoutDef *LayoutOf(QDialog *d) { return static_cast<TPrinterLayoutDef *>(d); }

const PlateSavedCase kPlateSavedCases[] = {
    {"PlateHeight", ChangeWindow::Plate,
     [](QDialog *d) {
         PlateOf(d)->HoeheEdit->setText(QStringLiteral("60"));
         PlateOf(d)->OKButton->click();
     },
     true},
    {"Material", ChangeWindow::Plate,
     [](QDialog *d) {
         QComboBox *box = PlateOf(d)->MaterialTypeComboBox;
         ASSERT_GE(box->count(), 2) << "the shipped material list";
         const int before = box->currentIndex();
         box->setFocus();
         QTest::keyClick(box, before + 1 < box->count() ? Qt::Key_Down : Qt::Key_Up);
         ASSERT_NE(box->currentIndex(), before);
         PlateOf(d)->OKButton->click();
     },
     true},
    {"InfoLine", ChangeWindow::Plate,
     [](QDialog *d) {
         PlateOf(d)->CustomNameEdit->setText(QStringLiteral("Hofmann KG"));
         PlateOf(d)->OKButton->click();
     },
     true},
    {"PlateUnchanged", ChangeWindow::Plate, [](QDialog *d) { PlateOf(d)->OKButton->click(); }, false},
    // The same length spelt otherwise is no change.
    {"PlateRetyped", ChangeWindow::Plate,
     [](QDialog *d) {
         PlateOf(d)->BreiteEdit->setText(QStringLiteral("100"));
         PlateOf(d)->OKButton->click();
     },
     false},
    {"PlateCancelled", ChangeWindow::Plate,
     [](QDialog *d) {
         PlateOf(d)->HoeheEdit->setText(QStringLiteral("60"));
         PlateOf(d)->CustomNameEdit->setText(QStringLiteral("Hofmann KG"));
         PlateOf(d)->CancelButton->click();
     },
     false},
    {"SheetWidth", ChangeWindow::Layout,
     [](QDialog *d) {
         LayoutOf(d)->MaterialWidthEdit->setText(QStringLiteral("210"));
         LayoutOf(d)->OKButton->click();
     },
     true},
    {"SheetTurned", ChangeWindow::Layout,
     [](QDialog *d) {
         LayoutOf(d)->TurnButtons[4]->click();
         LayoutOf(d)->OKButton->click();
     },
     true},
    {"LayoutUnchanged", ChangeWindow::Layout, [](QDialog *d) { LayoutOf(d)->OKButton->click(); }, false},
    {"LayoutCancelled", ChangeWindow::Layout,
     [](QDialog *d) {
         QLineEdit *width = LayoutOf(d)->MaterialWidthEdit;
         width->setText(QStringLiteral("210"));
         // Leaving the field puts the width into the job at once.
         emit width->editingFinished();
         ASSERT_EQ(CurrentJob->PrinterLayout.MaterialWidth, 21000);
         LayoutOf(d)->CancelButton->click();
     },
     false},
    // Cancel does not bring deleted drill holes back.
    {"DrillHolesDeleted", ChangeWindow::Layout,
     [](QDialog *d) {
         LayoutOf(d)->DeleteDrillButton->click();
         LayoutOf(d)->CancelButton->click();
     },
     true, true},
};

// The shipped start with the shipped material list.
class PlateChangeSaved : public ShippedStartTest, public ::testing::WithParamInterface<PlateSavedCase> {
protected:
    std::unique_ptr<TForm1> form;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const QDir shipped(QDir(QStringLiteral(LUDEX_PROGRAM_DIR)).filePath(QStringLiteral("Material")));
        const QDir material(QDir(programDir).filePath(QStringLiteral("Material")));
        ASSERT_TRUE(material.mkpath(QStringLiteral(".")));
        for (const QString &file : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(file), material.filePath(file)));
        form = Launch();
        ASSERT_TRUE(form);
    }

    void TearDown() override
    {
        form.reset();
        ShippedStartTest::TearDown();
    }
};

TEST_P(PlateChangeSaved, ClosingAsksToSaveOnlyAfterAChange)
{
    const PlateSavedCase &c = GetParam();
    // Each window on its own; the layout window may be followed by its list of problems.
    ProgramOptions->ShowMaterialLayoutSetup = false;
    QTimer problems;
    problems.setInterval(10);
    QObject::connect(&problems, &QTimer::timeout, [] {
        if (auto *list = qobject_cast<TPlateDefErrorList *>(QApplication::activeModalWidget()))
            list->OKButton->click();
    });
    problems.start();
    if (c.drillHole) {
        auto hole = std::make_unique<TBMObject>();
        hole->Kind = ObjectKind::DrillHole;
        CurrentJob->AddObject(std::move(hole));
        CurrentJob->Saved = 1;
    }
    ASSERT_EQ(CurrentJob->Saved, 1) << "the fresh job starts saved";
    ASSERT_EQ(CurrentJob->Plate().Width, 10000);
    ASSERT_EQ(CurrentJob->Plate().Height, 10000);
    const int objects = CurrentJob->Count();

    bool shown = false;
    const auto step = [&](QDialog *d) {
        shown = true;
        c.step(d);
        // A step that failed half-way still lets the command return.
        if (d->isVisible())
            d->reject();
    };
    if (c.window == ChangeWindow::Plate) {
        OnModal<TPlateDialog>(step);
        form->Action(QStringLiteral("PlateSettingsMenuItem"))->trigger();
    } else {
        OnModal<TPrinterLayoutDef>(step);
        form->RunCommand(QStringLiteral("MaterialLayout"));
    }
    ASSERT_TRUE(shown);
    ASSERT_FALSE(HasFatalFailure());
    if (std::string(c.name) == "PlateHeight") {
        EXPECT_EQ(CurrentJob->Plate().Height, 6000);
    }
    if (c.drillHole) {
        EXPECT_EQ(CurrentJob->Count(), objects - 1);
    }

    notifier.clear();
    notifier.answer(MessageButton::Cancel);
    const bool closed = form->close();
    int questions = 0;
    for (const MessageBoxRequest &box : notifier.boxes())
        questions += box.text == MessageText(41);
    EXPECT_EQ(questions, c.asks ? 1 : 0);
    EXPECT_EQ(closed, !c.asks) << "Cancel on the question keeps the window";
}

INSTANTIATE_TEST_SUITE_P(Windows, PlateChangeSaved, ::testing::ValuesIn(kPlateSavedCases),
                         [](const ::testing::TestParamInfo<PlateSavedCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace lx::test
