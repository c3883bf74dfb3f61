// The vectorizer: traced outlines of generated pictures, and the program
// run without its window writing the plot the Import dialog reads.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "i18n/language_text_store.h"
#include "outline_trace.h"
#include "settings/program_texts.h"
#include "support/hostile_files.h"
#include "vectorize_window.h"

namespace lx::vectorizer {
namespace {

// A new QImage has undefined pixels, so the fill is what makes it paper.
QImage Paper(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage BlackRectangle()
{
    QImage image = Paper(300, 200);
    // The unnamed painter ends with this statement, so the image is finished before it is
    // returned. The ink covers columns 50 to 249 and rows 40 to 139, which puts its outer edges at
    // 250 and 140.
    QPainter(&image).fillRect(QRect(50, 40, 200, 100), Qt::black);
    return image;
}

// QRectF::right() is left plus width, without the one-off of QRect, so 50 + 200 is compared as
// 250. Each edge may be off by one pixel.
void ExpectNear(const QRectF &got, const QRectF &want)
{
    EXPECT_NEAR(got.left(), want.left(), 1.0);
    EXPECT_NEAR(got.top(), want.top(), 1.0);
    EXPECT_NEAR(got.right(), want.right(), 1.0);
    EXPECT_NEAR(got.bottom(), want.bottom(), 1.0);
}

TEST(Vectorizer, RectangleAndRingOutlines)
{
    const auto rect = TraceOutlines(BlackRectangle(), 128);
    ASSERT_TRUE(rect);
    // Asserted, not just expected, because front() on an empty list would be undefined.
    ASSERT_EQ(rect->size(), 1u);
    EXPECT_EQ(rect->front().first(), rect->front().last()) << "closed";
    ExpectNear(rect->front().boundingRect(), QRectF(50, 40, 200, 100));

    QImage ring = Paper(200, 200);
    {
        // The inner block ends the painter before the ring is traced.
        QPainter p(&ring);
        // Smoothing gives the circles grey rims, so the threshold decides where the edge runs; it
        // stays within the pixel that ExpectNear allows.
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(100, 100), 80, 80);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(100, 100), 40, 40);
    }
    const auto outlines = TraceOutlines(ring, 128);
    ASSERT_TRUE(outlines);
    // The ring has two borders, the rim and the hole, and the hole is reported as an outline of
    // its own, after the rim.
    ASSERT_EQ(outlines->size(), 2u);
    for (const QPolygonF &o : *outlines)
        EXPECT_EQ(o.first(), o.last());
    // Radius 80 around 100 gives 20 to 180; the hole's radius 40 gives 60 to 140.
    ExpectNear((*outlines)[0].boundingRect(), QRectF(20, 20, 160, 160));
    ExpectNear((*outlines)[1].boundingRect(), QRectF(60, 60, 80, 80));

