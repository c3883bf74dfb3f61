// Work the job holds is never given up unasked: a print moves the job's
// print counter (a label counter of the next print goes on from it), and an
// import fills its text list; Open, New and closing the window then ask
// whether to save, unless the print saved the job at once.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>

#include "files/job_file.h"
#include "import/convert_text_dialog.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/printer_service.h"
#include "settings/program_option.h"
#include "modal_closer.h"
#include "shell_fixture.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

class UnsavedWorkQuestion : public LaunchedShellTest {
protected:
    QString folder;

    void SetUp() override
    {
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
        LaunchedShellTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ProgramOptions->ShowPrinterSettings = false;
        folder = root.filePath(QStringLiteral("pdf"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ProgramOptions->PdfOptions.OutputDir = folder;
        ProgramOptions->PdfOptions.CREATESUBFOLDER = false;
    }

    // A saved job of 3 x 2 labels a sheet whose text prints the label counter
    // going on from the print counter, and a list of three rows.
    void SavedCounterJob()
    {
        TBMJob &job = *CurrentJob;
        UseLabelSheet(job, 3000, 2000, 9000, 4000);
        auto text = std::make_unique<TBMObject>();
        text->Kind = ObjectKind::DataHeader;
        text->FontType = FontKind::TrueType;
        text->TextFlags.Include(0);
        text->Group = 1;
        text->XL = 200;
        text->YL = 200;
        text->XR = 2800;
        text->YR = 1200;
        text->Width = 2600;
        text->Height = 1000;
        text->Lines = QStringList{QStringLiteral("Nr. @#CNT4_1_0_1#@")};
        job.AddObject(std::move(text));
        job.PrintedCount = 0;
        TTextListGrid &list = TextList();
        list.SetSize(2, 4);
        for (int r = 1; r <= 3; ++r)
            list.SetCell(1, r, QStringLiteral("Row %1").arg(r));
        job.FileName = root.filePath(QStringLiteral("Zaehler.qxf"));
        QString error;
        ASSERT_TRUE(SaveToFile(job, QString(), &error)) << error.toStdString();
        ASSERT_EQ(job.Saved, 1);
    }

    void UsePrinterOutput()
    {
        Click("LabelprinterButton");
        QCoreApplication::processEvents();
        CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    }

    // The command run with every window it opens closed; the message boxes
    // it showed are in the notifier.
    void Run(const std::function<void()> &command)
    {
        notifier.clear();
        ModalCloser closer;
        command();
        QCoreApplication::processEvents();
    }

    // How often the question whether to save the changes came.
    int SaveQuestions() const
    {
        int n = 0;
        for (const MessageBoxRequest &box : notifier.boxes())
            n += box.text == MessageText(41);
        return n;
    }

    // The command given Cancel on the question: how often it came.
    int QuestionsOn(const char *command)
    {
        notifier.clear();
        notifier.answer(MessageButton::Cancel);
        form->RunCommand(QLatin1String(command));
        QCoreApplication::processEvents();
        return SaveQuestions();
    }

    static std::int32_t PrintedCountInFile(const QString &path)
    {
        TBMJob read;
        read.FileName = path;
        return LoadFromFile(read) ? read.PrintedCount : -1;
    }
};

struct PrintPath {
    const char *name;
    std::function<void()> choose;
    const char *command;
};

TEST_F(UnsavedWorkQuestion, APrintThatMovedThePrintCounterAsksBeforeOpenNewAndClose)
{
    const PrintPath paths[] = {
        {"the PDF printer", [this] { UsePrinterOutput(); }, "Print"},
        {"PDF output", [this] { Click("LudexPDFRadioButton"); }, "Print"},
        {"counter printing",
         [this] {
             UsePrinterOutput();
             Click("PrintOrderToNoCheck");
             Edit("PrintNoCounterEdit")->setText(QStringLiteral("3"));
             Edit("PrintCounterCopiesEdit")->setText(QStringLiteral("1"));
             qobject_cast<QPlainTextEdit *>(form->Component(QStringLiteral("PrintDocWithOrderMemo")))->clear();
         },
         "PrintWithOrder"},
    };
    for (const PrintPath &p : paths) {
        SCOPED_TRACE(p.name);
        SavedCounterJob();
        ASSERT_FALSE(HasFatalFailure());
        p.choose();
        ASSERT_EQ(QuestionsOn("OpenJob"), 0) << "the saved job asks nothing";
        Run([&] { form->RunCommand(QLatin1String(p.command)); });
        EXPECT_EQ(CurrentJob->PrintedCount, 3);
        EXPECT_EQ(CurrentJob->Saved, 0);
        EXPECT_EQ(PrintedCountInFile(CurrentJob->FileName), 0);
        EXPECT_EQ(QuestionsOn("OpenJob"), 1);
        // New asks once the start dialog chose an empty plate.
        ShellHooks.RunStartDialog = [] { return 100; };
        EXPECT_EQ(QuestionsOn("NewJob"), 1);
        ShellHooks.RunStartDialog = [] { return 2; };
        notifier.clear();
        notifier.answer(MessageButton::Cancel);
        EXPECT_FALSE(form->close()) << "Cancel on the question keeps the window";
        EXPECT_EQ(SaveQuestions(), 1);
        // Yes saves the job with its print counter before another opens.
        notifier.clear();
        notifier.answer(MessageButton::Yes);
        form->RunCommand(QStringLiteral("OpenJob"));
        EXPECT_EQ(SaveQuestions(), 1);
        EXPECT_EQ(PrintedCountInFile(root.filePath(QStringLiteral("Zaehler.qxf"))), 3);
        EXPECT_EQ(CurrentJob->Saved, 1);
        for (const QString &pdf : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            QFile::remove(QDir(folder).filePath(pdf));
    }
}

TEST_F(UnsavedWorkQuestion, APrintThatSavesTheJobAtOnceLeavesNothingToAsk)
{
    SavedCounterJob();
    ASSERT_FALSE(HasFatalFailure());
    UsePrinterOutput();
    ProgramOptions->SaveJobOnPrinting = true;
    Run([&] { form->RunCommand(QStringLiteral("Print")); });
    ProgramOptions->SaveJobOnPrinting = false;
    EXPECT_EQ(CurrentJob->PrintedCount, 3);
    EXPECT_EQ(PrintedCountInFile(CurrentJob->FileName), 3);
    EXPECT_EQ(CurrentJob->Saved, 1);
    EXPECT_EQ(QuestionsOn("OpenJob"), 0);
    // The file holds the job as it was made, not the labels' texts.
    TBMJob read;
    read.FileName = CurrentJob->FileName;
    ASSERT_TRUE(LoadFromFile(read));
    ASSERT_GE(read.Count(), 2);
    EXPECT_EQ(read.Items(1).Lines, QStringList{QStringLiteral("Nr. @#CNT4_1_0_1#@")});
}

// A list imported into the new job of a first start: quitting asks.
TEST_F(UnsavedWorkQuestion, AnImportedTextListIsAskedAboutOnQuitting)
{
    ASSERT_EQ(CurrentJob->Saved, 1);
    const QString file = root.filePath(QStringLiteral("liste.txt"));
    Write(file, "a | b\r\nc | d\r\n");
    fileDialogs.choose(file);
    OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
    form->RunCommand(QStringLiteral("ImportTextList"));
    ASSERT_EQ(TextList().Cell(1, 2), QStringLiteral("c"));
    notifier.clear();
    notifier.answer(MessageButton::Cancel);
    EXPECT_FALSE(form->close()) << "Cancel on the question keeps the window";
    EXPECT_EQ(SaveQuestions(), 1);
    EXPECT_EQ(CurrentJob->Saved, 0);
}

} // namespace
} // namespace lx::test
