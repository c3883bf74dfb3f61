// The print panel as the user works it: the totals of each range, the
// edits taking their values on Enter, and a text that is no number undone
// with a message naming the field.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>

#include <QDir>

#include "model/bm_job.h"
#include "pdf/pdf_output.h"
#include "printers/print_progress.h"
#include "production/calc_memo_dialog.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "shell_fixture.h"
#include "texts/text_list_grid.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTimer>
#include <functional>
#include "i18n/language_dialog.h"
#include "import/convert_text_dialog.h"
#include "output/output_device.h"
#include "output/print_layout_dialog.h"
#include "render/paint_flags.h"
#include "settings/configuration_dialog.h"
#include "model/internal_clipboard.h"
#include "shell/plate_dialog.h"
#include "shell/shell_hooks.h"
#include "texts/text_list_grid_view.h"
#include "texts/text_list_model.h"
#include "support/queued_events.h"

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
        // The 10 rows end the range as they end the print.
        {"sheets 1 to 2, two copies", "PrintPagesButton", "1", "2", "2", "1", Totals(20, 2, 2), "2"},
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

// All of the list, chosen after a row range or a range of pages: the range
// shows and keeps 1 to the last row, From as well as To.
TEST_F(PrintPanel, AllShowsTheListFromItsFirstRow)
{
    TTextListGrid &list = TextList();
    list.SetSize(2, 21);
    for (int r = 1; r <= 20; ++r)
        list.SetCell(1, r, QStringLiteral("R%1").arg(r));
    for (const char *range : {"PrintAreaButton", "PrintPagesButton"}) {
        SCOPED_TRACE(range);
        Click(range);
        Type("StartPrintValueEdit", QStringLiteral("17"));
        Type("LastPrintValueEdit", QStringLiteral("19"));
        ASSERT_EQ(ProgramOptions->FirstPrintValue, 17);
        Click("PrintAllButton");
        EXPECT_EQ(Edit("StartPrintValueEdit")->text().toStdString(), "1");
        EXPECT_EQ(Edit("LastPrintValueEdit")->text().toStdString(), "20");
        EXPECT_EQ(ProgramOptions->FirstPrintValue, 1);
        EXPECT_EQ(ProgramOptions->LastPrintValue, 20);
        EXPECT_EQ(Label("MaxNoLabel"), Totals(20, 2, 2));
    }
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(PrintPanel, AnEditThatHoldsNoNumberIsUndoneWithItsName)
{
    Type("NoOfCopiesEdit", "3");
    CurrentJob->Saved = 1;
    Type("PrintedEdit", "7");
    EXPECT_EQ(CurrentJob->Saved, 0) << "a typed print counter is a change the job file keeps";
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

// The print panel's figures after each thing a user does that changes them:
// the material layout, the plate, a text list imported or pasted, rows
// marked, the counter typed, the job saved and opened again, a new job.
// Each step goes through the program's own windows and commands, and the
// panel is read as the user sees it.
namespace lx::test {
namespace {

class PrintPanelEvents : public LaunchedShellTest {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form->resize(1400, 950);
        // The plate and the sheet are set each in their own step below.
        ProgramOptions->ShowMaterialLayoutSetup = false;
        // 3 x 4 labels of 30 x 20 mm on 90 x 80 mm.
        UseLabelSheet(*CurrentJob, 3000, 2000, 9000, 8000);
        CurrentJob->PrintedCount = 0;
        Settle();
    }

    // Queued repaints (and the refreshes they bring) are done.
    static void Settle() { EXPECT_TRUE(RunQueuedEvents()); }

    static QString Totals(long long labels, long long sheets, long long toPrint)
    {
        return QString::number(labels) + Text(759) + QString::number(sheets) + Text(89401) + QString::number(toPrint);
    }

    // The material layout window with a sheet of width x length mm, no borders or gaps.
    void SetSheet(const QString &width, const QString &length)
    {
        OnModal<TPrinterLayoutDef>([width, length](TPrinterLayoutDef *d) {
            d->MaterialWidthEdit->setText(width);
            d->MaterialLengthEdit->setText(length);
            for (QLineEdit *e : {d->BorderLeftEdit, d->BorderTopEdit, d->BorderRightEdit, d->BorderBottomEdit,
                                 d->RowDistanceEdit, d->ColDistanceEdit})
                e->setText(QStringLiteral("0"));
            d->OKButton->click();
        });
        form->RunCommand(QStringLiteral("MaterialLayout"));
    }

    // With LUDEX_SHOT_DIR set: the panel as the user sees it.
    void Shot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        auto *panel = qobject_cast<QWidget *>(form->Component(QStringLiteral("PrintOutputControl")));
        if (!dir.isEmpty() && panel)
            panel->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    QString PerSheet() const
    {
        return Text(789) + QString::number(CountPlatesAcross(*CurrentJob) * CountPlatesDown(*CurrentJob));
    }
};

TEST_F(PrintPanelEvents, ThePanelShowsTheCountsAfterEachChange)
{
    // A list of the rows that a plate error list could open over the
    // layout window: answered so the steps go on.
    // Any other window that stays open is named and closed.
    QTimer errors;
    errors.setInterval(10);
    QStringList unexpected;
    QPointer<QWidget> open;
    int openFor = 0;
    QObject::connect(&errors, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *list = qobject_cast<TPlateDefErrorList *>(modal)) {
            list->OKButton->click();
            return;
        }
        openFor = modal && modal == open ? openFor + 1 : 0;
        open = modal;
        if (modal && openFor > 300) {
            // The error list's OK may bring the layout window back to be mended.
            if (!qobject_cast<TPrinterLayoutDef *>(modal))
                unexpected << QString::fromLatin1(modal->metaObject()->className()) + u' ' + modal->windowTitle();
            modal->close();
        }
    });
    errors.start();
    const QString listFile = QDir(root.path()).filePath(QStringLiteral("tausend.txt"));
    {
        QByteArray rows;
        for (int r = 1; r <= 1000; ++r)
            rows += "Name " + QByteArray::number(r) + " | " + QByteArray::number(10000 + r) + "\r\n";
        Write(listFile, rows);
    }
    const QString jobFile = QDir(root.path()).filePath(QStringLiteral("zaehler.qxf"));
    auto *grid = qobject_cast<TTextListView *>(form->Component(QStringLiteral("TextList")));
    ASSERT_TRUE(grid);

    struct Step {
        const char *name;
        std::function<void()> act;
        QString perSheet;  // MatMaxLabel; empty: as the job's sheet holds
        QString totals;    // MaxNoLabel; empty: not looked at
        QString printed;   // PrintedEdit and the counter tab's label; empty: not looked at
    };
    const Step steps[] = {
        {"the material layout closed with OK on a 2 x 4 sheet",
         [&] { SetSheet(QStringLiteral("60"), QStringLiteral("80")); }, Text(789) + "8", QString(), "0"},
        {"the plate made 20 mm wide in the plate settings",
         [&] {
             OnModal<TPlateDialog>([](TPlateDialog *d) {
                 d->BreiteEdit->setText(QStringLiteral("20"));
                 d->OKButton->click();
             });
             form->RunCommand(QStringLiteral("PlateSettings"));
         },
         Text(789) + "12", QString(), "0"},
        {"a list of 1,000 rows imported",
         [&] {
             fileDialogs.choose(listFile);
             OnModal<TConvertTextDialog>([](TConvertTextDialog *d) {
                 d->UseFirstRowAsColNamesCheckBox->setChecked(false);
                 d->OKButton->click();
             });
             form->RunCommand(QStringLiteral("ImportTextList"));
             ASSERT_EQ(TextListRecordCount(), 1000);
         },
         Text(789) + "12", Totals(1000, 84, 84), "0"},
        {"two rows added from the clipboard",
         [&] {
             InternalClipboard->Clear();
             QGuiApplication::clipboard()->setText(QStringLiteral("x | 1\ny | 2\n"));
             OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
             form->RunCommand(QStringLiteral("InsertTextList"));
             QGuiApplication::clipboard()->clear();
             ASSERT_EQ(TextListRecordCount(), 1002);
         },
         Text(789) + "12", Totals(1002, 84, 84), "0"},
        {"three rows marked in the text list",
         [&] {
             if (!grid->isVisible())
                 form->RunCommand(QStringLiteral("TextContents"));
             Settle();
             for (int row : {1, 2, 3})
                 QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   QPoint(5, grid->verticalHeader()->sectionViewportPosition(row - 1) + 5));
             ASSERT_TRUE(Button("PrintSelectionButton")->isChecked());
         },
         // The selection counts its sheets only.
         Text(789) + "12", Totals(0, 0, 1), "0"},
        {"the marks taken away", [&] { form->RunCommand(QStringLiteral("TextListDeselectAll")); },
         Text(789) + "12", Totals(1002, 84, 84), "0"},
        {"two copies typed", [&] { Type("NoOfCopiesEdit", QStringLiteral("2")); }, Text(789) + "12",
         Totals(2004, 167, 167), "0"},
        {"the job saved with its counter at 10, the counter typed back to 0",
         [&] {
             Type("PrintedEdit", QStringLiteral("10"));
             fileDialogs.choose(jobFile);
             form->Action(QStringLiteral("SaveAsJob"))->trigger();
             ASSERT_EQ(CurrentJob->FileName, jobFile);
             Type("PrintedEdit", QStringLiteral("0"));
             // A sheet of 2 x 2 meanwhile: the open must bring back the saved one.
             SetSheet(QStringLiteral("40"), QStringLiteral("40"));
         },
         Text(789) + "4", Totals(2004, 501, 501), "0"},
        {"the saved job opened",
         [&] {
             CurrentJob->Saved = 1;
             fileDialogs.choose(jobFile);
             form->Action(QStringLiteral("OpenJob"))->trigger();
             ASSERT_EQ(CurrentJob->FileName, jobFile);
             ASSERT_EQ(CurrentJob->PrintedCount, 10);
         },
         Text(789) + "12", QString(), "10"},
        {"the language switched in the language window",
         [&] {
             const QString before = Text(20711);
             OnModal<LanguageDialog>([](LanguageDialog *d) {
                 d->NetherlandButton->click();
                 d->OKButton->click();
             });
             form->ConfigurationDlg().SelectLanguage();
             ASSERT_NE(Text(20711), before);
         },
         QString(), QString(), "10"},
        {"a new job",
         [&] {
             CurrentJob->Saved = 1;
             ShellHooks.RunStartDialog = [] { return 100; };
             OnModal<TPlateDialog>([](TPlateDialog *d) { d->OKButton->click(); });
             form->RunCommand(QStringLiteral("NewJob"));
             ShellHooks.RunStartDialog = [] { return 2; };
             ASSERT_EQ(CurrentJob->PrintedCount, 0);
         },
         QString(), QString(), "0"},
    };
    int shot = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        ASSERT_FALSE(HasFatalFailure());
        Settle();
        Shot(QStringLiteral("panel-step-%1").arg(++shot));
        EXPECT_EQ(Label("MatMaxLabel").toStdString(), (s.perSheet.isEmpty() ? PerSheet() : s.perSheet).toStdString());
        EXPECT_EQ(Label("POCMaterialMaxLabel").toStdString(),
                  Text(89403)
                      .arg(CountPlatesAcross(*CurrentJob) * CountPlatesDown(*CurrentJob))
                      .toStdString());
        if (!s.totals.isEmpty())
            EXPECT_EQ(Label("MaxNoLabel").toStdString(), s.totals.toStdString());
        if (!s.printed.isEmpty()) {
            EXPECT_EQ(Edit("PrintedEdit")->text().toStdString(), s.printed.toStdString());
            EXPECT_EQ(Label("CurrentCounterLabel").toStdString(), (Text(20711) + u' ' + s.printed).toStdString());
        }
    }
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u'|').toStdString();
}