    // Nothing darker than the threshold: no outline.
    const auto none = TraceOutlines(Paper(50, 50), 128);
    // A picture without ink is a success with an empty list, which callers can tell from a failed
    // trace.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // A grey area counts as ink only below the threshold.
    QImage grey = Paper(60, 60);
    QPainter(&grey).fillRect(QRect(10, 10, 30, 30), QColor(150, 150, 150));
    // Grey 150 is not below 128, so it is paper; it is below 200, so the same square becomes ink.
    EXPECT_TRUE(TraceOutlines(grey, 128)->empty());
    EXPECT_EQ(TraceOutlines(grey, 200)->size(), 1u);
}

// The plot's pen positions, in plotter units.
std::vector<QPoint> PlotPoints(const QByteArray &plot)
{
    std::vector<QPoint> points;
    // Matches number pairs joined by a comma wherever they stand and skips the command letters, so
    // moves with the pen up count as well as drawn lines.
    static const QRegularExpression pair(QStringLiteral("(-?\\d+),(-?\\d+)"));
    auto it = pair.globalMatch(QString::fromLatin1(plot));
    while (it.hasNext()) {
        const auto m = it.next();
        points.emplace_back(m.captured(1).toInt(), m.captured(2).toInt());
    }
    return points;
}

// A pipe, a device or a picture of 64 GB is refused at once: an error
// naming it, no plot.
TEST(Vectorizer, PipesDevicesAndHugeFilesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto files = lx::test::MakeRefusedFiles(dir.path(), QStringLiteral("bild"), QStringLiteral("png"));
    lx::test::FifoWatchdog unblocker({files[0].Path});
    const QString plt = dir.filePath(QStringLiteral("out.plt"));
    for (const auto &f : files) {
        SCOPED_TRACE(f.Kind);
        QString error;
        EXPECT_FALSE(lx::test::RefusedAtOnce(f.Path, true, [&] { return TraceFileToPlot(f.Path, 128, plt, &error); }));
        EXPECT_TRUE(error.contains(f.Path)) << error.toStdString();
        // The sparse file is a regular one and fails on its size; the other kinds fail for not
        // being regular files.
        const char *why = std::string_view(f.Kind) == "sparse" ? "too large" : "not a regular file";
        EXPECT_TRUE(error.contains(QLatin1String(why))) << error.toStdString();
        // All rounds share this path, so a plot left by one would also show in the next.
        EXPECT_FALSE(QFile::exists(plt));
    }
}

TEST(Vectorizer, TraceWithoutTheWindowWritesThePlot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture = BlackRectangle();
    // At 40 plotter units per millimetre a metre has 40000, and 40000 / 4000 gives 10.
    picture.setDotsPerMeterX(4000); // 10 plotter units per pixel
    picture.setDotsPerMeterY(4000);
    const QString png = dir.filePath(QStringLiteral("rect.png"));
    ASSERT_TRUE(picture.save(png));
    const QString plt = dir.filePath(QStringLiteral("out.plt"));

    QProcess run;
    // The arguments go as a list without a shell, so a temporary path with spaces stays one
    // argument.
    run.start(QStringLiteral(LUDEX_VECTORIZER),
              {QStringLiteral("--trace"), png, QStringLiteral("--threshold"), QStringLiteral("128"),
               QStringLiteral("--out"), plt});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QFile file(plt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray plot = file.readAll();
    EXPECT_TRUE(plot.startsWith("IN;SP1;"));
    const std::vector<QPoint> points = PlotPoints(plot);
    // A rectangle needs at least its four corners; this also makes points.front() valid below.
    ASSERT_GE(points.size(), 4u);
    // A QRect one unit wide has right() equal to left(), so the united box ends exactly on the
    // largest coordinates. A rectangle of size zero would be ignored by the union.
    QRect bounds(points.front(), QSize(1, 1));
    for (const QPoint &p : points)
        bounds |= QRect(p, QSize(1, 1));
    // y counts upwards from the picture's bottom edge (200 pixels).
    EXPECT_NEAR(bounds.left() / 10.0, 50, 1.0);
    // Every pen position counts, so a stray move, say to the origin, would widen the box and fail
    // here.
    EXPECT_NEAR(bounds.right() / 10.0, 250, 1.0);
    // The upper edge at row 40 is plotted at y = (200 - 40) * 10 = 1600. That is the largest y and
    // so the QRect's bottom(): 200 - 160 = 40. The lower edge gives 600, its top(), and 200 - 60 =
    // 140.
    EXPECT_NEAR(200 - bounds.bottom() / 10.0, 40, 1.0);
    EXPECT_NEAR(200 - bounds.top() / 10.0, 140, 1.0);

    // A picture that cannot be read: an error, no plot.
    const QString none = dir.filePath(QStringLiteral("none.plt"));
    // The same QProcess can be started again because the first run has finished.
    run.start(QStringLiteral(LUDEX_VECTORIZER), {QStringLiteral("--trace"), dir.filePath(QStringLiteral("missing.png")),
                                                 QStringLiteral("--out"), none});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(none));
}

TEST(VectorizeWindow, ThresholdRetracesAndUseWritesThePlot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture = Paper(300, 200);
    {
        QPainter p(&picture);
        // The squares do not touch and differ in darkness, so the threshold can drop the grey one
        // and keep the black.
        p.fillRect(QRect(20, 20, 100, 100), QColor(100, 100, 100));
        p.fillRect(QRect(160, 60, 100, 100), Qt::black);
    }
    const QString png = dir.filePath(QStringLiteral("two.png"));
    ASSERT_TRUE(picture.save(png));
    const QString plot = dir.filePath(QStringLiteral("BRAKMEL.PLT"));
    TLanguagePropertyDialog &texts = LanguagePropertyDialog();
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    // Each language gets a window of its own, built after the switch, so its title is compared in
    // that language.
    for (int language : {test::GermanLanguage, 0}) {
        test::UseProgramLanguage(texts, language);
        TVectorizeWindow window(plot, [&texts](int n) { return texts.GetText(n); });
        EXPECT_EQ(window.windowTitle(), texts.GetText(268));
        EXPECT_FALSE(window.UseButton->isEnabled()) << "nothing to use yet";
        // A failed open must leave the window usable: the next call opens a good picture in the
        // same one.
        EXPECT_FALSE(window.OpenPicture(dir.filePath(QStringLiteral("missing.png"))));
        EXPECT_TRUE(window.Status->text().contains(QStringLiteral("missing.png")));
        ASSERT_TRUE(window.OpenPicture(png));
        EXPECT_EQ(window.Outlines().size(), 2u);
        // Outlines() is read straight after setValue, with no event loop in between, so the
        // retrace has to be done by the time the call returns.
        window.Threshold->setValue(80);
        EXPECT_EQ(window.Outlines().size(), 1u) << "grey 100 is paper below 80";
        window.Threshold->setValue(128);
        EXPECT_EQ(window.Outlines().size(), 2u);
        EXPECT_EQ(window.Status->text(), texts.GetText(35626).arg(2));
        window.show();
        // Screenshots are saved only when LUDEX_SHOT_DIR is set; a normal run writes none.
        if (!shots.isEmpty())
            window.grab().save(shots + (language ? QStringLiteral("/vectorize_de.png") : QStringLiteral("/vectorize_en.png")));
        ASSERT_TRUE(window.UseButton->isEnabled());
        window.UseButton->click();
        EXPECT_FALSE(window.isVisible());
        QFile file(plot);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Two rectangles with at least four corners each make eight points.
        EXPECT_GE(PlotPoints(file.readAll()).size(), 8u);
        // Removed so that the second language has to write its own plot and cannot pass on the
        // first one's.
        file.remove();
    }
    test::UseProgramLanguage(texts, 0);
}

// Escape closes the window as Cancel does, whatever part has the focus,
// and leaves no plot.
TEST(VectorizeWindow, EscapeClosesItWithoutAPlot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture = Paper(120, 80);
    QPainter(&picture).fillRect(QRect(20, 20, 40, 40), Qt::black);
    const QString png = dir.filePath(QStringLiteral("square.png"));
    ASSERT_TRUE(picture.save(png));
    const QString plot = dir.filePath(QStringLiteral("BRAKMEL.PLT"));
    TLanguagePropertyDialog &texts = LanguagePropertyDialog();
    TVectorizeWindow window(plot, [&texts](int n) { return texts.GetText(n); });
    ASSERT_TRUE(window.OpenPicture(png));
    // The casts give both widgets one pointer type, which the braced list needs.
    for (QWidget *focus : {static_cast<QWidget *>(window.Threshold), static_cast<QWidget *>(window.UseButton)}) {
        // Escape hid the window in the round before, so it is shown again; the picture stays open.
        window.show();
        window.activateWindow();
        // A widget gets the keyboard focus only in an active window, so setFocus has to wait for
        // this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        focus->setFocus();
        // The key goes to the native window, not to the widget, so Qt passes it to the focus
        // widget as it does a real key press.
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << focus->objectName().toStdString();
    }
    // A picture with an outline was open throughout, so a plot could have been written.
    EXPECT_FALSE(QFile::exists(plot));
}

} // namespace
} // namespace lx::vectorizer
