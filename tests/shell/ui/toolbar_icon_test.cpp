// Toolbar pictures are made when a button is first drawn; what shows must be
// what making them at once showed: the theme's picture, or the drawn tile
// when the picture cannot be read.
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QToolBar>

#include "shell_fixture.h"

using namespace lx;
using lx::test::ShellTest;

namespace {

struct IconCase {
    const char *what;
    QByteArray picture; // null: the shipped picture
    bool themed;
};

class ToolbarIconTest : public ShellTest, public ::testing::WithParamInterface<IconCase> {
protected:
    // The shipped icons in the program folder, with the save picture's
    // bytes replaced when given.
    void LayOutIcons(const QByteArray &savePicture)
    {
        const QDir built(QStringLiteral(LUDEX_PROGRAM_DIR "/icons"));
        ASSERT_TRUE(built.exists(QStringLiteral("document-save.svg")));
        icons = QDir(programDir).filePath(QStringLiteral("icons"));
        ASSERT_TRUE(QDir().mkpath(icons));
        for (const QString &file : built.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(built.filePath(file), QDir(icons).filePath(file)));
        if (!savePicture.isNull())
            Write(QDir(icons).filePath(QStringLiteral("document-save.svg")), savePicture);
    }

    static int OpaquePixels(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    }

    QString icons;
};

TEST_P(ToolbarIconTest, ButtonsShowTheThemePictureOrTheTileWhenItCannotBeRead)
{
    const IconCase &c = GetParam();
    LayOutIcons(c.picture);
    auto form = Start();
    ASSERT_TRUE(form);
    auto *save = form->findChild<QAction *>(QStringLiteral("SaveTBXItem"));
    ASSERT_TRUE(save);
    ASSERT_FALSE(save->icon().isNull());
    const QImage shown = save->icon().pixmap(QSize(22, 22)).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_GT(OpaquePixels(shown), 20) << "the button shows a picture";
    const QImage theme =
        QIcon(QDir(icons).filePath(QStringLiteral("document-save.svg"))).pixmap(QSize(22, 22)).toImage();
    if (c.themed)
        EXPECT_EQ(shown, theme);
    else
        EXPECT_TRUE(theme.isNull()) << "the picture cannot be read";
    // A button of a hidden toolbar gets its picture when it is asked for.
    int hidden = 0;
    for (QToolBar *toolbar : form->findChildren<QToolBar *>()) {
        if (toolbar->isVisible())
            continue;
        for (QAction *action : toolbar->actions())
            if (!action->isSeparator() && !action->icon().isNull()) {
                ++hidden;
                EXPECT_GT(OpaquePixels(action->icon().pixmap(QSize(22, 22)).toImage()), 20)
                    << action->objectName().toStdString();
            }
    }
    EXPECT_GT(hidden, 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ToolbarIconTest,
                         ::testing::Values(IconCase{"shipped", QByteArray(), true},
                                           IconCase{"damaged", QByteArray("<svg this is not"), false},
                                           IconCase{"empty", QByteArray(""), false}),
                         [](const auto &info) { return std::string(info.param.what); });

} // namespace
