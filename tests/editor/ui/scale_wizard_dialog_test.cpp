// The scale wizard as a user goes through it: pages, finishing, wrong
// fields, and scale files through the file choosers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "editor/editor_test_job.h"
#include "editor/scale_wizard_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Shows the wizard over a 10000 by 6000 plate in German, with its file choosers replaced. The
// tests work its controls and read the outcome from the job, the notifier and the files in the
// temporary folder.
class ScaleWizardDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Comes before the wizard is built so that its fields are written with a decimal comma, as
        // in 50,00.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        NewEditor(10000, 6000);
        Job().UnitFactor = 100;
        Job().UnitName = QStringLiteral("mm");
        UseProgramLanguage(store, GermanLanguage);
        dialog = std::make_unique<TScaleWizDlg>(nullptr, store);
        // No file window opens: the chooser notes the filter it was given and returns savePath as
        // it is at the time of the click, so a test sets the path first.
        dialog->ChooseSaveFile = [this](const QString &filter, const QString &) {
            filters << filter;
            return savePath;
        };
        dialog->ChooseOpenFile = [this](const QString &filter, const QString &) {
            filters << filter;
            return openPath;
        };
        dialog->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The wizard goes first, while texts and editor are still in place. The message texts and
        // the default locale are global and are put back for the tests that follow.
        dialog.reset();
        ResetMessageTexts();
        ResetEditor();
        QLocale::setDefault(QLocale::system());
    }

    // Three clicks reach the last page from any page, as Next is disabled there and a click on a
    // disabled button does nothing.
    void ToLastPage()
    {
        for (int i = 0; i < 3; ++i)
            dialog->NextButton->click();
    }

    // The job's objects after the plate.
    static int Made() { return Job().Count() - 1; }

    QString File(const char *name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }

    void Shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("LUDEX_WINDOW_SHOTS");
        QCoreApplication::processEvents();
        if (!folder.isEmpty())
            dialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    // Declared before the dialog, which is given this store, so it is destroyed after it.
    TLanguagePropertyDialog store;
    std::unique_ptr<TScaleWizDlg> dialog;
    ScriptedNotifier notifier;
    QTemporaryDir dir;
    QString savePath, openPath;
    QStringList filters;
};

TEST_F(ScaleWizardDialog, PagesAndTheFinishButton)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Skalen-Assistent"));
    EXPECT_EQ(dialog->PageControl1->currentIndex(), 0);
    EXPECT_FALSE(dialog->PreviousButton->isEnabled());
    // One button serves for cancelling and finishing: it shows text 71 here and the finish text on
    // the last page, and changes back when the user leaves that page.
    EXPECT_EQ(dialog->CancelButton->text(), MessageText(71));
    EXPECT_EQ(dialog->WidthEdit->text(), QStringLiteral("50,00"));
    EXPECT_TRUE(dialog->HorizontalPanel->isVisible());
    EXPECT_FALSE(dialog->DialPanel->isVisible());
    dialog->NextButton->click();
    EXPECT_TRUE(dialog->PreviousButton->isEnabled());
    EXPECT_FALSE(dialog->SegmentsRadioButton->isVisible()) << "segments are for dials only";
    dialog->NextButton->click();
    dialog->NextButton->click();
    EXPECT_EQ(dialog->PageControl1->currentIndex(), 3);
    EXPECT_FALSE(dialog->NextButton->isEnabled());
    EXPECT_EQ(dialog->CancelButton->text(), QStringLiteral("&Fertigstellen"));
    dialog->PreviousButton->click();
    EXPECT_EQ(dialog->CancelButton->text(), MessageText(71));
    EXPECT_TRUE(dialog->NextButton->isEnabled());
    // Cancel on any other page closes without a scale.
    dialog->CancelButton->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Created());
    EXPECT_EQ(Made(), 0);
}

TEST_F(ScaleWizardDialog, FinishingMakesTheScaleAndKeepsTheSettings)
{
    dialog->DialRadioButton->click();
    EXPECT_TRUE(dialog->DialPanel->isVisible());
    // Lengths are typed in the displayed unit, so 20 is kept as 2000.
    dialog->RadiusEdit->setText(QStringLiteral("20"));
    dialog->NextButton->click();
    EXPECT_TRUE(dialog->SegmentsRadioButton->isVisible());
    dialog->SegmentsRadioButton->click();
    dialog->NoOfSegmentsEdit->setText(QStringLiteral("4"));
    dialog->StartValueEdit->setText(QStringLiteral("1"));
    dialog->NextButton->click();
    dialog->NextButton->click();
    dialog->TrueTypeButton->click();
    ASSERT_GT(dialog->FontComboBox->count(), 0) << "the system's fonts";
    // On the last page this button finishes. Four segments make four labels and a single polyline,
    // and what was made is left marked.
    dialog->CancelButton->click();
    EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
    EXPECT_TRUE(dialog->Created());
    EXPECT_FALSE(dialog->isVisible());
    int labels = 0, lines = 0;
    for (int i = 1; i < Job().Count(); ++i) {
        const TBMObject &o = Job().Items(i);
        labels += o.Kind == ObjectKind::DataHeader;
        lines += o.Kind == ObjectKind::Polyline;
        EXPECT_EQ(o.Marked, 1);
    }
    EXPECT_EQ(labels, 4);
    EXPECT_EQ(lines, 1);
    const TScaleData &s = dialog->Settings();
    EXPECT_EQ(s.Orientation, ScaleKind::Dial);
    EXPECT_EQ(s.Radius, 2000);
    EXPECT_FALSE(s.UseStepAbsolute);
    EXPECT_TRUE(s.TrueType);

    // The next showing starts on page 1 with the last entries.
    dialog->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(dialog->DialRadioButton->isChecked());
    // Typed as 20, it comes back as 20,00: the field is written afresh when the wizard is shown.
    // The segment count is a plain number without decimals.
    EXPECT_EQ(dialog->RadiusEdit->text(), QStringLiteral("20,00"));
    EXPECT_EQ(dialog->NoOfSegmentsEdit->text(), QStringLiteral("4"));
}

