// Each output mode's print button pressed from the shipped settings, as a
// user presses it: none shows the later-window notice, and each writes its
// output where the mode writes or says in plain words why it did not.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QtTest/qtestspontaneevent.h>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <iostream>
#include <set>

#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "platform/ini_file.h"
#include "platform/printer_service.h"
#include "render/paint_flags.h"
#include "render/screen_factors.h"
#include "printers/marker.h"
#include "settings/program_option.h"
#include "shell/later_services.h"
#include "modal_closer.h"
#include "shell_fixture.h"
#include "support/private_cupsd.h"
#include "texts/text_entry_dialog.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

// Drives the program's print path once for each entry in a table of output modes and compares what
// came out with what that mode should produce. SetUp prepares a plate with one text, then a test
// hands Walk a function that starts the output. For each case Walk clicks the mode's button,
// resets the text rows and old files, applies the case's settings, prints, and gathers messages,
// modal windows and new files into an Outcome for the case's own check. Cases share the job, the
// options and the printer list, so settings made by one remain for the next unless they are set
// again.
class OutputModeWalk : public LaunchedShellTest {
protected:
    void SetUp() override
    {
        // The printer names are in place before the base SetUp runs, so the program already finds
        // them when it starts.
        printers.names = {QStringLiteral("Label printer"), QString::fromLatin1(PdfPrinterName)};
        LaunchedShellTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the job is touched.
        ASSERT_FALSE(HasFatalFailure());
        // One 60 x 40 mm plate on a sheet of its size, a text, three rows.
        UseLabelSheet(*CurrentJob, 6000, 4000, 6000, 4000);
        // Built from two corner points, so right() and bottom() give back exactly 5500 and 2000;
        // the text field is 50 x 15 mm on the 60 x 40 mm plate.
        TextTool(QRect(QPoint(500, 500), QPoint(5500, 2000)), QStringLiteral("LUDEX 44"));
    }

    static void ThreeRows()
    {
        TTextListGrid &list = TextList();
        // Two columns and four rows: the texts go into column 1, rows 1 to 3, and nothing is
        // written to row 0 or column 0. Run before every case, this also cuts the list back after
        // the label-module case has made it seven rows high.
        list.SetSize(2, 4);
        for (int r = 1; r <= 3; ++r)
            list.SetCell(1, r, QStringLiteral("Row %1").arg(r));
    }

