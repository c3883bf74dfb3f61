// What the start leaves undone until it is needed, and what it does once:
// the style's standard icons are made once per process, the drawing
// surface draws once it is shown, the hidden text list takes its font
// when first shown, its grid and the buttons of the toolbars hidden at
// start are made when first shown.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "i18n/language_text_store.h"
#include "settings/program_option.h"
#include "settings/configuration_dialog.h"
#include "shell/main_window_layout.h"
#include "shell/print_panel_view.h"
#include "printers/print_progress.h"
#include "printers/progress_dialog.h"
#include "shell/shared_icons_style_view.h"
#include "shell/text_list_panel_view.h"
#include "texts/text_list_grid_view.h"
#include "texts/text_list_grid.h"
#include "shell_fixture.h"
#include "support/time_bounds.h"

using namespace lx;

namespace {

// Adds nothing to the fixture but a suite name. A test that needs other settings must append them
// to settings before it calls Start(), because Start() writes them to Ludex.ini and launches at
// once.
class StartWorkTest : public lx::test::ShellTest {};

// Renders an icon to pixels, so that icons made by two separate styles can be compared by look.
// Their cache keys would differ even where the pictures match.
QImage IconPicture(const QIcon &icon)
{
    return icon.pixmap(16).toImage();
}

// Equal cache keys show that a second request gets the same icon back instead of a new one. Equal
// pixels show that sharing has not changed the picture.
TEST_F(StartWorkTest, StandardIconsAreMadeOncePerDirectionAndLookAsTheBaseStyleDrawsThem)
{
    auto form = Start();
    ASSERT_TRUE(form);
    QStyle *style = QApplication::style();
    ShareStandardIcons();
    EXPECT_EQ(QApplication::style(), style) << "a second call wraps the style again";
    // A plain style of the same name serves as the reference. The application never takes it over,
    // so the test owns it. The factory gives null for a name it does not know, hence the check
    // before its first use.
    const std::unique_ptr<QStyle> base(QStyleFactory::create(style->objectName()));
    ASSERT_TRUE(base) << style->objectName().toStdString();
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_ArrowForward, QStyle::SP_MessageBoxInformation}) {
        SCOPED_TRACE(int(which));
        const QIcon first = style->standardIcon(which);
        EXPECT_EQ(style->standardIcon(which).cacheKey(), first.cacheKey());
        EXPECT_EQ(IconPicture(first), IconPicture(base->standardIcon(which)));
        // The direction in the option selects the mirrored picture. Both directions are asked for
        // in turn, so a store keyed by the icon's number alone would hand back the left-to-right
        // one here.
        const QIcon mirrored = style->standardIcon(which, &rightToLeft);
        EXPECT_EQ(style->standardIcon(which, &rightToLeft).cacheKey(), mirrored.cacheKey());
        EXPECT_EQ(IconPicture(mirrored), IconPicture(base->standardIcon(which, &rightToLeft)));
    }
    // Shows that the direction matters for at least one icon. Without this the mirrored
    // comparisons above could pass with the same picture on both sides.
    EXPECT_NE(IconPicture(style->standardIcon(QStyle::SP_ArrowForward)),
              IconPicture(style->standardIcon(QStyle::SP_ArrowForward, &rightToLeft)));
}

TEST_F(StartWorkTest, TheSurfaceDrawsOnceShownAtItsShownSize)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->hide();
    TDrawingSurfaceWidget *surface = form->Zeichenflaeche();
    ASSERT_TRUE(surface);
    // A new size while hidden: a frame drawn before the show would have the old one, which the
    // size check further down would catch.
    form->resize(form->width() + 60, form->height() + 40);
    surface->Invalidate();
    // The drawing it queued has had its turn.
    QCoreApplication::sendPostedEvents();
    // Posted events and then whatever else is pending are run, so a drawing that did not wait for
    // the show would be finished before the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(surface->FrameValid()) << "hidden, it waits";
    form->show();
    // show() returns before the window is exposed, and the drawing comes later still, so both are
    // waited for with a time limit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface->FrameValid(); }, lx::test::kWaitMs));
    EXPECT_EQ(surface->Frame().size(), surface->size());
    // Drawn again at the same size, into the picture it kept.
    const uchar *shown = surface->Frame().constBits();
    ASSERT_TRUE(surface->RenderFrameNow());
    ASSERT_TRUE(surface->RenderFrameNow());
    // Only the addresses are compared; the old pointer is not read, as its buffer could be gone.
    // constBits() does not detach a shared image, so the check itself cannot cause a copy.
    EXPECT_EQ(surface->Frame().constBits(), shown);
}