// Every command of the text list that changes its rows, with the matrix
// preview off and on: the panel counts the rows the list holds after it.
TEST_F(PrintPanelEvents, ThePanelFollowsEveryRowCommand)
{
    const QString listFile = QDir(root.path()).filePath(QStringLiteral("fuenf.txt"));
    Write(listFile, "A | 2\r\nB | 1\r\nC | 1\r\nD | 1\r\nE | 1\r\n");
    auto *grid = qobject_cast<TTextListView *>(form->Component(QStringLiteral("TextList")));
    ASSERT_TRUE(grid);
    if (!grid->isVisible())
        form->RunCommand(QStringLiteral("TextContents"));
    Settle();
    QAction *preview = form->Action(QStringLiteral("OnScreenMatrixPreviewButton"));
    ASSERT_TRUE(preview);

    struct Step {
        const char *name;
        std::function<void()> act;
        int rows; // rows after it
    };
    const Step steps[] = {
        {"a list of five rows loaded",
         [&] {
             fileDialogs.choose(listFile);
             OnModal<TConvertTextDialog>([](TConvertTextDialog *d) {
                 d->UseFirstRowAsColNamesCheckBox->setChecked(false);
                 d->OKButton->click();
             });
             form->RunCommand(QStringLiteral("LoadTextList"));
         },
         5},
        {"two rows inserted from the clipboard",
         [&] {
             InternalClipboard->Clear();
             QGuiApplication::clipboard()->setText(QStringLiteral("x | 1\ny | 1\n"));
             OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
             form->RunCommand(QStringLiteral("InsertTextList"));
             QGuiApplication::clipboard()->clear();
         },
         7},
        {"a row inserted", [&] { form->RunCommand(QStringLiteral("TextListInsertRow")); }, 8},
        {"another row inserted", [&] { form->RunCommand(QStringLiteral("TextListInsertRow")); }, 9},
        {"a row deleted", [&] { form->RunCommand(QStringLiteral("TextListDeleteRow")); }, 8},
        {"two rows marked, copied and pasted with all rows to print",
         [&] {
             for (int row : {1, 2})
                 QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   QPoint(5, grid->verticalHeader()->sectionViewportPosition(row - 1) + 5));
             form->RunCommand(QStringLiteral("TextListCopy"));
             Click("PrintAllButton");
             form->RunCommand(QStringLiteral("TextListPaste"));
         },
         10},
        {"the marked rows deleted", [&] { form->RunCommand(QStringLiteral("TextListDelete")); }, 8},
        {"copies from the second column",
         [&] {
             QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(grid->horizontalHeader()->sectionViewportPosition(1) + 10, 5));
             form->RunCommand(QStringLiteral("CopiesFromColumn"));
         },
         9},
        // One empty row stays.
        {"the whole list deleted",
         [&] {
             notifier.answer(MessageButton::Ok);
             form->RunCommand(QStringLiteral("TextListDeleteAll"));
         },
         1},
        // Rows after the last filled one are not counted until a cell of
        // theirs is typed into.
        {"two empty rows inserted",
         [&] {
             form->RunCommand(QStringLiteral("TextListInsertRow"));
             form->RunCommand(QStringLiteral("TextListInsertRow"));
         },
         1},
        {"a value typed into the last row",
         [&] {
             // What the cell editor hands over on Return.
             const QModelIndex cell = grid->model()->index(2, 0);
             grid->setCurrentIndex(cell);
             Settle(); // the click on the cell and its repaint came first
             ASSERT_TRUE(grid->model()->setData(cell, QStringLiteral("Z"), Qt::EditRole));
         },
         3},
        {"the whole list deleted again",
         [&] {
             notifier.answer(MessageButton::Ok);
             form->RunCommand(QStringLiteral("TextListDeleteAll"));
         },
         1},
    };
    for (const bool matrix : {false, true}) {
        if (preview->isChecked() != matrix)
            preview->trigger();
        Settle();
        ASSERT_EQ(PaintFlags.MatrixPreviewShown, matrix);
        for (const Step &s : steps) {
            SCOPED_TRACE(std::string(matrix ? "matrix preview: " : "") + s.name);
            s.act();
            ASSERT_FALSE(HasFatalFailure());
            Settle();
            ASSERT_EQ(TextListRecordCount(), s.rows);
            const int sheets = (s.rows + 11) / 12;
            EXPECT_EQ(Label("MaxNoLabel").toStdString(), Totals(s.rows, sheets, sheets).toStdString());
            EXPECT_EQ(Edit("LastPrintValueEdit")->text(), QString::number(s.rows));
        }
    }
}