    // Draws a fixed text the way a user does, by dragging a frame with the tool and answering the
    // text dialog. The rectangle is in model units and is turned into surface pixels with the
    // scale and origin in force at the time of the call.
    void TextTool(QRect at, const QString &text) const
    {
        TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::FixedText, false);
        // The answer is queued before the drag, because a zero timer fires only once an event loop
        // runs, and by the time the dialog is open this function can no longer act. The text is
        // captured by value so that the timer does not depend on the caller's string.
        QTimer::singleShot(0, [text] {
            TTexteingabe &dialog = TexteingabeDialog();
            dialog.TextEingabeMemo->setPlainText(text);
            dialog.OKButton->click();
        });
        const auto px = [](std::int32_t x, std::int32_t y) {
            return QPoint(ModelToPixels(x) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY);
        };
        const QPoint from = px(at.left(), at.top()), to = px(at.right(), at.bottom());
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, from.x(), from.y());
        tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, to.x(), to.y());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, to.x(), to.y());
        tools.ChooseTool(Tool::Mark, false);
    }

    // The outputs of the case before, so that this case's show as new.
    void RemoveOutputs() const
    {
        // Files are later recognised as new by name alone, so an output overwriting one of the
        // same name would go unnoticed if the old one stayed. Only .pdf and .plt are removed; the
        // printer script's valentin.txt stays, and its case therefore reads that file directly
        // instead of looking for it among the new ones.
        QDirIterator it(QDir(root.path()).filePath(QStringLiteral("data")),
                        {QStringLiteral("*.pdf"), QStringLiteral("*.plt")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::remove(it.next());
    }

    // Walks every mode, each output started by print, and checks the outcome.
    void Walk(const std::function<void()> &print);

    // Every file below the test's folder, by path relative to it.
    QStringList Files() const
    {
        QStringList files;
        QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
};

// What one press of the print button left behind.
struct Outcome {
    QStringList boxes;   // message texts
    QStringList modals;  // names of the modal windows that came up
    QStringList written; // new files below the test's folder
    std::string Describe() const
    {
        return ("boxes: " + boxes.join(QStringLiteral(" || ")) + "\nmodals: " + modals.join(u' ')
                + "\nwritten: " + written.join(u' '))
            .toStdString();
    }
};

// Every output mode the program has, with the variants that take another
// road through the output (label modules, print and cut, a machine port
// that is missing, the marker's cable transport), started by print. Each
// either writes its output where the mode writes it, or says in plain
// words what stopped it.
void OutputModeWalk::Walk(const std::function<void()> &print)
{
    // A private print queue whose jobs land in a file; without CUPS's
    // scheduler installed the queue's cases are left out.
    PrivateCupsd cupsd;
    const bool haveQueue = !PrivateCupsd::CupsdProgram().isEmpty();
    const QString queue = QStringLiteral("walk");
    QString queueFile;
    if (haveQueue) {
        QString error;
        ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
        queueFile = cupsd.AddRawQueue(queue, &error);
        ASSERT_FALSE(queueFile.isEmpty()) << error.toStdString();
        printers.names << queue;
    }
    // Waits for the queue to finish, then takes the bytes and deletes both output files. Two cases
    // print to the same queue, and without the deletion the second would also read the first one's
    // job.
    const auto queued = [&] {
        EXPECT_TRUE(cupsd.WaitUntilIdle());
        const QByteArray bytes = PrivateCupsd::ReadAllOutput(queueFile);
        QFile::remove(queueFile);
        QFile::remove(queueFile + QStringLiteral(".all"));
        return bytes;
    };
    const QString sendFolder = ProgramOptions->DirSend;
    const QString dataFolder = QDir(root.path()).filePath(QStringLiteral("data"));
    ASSERT_FALSE(sendFolder.isEmpty());
    // The added slash keeps a neighbour with a longer name out: for the folder /t/data, the file
    // /t/data/a.pdf counts but /t/data2/a.pdf does not.
    const auto under = [&](const QString &folder, const QString &file) {
        return QDir(root.path()).absoluteFilePath(file).startsWith(folder + u'/');
    };
    const auto withSuffix = [](const Outcome &o, const char *suffix) {
        QStringList r;
        for (const QString &f : o.written)
            if (f.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                r << f;
        return r;
    };
    // One row of the table. prepare runs after the mode's button was clicked and before the files
    // are listed, so files it creates do not count as output; check runs last, with the finished
    // Outcome.
    struct Case {
        const char *name;
        const char *button;
        std::uint8_t mode;
        std::function<void()> prepare;
        std::function<void(const Outcome &)> check;
    };
    const auto inSendFolder = [&](const QStringList &files) {
        // all_of is true for an empty list, so without the first condition a mode that wrote
        // nothing would pass.
        return !files.isEmpty()
               && std::all_of(files.begin(), files.end(), [&](const QString &f) { return under(sendFolder, f); });
    };
    // The order matters where settings are left behind. Print and cut switches on two options and
    // does not reset them, so it has to stay after the plain PDF case, which expects three files
    // and not six.
    const Case cases[] = {
        {"printer: the PDF printer", "LabelprinterButton", OutputMode::Printers,
         [] { CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName); },
         [&](const Outcome &o) { EXPECT_EQ(withSuffix(o, ".pdf").size(), 1) << o.Describe(); }},
        {"printer: a print queue", "LabelprinterButton", OutputMode::Printers,
         [&] { CurrentJob->PrinterName = queue; },
         [&](const Outcome &o) {
             const QByteArray bytes = queued();
             EXPECT_TRUE(bytes.startsWith("%PDF") || bytes.startsWith("%!PS"))
                 << bytes.left(40).toStdString() << o.Describe();
         }},
        {"printer: label modules", "LabelprinterButton", OutputMode::Printers,
         [] {
             CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
             TTextListGrid &list = TextList();
             const QStringList rows = {QStringLiteral(":#moduleprinting"), QStringLiteral("A"), QStringLiteral("B"),
                                       QStringLiteral(":#labelend"), QStringLiteral("C"), QStringLiteral(":#labelend")};
             // Six rows plus row 0 make seven. The two :#labelend rows close one module with A and
             // B and another with C, hence two PDF files.
             list.SetSize(2, int(rows.size()) + 1);
             for (int r = 1; r <= rows.size(); ++r)
                 list.SetCell(1, r, rows[r - 1]);
         },
         [&](const Outcome &o) { EXPECT_EQ(withSuffix(o, ".pdf").size(), 2) << "a file a module" << o.Describe(); }},
        {"engraving: to a file", "EngraverButton", OutputMode::Engraving,
         [&] {
             ProgramOptions->MachineList.at(0).SendToFile = true;
             ProgramOptions->SelectMachine(1);
             fileDialogs.choose(QDir(sendFolder).filePath(QStringLiteral("walk.plt")));
         },
         [&](const Outcome &o) {
             // One plate a row.
             EXPECT_EQ(withSuffix(o, ".plt").size(), 3) << o.Describe();
             EXPECT_TRUE(inSendFolder(o.written)) << o.Describe();
             // QFileInfo gives size 0 for a file that does not exist, so this checks both that the
             // chosen name was used and that something was written to it.
             EXPECT_GT(QFileInfo(QDir(sendFolder).filePath(QStringLiteral("walk.plt"))).size(), 0);
         }},
        {"engraving: a port without its device", "EngraverButton", OutputMode::Engraving,
         [&] {
             // Undoes the file output chosen in the case before, then points the port at a path
             // that does not exist below the test's folder. The message has to name that path.
             ProgramOptions->MachineList.at(0).SendToFile = false;
             ProgramOptions->SelectMachine(1);
             ProgramOptions->Settings().WriteString(QStringLiteral("MACHINE"), QStringLiteral("COM1DEVICE"),
                                                    QDir(root.path()).filePath(QStringLiteral("no-such-port")));
         },
         [&](const Outcome &o) {
             // Fatal, because first() must not be called on an empty list. It leaves only this
             // lambda; Walk goes on with its remaining checks.
             ASSERT_EQ(o.boxes.size(), 1) << o.Describe();
             EXPECT_TRUE(o.boxes.first().contains(QStringLiteral("no-such-port"))) << o.Describe();
             EXPECT_TRUE(o.written.isEmpty()) << o.Describe();
         }},
        {"laser", "LaserButton", OutputMode::Laser, [] {},
         [&](const Outcome &o) {
             EXPECT_EQ(withSuffix(o, ".plt").size(), 1) << o.Describe();
             EXPECT_TRUE(inSendFolder(o.written)) << o.Describe();
         }},
        {"printer script: a print queue", "PrintValentinButton", OutputMode::PrinterScript,
         [&] { CurrentJob->PrinterName = queue; },
         [&](const Outcome &o) {
             const QByteArray bytes = queued();
             QFile spool(QDir(dataFolder).filePath(QStringLiteral("valentin.txt")));
             ASSERT_TRUE(spool.open(QIODevice::ReadOnly)) << o.Describe();
             // Checked apart from the comparison, since an empty queue output and an empty script
             // would be equal.
             EXPECT_FALSE(bytes.isEmpty()) << o.Describe();
             EXPECT_EQ(bytes, spool.readAll()) << "the queue gets the script as written";
         }},
        {"printer script: the PDF printer", "PrintValentinButton", OutputMode::PrinterScript,
         [] { CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName); },
         [&](const Outcome &o) {
             ASSERT_EQ(o.boxes.size(), 1) << o.Describe();
             EXPECT_TRUE(o.boxes.first().contains(QString::fromLatin1(PdfPrinterName))) << o.Describe();
         }},
        {"marker", "MarkerButton", OutputMode::Marker,
         [] { CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName); },
         [&](const Outcome &o) { EXPECT_EQ(withSuffix(o, ".pdf").size(), 3) << "a label a row" << o.Describe(); }},
        {"marker: a label too long for the cable transport", "MarkerButton", OutputMode::Marker,
         [] {
             CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
             Marker->UseRolam = true;
         },
         [&](const Outcome &o) {
             EXPECT_EQ(o.boxes.size(), 1u) << o.Describe();
             EXPECT_TRUE(o.written.isEmpty()) << o.Describe();
             // Switched back here because the option would otherwise stay on for whatever prints
             // next. The two checks above are not fatal, so this line is reached even when they
             // fail.
             Marker->UseRolam = false;
         }},
        {"PDF", "LudexPDFRadioButton", OutputMode::Pdf, [] {},
         [&](const Outcome &o) { EXPECT_EQ(withSuffix(o, ".pdf").size(), 3) << "a plate a row" << o.Describe(); }},
        {"PDF: print and cut", "LudexPDFRadioButton", OutputMode::Pdf,
         [] {
             ProgramOptions->CreatePrintData = true;
             ProgramOptions->CreateCutData = true;
         },
         [&](const Outcome &o) {
             const QStringList pdfs = withSuffix(o, ".pdf");
             // Three rows, each with one print file and one cut file: six PDFs, of which three
             // carry CUT in their name.
             EXPECT_EQ(pdfs.filter(QStringLiteral(" CUT ")).size(), 3) << o.Describe();
             EXPECT_EQ(pdfs.size(), 6) << o.Describe();
         }},
    };
    std::set<std::uint8_t> walked;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases are left out by their name, so a new case that needs the print queue must have
        // "queue" in its name. Printers and PrinterScript each also have a case on the PDF
        // printer, so all six modes are still walked without cupsd.
        if (!haveQueue && QByteArray(c.name).contains("queue")) {
            std::cout << c.name << ": left out, cupsd is not installed" << std::endl;
            continue;
        }
        QAbstractButton *button = Button(c.button);
        ASSERT_TRUE(button);
        // isHidden looks at the button's own state; isVisible would also be false merely because
        // the window around it is not shown.
        ASSERT_TRUE(!button->isHidden() && button->isEnabled()) << "the panel offers the mode";
        button->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(CurrentJob->OutputMode, c.mode);
        walked.insert(c.mode);
        ThreeRows();
        RemoveOutputs();
        c.prepare();
        const QStringList before = Files();
        notifier.clear();
        Outcome outcome;
        {
            // The closer lives only as long as the print, including the events still pending after
            // it, and its list is copied before it goes.
            ModalCloser closer;
            print();
            QCoreApplication::processEvents();
            outcome.modals = closer.Opened;
        }
        // An ASSERT inside print only leaves that lambda, so the walk has to be stopped here.
        if (HasFatalFailure())
            return;
        for (const MessageBoxRequest &box : notifier.boxes())
            outcome.boxes << box.text;
        for (const QString &f : Files())
            if (!before.contains(f))
                outcome.written << f;
        std::cout << c.name << ":\n" << outcome.Describe() << std::endl;
        for (const QString &text : outcome.boxes)
            EXPECT_FALSE(text.startsWith(Text(90000))) << "the later-window notice";
        EXPECT_TRUE(outcome.modals.isEmpty()) << outcome.Describe();
        for (const QString &f : outcome.written)
            EXPECT_TRUE(under(dataFolder, f)) << f.toStdString() << " is outside the user's data folder";
        c.check(outcome);
        // The output has to be over and the main window usable again, or the next case would start
        // in the middle of this one.
        EXPECT_FALSE(PaintFlags.OutputRunning);
        EXPECT_TRUE(form->isEnabled());
    }
    EXPECT_EQ(walked.size(), 6u) << "every output mode";
}