TEST_F(StartWorkTest, TheHiddenTextListTakesItsFontWhenFirstShown)
{
    // The option keeps the leading @, but the widgets are expected to take the family without it.
    // The font need not be installed: QFont::family() returns the name asked for, not the font
    // found for it.
    settings += "[LAYOUTMODE]\r\nDISPLAYUNICODE=@Nowhere Sans\r\n";
    auto form = Start();
    ASSERT_TRUE(form);
    // Component() makes the grid on lookup without showing it, so its font can be read before the
    // first show. BuiltComponent() would still give null at this point.
    auto *grid = qobject_cast<QWidget *>(form->Component(QStringLiteral("TextList")));
    auto *cell = qobject_cast<QLineEdit *>(form->Component(QStringLiteral("TLCellContentEdit")));
    ASSERT_TRUE(grid && cell);
    ASSERT_EQ(ProgramOptions->DisplayUnicode, QStringLiteral("@Nowhere Sans"));
    ASSERT_FALSE(grid->isVisible()) << "the start shows no text list";
    EXPECT_NE(grid->font().family(), QStringLiteral("Nowhere Sans"));
    EXPECT_NE(cell->font().family(), QStringLiteral("Nowhere Sans"));

    form->Action(QStringLiteral("ShowTextListItem"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->font().family(), QStringLiteral("Nowhere Sans"));
    EXPECT_EQ(cell->font().family(), QStringLiteral("Nowhere Sans"));

    // Shown, a changed font applies at once.
    ProgramOptions->DisplayUnicode = QStringLiteral("DejaVu Serif");
    TextListPanelOf(*form)->ApplyTextFonts();
    EXPECT_EQ(grid->font().family(), QStringLiteral("DejaVu Serif"));
}

TEST_F(StartWorkTest, TheTextListGridIsMadeAndWiredWhenTheListIsFirstShown)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // BuiltComponent() only reports what exists. Component() or the panel's Grid() would make the
    // grid and spoil the check.
    EXPECT_EQ(form->BuiltComponent(QStringLiteral("TextList")), nullptr) << "the start makes no grid";
    // Searches all descendants by type, so a grid made but not registered under its name is found
    // too.
    EXPECT_TRUE(form->findChildren<TTextListView *>().isEmpty());

    form->Action(QStringLiteral("ShowTextListItem"))->trigger();
    QCoreApplication::processEvents();
    auto *grid = qobject_cast<TTextListView *>(form->BuiltComponent(QStringLiteral("TextList")));
    ASSERT_TRUE(grid);
    EXPECT_EQ(form->findChildren<TTextListView *>().size(), 1);
    // The panel and the component lookup must hand out the same grid, whichever is asked first.
    EXPECT_EQ(&TextListPanelOf(*form)->Grid(), grid);
    ASSERT_TRUE(grid->isVisible());
    // In its place: below the cell field, above the print pages, the
    // character-map button in its corner.
    auto *cell = qobject_cast<QWidget *>(form->Component(QStringLiteral("TLCellContentEdit")));
    auto *pages = qobject_cast<QWidget *>(form->Component(QStringLiteral("PrintOutputControl")));
    auto *charMap = qobject_cast<QWidget *>(form->Component(QStringLiteral("CharmapSpeedButton")));
    ASSERT_TRUE(cell && pages && charMap);
    // geometry() is relative to the parent, so this comparison holds only while the cell field and
    // the grid share one.
    EXPECT_LT(cell->geometry().bottom(), grid->geometry().top());
    // The pages stand in a scroller of their own: compared in the grid's parent.
    EXPECT_LT(grid->geometry().bottom(), pages->mapTo(grid->parentWidget(), QPoint(0, 0)).y());
    EXPECT_GE(grid->height(), 160);
    EXPECT_EQ(charMap->parentWidget(), grid);
    EXPECT_TRUE(charMap->isVisible());
    // Wired to the panel: its clicks, current cell and popup menu.
    EXPECT_TRUE(grid->Hooks.Clicked && grid->Hooks.CurrentChanged && grid->Hooks.PaintContext);
    // With this policy Qt emits customContextMenuRequested instead of handling the menu itself,
    // which lets the panel open its own popup.
    EXPECT_EQ(grid->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(StartWorkTest, BeforeItsGridIsMadeTheListStillFollowsItsCurrentRecord)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TTextListPanel *panel = TextListPanelOf(*form);
    ASSERT_TRUE(panel);
    TTextListGrid &list = TextList();
    // Three columns by five rows, with the column given first. Row 0 takes the headings and column
    // 0 stays unfilled, so the records are rows 1 to 4 in columns 1 and 2.
    list.SetSize(3, 5);
    for (int c = 1; c <= 2; ++c)
        list.SetCell(c, 0, QStringLiteral("Head%1").arg(c));
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 2; ++c)
            list.SetCell(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    // Column 2, row 3: the current record becomes 3 and the cell field shows r3c2, both without a
    // grid.
    list.SetCurrentCell(2, 3);
    panel->Refresh();
    ASSERT_EQ(form->BuiltComponent(QStringLiteral("TextList")), nullptr);
    EXPECT_EQ(CurrentSignNumber, 3);
    EXPECT_EQ(qobject_cast<QLineEdit *>(form->Component(QStringLiteral("TLCellContentEdit")))->text(),
              QStringLiteral("r3c2"));
    auto *names = qobject_cast<QComboBox *>(form->Component(QStringLiteral("TLColNamesComboBox")));
    ASSERT_TRUE(names);
    // Column 0 is not offered, so three columns give two names, and entry 1 is column 2, Head2.
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(1), QStringLiteral("Head2"));

    // Made by a lookup, the grid shows that cell; a later move is followed.
    TTextListView &grid = panel->Grid();
    // The view counts from 0 and leaves out the heading row and column 0, so list row 3 is index
    // row 2 and list column 2 is index column 1.
    EXPECT_EQ(grid.currentIndex().row() + 1, 3);
    EXPECT_EQ(grid.currentIndex().column() + 1, 2);
    EXPECT_FALSE(grid.isVisible());
    list.SetCurrentCell(1, 4);
    panel->Refresh();
    EXPECT_EQ(CurrentSignNumber, 4);
}

