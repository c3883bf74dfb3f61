// The group label: caption, etched line beside it, no repaint for the same caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "platform/group_label_widget.h"
#include "support/time_bounds.h"

namespace lx {
namespace {

// Converts to one fixed pixel format, so that a pixel can be compared directly with the rgb()
// value of a palette colour.
QImage Grab(TGroupLabel &label)
{
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Row of the dark line, half the font height rounded down: a height of 13 gives row 6. The light
// line lies one row below.
int LineRow(const TGroupLabel &label)
{
    return label.fontMetrics().height() / 2;
}

TEST(GroupLabel, TheLineStartsBesideTheCaptionAndRunsToTheEdge)
{
    TGroupLabel label;
    label.resize(300, label.sizeHint().height());
    const QRgb dark = label.palette().color(QPalette::Dark).rgb();
    const QRgb light = label.palette().color(QPalette::Light).rgb();
    label.SetCaption(QStringLiteral("Ab"));
    const int shortStart = label.LineStart();
    QImage image = Grab(label);
    const int y = LineRow(label);
    EXPECT_EQ(image.pixel(shortStart, y), dark);
    EXPECT_EQ(image.pixel(299, y), dark);
    EXPECT_EQ(image.pixel(299, y + 1), light);
    EXPECT_NE(image.pixel(shortStart - 5, y), dark) << "a gap between caption and line";

    label.SetCaption(QStringLiteral("Abcdefghijklmnop"));
    const int longStart = label.LineStart();
    // Makes sure that the pixel checked next was part of the line under the short caption; only
    // then does its change prove that the line moved.
    ASSERT_GT(longStart - 5, shortStart);
    image = Grab(label);
    EXPECT_NE(image.pixel(longStart - 5, y), dark) << "the line moved right";
    EXPECT_EQ(image.pixel(longStart, y), dark);
}

TEST(GroupLabel, ACaptionWiderThanTheControlDrawsNoLine)
{
    TGroupLabel label;
    EXPECT_EQ(label.size(), QSize(64, 13));
    // Blanks take up width but draw nothing, so a dark pixel could only come from the line.
    label.SetCaption(QString(40, QLatin1Char(' ')));
    ASSERT_GE(label.LineStart(), label.width());
    const QImage image = Grab(label);
    const QRgb dark = label.palette().color(QPalette::Dark).rgb();
    for (int x = 0; x < label.width(); ++x)
        ASSERT_NE(image.pixel(x, LineRow(label)), dark) << x;
}

TEST(GroupLabel, TheSameCaptionCausesNoPaint)
{
    TGroupLabel label;
    label.resize(200, 20);
    label.SetCaption(QStringLiteral("Horizontal"));
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QApplication::processEvents();
    // Taken after the window is exposed and its queued events have run, so that a later paint can
    // only come from SetCaption.
    const int painted = label.PaintCount();
    ASSERT_GT(painted, 0);
    label.SetCaption(QStringLiteral("Horizontal"));
    // A repaint would merely be queued, so the events have to run before the count says anything.
    QApplication::processEvents();
    EXPECT_EQ(label.PaintCount(), painted);
    label.SetCaption(QStringLiteral("Vertikal"));
    // The counter-check: a different caption does paint, which shows that the counter works.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label.PaintCount() > painted; }, test::kWaitMs));
}

} // namespace
} // namespace lx