TEST_F(OutputModeWalk, EachModesPrintButtonDoesItsWorkOrSaysWhy)
{
    Walk([this] { form->RunCommand(QStringLiteral("Print")); });
}

// A quick user types the last row again into "To:" and clicks Print at
// once: the press and the release wait in the queue together when the
// field's edit ends, and the click prints all the same.
TEST_F(OutputModeWalk, AClickOnPrintRightAfterTypingInToPrintsInEveryMode)
{
    auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("PrintOutputControl")));
    auto *page = qobject_cast<QWidget *>(form->Component(QStringLiteral("PrintTabSheet")));
    ASSERT_TRUE(tabs && page);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // TextContents switches the text list on or off, so it is run only when the tabs are not
    // showing.
    if (!tabs->isVisible())
        form->RunCommand(QStringLiteral("TextContents"));
    Walk([&] {
        tabs->setCurrentWidget(page);
        QLineEdit *to = Edit("LastPrintValueEdit");
        QAbstractButton *print = Button("PrintOutputButton");
        ASSERT_TRUE(to && print);
        ASSERT_TRUE(print->isVisible() && print->isEnabled());
        // The same value is typed again, so the field goes through a real edit while the range to
        // print stays as it was.
        const QString last = to->text();
        // The output's windows leave the activation behind on this platform.
        QApplication::setActiveWindow(form.get());
        to->setFocus();
        to->selectAll();
        QTest::keyClicks(to, last);
        ASSERT_TRUE(to->hasFocus());
        // A panel lower than its page scrolls: the user brings the button into view first.
        if (auto *scroller = form->findChild<QScrollArea *>(QStringLiteral("PrintOutputScroller")))
            scroller->ensureWidgetVisible(print);
        // Lets the scrolling and layout take effect before the button's position is worked out;
        // otherwise the click could land beside it.
        QCoreApplication::processEvents();
        QWidget *window = print->window();
        const QPoint at = print->mapTo(window, print->rect().center());
        // Both events are posted before either is handled, and they go to the native window, so Qt
        // finds the widget under the point itself as with a real mouse. A call to click() would
        // skip the focus change that ends the edit.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            auto *event = new QMouseEvent(type, at, window->mapToGlobal(at), Qt::LeftButton,
                                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                          Qt::NoModifier);
            // Marks the event as coming from the window system. This has to happen before posting,
            // since postEvent takes ownership of the event and deletes it after delivery.
            QSpontaneKeyEvent::setSpontaneous(event);
            QCoreApplication::postEvent(window->windowHandle(), event);
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(print->isDown()) << "the button had its release";
    });
}

} // namespace
} // namespace lx::test
