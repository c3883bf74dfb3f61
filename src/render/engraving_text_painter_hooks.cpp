// The engraving-text functions as the painter's engraving-font hooks.
#include "render/engraving_font.h"
#include "render/engraving_text_strokes.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/painter_settings.h"

#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_option.h"

#include <QDebug>

namespace lx {

namespace {

// The options and the job's quality settings as they are at this paint.
TEngravingText &Prepared()
{
    TEngravingText &t = EngravingText();
    TEngravingTextSettings &s = t.Settings;
    if (ProgramOptions)
        LoadEngravingTextSettings(*ProgramOptions, s);
    s.ManualKerning = PainterSettings.ManualKerning;
    s.FontFolder = PainterSettings.FontFolder;
    s.MachineOutputActive = PaintFlags.MachineOutputActive;
    if (CurrentJob) {
        s.Resolution = CurrentJob->Resolution;
        s.ToolSimulation = CurrentJob->ToolSimulation != 0;
    }
    t.ProcessPendingMessages = PainterHooks.ProcessPendingMessages;
    return t;
}

void Warn(const EngravingFontError &e)
{
    qWarning("engraving font: %s", e.what());
}

} // namespace

void InstallEngravingFontHooks()
{
    auto &hooks = PainterHooks.EngravingFont;
    hooks.LoadFont = [](const QString &path) {
        try {
            Prepared().LoadEngravingFontFile(path);
        } catch (const EngravingFontError &e) {
            Warn(e);
        }
    };
    hooks.FontMajorVersion = [] { return int(EngravingText().CurrentEngravingFont().MajorVersion); };
    hooks.BuildCharacterStrokes = [](TBMObject &character) {
        if (!CurrentJob)
            return;
        // A font that cannot be read must not stop the paint: its characters
        // are drawn as missing and the fault is logged.
        static QString reported;
        TEngravingText &t = Prepared();
        t.BuildTextStrokes(*CurrentJob, character, false);
        if (!t.LastFontError().isEmpty() && t.LastFontError() != reported)
            qWarning("engraving font: %s", qPrintable(t.LastFontError()));
        reported = t.LastFontError();
    };
    hooks.LayoutKerning = [](TBMObject &header) {
        if (CurrentJob)
            Prepared().KernText(*CurrentJob, header);
    };
}

} // namespace lx
