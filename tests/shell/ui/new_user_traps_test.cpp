// Small traps a new user falls into on a fresh start, in English and
// German: rulers after the text list comes or goes, a height that is no
// number, where the object-properties window opens, and what the Import
// command's file dialog offers. With LUDEX_SHOT_DIR set, the windows are
// also saved there as pictures for looking at.
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTimer>

#include "editor/drawing_area_widget.h"
#include "editor/object_selection.h"
#include "editor/ruler_widget.h"
#include "import/import_filter.h"
#include "import/import_filter_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/print_layout_dialog.h"
#include "printers/full_screen_preview_window.h"
#include "render/screen_factors.h"
#include "support/time_bounds.h"
#include "settings/program_option.h"
#include "shell/open_dialog.h"
#include "shell/plate_dialog.h"
#include "shell_fixture.h"
#include "support/queued_events.h"

using namespace lx;
using lx::test::OnModal;

namespace {

void Shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// What the program queued (layouts, repaints, refreshes) has been done.
void Settle()
{
    EXPECT_TRUE(test::RunQueuedEvents());
}

// A fresh start from the shipped settings seed in the language of the
// parameter (1 English, 2 German).
class NewUserTraps : public test::ShippedStartTest, public ::testing::WithParamInterface<int> {
protected:
    std::unique_ptr<TForm1> FreshStart()
    {
        QFile seed(QDir(programDir).filePath(QStringLiteral("Default/Settings/Ludex.ini")));
        EXPECT_TRUE(seed.open(QIODevice::ReadOnly));
        // The material layout window that follows the plate dialog has tests of its own.
        Write(UserSettingsFile(), seed.readAll() + "\r\n[PROGRAM]\r\nSHOWMATERIALLAYOUTSETUP=0\r\nLANGUAGE="
                                      + QByteArray::number(GetParam()) + "\r\n");
        auto form = Launch();
        if (form) {
            form->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            Settle();
        }
        return form;
    }
    QString lang() const { return GetParam() == 2 ? QStringLiteral("de") : QStringLiteral("en"); }
};

// The ruler as last painted against the ruler the view asks for now.
void ExpectRulerFollows(TRulerWidget *painted, const char *which)
{
    SCOPED_TRACE(which);
    TRuler now(painted->Ruler().Orientation);
    TRulerView view = painted->ViewSource();
    view.PanelWidth = painted->width();
    view.PanelHeight = painted->height();
    SetUpRuler(now, view);
    EXPECT_DOUBLE_EQ(painted->Ruler().PixelsPerUnit, now.PixelsPerUnit);
    EXPECT_EQ(painted->Ruler().Offset, now.Offset);
}

// The empty job's plate in the full-screen preview has the colour the editor
// gives it; probes inside the plate, away from its outline and margin line.
TEST_P(NewUserTraps, ThePreviewShowsTheEmptyPlateInTheEditorsColour)
{
    auto form = FreshStart();
    ASSERT_TRUE(form);
    const QImage editor = SurfaceImage(*form);
    const TBMObject &plate = CurrentJob->Plate();
    const auto probes = [&](const QImage &image) {
        const int left = ScreenFactors.OriginX;
        const int top = ScreenFactors.OriginY;
        const int w = ModelToPixels(plate.Width);
        const int h = ModelToPixels(plate.Height);
        QList<QRgb> out;
        for (const QPointF f : {QPointF(0.5, 0.5), QPointF(0.25, 0.3), QPointF(0.8, 0.75)})
            out << image.pixel(left + int(w * f.x()), top + int(h * f.y()));
        return out;
    };
    const QList<QRgb> inEditor = probes(editor);
    ASSERT_EQ(inEditor.value(0), qRgb(255, 255, 255)) << "the editor's plate is white";

    form->RunCommand(QStringLiteral("Preview"));
    auto *preview = form->findChild<TFullScreenPreview *>(QStringLiteral("FullScreenPreview"));
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->Picture().isNull(); }, test::kWaitMs));
    Settle();
    // The preview's own fit of the plate, as it painted it.
    const QImage shown = PaintFullScreenPreview(preview->Picture().size());
    const TScreenFactors editorFit = ScreenFactors;
    ScreenFactors.FitPlateToScreen(plate.Width, plate.Height, shown.width(), shown.height());
    EXPECT_EQ(probes(shown), inEditor);
    ScreenFactors = editorFit;
    EXPECT_EQ(shown, preview->Picture());
    Shot(preview, QStringLiteral("preview_empty_") + lang());
    preview->CloseButton->click();
}

