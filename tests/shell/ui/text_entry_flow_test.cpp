/*
 * Runs the fixed-text tool end to end: a drag on the drawing surface opens the modal text entry
 * window, and what is confirmed or cancelled there is checked in the current job and in the
 * surface's pixels. The window blocks the call that opens it, so each test first queues a zero
 * timer that works the window from inside its own event loop. The helpers read the global job,
 * where a text is one data header plus one character object per letter, tied by a group number.
 */
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_window.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "shell/object_properties_view.h"
#include "shell_fixture.h"
#include "settings/program_option.h"
#include "texts/text_entry_dialog.h"
#include "support/queued_events.h"

namespace lx::test {
namespace {

// The characters come in job order, which the layout checks below index as reading order. The
// pointers refer to the job's own objects, so collect them again after an edit.
std::vector<TBMObject *> TextCharacters(std::int32_t group)
{
    std::vector<TBMObject *> out;
    // Starts at 1, so item 0 is never taken for part of a text.
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::Character && CurrentJob->Items(i).Group == group)
            out.push_back(&CurrentJob->Items(i));
    return out;
}

TBMObject *FirstTextHeader()
{
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
            return &CurrentJob->Items(i);
    return nullptr;
}

// When the text entry window is open: types the lines and presses OK.
void TypeAndConfirm(const QString &text, bool *seen, QString *shownText = nullptr)
{
    // Must be queued before the action that opens the window, since that action does not return
    // until the window closes. The pointers are captured as they are, so their targets must still
    // be alive when the timer fires.
    QTimer::singleShot(0, [text, seen, shownText] {
        TTexteingabe &dialog = TexteingabeDialog();
        *seen = dialog.isVisible();
        // Read before the memo is overwritten, so the caller gets what the window offered.
        if (shownText)
            *shownText = dialog.TextEingabeMemo->toPlainText();
        dialog.TextEingabeMemo->setPlainText(text);
        dialog.OKButton->click();
    });
}

TEST_F(ShellTest, FixedTextToolMakesTheTextAndTheEditButtonChangesIt)
{
    // The engraving fonts the build made; objects drawn with their line colour.
    settings.prepend("QUVIAN=" + QByteArray(LUDEX_PROGRAM_DIR) + "/fonts\r\n");
    settings.append("[COLORPROP]\r\nUSEBORDERCOL=1\r\n");
    auto form = Start();
    ASSERT_TRUE(form);
    TDrawingSurfaceWidget *surface = form->Zeichenflaeche();
    ASSERT_TRUE(surface);
    TSurfaceTools &tools = surface->Tools();
    const int before = CurrentJob->Count();
    form->RepaintSurface();
    QCoreApplication::processEvents();
    const QImage empty = surface->grab().toImage();
    tools.ChooseTool(Tool::FixedText, false);

    bool seen = false;
    TypeAndConfirm(QStringLiteral("AB\nCD"), &seen);
    // The button state holds the left button during press and move and nothing at release.
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, 100, 100);
    tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, 400, 250);
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, 400, 250);
    EXPECT_TRUE(seen) << "the tool opens the text entry window";
    EXPECT_FALSE(TexteingabeDialog().isVisible());

    TBMObject *header = FirstTextHeader();
    ASSERT_TRUE(header);
    // One header and four characters, 1 + 4 = 5; the line break makes no object.
    EXPECT_EQ(CurrentJob->Count(), before + 5);
    EXPECT_EQ(header->Lines, (QStringList{"AB", "CD"}));
    const std::int32_t group = header->Group;
    auto chars = TextCharacters(group);
    // Stops here on a wrong count, because the indexes below would run past the end.
    ASSERT_EQ(chars.size(), 4u);
    // Laid out: side by side on a line, the second line below.
    EXPECT_LT(chars[0]->XL, chars[1]->XL);
    // Index 2 is C, the first letter of the second line; YL grows downwards.
    EXPECT_GT(chars[2]->YL, chars[0]->YL);
    // Drawn on the surface: its picture changed (unmarked, so no handles).
    ObjectSelection->UnmarkAll();
    form->RepaintSurface();
    // Kerned texts are drawn by a second paint that the first one asks for.
    EXPECT_TRUE(RunQueuedEvents());
    const QImage after = surface->grab().toImage();
    // The loop takes its bounds from one picture and reads both, so the sizes must match.
    ASSERT_EQ(after.size(), empty.size());
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            changed += after.pixel(x, y) != empty.pixel(x, y);
    EXPECT_GT(changed, 20);

    // Edited again from the object-properties window: the memo shows the text.
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    tools.ChooseTool(Tool::Mark, false);
    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkGroup(group);
    properties->Refresh(true);
    QString shown;
    // Cleared, or the true left by the first opening would pass the check below.
    seen = false;
    TypeAndConfirm(QStringLiteral("XYZ"), &seen, &shown);
    properties->EditButton->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(shown, QStringLiteral("AB\nCD"));
    // Looked up again rather than reusing the old pointer, as the edit may replace the objects.
    header = FirstTextHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Lines, QStringList{"XYZ"});
    // Finding exactly three under the old number shows that the text kept its group and that none
    // of A to D remain in it.
    chars = TextCharacters(group);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_LT(chars[0]->XL, chars[1]->XL);
    EXPECT_LT(chars[1]->XL, chars[2]->XL);

    const QString shots = qEnvironmentVariable("LUDEX_WINDOW_SHOTS");
    if (!shots.isEmpty()) {
        form->resize(1400, 900);
        form->RepaintSurface();
        QCoreApplication::processEvents();
        form->grab().save(QDir(shots).filePath(QStringLiteral("main-window-text.png")));
    }
}

// A graphic field picks its file through the program's file dialogs, in
// the graphics folder.
TEST_F(ShellTest, GraphicFieldFileComesFromTheFileDialogs)
{
    auto form = Start();
    ASSERT_TRUE(form);
    ProgramOptions->DirGraphics = QDir(root.path()).filePath(QStringLiteral("graphics"));
    fileDialogs.choose(QStringLiteral("/pictures/logo.png"));
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::FixedText, false);
    QStringList memo;
    // Capturing by reference works because the locals outlive the mouse calls during which this
    // runs.
    QTimer::singleShot(0, [&] {
        TTexteingabe &dialog = TexteingabeDialog();
        const QString shots = qEnvironmentVariable("LUDEX_WINDOW_SHOTS");
        if (!shots.isEmpty()) {
            dialog.TextEingabeMemo->setPlainText(QStringLiteral("Raum 101\nBüro"));
            QCoreApplication::processEvents();
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("text-entry-shell.png")));
        }
        dialog.AJGraphicButton->click();
        dialog.FileAJButton->click();
        // Taken before Cancel, while the window still holds the entry.
        memo = dialog.MemoLines();
        dialog.CancelButton->click();
    });
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, 100, 100);
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, 300, 200);
    // Exactly one file dialog must have been asked for before last() is read.
    ASSERT_EQ(fileDialogs.count(), 1u);
    EXPECT_EQ(fileDialogs.last().Filter, Text(16005));
    EXPECT_EQ(fileDialogs.last().InitialFolder, ProgramOptions->DirGraphics);
    ASSERT_FALSE(memo.isEmpty());
    EXPECT_EQ(memo.first(), QStringLiteral("/pictures/logo.png"));
    EXPECT_FALSE(FirstTextHeader()) << "Cancel makes nothing";
}

} // namespace
} // namespace lx::test
