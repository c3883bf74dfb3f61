// Files that are no files to read, named where the program reads one: a
// FIFO, a link to /dev/zero and a sparse file of tens of GB, each as a text
// list loaded through the main window, as the newest ERP export the orders
// window reads, and as a job in the article-number list's folder. Each is
// refused (or, in a list of files, left out) within a second, with a
// message where it is refused, and the open job stays as it was.
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "files/job_file.h"
#include "i18n/user_file_message.h"
#include "import/convert_text_dialog.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/program_state.h"
#include "production/article_no_list_dialog.h"
#include "production/order_data.h"
#include "production/order_dialog.h"
#include "settings/program_paths.h"
#include "support/hostile_files.h"
#include "texts/text_list_commands.h"
#include "texts/text_list_grid.h"
#include "modal_closer.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

QByteArray OpenJobBytes()
{
    TJobFileSources sources;
    sources.Header.MarkerBlock1 = QByteArray(28, '\0');
    return WriteJobFile(*CurrentJob, sources, JobVersion::Current, false);
}

class HostileFilesTest : public ShippedStartTest {
protected:
    std::unique_ptr<TForm1> form;

    void StartWithJob()
    {
        form = Launch();
        ASSERT_TRUE(form);
        ASSERT_TRUE(CurrentJob);
        auto text = std::make_unique<TBMObject>();
        text->Kind = ObjectKind::Polyline;
        text->Points = {{0, 0, 0}, {500, 500, 1}};
        CurrentJob->AddObject(std::move(text));
    }

    void TearDown() override
    {
        form.reset();
        ShippedStartTest::TearDown();
    }
};

TEST_F(HostileFilesTest, ATextListThatIsNoFileIsRefusedAtOnce)
{
    StartWithJob();
    ASSERT_TRUE(form);
    const QString list = QDir(root.path()).filePath(QStringLiteral("liste.txt"));
    Write(list, "a | b\r\n");
    fileDialogs.choose(list);
    OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
    form->RunCommand(QStringLiteral("LoadTextList"));
    ASSERT_EQ(TextList().Cell(1, 1), QStringLiteral("a"));
    const TTextListGrid before = TextList();
    const TTextListGrid saveBefore = TLSaveList();
    const QString nameBefore = TextListTableName(*CurrentJob);
    const QByteArray jobBefore = OpenJobBytes();

    for (const HostileCase &c : kHostileCases) {
        SCOPED_TRACE(c.name);
        const QString path =
            QDir(root.path()).filePath(QStringLiteral("hostile/%1.txt").arg(QString::fromLatin1(c.name)));
        HostileFile file(path, c.kind);
        ASSERT_TRUE(file.Made());
        fileDialogs.choose(path);
        notifier.clear();
        ModalCloser closer;
        QElapsedTimer clock;
        clock.start();
        form->RunCommand(QStringLiteral("LoadTextList"));
        EXPECT_LT(clock.elapsed(), kAtOnceMs);
        EXPECT_TRUE(closer.Opened.isEmpty()) << "the import window opened";
        EXPECT_EQ(notifier.count(), 1u);
        const QString shown = notifier.count() > 0 ? notifier.last().text : QString();
        const int text = c.kind == HostileKind::Sparse ? 27621 : 27620;
        EXPECT_TRUE(shown.startsWith(Text(text).arg(path))) << shown.toStdString();
        if (c.kind != HostileKind::Sparse)
            EXPECT_TRUE(shown.contains(Text(99810).arg(QDir::toNativeSeparators(path)))) << "says what the file is";
        EXPECT_EQ(TextList(), before);
        EXPECT_EQ(TLSaveList(), saveBefore);
        EXPECT_EQ(TextListTableName(*CurrentJob), nameBefore);
        EXPECT_EQ(OpenJobBytes(), jobBefore);
    }
}

