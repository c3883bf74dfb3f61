// Loads and saves a job of 10,000 object records and prints the times.
// Not a test: run build/bin/bench_job_file.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "files/job_file.h"

using namespace lx;

namespace {

std::unique_ptr<TBMJob> BigJob(int objects)
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = 60000;
    plate->Height = 40000;
    job->AddObject(std::move(plate));
    for (int i = 0; i < objects; ++i) {
        auto o = std::make_unique<TBMObject>();
        switch (i % 10) {
        case 0: case 1: case 2: case 3:
            o->Kind = ObjectKind::Character;
            o->TrueType = 0;
            o->FontName = QStringLiteral("Norm West 1L (1451-3).QV2");
            o->Lines = {QString(QChar(u'A' + i % 26))};
            break;
        case 4: case 5: case 6: {
            o->Kind = ObjectKind::Polyline;
            for (int p = 0; p < 20; ++p)
                o->Points.push_back({i + p * 10, i - p * 10, std::uint8_t(p % 2)});
            break;
        }
        case 7: case 8:
            o->Kind = ObjectKind::DataHeader;
            o->TextFlags.Include(1);
            o->TrueType = 0;
            o->FontName = QStringLiteral("Norm West 1L (1451-3).QV2");
            o->Lines = {QStringLiteral("Zeile %1").arg(i), QStringLiteral("zwei"), QStringLiteral("drei")};
            break;
        default:
            o->Kind = ObjectKind::Character;
            o->TrueType = 1;
            o->FontName = QStringLiteral("Arial");
            o->Lines = {QStringLiteral("x")};
            break;
        }
        o->XL = i;
        o->XR = i + 100;
        o->Group = i / 10;
        job->AddObject(std::move(o));
    }
    return job;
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
    constexpr int Objects = 10000;
    constexpr int Runs = 7;
    QTemporaryDir dir;
    JobFileHooks.InstalledEngravingFonts = [] { return QStringList{QStringLiteral("Norm West 1L (1451-3).QV2")}; };
    DefaultObject = std::make_unique<TBMObject>();

    std::unique_ptr<TBMJob> job = BigJob(Objects);
    job->FileName = dir.filePath(QStringLiteral("big.qxf"));
    std::vector<double> saves, loads;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        if (!SaveToFile(*job, {}))
            return 1;
        saves.push_back(t.nsecsElapsed() / 1e6);

        auto read = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        read->AddObject(std::move(plate));
        read->FileName = job->FileName;
        t.restart();
        if (!LoadFromFile(*read) || read->Count() != Objects + 1)
            return 1;
        loads.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("job of %d object records, %lld bytes\n", Objects, QFileInfo(job->FileName).size());
    std::printf("save: median %.1f ms, best %.1f ms (%d runs)\n", Median(saves),
                *std::min_element(saves.begin(), saves.end()), Runs);
    std::printf("load: median %.1f ms, best %.1f ms (%d runs)\n", Median(loads),
                *std::min_element(loads.begin(), loads.end()), Runs);
    return 0;
}