// On a machine whose only printer is the program's PDF printer, the fresh
// job's layout (borders 0) fits: a PDF page has no margin the device needs.
TEST_P(NewUserTraps, TheMaterialLayoutOnThePdfPrinterGivesNoMarginWarning)
{
    printers.names = {QString::fromLatin1(PdfPrinterName)};
    printers.defaultName = QString::fromLatin1(PdfPrinterName);
    auto form = FreshStart();
    ASSERT_TRUE(form);
    ASSERT_EQ(CurrentJob->PrinterLayout.BorderLeft, 0);
    QString warning;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *list = qobject_cast<TPlateDefErrorList *>(QApplication::activeModalWidget())) {
            warning = list->ErrorListMemo->toPlainText();
            Shot(list, QStringLiteral("plate_def_errors_") + lang());
            list->OKButton->click();
        }
    });
    watch.start();
    OnModal<TPrinterLayoutDef>([](TPrinterLayoutDef *dialog) { dialog->OKButton->click(); });
    form->RunCommand(QStringLiteral("MaterialLayout"));
    watch.stop();
    EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
}

TEST_P(NewUserTraps, RulersFollowTheSurfaceWhenTheTextListComesAndGoes)
{
    auto form = FreshStart();
    ASSERT_TRUE(form);
    TDrawingAreaWidget *area = form->DrawingArea();
    ASSERT_TRUE(area);
    auto *pages = form->Component(QStringLiteral("ListPageControl"));
    ASSERT_TRUE(pages);
    for (int round = 0; round < 2; ++round) {
        const bool shownBefore = qobject_cast<QWidget *>(pages)->isVisible();
        const double scaleBefore = ScreenFactors.ScaleFactor;
        form->RunCommand(QStringLiteral("TextContents"));
        Settle();
        ASSERT_NE(qobject_cast<QWidget *>(pages)->isVisible(), shownBefore);
        // The surface got narrower or wider and fitted the plate anew.
        ASSERT_NE(ScreenFactors.ScaleFactor, scaleBefore);
        ExpectRulerFollows(area->XRuler(), "horizontal");
        ExpectRulerFollows(area->YRuler(), "vertical");
    }
    Shot(form.get(), QStringLiteral("rulers_after_text_list_") + lang());
}

TEST_P(NewUserTraps, AHeightThatIsNoNumberIsNamedAndChangesNothing)
{
    auto form = FreshStart();
    ASSERT_TRUE(form);
    const std::int32_t width = CurrentJob->Plate().Width, height = CurrentJob->Plate().Height;
    bool stillOpen = false;
    OnModal<TPlateDialog>([&](TPlateDialog *dialog) {
        dialog->HoeheEdit->setFocus();
        dialog->HoeheEdit->selectAll();
        QTest::keyClicks(dialog->HoeheEdit, QStringLiteral("abc"));
        // Leaving the field keeps what was typed, so OK can name it.
        QTest::keyClick(dialog->HoeheEdit, Qt::Key_Tab);
        EXPECT_EQ(dialog->HoeheEdit->text(), QStringLiteral("abc"));
        dialog->OKButton->click();
        stillOpen = dialog->isVisible();
        Shot(dialog, QStringLiteral("plate_height_abc_") + lang());
        dialog->CancelButton->click();
    });
    form->Action(QStringLiteral("PlateSettingsMenuItem"))->trigger();
    EXPECT_TRUE(stillOpen) << "OK is refused";
    ASSERT_EQ(notifier.count(), 1u);
    const QString field = GetParam() == 2 ? QStringLiteral("Höhe") : QStringLiteral("Height");
    EXPECT_EQ(notifier.last().text.toStdString(), Text(97125).arg(field).toStdString());
    EXPECT_EQ(CurrentJob->Plate().Width, width);
    EXPECT_EQ(CurrentJob->Plate().Height, height);
}

