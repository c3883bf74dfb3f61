// Production articles on a fresh install, through the "Ludex FA" menu of
// the real main window: the first start brings both production workbooks
// with the shipped materials and resources, an article saved in the editor
// is found again in the article list and opens again, and the resource
// editor lists the shipped materials. Pictures go into LUDEX_SHOT_DIR when
// it is set.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "platform/workbook_reader.h"
#include "production/fa_database.h"
#include "production/fa_dialog.h"
#include "production/fa_project.h"
#include "production/resource_editor_dialog.h"
#include "settings/program_paths.h"
#include "shell/later_services.h"
#include "shell_fixture.h"
#include "support/time_bounds.h"

namespace lx::test {
namespace {

using FaFreshInstall = ShippedStartTest;

// The values the language chooser hands back: 1 picks German, 0 picks English.
constexpr int FaGerman = 1;
constexpr int FaEnglish = 0;

// Finds the entry by object name, not by its text, so the same call works in both languages. A
// failing ASSERT or FAIL in here leaves only this helper and the test runs on, which is why
// callers also wait for a value their dialog handler sets.
void Trigger(TForm1 &form, const char *entry)
{
    QMenu *menu = form.findChild<QMenu *>(QStringLiteral("LudexFAMenuItem"));
    ASSERT_TRUE(menu);
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String(entry)) {
            a->trigger();
            return;
        }
    FAIL() << "no menu entry " << entry;
}

// Does nothing when the variable is unset or empty or when w is null, so the checks run the same
// with and without pictures.
void Shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Runs the whole round twice in one program session, first German with 4711, then English with
// 4712. The numbers differ so that the second round saves under a new name beside the article of
// the first.
TEST_F(FaFreshInstall, AnArticleIsSavedFoundAgainAndTheResourceEditorListsTheShippedMaterials)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    const QDir resources(ResourceDir());
    // Checked before any article window opens, so it is the start itself that must have brought
    // the workbooks.
    ASSERT_TRUE(QFileInfo(resources.filePath(QStringLiteral("Ludex Materialliste.xlsx"))).isFile());
    ASSERT_TRUE(QFileInfo(resources.filePath(QStringLiteral("Ludex Produktionsartikel.xlsx"))).isFile());

    struct Run {
        int language;
        const char *number, *suffix;
    };
    for (const Run &run : {Run{FaGerman, "4711", "de"}, Run{FaEnglish, "4712", "en"}}) {
        SCOPED_TRACE(run.suffix);
        // The chooser takes the place of a user's choice. It captures run by copy and so does not
        // depend on the loop variable.
        LanguagePropertyDialog().SetLanguageChooser([run](int) { return run.language; });
        ASSERT_TRUE(LanguagePropertyDialog().SelectLanguage());
        // Drops messages from the language change and the previous round; the count of exactly one
        // further down relies on it.
        notifier.clear();

        // "Ludex Artikel bearbeiten": number, resource, material, info; save.
        int materials = 0, resourceIds = 0;
        // The handler is set up before the entry is triggered, because it has to act while the
        // modal editor is open. It writes to locals by reference, so the test waits for it before
        // reading them.
        OnModal<TLudexFADlg>([&](TLudexFADlg *d) {
            materials = d->MaterialCodeComboBox->count();
            resourceIds = d->ResourceComboBox->count();
            d->IDNumberEdit->setText(QString::fromLatin1(run.number));
            // findText gives -1 for a missing entry, which clears the selection; the article name
            // expected below would then not come out.
            d->ResourceComboBox->setCurrentIndex(d->ResourceComboBox->findText(QStringLiteral("FG")));
            d->MaterialCodeComboBox->setCurrentIndex(d->MaterialCodeComboBox->findText(QStringLiteral("KS-GS")));
            d->ProductionArticleInfoTextEdit->setText(QStringLiteral("Türschild"));
            Shot(d, QStringLiteral("fa_fresh_article_%1").arg(QLatin1String(run.suffix)));
            d->SavePAButton->click();
            // A save that was refused leaves the editor open. Closing it here ends the modal
            // dialog, so the test goes on to the checks and does not hang.
            if (d->isVisible())
                d->done(QDialog::Rejected);
        });
        Trigger(*form, "EditFAProjectMenuItem");
        // A count above zero doubles as the sign that the handler has run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return materials > 0; }, kWaitMs)) << "the editor opened";
        EXPECT_EQ(materials, 8) << "the shipped materials";
        EXPECT_EQ(resourceIds, 5) << "the shipped resources";
        // The name is built from resource, number, version and "M" plus the material code, as in
        // "FG 4711-01 MKS-GS". The test types no version, so 01 has to come from the editor.
        const QString name = QStringLiteral("FG %1-01 MKS-GS").arg(QLatin1String(run.number));
        // An ASSERT, because last() below needs a message to look at. That single message must be
        // the confirmation that names the article.
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().icon, MessageIcon::Information) << notifier.last().text.toStdString();
        EXPECT_TRUE(notifier.last().text.contains(name)) << notifier.last().text.toStdString();
        EXPECT_TRUE(QFileInfo(QDir(ArticleDir()).filePath(name + QStringLiteral(".pa"))).isFile());

