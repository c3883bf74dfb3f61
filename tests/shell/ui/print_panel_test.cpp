// The print panel as the user works it: the totals of each range, the
// edits taking their values on Enter, and a text that is no number undone
// with a message naming the field.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <QDir>

#include "model/bm_job.h"
#include "pdf/pdf_output.h"
#include "printers/print_progress.h"
#include "production/calc_memo_dialog.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "shell_fixture.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

class PrintPanel : public LaunchedShellTest {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // 3 x 4 labels of 30 x 20 mm on 90 x 80 mm.
        UseLabelSheet(*CurrentJob, 3000, 2000, 9000, 8000);
        TTextListGrid &list = TextList();
        list.SetSize(2, 11);
        for (int r = 1; r <= 10; ++r)
            list.SetCell(1, r, QStringLiteral("R%1").arg(r));
    }
    static QString Totals(int labels, int sheets, int toPrint)
    {
        return QString::number(labels) + Text(759) + QString::number(sheets) + Text(89401) + QString::number(toPrint);
    }
};

TEST_F(PrintPanel, CountsTheLabelsAndSheetsOfEachRange)
{
    auto *all = qobject_cast<QAbstractButton *>(form->Component(QStringLiteral("PrintAllButton")));
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->isChecked()) << "the range the output uses is shown";
    struct Case {
        const char *name;
        const char *button;
        const char *start, *last, *copies, *startLabel;
        QString totals;
        const char *lastShown;
    };
    const Case cases[] = {
        {"all rows, two copies", "PrintAllButton", "1", "1", "2", "1", Totals(20, 2, 2), "20"},
        {"rows 5 to 9 from label 10", "PrintAreaButton", "5", "9", "1", "10", Totals(5, 1, 2), "9"},
        {"sheets 1 to 2, two copies", "PrintPagesButton", "1", "2", "2", "1", Totals(48, 4, 4), "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Click(c.button);
        Type("StartPrintValueEdit", QLatin1String(c.start));
        Type("LastPrintValueEdit", QLatin1String(c.last));
        Type("NoOfCopiesEdit", QLatin1String(c.copies));
        Type("StartWithLabelEdit", QLatin1String(c.startLabel));
        EXPECT_EQ(Label("MaxNoLabel"), c.totals);
        EXPECT_EQ(Edit("LastPrintValueEdit")->text(), QLatin1String(c.lastShown));
        EXPECT_EQ(ProgramOptions->CopyCount, QString::fromLatin1(c.copies).toInt());
    }
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(Label("MatMaxLabel"), Text(789) + "12");
    EXPECT_EQ(Label("PageSizeOutputLabel"), Text(89404).arg("90.00", "80.00", "12"));
    EXPECT_EQ(Label("POCLabelSizeLabel"), "30.00 mm x 20.00 mm");

    // No label fits: nothing to count.
    CurrentJob->PrinterLayout.MaterialWidth = 2000;
    Click("PrintAllButton");
    EXPECT_EQ(Label("MaxNoLabel"), Totals(0, 0, 0));
}

TEST_F(PrintPanel, AnEditThatHoldsNoNumberIsUndoneWithItsName)
{
    Type("NoOfCopiesEdit", "3");
    Type("PrintedEdit", "7");
    Type("StartWithLabelEdit", "4");
    Click("PrintAreaButton");
    Type("StartPrintValueEdit", "2");
    Type("LastPrintValueEdit", "6");
    notifier.clear();
    struct Case {
        const char *edit;
        const char *typed;
        int field;
        int message;
        const char *kept;
    };
    const Case cases[] = {
        {"PrintedEdit", "abc", 89406, 89400, "7"},      {"NoOfCopiesEdit", "x2", 89405, 89400, "3"},
        {"NoOfCopiesEdit", "0", 89405, 89407, "3"},      {"StartPrintValueEdit", "1,5", 97003, 89400, "2"},
        {"LastPrintValueEdit", "", 97004, 89400, "6"},   {"StartWithLabelEdit", "erste", 97002, 89400, "4"},
        {"StartWithLabelEdit", "-1", 97002, 89407, "4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        notifier.clear();
        Type(c.edit, QLatin1String(c.typed));
        EXPECT_EQ(Edit(c.edit)->text(), QLatin1String(c.kept));
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().text, Text(c.message).arg(Text(c.field)));
    }
    EXPECT_EQ(CurrentJob->PrintedCount, 7);
    EXPECT_EQ(ProgramOptions->CopyCount, 3);
    EXPECT_EQ(ProgramOptions->FirstPrintValue, 2);
    EXPECT_EQ(ProgramOptions->LastPrintValue, 6);
    EXPECT_EQ(Edit("StartWithLabelEdit")->text(), "4");
}

// Remembers the headlines and whether the main window took input then.
class RecordingProgress : public TPrintProgress {
public:
    QWidget *window = nullptr;
    QStringList headlines;
    QList<bool> windowEnabled;
    void Start(int, int, const QString &headline, const QString &) override
    {
        headlines << headline;
        windowEnabled << (window && window->isEnabled());
    }
    void SetPosition(int) override {}
    int GetPosition() const override { return 0; }
    void SetAction(const QString &) override {}
    void SetHeadline(const QString &) override {}
    void ShowProgress() override {}
    void CloseProgress() override {}
    bool CancelRequested() override { return false; }
};

TEST_F(PrintPanel, TheUsageCalculationTakesTheCopiesAsTypedAndShowsItsProgress)
{
    RecordingProgress progress;
    progress.window = form.get();
    TPrintProgress *previous = SetProgressDlg(&progress);
    struct Case {
        const char *typed;
        int sheets;
    };
    // 10 rows on 12-up sheets: one sheet for one copy, three for three.
    for (const Case c : {Case{"3", 3}, Case{"drei", 1}}) {
        SCOPED_TRACE(c.typed);
        progress.headlines.clear();
        progress.windowEnabled.clear();
        Edit("NoOfCopiesEdit")->setText(QLatin1String(c.typed)); // typed, not left
        bool reportTakesInput = false;
        OnModal<TCalcMemoDlg>([&reportTakesInput](TCalcMemoDlg *w) {
            reportTakesInput = w->isEnabled();
            w->close();
        });
        form->RunCommand(QStringLiteral("PrintStatistics"));
        const QStringList files = QDir(CalcUsageFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        EXPECT_EQ(files.size(), c.sheets) << files.join(u' ').toStdString();
        ASSERT_FALSE(progress.headlines.isEmpty());
        EXPECT_EQ(progress.headlines.first(), Text(89414));
        EXPECT_FALSE(progress.windowEnabled.first()) << "the window takes no input meanwhile";
        EXPECT_TRUE(reportTakesInput);
        EXPECT_TRUE(form->isEnabled());
        EXPECT_EQ(ProgramOptions->CopyCount, 1);
        EXPECT_EQ(Edit("NoOfCopiesEdit")->text(), "1") << "the panel shows the copies after";
    }
    SetProgressDlg(previous);
}

} // namespace
} // namespace lx::test