// A FIFO or a link to a device named like the newest export is no export:
// the one before it is read. A regular file over the limit is refused.
TEST_F(HostileFilesTest, TheOrdersSkipWhatIsNoExportAndRefuseAHugeOne)
{
    QDir().mkpath(ErpCsvDir());
    const QString good = QDir(ErpCsvDir()).filePath(QStringLiteral("export.csv"));
    Write(good, "Vorgang Nr.;FA Nr.;Name 1;Adr Nr.;Projekt;Lieferdatum;Artikelnr;Sollmenge;Bezeichnung 1;Starttag;"
                "Endtag\r\n815;1001;Meier;K-1;P-1;01.02.2027;FG 1;2;Schild;02.01.2027;05.01.2027\r\n");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    StartWithJob();
    ASSERT_TRUE(form);
    const QByteArray jobBefore = OpenJobBytes();

    for (const HostileCase &c : kHostileCases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(ErpCsvDir()).filePath(QStringLiteral("neu %1.csv").arg(QString::fromLatin1(c.name)));
        HostileFile file(path, c.kind);
        ASSERT_TRUE(file.Made());
        notifier.clear();
        QString shown;
        QElapsedTimer clock;
        qint64 elapsed = -1;
        if (c.kind == HostileKind::Sparse) {
            ModalCloser closer;
            clock.start();
            form->RunCommand(QStringLiteral("FAOrders"));
            elapsed = clock.elapsed();
            EXPECT_TRUE(closer.Opened.isEmpty()) << "the orders window opened";
            ASSERT_EQ(notifier.count(), 1u);
            EXPECT_EQ(notifier.last().caption, Text(89905));
            EXPECT_TRUE(notifier.last().text.contains(FileTooLargeText(path, MaxExportBytes)))
                << notifier.last().text.toStdString();
        } else {
            OnModal<TLudexOrderDlg>([&](TLudexOrderDlg *d) {
                elapsed = clock.elapsed();
                shown = d->CSVFileNameLabel->text();
                d->reject();
            });
            clock.start();
            form->RunCommand(QStringLiteral("FAOrders"));
            EXPECT_EQ(shown, QStringLiteral("export.csv"));
            EXPECT_EQ(notifier.count(), 0u) << (notifier.count() > 0 ? notifier.last().text.toStdString() : "");
        }
        EXPECT_GE(elapsed, 0);
        EXPECT_LT(elapsed, kAtOnceMs);
        EXPECT_EQ(OpenJobBytes(), jobBefore);
        QFile::remove(path);
    }
}

// A job in the folder that is a FIFO or a link to a device is left out of
// the files found; a regular one over the limit is found and refused with
// a line in the memo. (The folder holds nothing else: a list written would
// time the disk's flush, not the reader.)
TEST_F(HostileFilesTest, TheArticleNumberListLeavesOutWhatIsNoJob)
{
    StartWithJob();
    ASSERT_TRUE(form);
    const QByteArray jobBefore = OpenJobBytes();

    for (const HostileCase &c : kHostileCases) {
        SCOPED_TRACE(c.name);
        const QString jobs = QDir(root.path()).filePath(QStringLiteral("artikel/%1").arg(QLatin1String(c.name)));
        const QString out = QDir(root.path()).filePath(QStringLiteral("listen/%1").arg(QLatin1String(c.name)));
        const QString path = QDir(jobs).filePath(QStringLiteral("kein job.qxf"));
        HostileFile file(path, c.kind);
        ASSERT_TRUE(file.Made());
        // Named as a folder could be: no folder to look into.
        const QString notFolder = QDir(jobs).filePath(QStringLiteral("kein ordner"));
        HostileFile other(notFolder, c.kind, 1024);
        ASSERT_TRUE(other.Made());
        notifier.clear();
        qint64 elapsed = -1;
        QString memo;
        OnModal<TCreateArticleNoListDlg>([&](TCreateArticleNoListDlg *d) {
            d->SearchPath = jobs;
            d->ExportPath = out;
            d->DeleteExistingFilesCheckbox->setChecked(false);
            QElapsedTimer clock;
            clock.start();
            d->StartSearchButton->click();
            elapsed = clock.elapsed();
            memo = d->FileSearchResultMemo->toPlainText();
            d->reject();
        });
        form->RunCommand(QStringLiteral("FAArticleNumbers"));
        EXPECT_GE(elapsed, 0);
        EXPECT_LT(elapsed, kAtOnceMs);
        EXPECT_EQ(notifier.count(), 0u) << (notifier.count() > 0 ? notifier.last().text.toStdString() : "");
        const bool found = c.kind == HostileKind::Sparse;
        EXPECT_TRUE(memo.contains(Text(89988) + QString::number(found ? 1 : 0))) << memo.toStdString();
        EXPECT_FALSE(memo.contains(Text(99331).arg(QDir::toNativeSeparators(path)))) << memo.toStdString();
        EXPECT_EQ(memo.contains(UserFileRefusalText(path, UserFileProblem::TooLarge, {}, MaxJobFileBytes)), found)
            << "a huge file is said to be too large, not damaged: " << memo.toStdString();
        EXPECT_FALSE(memo.contains(QDir::toNativeSeparators(notFolder))) << memo.toStdString();
        EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty()) << "no list of no job";
        EXPECT_EQ(OpenJobBytes(), jobBefore);
    }
}

} // namespace
} // namespace lx::test