        // Found in the article workbook, as a new database reads it.
        TLudexFADataBase db;
        QStringList listed;
        QString error;
        // A listed article is its name, a tab and the info text, for example "FG 4711-01
        // MKS-GS\tTürschild".
        ASSERT_TRUE(db.ListArticles(listed, true, &error)) << error.toStdString();
        EXPECT_TRUE(listed.contains(name + QStringLiteral("\tTürschild"))) << listed.join('|').toStdString();

        // Opened again: the editor shows what was saved.
        FAProject->Reset();
        // With the project reset first, the values shown next must come from the file and cannot
        // be left over from saving. The article is named without folder or ".pa".
        ASSERT_TRUE(FAProject->LoadFromFile(name, &error)) << error.toStdString();
        QString number, material, info;
        OnModal<TLudexFADlg>([&](TLudexFADlg *d) {
            number = d->IDNumberEdit->text();
            material = d->MaterialCodeComboBox->currentText();
            info = d->ProductionArticleInfoTextEdit->text();
            d->done(QDialog::Rejected);
        });
        // The menu entry takes the layout from the job and keeps the rest.
        Trigger(*form, "EditFAProjectMenuItem");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !number.isEmpty(); }, kWaitMs)) << "the editor opened";
        EXPECT_EQ(number, QLatin1String(run.number));
        EXPECT_EQ(material, "KS-GS");
        EXPECT_EQ(info, "Türschild");

        // "Materialressourcen bearbeiten": the shipped materials with their links.
        QStringList codes, linked;
        QString description;
        OnModal<TLudexResourceEditorDlg>([&](TLudexResourceEditorDlg *d) {
            for (int i = 0; i < d->MaterialCodeComboBox->count(); ++i)
                codes << d->MaterialCodeComboBox->itemText(i);
            // Choosing the material fills the name and the linked resources, so both are read only
            // after this line.
            d->MaterialCodeComboBox->setCurrentIndex(d->MaterialCodeComboBox->findText(QStringLiteral("ET-WM")));
            description = d->MaterialNameEdit->text();
            for (int i = 0; i < d->ResourceIDLinkedMaterialCodeListBox->count(); ++i)
                linked << d->ResourceIDLinkedMaterialCodeListBox->item(i)->text();
            Shot(d, QStringLiteral("fa_fresh_resources_%1").arg(QLatin1String(run.suffix)));
            d->done(QDialog::Rejected);
        });
        Trigger(*form, "FAResourceEditTBXItem");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !codes.isEmpty(); }, kWaitMs)) << "the editor opened";
        // List equality includes the order, so the codes must appear exactly in this sequence.
        // These are the eight materials counted in the article editor.
        EXPECT_EQ(codes, (QStringList{"KS-WS", "KS-HBW", "KS-BW", "KS-GS", "AL-SG", "AL-SE", "ET-WM", "ET-GG"}));
        EXPECT_EQ(description, "Etiketten RV");
        // Guards the three index accesses below; a shorter list ends the test here.
        ASSERT_GE(linked.size(), 3) << linked.join('|').toStdString();
        EXPECT_EQ(linked[0], "DR\tDigitaldruck");
        EXPECT_EQ(linked[1], "AU\tAuftragspauschale");
        EXPECT_EQ(linked[2], "-------");
        // The notifier was last cleared at the start of the round, so this covers saving,
        // reopening and the resource editor together.
        for (const MessageBoxRequest &box : notifier.boxes())
            EXPECT_NE(box.icon, MessageIcon::Error) << box.text.toStdString();
    }
}

