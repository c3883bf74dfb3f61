// Turns 10,000 characters into strokes and prints the median time: in one
// font, in three fonts changing from text to text (100 characters each) and
// from character to character, with the ratio to the baseline: the same
// characters with each font alone, the mean of the three (the fonts differ
// in their number of strokes, so one font alone is not the same work).
// Uses the fonts the build generates beside the program. Runs headless.
// Not a test: run build/bin/engraving_text_benchmark.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>

#include <time.h>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "render/engraving_text_strokes.h"

using namespace lx;

namespace {

const char *const Fonts[] = {"Norm West 1L (1451-3).QV2", "Hershey Duplex.QV2", "Hershey Script.QV2"};
const QString Sample = QStringLiteral("Ärger über 25 °C, Maß 5 € – Schild Nr. 1234 ABCDEFGHIJKLMNOPQRSTUVWXYZ ");

// 100 texts of 100 characters; the font changes every fontRun characters,
// starting with the font firstFont.
void FillJob(TBMJob &job, int fontRun, int firstFont = 0)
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
            c->FontName = QString::fromLatin1(Fonts[(firstFont + n / fontRun) % 3]);
            c->XL = 600 * i;
            c->XR = c->XL + 500;
            c->YL = 800 * text;
            c->YR = c->YL + 600;
            c->Size = 600;
            c->Lines = {QString(Sample[n % Sample.size()])};
            job.AddObject(std::move(c));
        }
}

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One build of the 10,000 characters: wall and processor time in ms.
struct Time {
    double Wall = 0, Cpu = 0;
};
Time Run(int fontRun, int resolution, std::size_t &points, int firstFont = 0)
{
    TBMJob job;
    FillJob(job, fontRun, firstFont);
    TEngravingText text;
    text.Settings.FontFolder = QDir(QCoreApplication::applicationDirPath()).filePath("fonts");
    text.Settings.Resolution = resolution;
    QElapsedTimer timer;
    const double cpu = ThreadCpuMs();
    timer.start();
    for (int t = 1; t <= 100; ++t)
        text.BuildTextStrokes(job, job.Items(1 + (t - 1) * 100));
    const Time time{timer.nsecsElapsed() / 1e6, ThreadCpuMs() - cpu};
    points = 0;
    for (int i = 0; i < job.Count(); ++i)
        points += job.Items(i).Points.size();
    return time;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int Rounds = 9;
    std::printf("10,000 characters in three engraving fonts, median of %d rounds; each round builds the baseline\n"
                "and every mix one after the other, so a ratio compares builds run side by side (processor\n"
                "time of the building thread; wall time in brackets)\n",
                Rounds);
    for (int resolution : {0, 2}) {
        std::size_t onePoints = 0, perTextPoints = 0, perCharPoints = 0, alonePoints = 0;
        std::vector<double> alone, one, perText, perChar, aloneWall, perTextWall, perCharWall, textRatio, charRatio;
        for (int round = 0; round < Rounds; ++round) {
            Time a;
            alonePoints = 0;
            for (int font = 0; font < 3; ++font) { // each font alone: the baseline
                std::size_t points = 0;
                const Time t = Run(10000, resolution, points, font);
                a.Wall += t.Wall / 3;
                a.Cpu += t.Cpu / 3;
                alonePoints += points;
            }
            const Time o = Run(10000, resolution, onePoints);
            const Time pt = Run(100, resolution, perTextPoints);
            const Time pc = Run(1, resolution, perCharPoints);
            alone.push_back(a.Cpu);
            aloneWall.push_back(a.Wall);
            one.push_back(o.Cpu);
            perText.push_back(pt.Cpu);
            perTextWall.push_back(pt.Wall);
            perChar.push_back(pc.Cpu);
            perCharWall.push_back(pc.Wall);
            textRatio.push_back(pt.Cpu / a.Cpu);
            charRatio.push_back(pc.Cpu / a.Cpu);
        }
        std::printf("resolution %d:\n", resolution);
        std::printf("  each font alone, mean of 3 %8.1f ms (%.1f), %zu points (baseline)\n", Median(alone),
                    Median(aloneWall), alonePoints / 3);
        std::printf("  one font (%s) %8.1f ms, %zu points\n", Fonts[0], Median(one), onePoints);
        std::printf("  font changing per text     %8.1f ms (%.1f), %zu points, ratio %.2f\n", Median(perText),
                    Median(perTextWall), perTextPoints, Median(textRatio));
        std::printf("  font changing per character%8.1f ms (%.1f), %zu points, ratio %.2f (goal 1.5)\n",
                    Median(perChar), Median(perCharWall), perCharPoints, Median(charRatio));
    }
    return 0;
}
