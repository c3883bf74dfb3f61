// "Kennwort" (JobPassword): the job lock from the toolbar, and what a locked
// job refuses.
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/job_password_dialog.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_window.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "shell/object_properties_view.h"
#include "shell_fixture.h"
#include "texts/text_entry_dialog.h"

namespace lx::test {
namespace {

// Starts at 1 because item 0 is the plate. The result belongs to the job and is null if there is
// no such object.
TBMObject *FirstTextHeader()
{
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
            return &CurrentJob->Items(i);
    return nullptr;
}

// Must be called before the step that opens the text entry: the zero timer fires once the dialog's
// event loop runs. The text is captured by value because the caller's string may be gone by then.
void TypeAndConfirm(const QString &text)
{
    QTimer::singleShot(0, [text] {
        TTexteingabe &dialog = TexteingabeDialog();
        dialog.TextEingabeMemo->setPlainText(text);
        dialog.OKButton->click();
    });
}

TEST_F(ShellTest, TheJobLockFromTheToolbarKeepsTheJobAsItIs)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::FixedText, false);
    TypeAndConfirm(QStringLiteral("AB"));
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, 100, 100);
    tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, 400, 250);
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, 400, 250);
    TBMObject *header = FirstTextHeader();
    ASSERT_TRUE(header);
    // The group number is kept because it can still find the text later, when the pointer may no
    // longer be good.
    const std::int32_t group = header->Group;
    auto *printed = qobject_cast<QWidget *>(form->Component(QStringLiteral("PrintedEdit")));
    ASSERT_TRUE(printed);
    EXPECT_TRUE(printed->isEnabled());

    // Lock: the command unmarks everything and stores the lock on OK.
    ObjectSelection->MarkGroup(group);
    OnModal<TSignPasswordDialog>([](TSignPasswordDialog *dialog) {
        dialog->ProcessPWButton->click();
        dialog->OKButton->click();
    });
    form->RunCommand(QStringLiteral("JobPassword"));
    EXPECT_EQ(CurrentJob->PasswordProtected, 1);
    EXPECT_FALSE(header->Marked);
    EXPECT_FALSE(printed->isEnabled());
    QAction *lock = form->Action(QStringLiteral("PasswordControlTBItem"));
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->isChecked());

    // The text entry's OK only clears the selection.
    tools.ChooseTool(Tool::Mark, false);
    ObjectSelection->MarkGroup(group);
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->Refresh(true);
    TypeAndConfirm(QStringLiteral("XYZ"));
    properties->EditButton->click();
    // Looked up again instead of using the old pointer, in case the edit replaced the object. The
    // lines must still read AB, which shows that the typed XYZ was dropped.
    header = FirstTextHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Lines, QStringList{"AB"});
    EXPECT_FALSE(header->Marked);

    // Unlock with the (empty) password; the title bar's close would store nothing.
    OnModal<TSignPasswordDialog>([](TSignPasswordDialog *dialog) {
        // The same button that locked the job now unlocks it. The dialog is left through
        // CancelButton this time, and the lock must be gone all the same.
        dialog->ProcessPWButton->click();
        dialog->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("JobPassword"));
    EXPECT_EQ(CurrentJob->PasswordProtected, 0);
    // The edit field and the toolbar button follow the lock in both directions, without the form
    // being opened anew.
    EXPECT_TRUE(printed->isEnabled());
    EXPECT_FALSE(lock->isChecked());
}

} // namespace
} // namespace lx::test
