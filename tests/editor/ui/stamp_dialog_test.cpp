// "Stempel erstellen": the track bar and its position label, the relief on
// the marked picture from the button, and pictures of the window and of
// the monochrome question in both languages (with LUDEX_SHOT_DIR set).
#include "editor/stamp_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "editor/editor_state.h"
#include "editor/editor_test_job.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_box_notifier_widget.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Checks the stamp dialog by working its real controls on a picture object in a fresh editor job.
// The fixture sets up the job and German texts first, because the dialogs are built inside the
// tests and their captions are compared. One test moves the track bar, clicks the button and reads
// the resulting pixels straight from the job's picture, then clicks again with nothing marked. The
// other saves pictures per language and answers the modal question from a timer.
class StampDialog : public ::testing::Test {
protected:
    ScriptedNotifier notifier;

    void SetUp() override
    {
        NewEditor();
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    }
    void TearDown() override
    {
        // Language 0 is the one the picture test saves as English. Putting it back keeps German
        // from leaking into later tests in the same process.
        UseProgramLanguage(LanguagePropertyDialog(), 0);
        ResetEditor();
    }

    TBMObject &AddPicture(const QImage &bitmap)
    {
        // The object starts as a plain rectangle and becomes a picture by changing its kind. The
        // mark is set directly on it, without going through ObjectSelection.
        TBMObject &o = AddRect(1000, 1000, 3000, 2000);
        o.Kind = ObjectKind::Picture;
        o.Bitmap = bitmap;
        o.Marked = 1;
        return o;
    }
};

QImage WhiteDotOnBlack()
{
    QImage image(21, 21, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The dot sits in the exact centre with ten black pixels on each side, so a slope of a few
    // pixels never reaches the border.
    image.setPixel(10, 10, qRgb(255, 255, 255));
    return image;
}

TEST_F(StampDialog, TrackBarStartsAtTenAndTheButtonBuildsTheRelief)
{
    TBMObject &picture = AddPicture(WhiteDotOnBlack());
    TCreateStamp dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Stempel erstellen"));
    EXPECT_EQ(dialog.Stamp_Res->minimum(), 0);
    EXPECT_EQ(dialog.Stamp_Res->maximum(), 100);
    EXPECT_EQ(dialog.Stamp_Res->tickInterval(), 10);
    EXPECT_EQ(dialog.Stamp_Res->value(), 10);
    EXPECT_EQ(dialog.Steigung->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.SteepLabel->text(), QStringLiteral("Steil"));
    EXPECT_EQ(dialog.FlatLabel->text(), QStringLiteral("Flach"));

    int repaints = 0;
    dialog.OnPictureChanged = [&] { ++repaints; };
    dialog.Stamp_Res->setValue(4);
    EXPECT_EQ(dialog.Steigung->text(), QStringLiteral("4"));
    dialog.Stamp_Button->click();
    // Position 4: half width 2, steps of 63.
    EXPECT_EQ(qRed(picture.Bitmap.pixel(11, 10)), 192);
    // Two steps away from the white dot: 255 - 2 * 63 = 129.
    EXPECT_EQ(qRed(picture.Bitmap.pixel(12, 10)), 129);
    // The third pixel lies outside the half width of 2 and keeps the black background.
    EXPECT_EQ(qRed(picture.Bitmap.pixel(13, 10)), 0);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(notifier.count(), 0u);

    // Nothing marked: the message, no repaint.
    ObjectSelection->UnmarkAll();
    dialog.Stamp_Button->click();
    EXPECT_EQ(repaints, 1);
    // Stops here if no message came, since the next lines read the last one.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, LanguagePropertyDialog().GetText(45072));
    EXPECT_TRUE(notifier.last().text.startsWith(QStringLiteral("Es ist kein Bild markiert")));
}

TEST_F(StampDialog, PicturesInBothLanguages)
{
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    QImage mono(16, 16, QImage::Format_Mono);
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(255, 255, 255));
    mono.fill(0);
    AddPicture(mono);
    MessageBoxNotifier boxes;
    // Replaces the fixture's notifier so that a real message box opens. It is declared after boxes
    // and therefore goes first, never outliving what it points to.
    ScopedNotifier use(&boxes);
    for (int language : {GermanLanguage, 0}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        const QString suffix = language == GermanLanguage ? QStringLiteral("_de.png") : QStringLiteral("_en.png");
        TCreateStamp dialog;
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(shots + QStringLiteral("/stamp") + suffix);
        // The box is taken once it is open.
        QTimer look;
        // The click below does not return while the modal box is open, so the box must be handled
        // from inside its own event loop. The timer keeps trying every 10 ms until a box is the
        // active modal widget.
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Stopping only when a box was found makes the timer's state the proof that is
                // checked after the click.
                look.stop();
                box->grab().save(shots + QStringLiteral("/stamp_monochrome") + suffix);
                // Closing the box lets the blocked click return.
                box->reject();
            }
        });
        look.start();
        dialog.Stamp_Button->click();
        EXPECT_FALSE(look.isActive()) << "no box for the monochrome picture";
    }
}

} // namespace
} // namespace lx::test
