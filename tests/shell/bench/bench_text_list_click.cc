// Time of a click on a text-list row with 100,000 rows: three variable
// texts of three columns each are filled from every row and the grid is
// repainted. Beside it, the same lines built by plain string joins from the
// same cells (no column lists, no field expansion, no repaint). Prints the
// median of several runs of each and the click over the join (goal: at
// most 2).
//
// With "--shots FOLDER" it also writes pictures of the panel (every cell
// kind), the column assignment dialog and the character map, in German and
// in English, into FOLDER.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "editor/editor_state.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "shell/main_window.h"
#include "shell/program_start_view.h"
#include "shell/startup_services.h"
#include "shell/text_list_panel_view.h"
#include "texts/char_map_widget.h"
#include "texts/column_assignment_dialog.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_grid_view.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_fill.h"
#include "support/bench_program_folders.h"

namespace {

// Takes the samples by value, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: of 4 samples it is index 2. The vector must not be empty, which
// main() ensures by making at least one run.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void FillRows(int rows)
{
    // Row 0 holds the column headers and column 0 the row numbers, so three data columns and rows
    // data rows need a size of 4 by rows + 1.
    lx::TTextListGrid &g = lx::TextList();
    g.SetSize(4, rows + 1);
    for (int c = 1; c <= 3; ++c)
        g.SetCell(c, 0, lx::DefaultColumnHeader(c));
    for (int r = 1; r <= rows; ++r) {
        g.SetCell(0, r, QString::number(r));
        g.SetCell(1, r, QStringLiteral("Name %1").arg(r));
        // The street repeats every 977 rows, so row 978 has "Street 1" again, while name and
        // number differ in every row.
        g.SetCell(2, r, QStringLiteral("Street %1").arg(r % 977));
        g.SetCell(3, r, QString::number(10000 + r));
    }
    lx::TLSaveList() = g;
}

// Adds a variable text whose Name is the column list to fill it from, in a box 8000 wide and 1500
// high starting at y. The job owns the object; the returned reference holds only as long as the
// job keeps it.
lx::TBMObject &AddVariableText(const QString &columns, int y)
{
    auto o = std::make_unique<lx::TBMObject>();
    o->Kind = lx::ObjectKind::DataHeader;
    o->TextFlags.Include(0);
    o->Name = columns;
    o->XL = 1000;
    o->YL = y;
    o->XR = 9000;
    o->YR = y + 1500;
    // Taken before the move below, after which o is null.
    lx::TBMObject &ref = *o;
    lx::CurrentJob->AddObject(std::move(o));
    return ref;
}

// Fills the list, clicks a row and saves four pictures whose names start with the language. It
// overwrites the text list and leaves the sample in it, so main() fills the list anew before
// measuring.
void Shots(lx::TForm1 &form, lx::TTextListView &grid, lx::TTextListPanel &panel, const QString &folder,
           const QString &language)
{
    using namespace lx;
    // A small list with every kind of cell the panel draws differently.
    TTextListGrid &g = TextList();
    // One number column plus five cell columns, and one header row plus the eight rows of the
    // table below.
    g.SetSize(6, 9);
    const char *cells[8][5] = {
        {":#moduleprinting", "", "", "", ""},
        {"Alpha", "@#TEXT0_Feld#@", "@+CCT1,007,1,3#@", "red#TC255;", "10"},
        {"Beta", "@#AT2#@", "plain", "white#TC16777215;", "12"},
        {":%cutlabel", "", "", "", ""},
        {"Gamma", "", "/tmp/file.pdf", "", "8"},
        {":#labelend", "", "", "", ""},
        {"Delta", "x", "y", "z", "9"},
        {":%nextjob", "", "", "", ""},
    };
    for (int c = 1; c <= 5; ++c)
        g.SetCell(c, 0, DefaultColumnHeader(c));
    g.SetCell(4, 0, QStringLiteral("Farbe#C65280@"));
    g.SetCell(5, 0, QStringLiteral("Len#P"));
    // The grid's data starts at row 1 and column 1 but the array at 0, hence the shift by one in
    // both indexes.
    for (int r = 1; r <= 8; ++r) {
        g.SetCell(0, r, QString::number(r));
        for (int c = 1; c <= 5; ++c)
            g.SetCell(c, r, QString::fromUtf8(cells[r - 1][c - 1]));
    }
    g.SetCell(0, 3, QStringLiteral("*3"));
    g.SetCell(0, 5, QStringLiteral("5#C10079487@"));
    g.SetCell(0, 7, QStringLiteral("7#JE@"));
    TLSaveList() = g;
    // Changed only after the assignment to TLSaveList(), which therefore took the default header
    // for column 1.
    g.SetCell(1, 0, QStringLiteral("*1 / A"));
    grid.SelectedHeaderColumn = 3;
    panel.Refresh();
    // A variable text on the plate, filled by a click on row 2.
    if (CurrentJob->Count() < 2) {
        TBMObject &text = AddVariableText(QStringLiteral("1,2"), 2000);
        text.AnchorX = text.XL;
        text.AnchorY = text.YL;
        CurrentJob->ShowTextFrames = 1;
    }
    // Model rows leave out the header, so model row 1 is list row 2. visualRect() answers in
    // viewport coordinates, which is why the click goes to the viewport and not to the grid
    // itself.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.visualRect(grid.model()->index(1, 1)).center());
    // Runs the event loop for a moment so that pending events and repaints are done before the
    // picture is taken.
    QTest::qWait(50);
    form.grab().save(QDir(folder).filePath(language + QStringLiteral("-window.png")));
    grid.parentWidget()->grab().save(QDir(folder).filePath(language + QStringLiteral("-panel.png")));

    form.RunCommand(QStringLiteral("CharMap"));
    QTest::qWait(50);
    panel.CharMap().CharMapCharGroupComboBox->setCurrentIndex(2);
    // The cell's position counted from 0x80: 0xC4 - 0x80 = 68. The next line splits it into column
    // and row by the model's width; with 16 columns, for instance, that would be column 4, row 4.
    const int at = 0xC4 - 0x80;
    panel.CharMap().CharClicked(at % panel.CharMap().Model->columnCount(), at / panel.CharMap().Model->columnCount(), false);
    QTest::qWait(50);
    grid.parentWidget()->grab().save(QDir(folder).filePath(language + QStringLiteral("-charmap.png")));
    form.RunCommand(QStringLiteral("CharMap"));

    TSelectLayoutOrder &dialog = panel.LayoutOrderDialog();
    // The panel hands out its dialog by reference, so this flag is turned back on after the
    // picture. The column and line break settings below are not put back here.
    dialog.Logic.ApplyToSelection = false;
    dialog.Logic.Settings.Columns = QStringLiteral("@Farbe,2}Nr. ");
    dialog.Logic.Settings.LineBreak = true;
    dialog.Logic.Settings.LineBreakText = QStringLiteral("\t\t");
    dialog.Prepare();
    dialog.show();
    QTest::qWait(50);
    dialog.grab().save(QDir(folder).filePath(language + QStringLiteral("-columns.png")));
    dialog.hide();
    dialog.Logic.ApplyToSelection = true;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, since that is when the platform plugin is
    // chosen. A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString shots;
    int runs = 7;
    // Whatever is not "--shots" with a folder after it is read as the number of runs. atoi() gives
    // 0 for text that is no number, and max() lifts that to 1, so each median has a sample.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--shots") == 0 && i + 1 < argc)
            shots = QString::fromLocal8Bit(argv[++i]);
        else
            runs = std::max(1, atoi(argv[i]));
    }

