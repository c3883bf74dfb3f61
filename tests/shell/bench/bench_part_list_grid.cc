// The part-list tab's refill with 2,000 positions whose previews are
// already drawn: the grid rebuilt from the job and its visible rows painted.
// Beside it, two floors from the same run: the same workbook read alone,
// and the same 2,000 x 7 texts put into a fresh model with the visible
// previews drawn straight onto a picture of the grid's size. Prints the
// median of several runs; no test.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/part_list_rows.h"
#include "pdf/part_list_tools.h"
#include "platform/workbook_reader.h"
#include "settings/program_option.h"
#include "shell/main_window.h"
#include "shell/part_list_panel_view.h"
#include "shell/program_start_view.h"
#include "support/bench_program_folders.h"
#include "support/xlsx_test_workbook.h"

namespace {

// Sorts the times and takes the middle one; an even number of runs gives the upper of the two
// middle values, so 4 runs give the third smallest. runs must be at least 1, because an empty list
// has no element to return. The first run counts too, and the median keeps a slow one from
// mattering much.
double MedianSeconds(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QApplication is made, which picks its platform then. A value from the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and max raises that to 1, the least MedianSeconds
    // can work with.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const int positions = 2000;
    QTemporaryDir root;
    lx::bench::LayOutProgramFolders(root.path(), QStringLiteral(LUDEX_PROGRAM_DIR));
    std::unique_ptr<lx::TForm1> form = lx::StartProgram({QStringLiteral("ludex")});
    if (!form) {
        std::printf("the start stopped\n");
        return 1;
    }
    // The unique_ptr owns the form; if closing deleted it as well, it would be destroyed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    lx::TPartListPanel *panel = lx::PartListPanel(*form);
    if (!panel || !lx::CurrentJob) {
        std::printf("no part-list tab\n");
        return 1;
    }

    // Rows 0 to 8 form the head of the sheet, with texts in the third cell of rows 1, 4 and 5, and
    // the positions follow from index 9. Position 41, for example, becomes "41", "1", "2", "Schild
    // 41", "A", "", "S-41.pdf".
    std::vector<QStringList> rows(9);
    rows[1] = {"", "", "Liste Halle 3"};
    rows[4] = {"", "", "01.12.2026"};
    rows[5] = {"", "", "ABC"};
    for (int i = 1; i <= positions; ++i)
        rows.push_back({QString::number(i), QString::number(i % 40), "2", QStringLiteral("Schild %1").arg(i), "A", "",
                        QStringLiteral("S-%1.pdf").arg(i)});
    const QString book = root.filePath("ABC-01 Liste.xlsx");
    if (!lx::test::WriteTestWorkbook(book, rows)) {
        std::printf("cannot write the workbook\n");
        return 1;
    }
    lx::TPDFListTools tools;
    QString error;
    if (!tools.ImportPartListToJob(*lx::CurrentJob, book, &error)) {
        std::printf("import failed: %s\n", qPrintable(error));
        return 1;
    }
    // Previews as the renderer leaves them: 120 pixels high, kept in the job.
    QImage preview(85, 120, QImage::Format_RGB32);
    preview.fill(QColor(0, 120, 60));
    for (int i = 0; i < positions; ++i)
        lx::CurrentJob->SetPDFPreview(i, preview);

    // The tab alone, as the user sees it.
    panel->setParent(nullptr);
    panel->resize(1000, 700);
    panel->show();
    (void)QTest::qWaitForWindowExposed(panel);
    QWidget *viewport = panel->ObjectList->viewport();

    const double readOnly = MedianSeconds(runs, [&] {
        if (!lx::ReadFirstWorkbookSheet(book))
            std::printf("cannot read the workbook\n");
    });
    std::printf("part list of %d positions, previews cached, median of %d runs\n", positions, runs);
    std::printf("  reading the workbook alone (floor)               %8.4f s\n", readOnly);
    for (int mode : {1, 3}) {
        // Set before the measurements, and the same mode is passed to FillPartListRows, so the
        // grid and the floor work on the same order of rows.
        lx::ProgramOptions->PdfOptions.TABSORTMODE = std::uint8_t(mode);
        // grab paints the viewport at once, so the painting falls inside the measured time and is
        // not left to a later paint event.
        const double refill = MedianSeconds(runs, [&] {
            panel->RefreshPartList();
            (void)viewport->grab();
        });
        // The same texts and the visible previews, with nothing to look up.
        const lx::TPartListFill fill = lx::FillPartListRows(*lx::CurrentJob, mode);
        // The rows were fetched before this point, so the floor pays only for the model and the
        // drawing.
        const double straight = MedianSeconds(runs, [&] {
            QStandardItemModel model(0, 7);
            for (const lx::TPartListRow &row : fill.Rows) {
                QList<QStandardItem *> items;
                for (const QString &text :
                     {row.Done, row.Counts, row.Position, QString(), row.FileName, row.Text, row.ChangeKind})
                    items << new QStandardItem(text);
                // The model takes over the items and deletes them when it goes out of scope, so
                // freeing them is part of the measured time.
                model.appendRow(items);
            }
            QImage picture(viewport->size(), QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter p(&picture);
            const int x = panel->ObjectList->columnViewportPosition(3), w = panel->ObjectList->columnWidth(3);
            // Draws one preview per 50 pixels of height, so only as many as fit: 12 in a picture
            // 600 high. 85 x 120 scaled to a height of 50 is about 35 wide, hence the limit, and a
            // narrower column reduces it further.
            for (int y = 0; y < picture.height(); y += 50)
                p.drawImage(QRect(x, y, std::min(w, 35), 50), preview);
        });
        // Measured in runs of their own, so this figure and the next need not add up exactly with
        // the combined one above.
        const double refillOnly = MedianSeconds(runs, [&] { panel->RefreshPartList(); });
        const double rowsOnly = MedianSeconds(runs, [&] { (void)lx::FillPartListRows(*lx::CurrentJob, mode); });
        std::printf("  grid refill and paint, sort mode %d             %8.4f s\n", mode, refill);
        std::printf("    of which the refill                           %8.4f s\n", refillOnly);
        std::printf("    of which the rows from the job                %8.4f s\n", rowsOnly);
        std::printf("  the same texts and previews drawn straight (floor) %6.4f s\n", straight);
    }
    return 0;
}
