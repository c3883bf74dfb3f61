// The sends of the output menu from the shipped settings: "&Senden" into
// the send folder, the send transforms, and the machine menu with its
// entries, a machine added in the configuration, and a laser machine.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "machines/laser_spool_list.h"
#include "machines/machine_menu_send.h"
#include "machines/engraving_output.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "render/paint_flags.h"
#include "settings/configuration_dialog.h"
#include "settings/program_option.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

// Starts the program with two rectangles on the label sheet and the first machine set to write to
// a file. The rectangles differ in tool width, 20 and 80, which lets the tests read the job order
// from that value.
class SendCommands : public LaunchedShellTest {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        TBMJob &job = *CurrentJob;
        UseLabelSheet(job, 5000, 3000, 5000, 3000);
        // The boxes span 200 to 1000 and 1200 to 2000 across, so they lie side by side without
        // touching.
        Box(200, 20);
        Box(1200, 80);
        job.OutputMode = OutputMode::Engraving;
        // The list is indexed from 0, whereas the default index and SelectMachine count from 1:
        // both lines below mean this same entry.
        ProgramOptions->MachineList.at(0).SendToFile = true;
        ProgramOptions->MachineDefaultIndex = 1;
        ProgramOptions->SelectMachine(1);
    }

    static void Box(std::int32_t x, std::int32_t toolWidth)
    {
        auto box = std::make_unique<TBMObject>();
        box->Kind = ObjectKind::Rectangle;
        // Edges and size are stored separately and must agree: XR - XL is 800 like Width, YR - YL
        // is 1000 like Height.
        box->XL = x;
        box->YL = 200;
        box->XR = x + 800;
        box->YR = 1200;
        box->Width = 800;
        box->Height = 1000;
        box->EngraveMode = 1;
        box->EngraveParams.TOOLWIDTH = toolWidth;
        // The job takes over ownership, so the box must not be used after the move.
        CurrentJob->AddObject(std::move(box));
    }

    QString SendFile(const char *name) const { return QDir(ProgramOptions->DirSend).filePath(QLatin1String(name)); }

    QMenu *MachineMenu() const
    {
        // Gives null if the component is missing or is no action, and also if the action has no
        // menu; Entries() then returns an empty list.
        auto *action = qobject_cast<QAction *>(form->Component(QStringLiteral("TBSubmenuItem3")));
        return action ? action->menu() : nullptr;
    }
    QStringList Entries() const
    {
        QStringList r;
        if (QMenu *menu = MachineMenu())
            for (QAction *a : menu->actions())
                r << a->text();
        return r;
    }
    // The job's objects by tool width, in job order.
    static QList<int> Order()
    {
        QList<int> r;
        // Starts at 1 because item 0 is the plate.
        for (int i = 1; i < CurrentJob->Count(); ++i)
            r << CurrentJob->Items(i).EngraveParams.TOOLWIDTH;
        return r;
    }
};

