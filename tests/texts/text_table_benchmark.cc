// The text table editor's write-back over 200 fixed texts of 20 characters
// each: every row read from the cells, checked and stored, the character
// objects of every text made again and laid out. Prints the median of several
// runs beside a baseline from the same run: the same character objects
// deleted, made again straight from the lines and laid out, without any
// cell. Not a test: run build/bin/text_table_benchmark.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "editor/editor_state.h"
#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/text_group_layout.h"
#include "render/text_measure.h"
#include "texts/text_table.h"

using namespace lx;

namespace {

constexpr int kTexts = 200;
constexpr int kRuns = 9;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void MakeJob()
{
    ResetProgramState();
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = 30000;
    plate->Height = 20000;
    CurrentJob->AddObject(std::move(plate));
    DefaultObject = std::make_unique<TBMObject>();
    ObjectSelection = std::make_unique<TMarkObj>();
    for (int g = 1; g <= kTexts; ++g) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->Group = g;
        o->GroupIndex = 0;
        o->TextFlags.Bits = TextTableFlag::Fixed;
        o->Lines = QStringList{QStringLiteral("Text %1 ABCDEFGHIJKL").arg(g, 3, 10, QLatin1Char('0'))};
        o->Size = o->Height = 500;
        o->Width = 10000;
        o->AnchorPos = 1;
        CurrentJob->AddObject(std::move(o));
    }
}

// The character objects of every text made again straight from its lines.
void RebuildStraight()
{
    TBMJob &job = *CurrentJob;
    std::vector<TBMObject *> headers;
    for (int i = 1; i < job.Count(); ++i)
        if (IsTextGroupHeader(job.Items(i)))
            headers.push_back(&job.Items(i));
    for (TBMObject *h : headers) {
        DeleteTextObjectsOfGroup(job, h->Group);
        std::int32_t k = 1;
        for (const QString &line : h->Lines)
            for (QChar ch : line) {
                auto c = std::make_unique<TBMObject>();
                TBMJob::CopyObject(*h, *c);
                c->ClearLines();
                c->Kind = ObjectKind::Character;
                c->Group = h->Group;
                c->GroupIndex = k++;
                c->AddLine(QString(ch));
                job.AddObject(std::move(c));
            }
    }
    const TTextGroupIndex index(job);
    for (TBMObject *h : headers)
        RecalcGroupGeometry(job, h->Group, &index);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MakeJob();
    TTextTable table;
    table.Load();
    RebuildStraight();
    table.StoreRows(); // both have characters from here on
    std::vector<double> straight, table_ms;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        RebuildStraight();
        straight.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        if (!table.StoreRows())
            return 1;
        table_ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("write-back of %d texts (%d objects): table %.2f ms, straight rebuild and layout %.2f ms "
                "(median of %d)\n",
                kTexts, CurrentJob->Count(), Median(table_ms), Median(straight), kRuns);
    ResetProgramState();
    return 0;
}
