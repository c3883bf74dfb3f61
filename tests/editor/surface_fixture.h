#pragma once
// A drawing editor for the surface tests: options in folders of their own,
// a 300 x 200 mm plate, the selection, the grid, the undo job and default
// object, and a view of 2 pixels per millimetre with the plate's corner at
// pixel (40, 30). Header only: the logic tests and the window tests share it.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "editor/editor_state.h"
#include "editor/graph_grid.h"
#include "editor/object_selection.h"
#include "editor/surface_tools.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/real6.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "support/scripted_notifier.h"

namespace lx::test {

class SurfaceFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier notifier;

    static constexpr int OriginX = 40;
    static constexpr int OriginY = 30;
    static constexpr double Scale = 0.02; // 2 pixels per millimetre

    void SetUp() override
    {
        ResetAll();
        ASSERT_TRUE(root.isValid());
        SetProgramDirOverride(root.filePath(QStringLiteral("program")));
        SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
        QDir().mkpath(root.filePath(QStringLiteral("program")));
        options = std::make_unique<TProgramOption>();
        TProgramOption &o = *options;
        o.UsePlateMargin = true;
        o.UseGrid = false;
        o.ShowGrid = false;
        o.GridXSize = 500;
        o.GridYSize = 500;
        o.RulerOrigin = 1;
        o.MSystem = 1;
        o.ColorSurface = 0xFFFFFF;
        o.WorkspaceColor = 0x808080;
        o.ColorProgram = 0x0000FF;
        o.ColorSubstrate = 0x00FF00;
        o.ColorBreach = 0xFF0000;
        ProgramOptions = options.get();

        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = 30000;
        plate->Height = plate->YR = 20000;
        CurrentJob->AddObject(std::move(plate));
        CurrentJob->UnitFactor = 100;
        CurrentJob->SurfaceColor = 0xFFFFFF;
        CurrentJob->Saved = 1;
        UndoJob = std::make_unique<TBMJob>();
        UndoJob->AddObject(std::make_unique<TBMObject>());
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->Kind = ObjectKind::Default;
        DefaultObject->LineColor = 0x000000;
        DefaultObject->UseLineColor = 1;
        ObjectSelection = std::make_unique<TMarkObj>();
        GraphGrid = std::make_unique<TGraphGrid>();
        GraphGrid->LoadOptions(o);
        // Scales are 6-byte reals everywhere the program sets them.
        ScreenFactors.ScaleFactor = RoundToReal6(Scale);
        ScreenFactors.OriginX = OriginX;
        ScreenFactors.OriginY = OriginY;
        SetMessageText(51, QStringLiteral("Ludex"));
        SetMessageText(228, QStringLiteral("228"));
        SetMessageText(229, QStringLiteral("229"));
    }

    void TearDown() override
    {
        ResetAll();
        ProgramOptions = nullptr;
        options.reset();
        ResetMessageTexts();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }

    static void ResetAll()
    {
        ResetEditorState();
        ResetProgramState();
        PaintFlags = TPaintFlags{};
        PainterHooks = TPainterHooks{};
        PaintContext() = TPaintContext{};
        ScreenFactors = TScreenFactors{};
        ZoomHistoryDepth = 0;
        EngraveEngine = nullptr;
    }

    static TBMJob &Job() { return *CurrentJob; }
    static TMarkObj &Selection() { return *ObjectSelection; }

    // Pixel of a model position and back, in the fixture's view.
    static int Px(std::int32_t modelX) { return ModelToPixels(modelX) + ScreenFactors.OriginX; }
    static int Py(std::int32_t modelY) { return ModelToPixels(modelY) + ScreenFactors.OriginY; }

    // A rectangle with frame and outline box (l, t, r, b), anchor top left.
    static TBMObject &AddRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Rectangle;
        o->XL = o->UXL = l;
        o->YL = o->UYL = t;
        o->XR = o->UXR = r;
        o->YR = o->UYR = b;
        o->Width = r - l;
        o->Height = b - t;
        o->AnchorPos = 1;
        o->UpdateAnchorPoint();
        o->LineColor = 0x000000;
        o->UseLineColor = 1;
        TBMObject &ref = *o;
        CurrentJob->AddObject(std::move(o));
        CurrentJob->Saved = 1;
        return ref;
    }

    // The newest object of the job after the plate.
    static TBMObject *Last() { return Job().Count() > 1 ? &Job().Items(Job().Count() - 1) : nullptr; }
    static int MarkedCount()
    {
        int n = 0;
        for (int i = 1; i < Job().Count(); ++i)
            n += Job().Items(i).Marked ? 1 : 0;
        return n;
    }
    // Copies held by the undo job (its first object is not one).
    static int UndoCopies() { return UndoJob->Count() - 1; }
};

// Shift states of the mouse handlers.
inline TShiftState Left(Qt::KeyboardModifiers keys = Qt::NoModifier) { return {keys, Qt::LeftButton}; }
inline TShiftState Up(Qt::KeyboardModifiers keys = Qt::NoModifier) { return {keys, Qt::NoButton}; }

// A press, one move and a release with the left button.
inline void Drag(TSurfaceTools &tools, QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    tools.MouseDown(Qt::LeftButton, Left(keys), from.x(), from.y());
    tools.MouseMove(Left(keys), to.x(), to.y());
    tools.MouseUp(Qt::LeftButton, Up(keys), to.x(), to.y());
}

inline void Click(TSurfaceTools &tools, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    tools.MouseDown(Qt::LeftButton, Left(keys), at.x(), at.y());
    tools.MouseUp(Qt::LeftButton, Up(keys), at.x(), at.y());
}

} // namespace lx::test