// An import, Open and New set the range to All: the range fields show the
// rows of the list in force, not the range chosen before, and the counts
// follow them; an opened job starts on the label its file keeps, a new one
// on its sheet's first.
TEST_F(PrintPanelEvents, TheFieldsAndCountsFollowTheListAfterImportOpenAndNew)
{
    const auto listOf = [this](const char *name, int rows) {
        const QString file = QDir(root.path()).filePath(QLatin1String(name));
        QByteArray bytes;
        for (int r = 1; r <= rows; ++r)
            bytes += "Name " + QByteArray::number(r) + " | " + QByteArray::number(100 + r) + "\r\n";
        Write(file, bytes);
        return file;
    };
    const QString many = listOf("vierhundert.txt", 400), few = listOf("fuenf.txt", 5);
    const QString jobFile = QDir(root.path()).filePath(QStringLiteral("bereich.qxf"));
    const auto import = [this](const QString &file, int rows) {
        fileDialogs.choose(file);
        OnModal<TConvertTextDialog>([](TConvertTextDialog *d) {
            d->UseFirstRowAsColNamesCheckBox->setChecked(false);
            d->DeleteTextListRadioButton->setChecked(true); // the list replaced
            d->OKButton->click();
        });
        form->RunCommand(QStringLiteral("LoadTextList"));
        ASSERT_EQ(TextListRecordCount(), rows);
    };
    // A row range typed from label 5 of the sheet.
    const auto chooseRange = [this](const char *button) {
        Click(button);
        Type("StartPrintValueEdit", QStringLiteral("17"));
        Type("LastPrintValueEdit", QStringLiteral("20"));
        Type("StartWithLabelEdit", QStringLiteral("5"));
        Settle();
    };
    // All rows of the list in force from label startLabel.
    const auto expectAllRows = [this](int startLabel) {
        Settle();
        const long long perSheet = std::max(1, CountPlatesAcross(*CurrentJob) * CountPlatesDown(*CurrentJob));
        const long long rows = TextListRecordCount();
        EXPECT_TRUE(Button("PrintAllButton")->isChecked());
        EXPECT_EQ(Edit("StartPrintValueEdit")->text().toStdString(), "1");
        EXPECT_EQ(Edit("LastPrintValueEdit")->text().toStdString(), std::to_string(rows));
        EXPECT_EQ(Edit("StartWithLabelEdit")->text().toStdString(), std::to_string(startLabel));
        EXPECT_EQ(Label("MaxNoLabel").toStdString(),
                  Totals(rows, (rows + perSheet - 1) / perSheet, (rows + startLabel - 1 + perSheet - 1) / perSheet)
                      .toStdString());
        EXPECT_EQ(ProgramOptions->FirstPrintValue, 1);
    };
    {
        SCOPED_TRACE("an import over a row range");
        import(many, 400);
        ASSERT_FALSE(HasFatalFailure());
        chooseRange("PrintAreaButton");
        import(few, 5);
        ASSERT_FALSE(HasFatalFailure());
        // The same sheet stays in the printer: its start label too.
        expectAllRows(5);
    }
    {
        SCOPED_TRACE("a job opened over a row range");
        Type("StartWithLabelEdit", QStringLiteral("2")); // kept in the job file
        fileDialogs.choose(jobFile);
        form->Action(QStringLiteral("SaveAsJob"))->trigger();
        ASSERT_EQ(CurrentJob->FileName, jobFile);
        import(many, 400);
        ASSERT_FALSE(HasFatalFailure());
        chooseRange("PrintAreaButton");
        CurrentJob->Saved = 1;
        fileDialogs.choose(jobFile);
        notifier.answer(MessageButton::No); // the list saved with the job is not loaded
        form->Action(QStringLiteral("OpenJob"))->trigger();
        ASSERT_EQ(CurrentJob->FileName, jobFile);
        EXPECT_EQ(notifier.count(), 1u);
        notifier.clear();
        expectAllRows(2);
    }
    {
        SCOPED_TRACE("a new job over a range of sheets");
        import(many, 400);
        ASSERT_FALSE(HasFatalFailure());
        chooseRange("PrintPagesButton");
        CurrentJob->Saved = 1;
        ShellHooks.RunStartDialog = [] { return 100; };
        OnModal<TPlateDialog>([](TPlateDialog *d) { d->OKButton->click(); });
        // The settings read again may show the material layout after the plate.
        QTimer layout;
        layout.setInterval(10);
        QObject::connect(&layout, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<TPrinterLayoutDef *>(QApplication::activeModalWidget()))
                d->OKButton->click();
        });
        layout.start();
        form->RunCommand(QStringLiteral("NewJob"));
        layout.stop();
        ShellHooks.RunStartDialog = [] { return 2; };
        expectAllRows(1);
    }
    EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : std::string());
}