TEST_F(ScaleWizardDialog, WrongFieldsAreNamedAndNothingIsMade)
{
    // One wrong entry: the field, the text typed into it, the page index the wizard is left on,
    // counted from 0, and the expected message.
    struct Case {
        QLineEdit *edit;
        const char *text;
        int page;
        const char *message;
    };
    // Text that cannot be read takes the user back to an earlier page: 1, 0 and 2. "5O" ends in a
    // letter, not a zero. Values that can be read but make no scale leave the wizard on the last
    // page, 3. From a start of 0 in steps of 1, an end of 0,5 holds no step and 20000 gives 20001
    // marks, both ends counted.
    const Case cases[] = {
        {dialog->StepEdit, "eins", 1, "Der Wert im Feld \"Schrittweite\" ist keine Zahl."},
        {dialog->WidthEdit, "5O", 0, "Der Wert im Feld \"Breite\" ist keine Zahl."},
        {dialog->LLinePosEdit, "2,5", 2, "Der Wert im Feld \"große Striche an jeder\" ist keine Zahl."},
        {dialog->EndValueEdit, "0,5", 3,
         "Zwischen \"Startwert\" und \"Endwert\" muss mindestens ein Schritt der \"Schrittweite\" liegen, und die "
         "Schrittweite darf nicht 0 sein; die Skala wurde nicht erstellt."},
        {dialog->MLinePosEdit, "0", 3, "Der Wert im Feld \"mittlere Striche an jeder\" muss mindestens 1 sein; die "
                                       "Skala wurde nicht erstellt."},
        {dialog->EndValueEdit, "20000", 3, "Die Skala hätte 20001 Teilstriche; mehr als 10000 sind nicht möglich. "
                                           "Die Skala wurde nicht erstellt."},
    };
    for (const Case &c : cases) {
        // The old text is put back at the end of each pass, so each case has one wrong field only.
        const QString before = c.edit->text();
        c.edit->setText(QString::fromUtf8(c.text));
        ToLastPage();
        // Cleared after paging, so the count covers the finish click alone.
        notifier.clear();
        dialog->CancelButton->click();
        ASSERT_EQ(notifier.count(), 1u) << c.text;
        EXPECT_EQ(notifier.last().text, QString::fromUtf8(c.message));
        EXPECT_TRUE(dialog->isVisible()) << c.text << ": the wizard stays open";
        EXPECT_EQ(dialog->PageControl1->currentIndex(), c.page) << c.text;
        EXPECT_EQ(Made(), 0) << c.text;
        c.edit->setText(before);
    }
}

