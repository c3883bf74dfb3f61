// What the start leaves undone until it is needed, and what it does once:
// the style's standard icons are made once per process, the drawing
// surface draws once it is shown, and the hidden text list takes its font
// when first shown.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>

#include "editor/drawing_surface_widget.h"
#include "settings/program_option.h"
#include "shell/shared_icons_style_view.h"
#include "shell/text_list_panel_view.h"
#include "shell_fixture.h"

using namespace lx;

namespace {

class StartWorkTest : public lx::test::ShellTest {};

QImage IconPicture(const QIcon &icon)
{
    return icon.pixmap(16).toImage();
}

TEST_F(StartWorkTest, StandardIconsAreMadeOncePerDirectionAndLookAsTheBaseStyleDrawsThem)
{
    auto form = Start();
    ASSERT_TRUE(form);
    QStyle *style = QApplication::style();
    ShareStandardIcons();
    EXPECT_EQ(QApplication::style(), style) << "a second call wraps the style again";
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
        const QIcon mirrored = style->standardIcon(which, &rightToLeft);
        EXPECT_EQ(style->standardIcon(which, &rightToLeft).cacheKey(), mirrored.cacheKey());
        EXPECT_EQ(IconPicture(mirrored), IconPicture(base->standardIcon(which, &rightToLeft)));
    }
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
    form->resize(form->width() + 60, form->height() + 40);
    surface->Invalidate();
    QTest::qWait(30);
    EXPECT_FALSE(surface->FrameValid()) << "hidden, it waits";
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (int i = 0; i < 50 && !surface->FrameValid(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(surface->FrameValid());
    EXPECT_EQ(surface->Frame().size(), surface->size());
    // Drawn again at the same size, into the picture it kept.
    const uchar *shown = surface->Frame().constBits();
    ASSERT_TRUE(surface->RenderFrameNow());
    ASSERT_TRUE(surface->RenderFrameNow());
    EXPECT_EQ(surface->Frame().constBits(), shown);
}

TEST_F(StartWorkTest, TheHiddenTextListTakesItsFontWhenFirstShown)
{
    settings += "[LAYOUTMODE]\r\nDISPLAYUNICODE=@Nowhere Sans\r\n";
    auto form = Start();
    ASSERT_TRUE(form);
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

} // namespace