// The items a toolbar holds, in the component table's order.
QStringList TableItemsOf(const char *toolbar)
{
    QStringList names;
    // The parent may be null and is tested before it is compared. QLatin1String compares the
    // characters, where the bare pointers would compare addresses.
    for (const TComponentSpec &c : MainWindowComponents())
        if (c.parent && QLatin1String(c.parent) == QLatin1String(toolbar)
            && (c.kind == ComponentKind::Item || c.kind == ComponentKind::CheckItem))
            names << QLatin1String(c.name);
    return names;
}

TEST_F(StartWorkTest, AToolbarHiddenAtStartGetsItsButtonsWhenFirstShownAsTheyStandThen)
{
    auto form = Start();
    ASSERT_TRUE(form);
    QToolBar *fonts = form->Toolbar(QStringLiteral("FontToolbar"));
    ASSERT_TRUE(fonts);
    ASSERT_TRUE(fonts->isHidden());
    QAction *bold = form->Action(QStringLiteral("SM_BoldFontButton"));
    ASSERT_TRUE(bold);
    // The action exists from the start and can be changed; only its button is missing, for which
    // widgetForAction() returns null.
    EXPECT_EQ(fonts->widgetForAction(bold), nullptr) << "no button for a hidden toolbar at start";
    EXPECT_TRUE(fonts->actions().isEmpty());

    // Before it is shown: another language, and a state of its actions.
    LanguagePropertyDialog().SetLanguageChooser([](int) { return 1; });
    // The node's number shifts with the count of machines, so it is worked out from that count
    // rather than fixed.
    form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
    bold->setEnabled(false);
    const QString hint = bold->toolTip();
    // Ties the hint to the language now in force, so the later comparison with the button's tool
    // tip cannot pass on a text left from the start.
    ASSERT_EQ(hint, Text(830));

    form->Action(QStringLiteral("FontToolBarTBXItem"))->trigger();
    ASSERT_FALSE(fonts->isHidden());
    auto *button = qobject_cast<QToolButton *>(fonts->widgetForAction(bold));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), hint);
    QStringList shown;
    // Widgets placed in a toolbar have actions of their own without an object name. Skipping them
    // leaves the items, which can be compared with the table in order.
    for (QAction *action : fonts->actions())
        if (!action->objectName().isEmpty())
            shown << action->objectName();
    EXPECT_EQ(shown, TableItemsOf("FontToolbar"));
    auto *height = qobject_cast<QWidget *>(form->Component(QStringLiteral("SMFontHeight")));
    ASSERT_TRUE(height);
    EXPECT_EQ(height->parentWidget(), fonts);
    EXPECT_TRUE(height->isVisible());
    // Hidden and shown again, it keeps its one set of buttons.
    fonts->hide();
    fonts->show();
    // The four unnamed widget actions come on top of the named items. Filling the toolbar again on
    // the second show would raise the total.
    EXPECT_EQ(fonts->actions().size(), shown.size() + 4) << "its items and its four widgets";
}