TEST_F(ScaleWizardDialog, ScaleFilesSaveAndLoad)
{
    dialog->StartValueEdit->setText(QStringLiteral("2,5"));
    dialog->VerticalRadioButton->click();
    savePath = File("ruler");
    dialog->SaveFileButton->click();
    EXPECT_EQ(notifier.count(), 0u);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0], QStringLiteral("Skalendaten | *.scw"));
    QFile saved(File("ruler.scw"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << "\".scw\" appended";
    const QByteArray text = saved.readAll();
    // The line breaks on both sides pin the whole line. Values are stored in job units, 2,5 as
    // 250, and the vertical scale as orientation 1.
    EXPECT_TRUE(text.contains("\r\nSTARTVALUE=250\r\n"));
    EXPECT_TRUE(text.contains("\r\nORIENTATION=1\r\n"));
    const TScaleData kept = dialog->Settings();

    // Changed fields come back from the file.
    dialog->HorizontalRadioButton->click();
    dialog->StartValueEdit->setText(QStringLiteral("7"));
    openPath = File("ruler.scw");
    dialog->SpeedButton1->click();
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_TRUE(dialog->VerticalRadioButton->isChecked());
    EXPECT_EQ(dialog->StartValueEdit->text(), QStringLiteral("2,5"));
    EXPECT_EQ(dialog->Settings(), kept);

    // Not a scale file: a message, and every field stays.
    QFile other(File("notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("Einkaufsliste\r\n");
    other.close();
    // 7 differs from the 2,5 loaded last, so its survival shows that refusing the file neither
    // loads nor restores anything.
    dialog->StartValueEdit->setText(QStringLiteral("7"));
    openPath = File("notes.txt");
    dialog->SpeedButton1->click();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text,
              QStringLiteral("Die Datei \"notes.txt\" ist keine Skalendatei; die Einstellungen bleiben unverändert."));
    EXPECT_EQ(dialog->StartValueEdit->text(), QStringLiteral("7"));

    // A file whose font is not here keeps the current choice.
    QFile foreign(File("foreign.scw"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("[SCALEDATA]\r\nFONT=No Such Font 123\r\nTRUETYPE=1\r\nSTARTVALUE=0\r\n");
    foreign.close();
    // Chosen first because the file says TRUETYPE=1: with the font missing, neither the kind nor
    // the name in the file is taken over. The rest of the file still counts: without a width in
    // it, the field goes to 10,00, not back to the 50,00 the wizard opened with.
    dialog->EngravingFontButton->click();
    const QString font = dialog->FontComboBox->currentText();
    openPath = File("foreign.scw");
    notifier.clear();
    dialog->SpeedButton1->click();
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_TRUE(dialog->EngravingFontButton->isChecked());
    EXPECT_EQ(dialog->FontComboBox->currentText(), font);
    EXPECT_EQ(dialog->WidthEdit->text(), QStringLiteral("10,00")) << "missing keys take their defaults";

    // A wrong field saves nothing.
    dialog->StepEdit->setText(QStringLiteral("x"));
    // Has the ending already, so the check below looks for the very file that would have been
    // written.
    savePath = File("bad.scw");
    notifier.clear();
    dialog->SaveFileButton->click();
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_FALSE(QFile::exists(File("bad.scw")));
}

TEST_F(ScaleWizardDialog, BothLanguagesAndTheFontPreview)
{
    // Goes through the four pages for a straight scale and a dial, with a picture of each if a
    // folder is set. The Next click on page 4 does nothing, so three Previous clicks lead back to
    // the first page.
    const auto pages = [this](const QString &language) {
        for (const auto &[kind, name] : {std::pair{dialog->HorizontalRadioButton, "horizontal"},
                                         std::pair{dialog->DialRadioButton, "dial"}}) {
            dialog->PageControl1->setCurrentIndex(0);
            kind->click();
            for (int page = 1; page <= 4; ++page) {
                Shot(QStringLiteral("scale-wizard-%1-%2-page%3").arg(language, QLatin1String(name)).arg(page));
                dialog->NextButton->click();
            }
            dialog->PreviousButton->click();
            dialog->PreviousButton->click();
            dialog->PreviousButton->click();
        }
    };
    pages(QStringLiteral("de"));
    UseProgramLanguage(store, 0);
    // The open wizard changes its texts in place, without being built again.
    store.ApplyLanguage();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Scale wizard"));
    EXPECT_EQ(dialog->NextButton->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(dialog->DialTextRotationAngleComboBox->count(), 4);
    EXPECT_EQ(dialog->DialTextRotationAngleComboBox->itemText(3), QStringLiteral("Horizontal"));
    EXPECT_EQ(dialog->CenterTextComboBox->count(), 3) << "all three placements stay translated";
    EXPECT_EQ(dialog->CenterTextComboBox->itemText(2), QStringLiteral("right"));
    pages(QStringLiteral("en"));

    // The preview: "AaBb12" for a TrueType font, an empty panel for an
    // engraving font without a preview file.
    dialog->TrueTypeButton->click();
    ASSERT_GT(dialog->FontComboBox->count(), 0);
    dialog->ShowFontPreview(0);
    ASSERT_TRUE(dialog->FontPreviewPanel->isVisible());
    const QImage tt = dialog->FontPreviewPanel->pixmap().toImage();
    EXPECT_EQ(tt.size(), QSize(157, 37));
    // Counts pixels darker than mid-grey. More than 20 shows that something was drawn, without
    // tying the test to one font's shapes.
    int dark = 0;
    for (int y = 0; y < tt.height(); ++y)
        for (int x = 0; x < tt.width(); ++x)
            dark += qGray(tt.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
    dialog->FontComboBox->clear();
    // A name with no preview file behind it, put in as the only entry so that index 0 means this
    // font.
    dialog->FontComboBox->addItem(QStringLiteral("Missing.QV2"));
    dialog->EngravingFontButton->setChecked(true);
    notifier.clear();
    dialog->ShowFontPreview(0);
    EXPECT_EQ(notifier.count(), 0u);
    const QImage empty = dialog->FontPreviewPanel->pixmap().toImage();
    // One white pixel stands for the empty panel; the missing preview brings no message either.
    EXPECT_EQ(empty.pixel(10, 10), QColor(Qt::white).rgb());
    dialog->HideFontPreview();
    EXPECT_FALSE(dialog->FontPreviewPanel->isVisible());
}

} // namespace
} // namespace lx::test
