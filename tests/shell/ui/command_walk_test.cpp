// Every command of the main window's table run through RunCommand: those
// that still only say their window comes later are listed, and none may
// join them. Also the commands that came last: curve optimisation, the
// string resource and the material layout after the plate dialog.
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <iostream>
#include <set>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/optimize_curve_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/configuration_dialog.h"
#include "settings/program_option.h"
#include "shell/main_window_layout.h"
#include "modal_closer.h"
#include "shell_fixture.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

// The commands that end the run or leave the program's windows behind.
const QSet<QString> kNotWalked = {
    QStringLiteral("Exit"),
};

// The commands whose windows come with later work, as of this writing.
// The walk fails when a command not named here shows the notice, and when a command named
// here no longer does (then it is built: take it off the list).
const std::set<QString> kStillLater = {
};

class CommandWalk : public ShellTest {};

TEST_F(CommandWalk, EveryCommandRunsAndTheLaterOnesAreListed)
{
    auto form = Start();
    ASSERT_TRUE(form);
    QStringList commands;
    for (const TComponentSpec &c : MainWindowComponents())
        if (c.command && !commands.contains(QLatin1String(c.command)))
            commands << QLatin1String(c.command);
    ASSERT_GT(commands.size(), 150);

    std::set<QString> later;
    ModalCloser closer;
    for (const QString &command : commands) {
        if (kNotWalked.contains(command) || command.startsWith(QLatin1String(ToggleToolbarCommand)))
            continue;
        notifier.clear();
        form->RunCommand(command);
        QCoreApplication::processEvents();
        for (const MessageBoxRequest &box : notifier.boxes())
            if (box.text.startsWith(Text(90000)))
                later.insert(command);
        // Windows that stay open beside the main window go again.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != form.get() && w->isVisible() && !w->isModal())
                w->close();
        ASSERT_TRUE(form->isVisible()) << command.toStdString();
    }
    QStringList listed;
    for (const QString &c : later)
        listed << c;
    std::cout << "Commands that still show the later-window notice (" << listed.size()
              << "):\n  " << listed.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_FALSE(later.contains(QStringLiteral("OptimizeCurves")));
    EXPECT_FALSE(later.contains(QStringLiteral("StringResource")));
    for (const QString &c : later)
        EXPECT_TRUE(kStillLater.count(c)) << c.toStdString() << " shows the notice and is not a later window";
    for (const QString &c : kStillLater)
        EXPECT_TRUE(later.count(c) || kNotWalked.contains(c)) << c.toStdString() << " no longer shows the notice";
}

// Every node of the configuration window opens its settings, none the later-window notice.
TEST_F(CommandWalk, EveryConfigurationNodeOpensItsSettings)
{
    auto form = Start();
    ASSERT_TRUE(form);
    ModalCloser closer;
    TPrgConfigDialog &configuration = form->ConfigurationDlg();
    int nodes = 0;
    for (; configuration.NodeAt(nodes); ++nodes) {
        notifier.clear();
        configuration.OpenNode(nodes);
        QCoreApplication::processEvents();
        for (const MessageBoxRequest &box : notifier.boxes())
            EXPECT_FALSE(box.text.startsWith(Text(90000))) << "node " << nodes;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != form.get() && w->isVisible() && !w->isModal())
                w->close();
    }
    // The spell checking and the two-colour printer are the last two.
    EXPECT_GE(nodes, 12);
}

// Menu items no window belongs to are hidden and do nothing.
TEST_F(CommandWalk, ItemsWithoutAnActionAreHidden)
{
    auto form = Start();
    ASSERT_TRUE(form);
    for (const char *name : {"ProjectTBXItem", "Jobdaten1"}) {
        QAction *action = form->Action(QLatin1String(name));
        ASSERT_TRUE(action) << name;
        EXPECT_FALSE(action->isVisible()) << name;
        notifier.clear();
        action->trigger();
        EXPECT_EQ(notifier.count(), 0u) << name;
    }
}

TEST_F(CommandWalk, OptimizeCurvesJoinsTheMarkedPolyline)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // Two pieces 0.1 mm apart.
    auto line = std::make_unique<TBMObject>();
    line->Kind = ObjectKind::Polyline;
    line->Points = {{1000, 1000, 0}, {3000, 1000, 1}, {3010, 1000, 0}, {5000, 1000, 1}};
    line->XL = line->UXL = 1000;
    line->XR = line->UXR = 5000;
    line->YL = line->UYL = line->YR = line->UYR = 1000;
    line->Width = 4000;
    CurrentJob->AddObject(std::move(line));
    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkAll();
    OnModal<TOptimizeCurveDlg>([](TOptimizeCurveDlg *d) {
        d->AutoCloseCheckBox->setChecked(false);
        d->StartOptButton->click();
    });
    notifier.clear();
    form->RunCommand(QStringLiteral("OptimizeCurves"));
    EXPECT_EQ(notifier.count(), 0u);
    const TBMObject &o = CurrentJob->Items(1);
    ASSERT_EQ(o.Points.size(), 3u) << "the pen-up point of the second piece is dropped";
    EXPECT_EQ(o.Points[2].Flag, 1);
}

TEST_F(CommandWalk, StringResourceListsEveryTextByNumber)
{
    auto form = Start();
    ASSERT_TRUE(form);
    ResetTextList(TextList(), TTextListDefaults{});
    const int before = TextList().RowCount();
    form->RunCommand(QStringLiteral("StringResource"));
    TTextListGrid &grid = TextList();
    ASSERT_GT(grid.RowCount(), before + 1000);
    QMap<int, QString> listed;
    for (int r = before; r < grid.RowCount(); ++r)
        listed.insert(grid.Cell(1, r).toInt(), grid.Cell(2, r));
    EXPECT_EQ(listed.size(), grid.RowCount() - before) << "each number once";
    for (const int n : {1, 178, 5501, 27701})
        EXPECT_EQ(listed.value(n), Text(n)) << n;
    EXPECT_FALSE(listed.contains(0));
    EXPECT_FALSE(Text(90000).isEmpty());
    EXPECT_FALSE(listed.contains(90000)) << "numbers end at 40000";
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        EXPECT_FALSE(it.value().isEmpty()) << it.key();
}

// "&Schild": with SHOWMATERIALLAYOUTSETUP the material layout follows the
// plate dialog (also after Cancel); without it, nothing follows.
TEST_F(CommandWalk, PlateSettingsOpensTheMaterialLayoutWhenSwitchedOn)
{
    for (const bool on : {true, false}) {
        settings = "[PROGRAM]\r\nNEWDLG=0\r\nLANGUAGE=1\r\nSHOWMATERIALLAYOUTSETUP=" + QByteArray(on ? "1" : "0")
                   + "\r\n";
        auto form = Start();
        ASSERT_TRUE(form);
        {
            ModalCloser closer;
            form->Action(QStringLiteral("PlateSettingsMenuItem"))->trigger();
            ASSERT_FALSE(closer.Opened.isEmpty());
            EXPECT_EQ(closer.Opened.first(), QStringLiteral("PlateDialog"));
            if (on)
                EXPECT_TRUE(closer.Opened.size() >= 2 && closer.Opened.at(1) == QStringLiteral("PrinterLayoutDef"))
                    << closer.Opened.join(u' ').toStdString();
            else
                EXPECT_EQ(closer.Opened.size(), 1) << closer.Opened.join(u' ').toStdString();
        }
        form.reset();
        ShellHooks = TShellHooks{};
        ResetAllServices();
    }
}

} // namespace
} // namespace lx::test