TEST_P(NewUserTraps, ObjectPropertiesOpenBesideTheSurfaceNotOverTheMenus)
{
    auto form = FreshStart();
    ASSERT_TRUE(form);
    ASSERT_EQ(ProgramOptions->ObjPropWinX, 0) << "no place saved yet";
    ASSERT_EQ(ProgramOptions->ObjPropWinY, 0);
    auto *window = form->findChild<QWidget *>(QStringLiteral("ObjektSettings"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());
    QWidget *surface = form->DrawingArea()->Surface();
    const QRect surfaceRect(surface->mapToGlobal(QPoint(0, 0)), surface->size());
    const QRect menus(form->menuBar()->mapToGlobal(QPoint(0, 0)), form->menuBar()->size());
    const QRect at = window->frameGeometry();
    EXPECT_FALSE(at.intersects(menus)) << at.x() << "," << at.y();
    EXPECT_EQ(at.top(), surfaceRect.top());
    // Just right of the surface, or at the screen's right edge when the
    // screen ends before that.
    const QRect screen = form->screen()->availableGeometry();
    if (surfaceRect.right() + at.width() <= screen.right())
        EXPECT_EQ(at.left(), surfaceRect.right() + 1);
    else
        EXPECT_EQ(at.right(), screen.right());
    EXPECT_TRUE(at.intersects(surfaceRect) || at.left() == surfaceRect.right() + 1);

    // A place the user chose stays while the main window is resized.
    window->move(surfaceRect.left() + 40, surfaceRect.top() + 50);
    Settle();
    form->resize(form->width() - 100, form->height());
    Settle();
    EXPECT_EQ(window->pos(), QPoint(surfaceRect.left() + 40, surfaceRect.top() + 50));
    Shot(form.get(), QStringLiteral("object_properties_fresh_") + lang());
}

// Every kind of file the Import dialog reads, in the case a file from
// Windows may come in.
const char *const kReadable[] = {"a.plt", "B.PLT", "c.hpg", "D.HPG", "e.dxf", "F.DXF", "g.eps", "H.EPS", "i.fnt",
                                 "J.FNT", "k.ft9", "L.FT9", "m.bmp", "N.BMP", "o.jpg", "P.JPG", "q.wmf", "R.WMF"};

// The file names the real file dialog lists with the filter chosen, once
// it lists at least `least` of them: its model reads the folder from a
// thread of its own.
QStringList Listed(QFileDialog &dialog, const QString &filter, qsizetype least)
{
    dialog.selectNameFilter(filter);
    auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (!view)
        return {};
    QStringList names;
    const auto list = [&] {
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
        return names.size() >= least;
    };
    // The filter is applied in a few turns of the event loop.
    EXPECT_TRUE(lx::test::RunQueuedEvents());
    if (!QTest::qWaitFor(list, lx::test::kWaitMs))
        list();
    names.sort(Qt::CaseInsensitive);
    return names;
}

TEST_P(NewUserTraps, ImportDialogOffersEveryKindItReadsInAnyCase)
{
    auto form = FreshStart();
    ASSERT_TRUE(form);
    const QString folder = QDir(root.path()).filePath(QStringLiteral("import"));
    QStringList readable;
    for (const char *name : kReadable) {
        Write(QDir(folder).filePath(QLatin1String(name)), "x");
        readable << QLatin1String(name);
        EXPECT_NE(ImportKindOf(QLatin1String(name)), ImportFileKind::Unknown) << name;
    }
    Write(QDir(folder).filePath(QStringLiteral("notes.txt")), "x");
    readable.sort(Qt::CaseInsensitive);

    fileDialogs.cancel();
    form->RunCommand(QStringLiteral("Import"));
    ASSERT_EQ(fileDialogs.count(), 1u);
    TFileDialogRequest request = fileDialogs.last();
    request.InitialFolder = folder;
    QFileDialog dialog;
    PrepareFileDialog(dialog, request);
    const QStringList filters = dialog.nameFilters();
    ASSERT_GE(filters.size(), 3);
    dialog.show();
    // The first filter, chosen when the dialog opens: everything it reads.
    EXPECT_EQ(dialog.selectedNameFilter(), filters.first());
    EXPECT_EQ(Listed(dialog, filters.first(), readable.size()), readable) << filters.first().toStdString();
    Shot(&dialog, QStringLiteral("import_file_dialog_") + lang());
    // Each kind also has a filter of its own before "All files".
    QStringList byKind;
    for (int i = 1; i + 1 < filters.size(); ++i)
        byKind += Listed(dialog, filters.at(i), 0);
    byKind.sort(Qt::CaseInsensitive);
    EXPECT_EQ(byKind, readable);
    EXPECT_EQ(Listed(dialog, filters.last(), readable.size() + 1).size(), readable.size() + 1) << "all files";
}

TEST_P(NewUserTraps, AnUpperCaseHpgPlotImportsThroughTheDialog)
{
    auto form = FreshStart();
    ASSERT_TRUE(form);
    const QString plot = QDir(root.path()).filePath(QStringLiteral("TEIL.HPG"));
    Write(plot, "IN;PU0,0;PD1000,0,1000,1000;");
    const int before = CurrentJob->Count();
    fileDialogs.choose(plot);
    bool shown = false;
    OnModal<TImportFilterDialog>([&](TImportFilterDialog *dialog) {
        shown = true;
        Shot(dialog, QStringLiteral("import_hpg_") + lang());
        dialog->OKButton->click();
    });
    form->RunCommand(QStringLiteral("Import"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
    EXPECT_GT(CurrentJob->Count(), before);
}

INSTANTIATE_TEST_SUITE_P(Languages, NewUserTraps, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 2 ? "German" : "English"; });

} // namespace
