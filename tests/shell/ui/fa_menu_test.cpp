// The "Ludex FA" menu as a user finds it after a first start: every entry
// opens its window (none says it comes later), the orders window reads the
// ERP export of the data folder, and pictures of the windows in German and
// English go into LUDEX_SHOT_DIR when it is set.
#include <QAction>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>

#include "files/job_file.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "production/article_no_list_dialog.h"
#include "production/fa_dialog.h"
#include "production/order_dialog.h"
#include "production/resource_editor_dialog.h"
#include "settings/configuration_dialog.h"
#include "settings/program_paths.h"
#include "shell/file_info.h"
#include "shell_fixture.h"
#include "support/time_bounds.h"

namespace lx::test {
namespace {

using FaMenu = ShippedStartTest;

// Writes three rows: two articles of order 815 for one customer, and an order 0 with neither
// address, project nor dates. The file is closed when f goes out of scope, so it is complete
// before the program starts. \xFC is the single Windows-1252 byte for "ü"; a hex escape swallows
// any hex digits that follow it, so a text with a letter from a to f next would have to be split
// there.
void WriteErpExport()
{
    QDir().mkpath(ErpCsvDir());
    QFile f(QDir(ErpCsvDir()).filePath(QStringLiteral("export.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Windows-1252, as the ERP system writes it.
    f.write("Vorgang Nr.;FA Nr.;Name 1;Adr Nr.;Projekt;Lieferdatum;Artikelnr;Sollmenge;Bezeichnung 1;Starttag;Endtag\r\n"
            "815;1001;M\xFCller GmbH;K-77;P-9;01.02.2027;FG 123456-01 M1234;25;T\xFCrschild;02.01.2027;05.01.2027\r\n"
            "815;1002;M\xFCller GmbH;K-77;P-9;01.02.2027;LA 654321-02 M2000;3;Plakette;02.01.2027;06.01.2027\r\n"
            "0;4711;Lager;;;;FG 100000-01 M1234;10;Intern;;\r\n");
}

TEST_F(FaMenu, EveryEntryOpensItsWindow)
{
    WriteErpExport();
    auto form = Launch();
    ASSERT_TRUE(form);
    QMenu *menu = form->findChild<QMenu *>(QStringLiteral("LudexFAMenuItem"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->menuAction()->isVisible()) << "the menu is shown in the menu bar";
    const QList<QAction *> entries = menu->actions();
    ASSERT_EQ(entries.size(), 6);

    // Object names of the windows in menu order. The names collected in the loop are compared as a
    // list, so moving an entry also means changing this one.
    const QStringList expected{"LudexOrderDlg", "LudexFADlg", "LudexResourceEditorDlg", "CreateArticleNoListDlg",
                               "LudexOrderOptionsDlg", "OrderFormDlg"};
    QStringList opened;
    QString firstOrder;
    for (QAction *entry : entries) {
        SCOPED_TRACE(entry->text().toStdString());
        EXPECT_TRUE(entry->isVisible() && entry->isEnabled());
        notifier.clear();
        QString name;
        // Takes any dialog type, since each entry opens a different window, and rejects it so that
        // the next entry can be triggered.
        OnModal<QDialog>([&](QDialog *w) {
            name = w->objectName();
            // item() returns null for a cell that was never filled, so an empty orders table
            // leaves firstOrder empty and the check after the loop reports it.
            if (auto *orders = qobject_cast<TLudexOrderDlg *>(w); orders && orders->OrderStringGrid->item(0, 1))
                firstOrder = orders->OrderStringGrid->item(0, 1)->text();
            w->reject();
        });
        entry->trigger();
        // The object name is also the sign that a window came up; a dialog without one would count
        // as not opened.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !name.isEmpty(); }, kWaitMs)) << "no window opened";
        opened << name;
        for (const MessageBoxRequest &box : notifier.boxes())
            EXPECT_FALSE(box.text.startsWith(Text(90000))) << box.text.toStdString();
    }
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(firstOrder, QStringLiteral("Müller GmbH")) << "the export decoded from Windows-1252";
}

// Leaves out WriteErpExport, so the data folder has no export and the command must answer with one
// message. No dialog handler is installed for the same reason.
TEST_F(FaMenu, WithoutAnExportTheOrdersSayWhatIsMissing)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    form->RunCommand(QStringLiteral("FAOrders"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().caption, Text(89905));
    EXPECT_FALSE(notifier.last().text.startsWith(Text(90000)));
    // The folder searched is named.
    EXPECT_EQ(notifier.last().text, Text(89994).arg(QDir::toNativeSeparators(ErpCsvDir())));
    // Compares with a literal folder name, because the check above takes its path from ErpCsvDir()
    // and would follow any change there.
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("ZiduruCSV"))) << notifier.last().text.toStdString();
}

// The article editor's "load job" replaces the shown job as File > Open
// does: the question about its unsaved changes first (Cancel keeps it), the
// information bar naming the loaded file and its plate afterwards.
TEST_F(FaMenu, LoadingAJobInTheArticleEditorIsAnOpen)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    form->show();
    const QString shownName = CurrentJob->FileName;
    // Refers to the plate of the job shown now. The checks after loading fetch CurrentJob->Plate()
    // again and do not use this reference.
    TBMObject &plate = CurrentJob->Plate();
    const std::int32_t width = plate.Width, height = plate.Height;
    // A job of another plate size on disk.
    const QString file = QDir(root.path()).filePath(QStringLiteral("Schild.qxf"));
    // The file is made from the shown job itself: enlarge its plate, save, then put everything
    // back. XR and YR are changed along with Width and Height so that the plate's values stay
    // consistent.
    plate.Width = plate.XR = width + 5000;
    plate.Height = plate.YR = height + 2000;
    // SaveToFile is not given this path as an argument; it writes to the name the job carries, so
    // the name is swapped for the save.
    CurrentJob->FileName = file;
    QString error;
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
    // From here on the shown job and the file differ in plate size, which lets the checks tell
    // which of the two is loaded.
    plate.Width = plate.XR = width;
    plate.Height = plate.YR = height;
    CurrentJob->FileName = shownName;
    // The shown job, changed and not saved.
    auto rectangle = std::make_unique<TBMObject>();
    rectangle->Kind = ObjectKind::Rectangle;
    CurrentJob->AddObject(std::move(rectangle));
    // Marks the job as changed, which brings up the question about unsaved changes. The count
    // taken next includes the new rectangle.
    CurrentJob->Saved = 0;
    const int count = CurrentJob->Count();
    // The job was changed directly, not through the form, so the labels are refreshed before their
    // text is kept for comparison.
    form->UpdateFileInfo();
    const auto label = [&form](const char *name) {
        auto *l = qobject_cast<QLabel *>(form->Component(QLatin1String(name)));
        return l ? l->text() : QStringLiteral("<none>");
    };
    const QString plateBefore = label("PlateSizeLabel");

    // Cancel has to come first: it leaves the changed job in place for the second case, while No
    // replaces it.
    const struct {
        const char *what;
        MessageButton answer;
        bool loads;
    } cases[] = {{"Cancel keeps the job", MessageButton::Cancel, false}, {"No loads it", MessageButton::No, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        notifier.clear();
        // Answers are used in the order they are queued, so these two must match the order in
        // which the questions are asked.
        notifier.answer(MessageButton::Yes); // load a job?
        notifier.answer(c.answer);           // the changes of the shown job
        bool clicked = false;
        OnModal<TLudexFADlg>([&](TLudexFADlg *d) {
            // Replaces the file selection and returns the prepared file whatever it is asked for.
            d->ChooseOpenFile = [&file](const QString &, const QString &, const QString &) { return file; };
            d->LoadLudexJobButton->click();
            clicked = true;
            // The qualified call runs QDialog's own reject and passes by any override in the
            // article editor, so closing it here adds no further question.
            d->QDialog::reject();
        });
        form->RunCommand(QStringLiteral("FAEditArticle"));
        // Checked without waiting: the command returns only after the modal editor has closed, so
        // the handler must have run by now.
        ASSERT_TRUE(clicked);
        QStringList asked;
        for (const MessageBoxRequest &box : notifier.boxes())
            asked << box.text;
        EXPECT_TRUE(asked.contains(MessageText(41))) << asked.join(u'|').toStdString();
        // Shows that both questions were really asked; a skipped one would leave its answer in the
        // queue.
        EXPECT_EQ(notifier.unusedAnswers(), 0u);
        if (!c.loads) {
            EXPECT_EQ(CurrentJob->FileName, shownName);
            EXPECT_EQ(CurrentJob->Count(), count);
            EXPECT_FALSE(CurrentJob->Saved);
            EXPECT_EQ(label("PlateSizeLabel"), plateBefore);
        } else {
            ASSERT_EQ(CurrentJob->FileName, file);
            // The larger width can only come from the file, as the shown job was set back to its
            // old size.
            EXPECT_EQ(CurrentJob->Plate().Width, width + 5000);
            EXPECT_EQ(label("FileNameLabel"), QStringLiteral("Schild.qxf"));
            // First the text must differ from the old one, then it must equal what the job's data
            // give. Without the first check, two sizes that print alike would pass unnoticed.
            EXPECT_NE(label("PlateSizeLabel"), plateBefore);
            EXPECT_EQ(label("PlateSizeLabel"), FileInfoTexts(*CurrentJob, LengthFormat).plateSize);
        }
    }
}

// OK in the article editor gives the job the article's plate; the
// information bar shows it as after an open.
TEST_F(FaMenu, OkInTheArticleEditorShowsThePlateItGave)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    form->show();
    auto *plateLabel = qobject_cast<QLabel *>(form->Component(QStringLiteral("PlateSizeLabel")));
    ASSERT_TRUE(plateLabel);
    const QString before = plateLabel->text();
    const std::int32_t width = CurrentJob->Plate().Width;
    notifier.clear();
    bool accepted = false;
    OnModal<TLudexFADlg>([&](TLudexFADlg *d) {
        d->IDNumberEdit->setText(QStringLiteral("123456"));
        d->VersionEdit->setText(QStringLiteral("01"));
        d->ResourceComboBox->setEditText(QStringLiteral("FG"));
        // The edit takes the width in units of 100 plate units. With a plate of 20000 this types
        // 200 + 37 = 237, which gives 23700, the 3700 more expected below. The division drops any
        // remainder, so the sum works out only for a starting width that is a multiple of 100.
        d->LabelWidthEdit->setText(QString::number(width / 100 + 37));
        d->SavePAButton->click();
        // Read straight after the click, since a successful save closes the editor with Accepted.
        // Otherwise the dialog is rejected so that the command can return.
        accepted = d->result() == QDialog::Accepted;
        if (!accepted)
            d->QDialog::reject();
    });
    form->RunCommand(QStringLiteral("FAEditArticle"));
    // On failure prints the last message shown, which may say why the editor refused the article.
    ASSERT_TRUE(accepted) << (notifier.count() ? notifier.last().text.toStdString() : std::string());
    ASSERT_EQ(CurrentJob->Plate().Width, width + 3700);
    EXPECT_NE(plateLabel->text(), before);
    EXPECT_EQ(plateLabel->text(), FileInfoTexts(*CurrentJob, LengthFormat).plateSize);
}

// Makes pictures only and compares nothing, so without a target folder it is skipped and does not
// count as passed.
TEST_F(FaMenu, PicturesOfTheWindows)
{
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR is not set";
    WriteErpExport();
    auto form = Launch();
    ASSERT_TRUE(form);
    form->resize(1100, 700);
    form->show();
    for (int language : {1, 0}) {
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        // The node's position is counted from the number of machines: with two machines it is node
        // 10.
        form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
        QCoreApplication::processEvents();
        const QString suffix = language == 1 ? QStringLiteral("_de.png") : QStringLiteral("_en.png");
        QMenu *menu = form->findChild<QMenu *>(QStringLiteral("LudexFAMenuItem"));
        // popup() returns at once, unlike exec(), so the menu needs the short wait below to be
        // drawn before it is grabbed.
        menu->popup(form->mapToGlobal(QPoint(300, 30)));
        QTest::qWait(100);
        menu->grab().save(shots + QStringLiteral("/fa_menu") + suffix);
        form->grab().save(shots + QStringLiteral("/fa_menubar") + suffix);
        menu->hide();
        // Each command goes with the stem of its picture; "/fa_orders" with the German suffix
        // becomes fa_orders_de.png in the target folder.
        const struct {
            const char *command;
            const char *file;
        } windows[] = {{"FAOrders", "/fa_orders"}, {"FAResources", "/fa_resources"},
                       {"FAArticleNumbers", "/fa_article_numbers"}, {"FAOptions", "/fa_options"}};
        for (const auto &w : windows) {
            const QString file = shots + QLatin1String(w.file) + suffix;
            OnModal<QDialog>([file](QDialog *d) {
                if (auto *orders = qobject_cast<TLudexOrderDlg *>(d)) {
                    orders->showNormal();
                    orders->resize(1280, 720);
                    // Setting the current cell is not a click, so the click handler is called
                    // directly for row 0.
                    orders->FAStringGrid->setCurrentCell(0, 0);
                    orders->FAStringGridClick(0);
                }
                // Starts the search first, so that the picture is taken after it and not of the
                // untouched window.
                if (auto *list = qobject_cast<TCreateArticleNoListDlg *>(d))
                    list->StartSearchButton->click();
                QTest::qWait(50);
                d->grab().save(file);
                d->reject();
            });
            form->RunCommand(QString::fromLatin1(w.command));
            QTest::qWait(50);
        }
        // Set up before the orders window opens, because this dialog appears while the handler
        // below is still inside AssignPAButtonClick. Rejecting it lets that call return, and then
        // the orders window is closed too.
        OnModal<TLudexProductionNoDlg>([shots, suffix](TLudexProductionNoDlg *d) {
            d->grab().save(shots + QStringLiteral("/fa_production_no") + suffix);
            d->reject();
        });
        OnModal<TLudexOrderDlg>([](TLudexOrderDlg *d) {
            d->OrderStringGrid->setCurrentCell(1, 0);
            d->AssignPAButtonClick();
            d->reject();
        });
        form->RunCommand(QStringLiteral("FAOrders"));
        QTest::qWait(50);
    }
}

} // namespace
} // namespace lx::test
