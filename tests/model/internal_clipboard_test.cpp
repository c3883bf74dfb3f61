/*
 * Checks that clearing the clipboard destroys the objects it owns, and that ResetProgramState
 * empties both owning globals, clears the busy flag and puts BUILD-408 back as the version tag.
 */
#include "model/internal_clipboard.h"
#include "model/program_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lx;

TEST(Clipboard, ClearFreesEveryObjectHeld)
{
    TInternalClipboard clipboard;
    clipboard.Clear(); // empty: nothing to do
    EXPECT_EQ(clipboard.Count(), 0);

    QImage picture(2, 2, QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i) {
        auto copy = std::make_unique<TBMObject>();
        // QImage shares its pixels by reference count, so each copy adds a holder. isDetached
        // turns true again only once those holders are gone, which a count of 0 alone would not
        // prove.
        copy->Bitmap = picture;
        clipboard.Add(std::move(copy));
    }
    EXPECT_EQ(clipboard.Count(), 3);
    EXPECT_FALSE(picture.isDetached());

    clipboard.Clear();
    EXPECT_EQ(clipboard.Count(), 0);
    EXPECT_TRUE(clipboard.Empty());
    EXPECT_TRUE(picture.isDetached()); // no copy holds the picture any more
    EXPECT_THROW(clipboard.Items(0), std::out_of_range);
}

TEST(Clipboard, ProgramStateResetReleasesTheGlobals)
{
    InternalClipboard = std::make_unique<TInternalClipboard>();
    InternalClipboard->Add(std::make_unique<TBMObject>());
    DefaultObject = std::make_unique<TBMObject>();
    EditorBusy = true;
    CurrentVersionTag = QStringLiteral("V1.0/GD115");
    ResetProgramState();
    EXPECT_FALSE(InternalClipboard);
    EXPECT_FALSE(DefaultObject);
    EXPECT_FALSE(EditorBusy);
    EXPECT_EQ(CurrentVersionTag, "LUDEX/BM3.0/BUILD-408");
}
