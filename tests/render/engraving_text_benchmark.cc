// Turns 10,000 characters in three alternating engraving fonts into strokes
// and prints the time: once with the font changing from text to text (100
// characters each) and once from character to character. Uses the fonts the
// build generates beside the program. Not a test: run
// build/bin/engraving_text_benchmark.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "render/engraving_text_strokes.h"

using namespace lx;

namespace {

const char *const Fonts[] = {"Norm West 1L (1451-3).QV2", "Hershey Duplex.QV2", "Hershey Script.QV2"};
const QString Sample = QStringLiteral("Ärger über 25 °C, Maß 5 € – Schild Nr. 1234 ABCDEFGHIJKLMNOPQRSTUVWXYZ ");

// 100 texts of 100 characters; the font changes every fontRun characters.
void FillJob(TBMJob &job, int fontRun)
{
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    int n = 0;
    for (int text = 1; text <= 100; ++text)
        for (int i = 1; i <= 100; ++i, ++n) {
            auto c = std::make_unique<TBMObject>();
            c->Kind = ObjectKind::Character;
            c->TrueType = 0;
            c->Group = text;
            c->GroupIndex = i;
            c->FontName = QString::fromLatin1(Fonts[(n / fontRun) % 3]);
            c->XL = 600 * i;
            c->XR = c->XL + 500;
            c->YL = 800 * text;
            c->YR = c->YL + 600;
            c->Size = 600;
            c->Lines = {QString(Sample[n % Sample.size()])};
            job.AddObject(std::move(c));
        }
}

void Run(const char *label, int fontRun, int resolution)
{
    TBMJob job;
    FillJob(job, fontRun);
    TEngravingText text;
    text.Settings.FontFolder = QDir(QCoreApplication::applicationDirPath()).filePath("fonts");
    text.Settings.Resolution = resolution;
    QElapsedTimer timer;
    timer.start();
    for (int t = 1; t <= 100; ++t)
        text.BuildTextStrokes(job, job.Items(1 + (t - 1) * 100));
    const double ms = timer.nsecsElapsed() / 1e6;
    std::size_t points = 0;
    for (int i = 0; i < job.Count(); ++i)
        points += job.Items(i).Points.size();
    std::printf("%-38s resolution %d: %8.1f ms for 10000 characters, %zu points\n", label, resolution, ms, points);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int resolution : {0, 2}) {
        Run("fonts alternating per text", 100, resolution);
        Run("fonts alternating per character", 1, resolution);
    }
    return 0;
}