// The shipped workbooks carry the sheets and header rows the database finds
// its columns by, and every shipped material links resources that exist.
TEST_F(FaFreshInstall, TheShippedWorkbooksHaveTheHeadersTheDatabaseReads)
{
    // Reads the shipped folder directly, without a program start, so the files are checked as
    // delivered.
    const QDir shipped(QStringLiteral(LUDEX_PROGRAM_DIR "/") + QLatin1String(ShippedResourcesFolder));
    QString error;
    const auto materials = ReadWorkbook(shipped.filePath(QStringLiteral("Ludex Materialliste.xlsx")), &error);
    ASSERT_TRUE(materials) << error.toStdString();
    ASSERT_EQ(materials->Sheets.size(), 3u);
    const TLudexFADefaults d;
    // LastCol is the index of the last column, not a count, hence the <= in the loop.
    auto row0 = [](const TWorkbookSheet &s) {
        QStringList cells;
        for (int c = 0; c <= s.LastCol; ++c)
            cells << s.Cell(0, c);
        return cells;
    };
    // After the fixed headers the material sheet has one more column for each resource ID, in this
    // order.
    EXPECT_EQ(row0(materials->Sheets[0]), (d.MaterialHeaders() + QStringList{"FG", "FD", "LG", "DR", "AU"}));
    EXPECT_EQ(row0(materials->Sheets[1]), d.ResourceHeaders());
    EXPECT_EQ(row0(materials->Sheets[2]), d.ParameterHeaders());
    const auto articles = ReadWorkbook(shipped.filePath(QStringLiteral("Ludex Produktionsartikel.xlsx")), &error);
    ASSERT_TRUE(articles) << error.toStdString();
    ASSERT_EQ(articles->Sheets.size(), 1u);
    EXPECT_EQ(row0(articles->Sheets[0]), d.ArticleHeaders);
    // Row 0 holds the headers, so a last row of 0 means there are no data rows.
    EXPECT_EQ(articles->Sheets[0].LastRow, 0) << "no articles yet";

    TLudexFADataBase db(shipped.path());
    // Fills MaterialCodeList, which the loop below walks through.
    db.LoadMaterialCodes();
    db.LoadResources();
    for (const QString &code : std::as_const(db.MaterialCodeList)) {
        SCOPED_TRACE(code.toStdString());
        ASSERT_TRUE(db.LoadMaterial(code));
        EXPECT_GT(db.MaterialWidth, 0);
        EXPECT_GT(db.MaterialLength, 0);
        EXPECT_FALSE(db.PreferredResource.isEmpty());
        EXPECT_EQ(db.SelectedResource, db.PreferredResource);
        // LinkedParameterIds and LinkedResources belong together by index: entry i of one is the
        // parameter set for entry i of the other.
        for (int i = 0; i < db.LinkedResources.size(); ++i)
            EXPECT_TRUE(db.LoadParameterSet(db.LinkedParameterIds[i], db.LinkedResources[i]))
                << db.LinkedParameterIds[i].toStdString();
    }
}

} // namespace
} // namespace lx::test
