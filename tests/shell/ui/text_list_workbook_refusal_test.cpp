// Workbooks loaded into the text list that no reader should take on: a
// pipe, a link to an endless device, a sparse file of tens of gigabytes and
// a small file of sheets unpacking to more than a workbook may.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <optional>

#include "import/convert_text_dialog.h"
#include "model/program_state.h"
#include "platform/workbook_reader.h"
#include "shell_fixture.h"
#include "support/padded_test_workbook.h"
#include "support/hostile_files.h"
#include "texts/text_list_commands.h"
#include "texts/text_list_grid.h"

using namespace lx;
using namespace lx::test;

TEST_F(ShellTest, WorkbooksThatArePipesDevicesOrTooLargeAreRefusedAtOnce)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TextList().SetCell(1, 1, QStringLiteral("bleibt"));
    const TTextListGrid before = TextList();
    const QString nameBefore = TextListTableName(*CurrentJob);

    enum class Kind { Pipe, Zero, Sparse, Unpacking };
    const struct {
        Kind kind;
        const char *name;
        int text; // not a readable workbook, too large
    } cases[] = {{Kind::Pipe, "pipe.xlsx", 27622},
                 {Kind::Zero, "zero.xlsx", 27622},
                 {Kind::Sparse, "sparse.xlsx", 27621},
                 {Kind::Unpacking, "sheets.xlsx", 27621}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(root.path()).filePath(QLatin1String(c.name));
        switch (c.kind) {
        case Kind::Pipe:
            ASSERT_TRUE(MakeHostileFile(file, HostileKind::Fifo));
            break;
        case Kind::Zero:
            ASSERT_TRUE(MakeHostileFile(file, HostileKind::ZeroLink));
            break;
        case Kind::Sparse:
            ASSERT_TRUE(MakeHostileFile(file, HostileKind::Sparse, kSparseFileBytes, "PK\x03\x04"));
            break;
        case Kind::Unpacking:
            // Nine sheets reading one part of 60 MB: each within the part's
            // limit, all of them beyond the workbook's.
            ASSERT_TRUE(WritePaddedWorkbook(file, 9, 60 << 20, true));
            break;
        }
        fileDialogs.choose(file);
        notifier.clear();
        ShownDialogs dialogs;
        QElapsedTimer clock;
        clock.start();
        {
            std::optional<FifoWatchdog> watchdog;
            if (c.kind == Kind::Pipe)
                watchdog.emplace(file);
            form->RunCommand(QStringLiteral("LoadTextList"));
        }
        EXPECT_LT(clock.elapsed(), kAtOnceMs);
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(dialogs.AfterQueuedEvents(), "") << "the import window opened";
        EXPECT_TRUE(notifier.last().text.startsWith(Text(c.text).arg(file))) << notifier.last().text.toStdString();
        EXPECT_EQ(TextList(), before);
        EXPECT_EQ(TextListTableName(*CurrentJob), nameBefore);
    }
}
