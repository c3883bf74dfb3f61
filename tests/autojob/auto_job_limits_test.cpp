// Scripts that try to stall or half-run the interpreter: long data blocks,
// lines with endless parts, scripts cut short.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "auto_job_fixture.h"
#include "support/time_bounds.h"
#include "support/process_measures.h"

using namespace lx;
using namespace lx::test;

namespace {

const char *const Head = ":#layoutfile#label.qxf;\n";

QString Lines(int count, const QString &line)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += line + QLatin1Char('\n');
    return s;
}

} // namespace

// 504 bytes that used to hold the window for a minute and a half and take
// 145 MB: a far column for 150 data lines.
TEST_F(AutoJobFixture, AFarColumnForManyLinesIsQuickAndSmall)
{
    const QString script = QString(Head) + ":#exttextCol#16384;\n" + Lines(150, QStringLiteral("x"))
                           + ":#enddata#;\n:#print#;\n:#eof#;\n";
    ASSERT_LT(script.size(), 600);
    // The device looks at the far column only (the fixture's copy of every
    // cell would cost more than the run).
    int rows = 0;
    QString last;
    process.Services.Output = [&] {
        rows = TextList().RowCount() - 1;
        last = TextList().Cell(16384, 150);
        return OutputResult::Done;
    };
    const qint64 before = ResidentBytes();
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(Run(script)) << Status().toStdString();
    EXPECT_LT(t.elapsed(), kAtOnceMs);
    // Under a sanitizer the resident size holds its shadow memory and quarantine.
    if (!SanitizedBuild()) {
        EXPECT_LT(ResidentBytes() - before, 16ll * 1024 * 1024);
    }
    EXPECT_EQ(rows, 150);
    EXPECT_EQ(last, QStringLiteral("x"));
}

// The limits: 65,535 rows, 16,384 parts; over them the run fails on the
// line, with the limit named, before anything prints.
TEST_F(AutoJobFixture, DataBlocksOverTheLimitsFailBeforePrinting)
{
    struct Case {
        const char *what;
        QString script;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"20,000 parts", QString(Head) + ":#separator#,;\n:#textdata#;\n" + QString(20000, QLatin1Char(','))
                             + "\n:#enddata#;\n:#print#;\n:#eof#;\n",
         QStringLiteral("(99013) 16384")},
        {"65,536 rows", QString(Head) + ":#textdata#;\n" + Lines(65536, QStringLiteral("r")) + ":#enddata#;\n:#print#;\n:#eof#;\n",
         QStringLiteral("(99012) 65535")},
        {"65,536 far-column rows",
         QString(Head) + ":#exttextCol#2;\n" + Lines(65536, QStringLiteral("r")) + ":#enddata#;\n:#print#;\n:#eof#;\n",
         QStringLiteral("(99012) 65535")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prints.clear();
        process.ClearStatus();
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(Run(c.script));
        EXPECT_LT(t.elapsed(), 10000);
        EXPECT_TRUE(prints.empty());
        EXPECT_TRUE(StatusHas(c.reason)) << Status().toStdString();
    }
    // Exactly at the limits it runs.
    prints.clear();
    EXPECT_TRUE(Run(QString(Head) + ":#separator#,;\n:#textdata#;\n" + QString(16383, QLatin1Char(','))
                    + "\n:#enddata#;\n:#print#;\n:#eof#;\n"))
        << Status().toStdString();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_GE(prints[0].rows[0].size(), 16384);
    // A scanned row is cut off at the limit, and says so.
    process.ClearStatus();
    EXPECT_FALSE(process.AddScanRow(QString(20000, QLatin1Char('#')), QStringLiteral("#")));
    EXPECT_LE(TextList().ColCount(), 16386); // the parts and the header beyond them
    EXPECT_TRUE(StatusHas(QStringLiteral("(99013) 16384")));
}

// The window stays alive during a long data block: its events run, and a
// second script arriving meanwhile is kept out (it runs afterwards).
TEST_F(AutoJobFixture, EventsRunDuringALongBlockAndASecondRunWaits)
{
    const QString second = WriteScript(QStringLiteral("zweit.lpj"), QString(Head) + ":@Name@2;\n:#print#;\n:#eof#;\n");
    int ticks = 0;
    bool secondRan = true;
    bool runningSeen = false;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 1) {
            runningSeen = process.Running();
            secondRan = process.ProcessJobFile(second, true);
        }
    });
    timer.start();
    // Wide rows: the block must outlast an event slice on a fast machine too.
    const QString row = QStringList(24, QStringLiteral("ab")).join(QStringLiteral(" | "));
    const QString script =
        QString(Head) + ":#textdata#;\n" + Lines(60000, row) + ":#enddata#;\n:@Name@1;\n:#print#;\n:#eof#;\n";
    EXPECT_TRUE(Run(script)) << Status().toStdString();
    timer.stop();
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(runningSeen);
    EXPECT_FALSE(secondRan);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].name, QStringList{"1"});
    EXPECT_TRUE(process.ProcessJobFile(second, true));
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[1].name, QStringList{"2"});
}

// A file still being written when it is picked up ends without its
// ":#eof": filed into Fehler/ with the reason, nothing printed.
TEST_F(AutoJobFixture, AScriptCutShortGoesToFehlerUnprinted)
{
    WriteScript(QStringLiteral("halb.lpj"), QString(Head) + ":@Name@1;\n:#print#;\n:#nextlabel#;\n:@Name@2;\n");
    process.JobFile = QStringLiteral("halb.lpj");
    EXPECT_EQ(process.ProcessNextJob(), ScriptOutcome::Failed);
    EXPECT_TRUE(prints.empty());
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/Fehler/14-03-2026 10-15 halb.lpj")));
    EXPECT_TRUE(StatusHas(QStringLiteral("(99001)"))) << Status().toStdString();
}