// The panel is refreshed with every repaint of the surface; a field the
// user is typing in keeps what is typed until it is left.
TEST_F(PrintPanelEvents, ARefreshLeavesTheFieldBeingTypedIn)
{
    QLineEdit *copies = Edit("NoOfCopiesEdit");
    ASSERT_TRUE(copies);
    copies->setFocus();
    copies->selectAll();
    QTest::keyClicks(copies, QStringLiteral("3"));
    // Something else changes meanwhile and the surface is painted again.
    CurrentJob->PrintedCount = 5;
    form->RepaintSurface();
    Settle();
    EXPECT_EQ(Edit("PrintedEdit")->text(), "5") << "the repaint refreshed the panel";
    EXPECT_EQ(copies->text(), "3") << "what is typed stays";
    QTest::keyClick(copies, Qt::Key_Return);
    EXPECT_EQ(ProgramOptions->CopyCount, 3);
    EXPECT_EQ(copies->text(), "3");
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// The print panel beside the drawing surface holds its width whatever page
// or output mode the user picks: only a drag on the splitter moves its
// edge, so that the next click lands where the user aimed.
class PrintPanelWidth : public LaunchedShellTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(PrintPanelWidth, TabsAndOutputModesLeaveThePanelsWidth)
{
    form->resize(GetParam());
    form->show();
    ASSERT_TRUE(RunQueuedEvents());
    auto *pages = qobject_cast<QWidget *>(form->Component(QStringLiteral("ListPageControl")));
    auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("PrintOutputControl")));
    ASSERT_TRUE(pages && tabs);
    if (!pages->isVisible())
        form->Action(QStringLiteral("ShowTextListItem"))->trigger();
    ASSERT_TRUE(RunQueuedEvents());
    ASSERT_TRUE(pages->isVisible());
    const int width = pages->width();
    const int left = pages->mapTo(form.get(), QPoint(0, 0)).x();
    const auto expectHeld = [&](const std::string &what) {
        ASSERT_TRUE(RunQueuedEvents());
        EXPECT_EQ(pages->width(), width) << what;
        EXPECT_EQ(pages->mapTo(form.get(), QPoint(0, 0)).x(), left) << what;
        // A page wider than the panel is reached by scrolling it, whole.
        const QWidget *page = tabs->currentWidget();
        const QRect shown(page->mapTo(form.get(), QPoint(0, 0)), page->size());
        const QRect visible(pages->mapTo(form.get(), QPoint(0, 0)), pages->size());
        auto *bar = form->findChild<QScrollArea *>(QStringLiteral("PrintOutputScroller"));
        ASSERT_TRUE(bar) << what;
        EXPECT_GE(page->width(), page->minimumSizeHint().width()) << what;
        // Cut at a side it scrolls sideways; cut at its foot (a window too
        // low for the tallest page) it scrolls down.
        if (shown.left() < visible.left() || shown.right() > visible.right())
            EXPECT_TRUE(bar->horizontalScrollBar()->isVisible()) << what << ": the cut page scrolls";
        if (shown.top() < visible.top() || shown.bottom() > visible.bottom())
            EXPECT_TRUE(bar->verticalScrollBar()->isVisible()) << what << ": the cut page scrolls down";
    };
    // Every page, there and back, twice over.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            expectHeld("page " + tabs->tabText(i).toStdString());
        }
    // Every output mode the device page offers.
    tabs->setCurrentWidget(qobject_cast<QWidget *>(form->Component(QStringLiteral("PrinterLayoutPage"))));
    expectHeld("the device page");
    if (const QString shots = qEnvironmentVariable("LUDEX_WINDOW_SHOTS"); !shots.isEmpty())
        form->grab().save(QDir(shots).filePath(QStringLiteral("print_panel_device_%1.png").arg(GetParam().width())));
    int modes = 0;
    for (const char *name : {"LabelprinterButton", "EngraverButton", "LaserButton", "PrintValentinButton",
                             "MarkerButton", "LudexPDFRadioButton", "LabelprinterButton"}) {
        QAbstractButton *button = Button(name);
        if (!button || !button->isVisible() || !button->isEnabled())
            continue;
        ++modes;
        button->click();
        expectHeld(std::string("the output mode of ") + name);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) {
                tabs->setCurrentIndex(i);
                expectHeld(std::string("after ") + name + ", page " + tabs->tabText(i).toStdString());
            }
        tabs->setCurrentWidget(qobject_cast<QWidget *>(form->Component(QStringLiteral("PrinterLayoutPage"))));
    }
    EXPECT_GE(modes, 2) << "the device page offers output modes";

    // The user's drag on the splitter still moves the edge.
    auto *splitter = qobject_cast<QSplitter *>(pages->parentWidget());
    ASSERT_TRUE(splitter);
    QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    sizes[0] -= 100;
    sizes[1] += 100;
    splitter->setSizes(sizes);
    ASSERT_TRUE(RunQueuedEvents());
    EXPECT_EQ(pages->width(), width + 100);
}