TEST_F(SendCommands, SendingGoesToTheSendFolderOnlyWhenEngravingAndTheNextOutputAsksAgain)
{
    for (const char *command : {"SendToMachine", "SendToLaser"}) {
        SCOPED_TRACE(command);
        // Both commands write the same file name, so the file from the first round must go before
        // the second can prove anything.
        QFile::remove(SendFile("Gravur.plt"));
        // Outside the engraving mode nothing is written, and the user is told why.
        for (const std::uint8_t mode : {OutputMode::Pdf, OutputMode::Printers}) {
            CurrentJob->OutputMode = mode;
            notifier.clear();
            form->RunCommand(QLatin1String(command));
            ASSERT_EQ(notifier.count(), 1u);
            EXPECT_EQ(notifier.last().text, Text(99900));
            // Equality alone would also hold if the text were missing and both sides were empty.
            EXPECT_FALSE(notifier.last().text.isEmpty());
            EXPECT_FALSE(QFile::exists(SendFile("Gravur.plt")));
            EXPECT_TRUE(form->isEnabled());
        }
        notifier.clear();

        CurrentJob->OutputMode = OutputMode::Engraving;
        form->RunCommand(QLatin1String(command));
        EXPECT_TRUE(QFile::exists(SendFile("Gravur.plt")));
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().text, Text(89416));
        EXPECT_EQ(notifier.last().caption, Text(89417));
        // The send writes to a fixed name without a dialog. A forced name left over would make the
        // next file output skip its question, which the end of this test checks too.
        EXPECT_TRUE(OutputState().ForcedOutputFileName.isEmpty());
        EXPECT_TRUE(form->isEnabled());
        EXPECT_FALSE(PaintFlags.OutputRunning);
    }
    // The next file output asks for its name.
    const std::size_t asked = fileDialogs.count();
    // The dialog is cancelled, so the output has to report Cancelled after exactly one more
    // question.
    fileDialogs.cancel();
    EXPECT_EQ(OutputEngravingData(), OutputResult::Cancelled);
    EXPECT_EQ(fileDialogs.count(), asked + 1);
}

