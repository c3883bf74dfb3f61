// The 70-pixel preview a job file keeps (the open dialog and the Auto-Job
// window show it) draws the objects without their name labels: an 8-point
// "<no columns>" would cover the variable text's letters. The drawing
// surface keeps the labels.
#include <QImage>

#include "editor/drawing_surface_widget.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "shell/file_commands.h"
#include "plate_tool_steps.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

class JobPreviewLabels : public LaunchedShellTest {};

TEST_F(JobPreviewLabels, ThePreviewLeavesTheLabelOutAndTheSurfaceShowsIt)
{
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    const std::int32_t group =
        VariableTextToolOnPlate(*form, QRect(QPoint(1000, 1000), QPoint(8000, 2500)), QStringLiteral("Anna"));
    ASSERT_GE(group, 0);
    TBMObject *text = LastTextHeader();
    ASSERT_TRUE(text);
    const QString name = text->Name;
    ASSERT_FALSE(name.isEmpty()) << "a variable text is named after its columns";
    ASSERT_TRUE(CurrentJob->ShowTextFrames);

    // As when the job is saved: the surface has drawn it.
    const auto surface = [&] {
        form->Zeichenflaeche()->Invalidate();
        QCoreApplication::processEvents();
        return form->Zeichenflaeche()->grab().toImage();
    };
    const QImage labelledSurface = surface();
    const QImage labelled = DrawJobPreview(*CurrentJob);
    text->Name.clear();
    const QImage bareSurface = surface();
    const QImage bare = DrawJobPreview(*CurrentJob);
    text->Name = name;

    ASSERT_FALSE(bare.isNull());
    EXPECT_EQ(labelled, bare);
    EXPECT_NE(labelledSurface, bareSurface) << "the surface shows the label";
}

} // namespace
} // namespace lx::test
