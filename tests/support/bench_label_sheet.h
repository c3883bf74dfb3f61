#pragma once
// What the label-sheet benchmarks set up alike: the program's folders in a
// temporary folder, its options, an in-memory print panel and no event pump,
// the objects of a label and a wall-clock timer.
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_services.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "support/bench_clock.h"

namespace lx::bench {

class LabelBenchProgram {
public:
    LabelBenchProgram()
    {
        SetProgramDirOverride(Path(QStringLiteral("program")));
        SetUserConfigDirOverride(Path(QStringLiteral("config")));
        SetUserDataDirOverride(Path(QStringLiteral("data")));
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        options->CopyCount = 1;
        OutputServices().Panel = &panel;
        OutputServices().PumpMessages = [] {};
    }
    LabelBenchProgram(const LabelBenchProgram &) = delete;
    LabelBenchProgram &operator=(const LabelBenchProgram &) = delete;

    QString Path(const QString &name) const { return root.filePath(name); }

    QTemporaryDir root;
    std::unique_ptr<TProgramOption> options;
    TMemoryPrintPanel panel;
};

// An engraved object of the kind over the box (0.01 mm).
inline std::unique_ptr<TBMObject> LabelObject(std::uint8_t kind, std::int32_t xl, std::int32_t yl, std::int32_t xr,
                                              std::int32_t yr)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = kind;
    o->XL = xl;
    o->YL = yl;
    o->XR = xr;
    o->YR = yr;
    o->Width = xr - xl;
    o->Height = yr - yl;
    o->EngraveMode = 1;
    return o;
}

inline double WallSeconds(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace lx::bench