TEST_F(SendCommands, TheTransformsOfSendingStayInTheJobWithOneEntryChecked)
{
    struct Case {
        const char *command, *item;
        std::uint8_t transform;
    };
    // Normal comes last, so its 0 has to replace the 5 of the turn before it instead of matching a
    // value that was there from the start.
    const Case cases[] = {{"SendMirroredHorizontally", "horizontalgespiegeltsenden1", 1},
                          {"SendMirroredVertically", "Vertikalgespiegeltsenden1", 2},
                          {"SendTurnedLeft", "linksgedreht901", 3},
                          {"SendTurnedRight", "rechtsgedreht901", 5},
                          {"SendNormal", "normal1", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        form->RunCommand(QLatin1String(c.command));
        EXPECT_EQ(CurrentJob->SendOrientation, c.transform);
        // The transform is kept in two places, the job and its printer layout, and both must
        // follow each command.
        EXPECT_EQ(CurrentJob->PrinterLayout.Orientation, c.transform);
        for (const Case &other : cases) {
            auto *action = qobject_cast<QAction *>(form->Component(QLatin1String(other.item)));
            ASSERT_TRUE(action);
            // Compares addresses, which works because both loops take the rows by reference. Just
            // the row of the command run may be checked, so the former entry must have lost its
            // tick.
            EXPECT_EQ(action->isChecked(), &other == &c) << other.item;
        }
    }
}

TEST_F(SendCommands, TheMachineMenuFollowsTheConfigurationAndSendsToItsMachine)
{
    // Still names COM1 although SetUp has set SendToFile: the menu was built at the launch, before
    // that change. After the configuration the same machine reads "an Datei".
    EXPECT_EQ(Entries(), QStringList{"Ludex [LX Engraver] mit QXF an COM1"}) << "as loaded at the start";

    // Two machines added in the configuration.
    TMachineConfigBlock network = ProgramOptions->MachineList.at(0);
    network.Name = QStringLiteral("LX Engraver Pro");
    // The copy brings along SendToFile from the first machine, so it is switched off to let the
    // network setting decide the entry's ending. The laser copy has neither and ends in COM1.
    network.SendToFile = false;
    network.UseNetwork = true;
    TMachineConfigBlock laser = ProgramOptions->MachineList.at(0);
    laser.Name = QStringLiteral("LS 300");
    laser.SendToFile = false;
    laser.Optimize = true; // sorted by tool width for its run only
    ProgramOptions->MachineList.push_back(network);
    ProgramOptions->MachineList.push_back(laser);
    // Confirming the configuration is what brings the changed list into the menu, so the handler
    // is set before the command opens the dialog.
    OnModal<TPrgConfigDialog>([](TPrgConfigDialog *dialog) { dialog->OKButton->click(); });
    form->RunCommand(QStringLiteral("Configuration"));
    const QStringList entries = Entries();
    // Stops here on a wrong size, since the indexes below would run past the end of the list.
    ASSERT_EQ(entries.size(), 3) << entries.join(u'|').toStdString();
    EXPECT_EQ(entries[0], "Ludex [LX Engraver] mit QXF an Datei");
    EXPECT_EQ(entries[1], "Ludex [LX Engraver Pro] mit QXF an Netzwerk");
    EXPECT_EQ(entries[2], "Ludex [LS 300] mit QXF an COM1");

    // The laser machine files a laser job and counts its label.
    const QList<int> order = Order();
    // Noted before the send, because this machine has Optimize set and its sorting must not remain
    // in the job.
    ASSERT_EQ(order, (QList<int>{20, 80}));
    CurrentJob->PrintedCount = 0;
    CurrentJob->OutputMode = OutputMode::Laser;
    MachineMenu()->actions().at(2)->trigger();
    EXPECT_EQ(TLaserSpoolList(ProgramOptions->DirSend).EntryCount(), 1);
    EXPECT_EQ(CurrentJob->PrintedCount, 1);
    EXPECT_EQ(Order(), order);
    // Sending through a menu entry switches the machine for that run; the one selected in SetUp
    // has to be back afterwards.
    EXPECT_EQ(ProgramOptions->MachineName, QStringLiteral("LX Engraver")) << "the default machine is back";
    EXPECT_FALSE(PaintFlags.OutputRunning);
    EXPECT_TRUE(form->isEnabled());

    // The first machine writes its file.
    const QString file = SendFile("menu.plt");
    // Unlike the send commands, this entry asks for a file name, so the answer is laid ready
    // first.
    fileDialogs.choose(file);
    MachineMenu()->actions().at(0)->trigger();
    EXPECT_TRUE(QFile::exists(file));
    // Goes from 1 to 2: the count adds up over sends through different machines.
    EXPECT_EQ(CurrentJob->PrintedCount, 2);
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// Every entry of the machine menu carries the menu's picture, also after
// the menu is built again for a machine added in the configuration.
TEST_F(SendCommands, TheMachineMenusEntriesCarryItsPicture)
{
    // The pointer is kept over both rounds, so building the menu again has to refill this same
    // object.
    QMenu *menu = MachineMenu();
    ASSERT_TRUE(menu);
    const QIcon picture = menu->menuAction()->icon();
    ASSERT_FALSE(picture.isNull());
    // Icons have no comparison by content, so both sides are drawn at 16 by 16 and compared as
    // images.
    const QImage shown = picture.pixmap(QSize(16, 16)).toImage();
    // Counts the pixels that are not fully transparent, since an icon that is not null may still
    // draw nothing.
    int drawn = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            drawn += qAlpha(shown.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 10) << "the picture draws";

    TMachineConfigBlock second = ProgramOptions->MachineList.at(0);
    second.Name = QStringLiteral("LX Engraver Pro");
    // Added before the first round, but the menu takes it up when the configuration is confirmed
    // at the end of that round.
    ProgramOptions->MachineList.push_back(second);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as started" : "after the configuration");
        // Read again in each round, because the configuration may have replaced the actions.
        const QList<QAction *> entries = menu->actions();
        ASSERT_FALSE(entries.isEmpty());
        for (QAction *entry : entries) {
            SCOPED_TRACE(entry->text().toStdString());
            ASSERT_FALSE(entry->icon().isNull());
            EXPECT_EQ(entry->icon().pixmap(QSize(16, 16)).toImage(), shown);
        }
        OnModal<TPrgConfigDialog>([](TPrgConfigDialog *dialog) { dialog->OKButton->click(); });
        form->RunCommand(QStringLiteral("Configuration"));
    }
    // The configuration has been confirmed twice by now, so a size of 2 also shows that building
    // again replaces the entries instead of appending them.
    EXPECT_EQ(menu->actions().size(), 2);
}

} // namespace
} // namespace lx::test