    // Declared before the form, so it is destroyed after it and the folders exist as long as the
    // window does. They must be laid out before StartProgram().
    QTemporaryDir root;
    lx::bench::LayOutProgramFolders(root.path(), QStringLiteral(LUDEX_PROGRAM_DIR));

    std::unique_ptr<lx::TForm1> form = lx::StartProgram({QStringLiteral("ludex")});
    if (!form) {
        std::printf("the start stopped\n");
        return 1;
    }
    // The unique_ptr owns the window. With delete-on-close left on, close() at the end would
    // delete it and reset() would then delete it a second time.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->resize(1500, 950);
    form->show();
    QTest::qWaitForWindowExposed(form.get());
    auto *grid = qobject_cast<lx::TTextListView *>(form->Component(QStringLiteral("TextList")));
    lx::TTextListPanel *panel = lx::TextListPanelOf(*form);
    if (!grid || !panel) {
        std::printf("no text-list panel\n");
        return 1;
    }
    form->RunCommand(QStringLiteral("TextContents"));
    QCoreApplication::processEvents();

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // German comes first, so English is the language left set for the measurement.
        for (int code : {2, 1}) {
            lx::LanguagePropertyDialog().Options().SetLanguageIndex(code == 2 ? 1 : 0);
            lx::LanguagePropertyDialog().ApplyLanguage();
            Shots(*form, *grid, *panel, shots, code == 2 ? QStringLiteral("de") : QStringLiteral("en"));
        }
        std::printf("pictures in %s\n", qPrintable(shots));
        std::fflush(stdout);
    }

    const int rows = 100000;
    FillRows(rows);
    // The boxes start 2000 apart and are 1500 high, so they do not overlap: 1000 to 2500, 3000 to
    // 4500, 5000 to 6500.
    lx::TBMObject *texts[3] = {&AddVariableText(QStringLiteral("1,2,3"), 1000),
                               &AddVariableText(QStringLiteral("3}Nr. ,1"), 3000),
                               &AddVariableText(QStringLiteral("@2 / B,3{ ."), 5000)};
    panel->Refresh();
    QCoreApplication::processEvents();

    std::vector<double> clicks;
    for (int i = 0; i < runs; ++i) {
        // Walks through the first 40 rows without clicking the same row twice in a row: 7919 % 40
        // is 39, so the rows are 1, 40, 39, 38 and so on.
        const int row = 1 + (i * 7919) % 40;
        // Looked up before the timer starts, so finding the cell is not counted.
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // repaint() paints at once, where update() would only queue the work and leave it outside
        // the measured time.
        grid->viewport()->repaint();
        clicks.push_back(t.nsecsElapsed() / 1e6);
        // Checked after the time is taken. A click that missed its row or filled nothing would
        // otherwise count as a very fast run.
        if (texts[0]->LineCount() != rows || lx::CurrentSignNumber != row) {
            std::printf("the click did not fill the texts (%d lines, sign %d)\n", texts[0]->LineCount(),
                        lx::CurrentSignNumber);
            return 1;
        }
    }

    // The filling alone, without the click and the repaints.
    std::vector<double> fills;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        lx::ApplyWholeTextListToJob();
        fills.push_back(t.nsecsElapsed() / 1e6);
    }

    // Baseline: the same cells joined into the same number of lines.
    std::vector<double> joins;
    const lx::TTextListGrid &g = lx::TextList();
    // Kept between runs, as the objects keep their lines.
    QStringList kept[3];
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        for (QStringList &lines : kept) {
            // Clearing lies inside the timed part, so from the second run on the release of the
            // old lines is counted too.
            lines.clear();
            lines.reserve(rows);
            for (int r = 1; r <= rows; ++r) {
                const QString a = g.Cell(1, r);
                const QString b = g.Cell(2, r);
                const QString c = g.Cell(3, r);
                QString line;
                // Room for the three cells and the two tabs, so the line does not have to grow
                // while it is joined.
                line.reserve(a.size() + b.size() + c.size() + 2);
                line += a;
                line += QLatin1Char('\t');
                line += b;
                line += QLatin1Char('\t');
                line += c;
                lines.append(std::move(line));
            }
            if (lines.size() != rows)
                return 1;
        }
        joins.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("row click, 3 variable texts x 3 columns from %d rows, grid repainted: median %.1f ms of %d runs "
                "(target under 200 ms)\n",
                rows, Median(clicks), runs);
    std::printf("of it the filling of the texts: median %.1f ms\n", Median(fills));
    std::printf("baseline, the same cells joined into the same lines: median %.1f ms\n", Median(joins));
    // A join time of 0 would make the ratios meaningless, so both are then printed as 0.00.
    const double join = Median(joins);
    std::printf("row click over the join: %.2f (goal: at most 2); the filling alone over the join: %.2f\n",
                join > 0 ? Median(clicks) / join : 0.0, join > 0 ? Median(fills) / join : 0.0);
    std::printf("line 1 of text 2: \"%s\"\n", qPrintable(texts[1]->GetLine(1)));
    lx::CurrentJob->Saved = 1;
    form->close();
    // The window goes before the services and message texts are reset, so its destruction can
    // still use them.
    form.reset();
    lx::ResetAllServices();
    lx::ResetMessageTexts();
    return 0;
}
