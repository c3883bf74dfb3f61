// Time of a print panel refresh (totals, sizes, device, counters) with a
// text list of 10,000 rows, beside one plain pass over the same cells (the
// floor: the refresh has to find the last data row). Prints the median of
// several runs of each.
//
// With "--shots FOLDER" it also writes pictures of each tab of the panel
// and of the output menu's machine menu, in German and in English.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_services.h"
#include "settings/program_option.h"
#include "shell/machine_menu_view.h"
#include "shell/main_window.h"
#include "shell/print_panel_view.h"
#include "shell/program_start_view.h"
#include "support/bench_program_folders.h"
#include "texts/text_list_grid.h"

namespace {

// Takes its own copy because sorting changes the order. The list must not be empty; an even count
// gives the upper of the two middle values.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Row 0 is left alone, hence one row more than asked for: 10 gives a grid of 11 rows, with 10001
// to 10010 in the third column of rows 1 to 10.
void FillRows(int rows)
{
    lx::TTextListGrid &g = lx::TextList();
    g.SetSize(3, rows + 1);
    for (int r = 1; r <= rows; ++r) {
        g.SetCell(0, r, QString::number(r));
        g.SetCell(1, r, QStringLiteral("Name %1").arg(r));
        g.SetCell(2, r, QString::number(10000 + r));
    }
}

void Shots(lx::TForm1 &form, const QString &folder, const QString &language)
{
    auto *tabs = qobject_cast<QTabWidget *>(form.Component(QStringLiteral("PrintOutputControl")));
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        // Hidden tabs are skipped but keep their index, so the numbers in the file names can have
        // gaps.
        if (!tabs->isTabVisible(i))
            continue;
        tabs->setCurrentIndex(i);
        // Lets the newly chosen tab handle its pending layout and show events before its picture
        // is taken.
        QCoreApplication::processEvents();
        const QString file = QDir(folder).filePath(QStringLiteral("print-panel-%1-%2.png").arg(language).arg(i));
        if (!tabs->grab().save(file))
            std::printf("could not write %s\n", qPrintable(file));
    }
    tabs->setCurrentIndex(0);
    auto *machines = qobject_cast<QAction *>(form.Component(QStringLiteral("TBSubmenuItem3")));
    if (machines && machines->menu()) {
        QMenu *menu = machines->menu();
        // popup returns at once, unlike exec, which would block until the menu closes. The short
        // wait gives it time to appear, and hiding it keeps it from staying open into the next
        // language.
        menu->popup(QPoint(20, 20));
        QTest::qWait(50);
        menu->grab().save(QDir(folder).filePath(QStringLiteral("machine-menu-%1.png").arg(language)));
        menu->hide();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString shots;
    int runs = 9;
    // --shots takes the next argument as its folder. Other arguments are read as the number of
    // runs, where the last one wins and text that is no number gives 1.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--shots") == 0 && i + 1 < argc)
            shots = QString::fromLocal8Bit(argv[++i]);
        else
            runs = std::max(1, atoi(argv[i]));
    }

    QTemporaryDir root;
    lx::bench::LayOutProgramFolders(root.path(), QStringLiteral(LUDEX_PROGRAM_DIR));
    std::unique_ptr<lx::TForm1> form = lx::StartProgram({QStringLiteral("ludex")});
    if (!form) {
        std::printf("the start stopped\n");
        return 1;
    }
    // The form belongs to the unique_ptr, so closing it must not delete it too.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->resize(1500, 950);
    form->show();
    QTest::qWaitForWindowExposed(form.get());
    // The cast gives null both when no panel is set and when it is of another type, so one check
    // covers both.
    auto *panel = dynamic_cast<lx::TPrintPanelView *>(lx::OutputServices().Panel);
    if (!panel) {
        std::printf("no print panel\n");
        return 1;
    }
    // 3 x 4 labels of 30 x 20 mm on 90 x 80 mm.
    lx::TBMJob &job = *lx::CurrentJob;
    // Lengths are in hundredths of a millimetre: 9000 / 3000 = 3 labels across and 8000 / 2000 = 4
    // down. This fits exactly, so the borders below have to be 0.
    job.Plate().Width = job.Plate().XR = 3000;
    job.Plate().Height = job.Plate().YR = 2000;
    job.PrinterLayout.MaterialWidth = 9000;
    job.PrinterLayout.MaterialLength = 8000;
    job.PrinterLayout.BorderLeft = job.PrinterLayout.BorderTop = 0;
    job.PrinterLayout.BorderRight = job.PrinterLayout.BorderBottom = 0;
    lx::ProgramOptions->CopyCount = 2;

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        form->RunCommand(QStringLiteral("TextContents"));
        QCoreApplication::processEvents();
        FillRows(10);
        // front() on an empty list is undefined, so a default block stands in. It is a copy, so
        // the push_back calls below cannot invalidate it.
        lx::TMachineConfigBlock network = lx::ProgramOptions->MachineList.empty() ? lx::TMachineConfigBlock()
                                                                                : lx::ProgramOptions->MachineList.front();
        network.Name = QStringLiteral("LX Engraver Pro");
        network.UseNetwork = true;
        // Starts as a copy of the network machine, so UseNetwork has to be switched off again.
        lx::TMachineConfigBlock file = network;
        file.Name = QStringLiteral("LS 300");
        file.UseNetwork = false;
        file.SendToFile = true;
        lx::ProgramOptions->MachineList.push_back(network);
        lx::ProgramOptions->MachineList.push_back(file);
        // Has to follow the two additions, so that the menu in the pictures is built from the
        // extended list.
        lx::RebuildMachineMenu(*form);
        // Code 2 selects language index 1 for the "de" pictures and code 1 index 0 for "en".
        // English comes last, so the timing below runs in English after taking pictures too.
        for (int code : {2, 1}) {
            lx::LanguagePropertyDialog().Options().SetLanguageIndex(code == 2 ? 1 : 0);
            lx::LanguagePropertyDialog().ApplyLanguage();
            Shots(*form, shots, code == 2 ? QStringLiteral("de") : QStringLiteral("en"));
        }
        std::printf("pictures in %s\n", qPrintable(shots));
        std::fflush(stdout);
    }

    const int rows = 10000;
    // Needed after the pictures as well, which leave just 10 rows in the list.
    FillRows(rows);
    std::vector<double> refresh, pass;
    // Being volatile, it forces the count to be really used; otherwise the compiler could drop the
    // whole pass and the floor would measure nothing.
    volatile int sink = 0;
    // Refresh and pass take turns within each round, so a change in the machine's load affects
    // both alike.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        panel->UpdatePrintPanel();
        refresh.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        const lx::TTextListGrid &g = lx::TextList();
        int filled = 0;
        // Leaves a row at its first filled cell. FillRows puts a number in column 0 of each data
        // row, so the pass looks at one cell per row, 10,000 in all.
        for (int r = 1; r < g.RowCount(); ++r)
            for (int c = 0; c < g.ColCount(); ++c)
                if (!g.Cell(c, r).isEmpty()) {
                    ++filled;
                    break;
                }
        sink = sink + filled;
        pass.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("print panel refresh, %d rows: %.3f ms (median of %d)\n", rows, Median(refresh), runs);
    std::printf("one pass over the cells:        %.3f ms (median of %d)\n", Median(pass), runs);
    return 0;
}