TEST_F(StartWorkTest, AToolbarHiddenByTheTableButShownByTheSavedPositionsHasItsButtonsAtStart)
{
    // The saved section is named TOOLBARS followed directly by the toolbar's name. Its Visible=1
    // must win over the table, and DockedTo=Bottom gives the area checked below.
    settings += "[TOOLBARSCompactToolBar]\r\nVisible=1\r\nDockedTo=Bottom\r\nDockRow=0\r\nDockPos=0\r\n";
    auto form = Start();
    ASSERT_TRUE(form);
    QToolBar *compact = form->Toolbar(QStringLiteral("CompactToolBar"));
    ASSERT_TRUE(compact);
    EXPECT_FALSE(compact->isHidden());
    EXPECT_EQ(form->toolBarArea(compact), Qt::BottomToolBarArea);
    QStringList shown;
    for (QAction *action : compact->actions())
        if (qobject_cast<QToolButton *>(compact->widgetForAction(action)))
            shown << action->objectName();
    EXPECT_EQ(shown, TableItemsOf("CompactToolBar"));
}

// The output's progress window is made when a run first shows progress,
// as the window of the form, in the language of then.
TEST_F(StartWorkTest, TheProgressWindowIsMadeWhenARunFirstShowsProgress)
{
    auto form = Start();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->findChild<TProgressDlg *>(), nullptr);
    // Asking for the position or the cancel state, and closing, must all work before any run. They
    // answer 0 and false, and none of them makes the window.
    EXPECT_EQ(ProgressDlg().GetPosition(), 0);
    EXPECT_FALSE(ProgressDlg().CancelRequested());
    ProgressDlg().CloseProgress();
    EXPECT_EQ(form->findChild<TProgressDlg *>(), nullptr);

    ProgressDlg().Start(2, 10, QStringLiteral("Etiketten"), QStringLiteral("PDF"));
    auto *window = form->findChild<TProgressDlg *>();
    ASSERT_TRUE(window);
    // The window is found as a child of the form, so it is destroyed with the form at the latest.
    EXPECT_EQ(window, OutputProgressWindow());
    EXPECT_EQ(window->ProgressBar->maximum(), 10);
    EXPECT_EQ(ProgressDlg().GetPosition(), 2);
    EXPECT_EQ(window->HeadLineLabel->text(), QStringLiteral("Etiketten"));
    ProgressDlg().CloseProgress();
    // Closing leaves the window in place as the form's child, and no second one was made along the
    // way.
    EXPECT_EQ(form->findChildren<TProgressDlg *>().size(), 1);
}

} // namespace