// A laptop's screen, a common desktop and a large one.
INSTANTIATE_TEST_SUITE_P(WindowSizes, PrintPanelWidth,
                         ::testing::Values(QSize(1024, 700), QSize(1280, 900), QSize(1920, 1050)),
                         [](const auto &info) { return std::to_string(info.param.width()); });

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// At the width the window opens with, every control of the panel's pages
// is reached without scrolling sideways: the output-mode buttons wrap
// within the panel, the PDF button among them, in every language.
class PrintPanelReach : public LaunchedShellTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(PrintPanelReach, EveryOutputModeButtonIsInViewAtTheOpeningWidth)
{
    const bool english = std::string(GetParam()) == "english";
    OnModal<LanguageDialog>([english](LanguageDialog *d) {
        (english ? d->BritainButton : d->GermanyButton)->click();
        d->OKButton->click();
    });
    form->ConfigurationDlg().SelectLanguage();
    form->show();
    ASSERT_TRUE(RunQueuedEvents());
    auto *pages = qobject_cast<QWidget *>(form->Component(QStringLiteral("ListPageControl")));
    auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("PrintOutputControl")));
    auto *scroller = form->findChild<QScrollArea *>(QStringLiteral("PrintOutputScroller"));
    ASSERT_TRUE(pages && tabs && scroller);
    if (!pages->isVisible())
        form->Action(QStringLiteral("ShowTextListItem"))->trigger();
    tabs->setCurrentWidget(qobject_cast<QWidget *>(form->Component(QStringLiteral("PrinterLayoutPage"))));
    ASSERT_TRUE(RunQueuedEvents());
    if (const QString shots = qEnvironmentVariable("LUDEX_WINDOW_SHOTS"); !shots.isEmpty())
        form->grab().save(QDir(shots).filePath(QStringLiteral("print_panel_reach_%1.png").arg(GetParam())));
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible()) << "the panel scrolls sideways";
    const QRect view(scroller->viewport()->mapTo(form.get(), QPoint(0, 0)), scroller->viewport()->size());
    int seen = 0;
    for (const char *name : {"LabelprinterButton", "EngraverButton", "LaserButton", "PrintValentinButton",
                             "MarkerButton", "LudexPDFRadioButton"}) {
        QAbstractButton *button = Button(name);
        ASSERT_TRUE(button) << name;
        if (!button->isVisible())
            continue;
        ++seen;
        const QRect at(button->mapTo(form.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(view.contains(at)) << name << " at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                       << at.height() << " outside " << view.x() << "," << view.y() << " "
                                       << view.width() << "x" << view.height();
    }
    EXPECT_TRUE(Button("LudexPDFRadioButton")->isVisible());
    EXPECT_GE(seen, 2);
}

INSTANTIATE_TEST_SUITE_P(Languages, PrintPanelReach, ::testing::Values("german", "english"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
} // namespace lx::test
