/*
 * Drives the object defaults window through its own controls and checks what lands in the option
 * values bound to it. A test sets options, calls show() to load the controls from them, works on
 * the controls and clicks OK or Cancel; the expectations then read the same options object.
 * Options changed after show() are not seen by the controls, but the leave checks do read them
 * when they put a field back. Message boxes and colour choices end in recorders of the base
 * fixture, so no test waits for a person.
 */
#include "settings/object_defaults_dialog.h"

#include <QLabel>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QSlider>
#include <QToolButton>

#include "settings/color_choice_dialog.h"
#include "settings/program_option.h"
#include "settings/ui/settings_job_fixture.h"

namespace lx {
namespace {

using test::SettingsJobTest;

// Every value the window edits, each different from its default.
TProgramOptionValues EditedValues()
{
    // Starts from the defaults. A new option has to be set here as well: the round trip compares
    // against these values, and a control that drops an option left at its default would go
    // unnoticed.
    TProgramOptionValues o;
    o.UseTT = false;
    o.Font = QStringLiteral("B.QV2");
    // Two bits at once, so a style button that overwrites its neighbour's bit breaks the round
    // trip.
    o.FontStyle = FontBold | FontUnderline;
    o.FontSize = 750;
    o.LineDist = 150;
    o.CharDistance = 12;
    o.UpCharSize = 0.5;
    o.UpCharPos = 0.25;
    o.DownCharSize = 0.75;
    o.DownCharPos = -0.1;
    o.UnderlinePos = 0.125;
    o.FillLines = 3;
    o.ManKerning = true;
    o.SelfKern = true;
    // Several flags share this one word; a control that replaces the word instead of its own bits
    // loses the others.
    o.TextFrameFlags = TwHorStretch | TwVerLimit | TwPropHorLimit | TwXRight | TwYTop;
    o.Condensing = 2;
    o.IdealWidth = 0.8;
    o.Kerning = true;
    o.BorderThinLineWidth = 10;
    o.BorderMiddleLineWidth = 25;
    o.BorderThickLineWidth = 50;
    o.EType = 3;
    // Counts from 1: the value 6 checks RefPointButtons[5], and 0 stands for no button.
    o.RefPoint = 6;
    o.UseFillCol = true;
    o.UseBorderCol = true;
    o.FillCol = 0x123456;
    o.BorderCol = 0x00FF00;
    // Not scaled by the unit factor: 7 is shown as 7.00, while the TBOffset of 250 is shown as
    // 2.50.
    o.LRMargin = 7;
    o.TBOffset = 250;
    o.TBMultiplier = 125;
    o.NumLines = 4;
    o.TxtPerA = 45;
    o.NumCol = 2;
    o.FLine = 2;
    o.TLine = 3;
    o.UseTextList = true;
    o.DrillType = 2;
    o.DrillLayout = 4;
    o.DrillCutter = 300;
    o.DrillMeas = 450;
    o.DrillDistance = 1200;
    o.MachinePrice = 4550;
    o.CutterPrice = 250;
    o.MaterialPrice = 1999;
    o.ShowPrice = true;
    o.HPGLFactor = 2540;
    o.HatchOverlap = 60;
    o.HatchOptimize = 180;
    o.OptimizeBMP = true;
    o.CurveResolution = 42;
    o.WMFResolution = 300;
    o.ImportWMFAsBMP = true;
    o.UseGraphicErrorBitmap = true;
    o.ScaleVarGrafikImport = true;
    o.UseProtocolFile = true;
    o.LaserStepRes = 40;
    o.UseCABBorderCorr = true;
    o.CABBorderXCorr = 150;
    o.UseAdvancedMachineCommands = true;
    o.UsePrinterBorder = true;
    o.UsePrintPageSize = true;
    o.VarPageSizeCorr = -200;
    o.SaveAs186 = true;
    o.UseRV2PrinterSettings = true;
    o.TrumpfScale = 1.5;
    o.SortUseCutout = true;
    // Every group has its own colour and neighbouring groups differ in their flag, so mixing up
    // two groups shows in the comparison.
    o.SortColors = {{{0x0000FF, true}, {0x00FF00, false}, {0xFF0000, true}, {0x808080, false}, {0x010203, true}}};
    o.PauseEngravingOnCut = true;
    o.MultiMBor = true;
    o.MultiMBorColor = 0x00AA00;
    o.TextRenderType = 1;
    o.BarcodeVersion = 2;
    o.ClearSpacesFromBarcode = true;
    o.StretchAlways = true;
    o.CreateBCOnRealData = true;
    o.BarcodeUseErrorBitmap = true;
    o.KlartextDistance = 25;
    o.FBCEscSymbols = true;
    o.GS1DataMatrixBracket = 1;
    o.ConfirmFilePrinterMode = true;
    o.SetPaperSize = true;
    o.UseCABPrintSpec = true;
    o.UseCABDriverGen2 = true;
    return o;
}

class ObjectDefaultsTest : public SettingsJobTest {
protected:
    // The window works on this object, not on a copy: OK writes into it, and a test may change it
    // between two calls of show().
    TProgramOptionValues options = EditedValues();
    std::unique_ptr<TStandardWin> dialog;
    // Counts the AfterStore calls: one for an OK that stored, none for Cancel.
    int afterStore = 0;

    // The base class goes first, so that the window is built with the job, the length format and
    // the German texts in place.
    void SetUp() override
    {
        SettingsJobTest::SetUp();
        dialog = std::make_unique<TStandardWin>(options, store);
        // Fixed lists keep the results independent of the fonts installed on the machine.
        dialog->EngravingFonts = [] {
            return QStringList{QStringLiteral("A.QV2"), QStringLiteral("B.QV2"), QStringLiteral("C.QV2")};
        };
        // Handed over out of order on purpose: finding Alpha at index 0 later proves that the
        // window sorts the list.
        dialog->TrueTypeFonts = [] { return QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha")}; };
        dialog->AfterStore = [this] { ++afterStore; };
    }
    // The window is destroyed before the base class resets the program state and the message texts
    // it was built on.
    void TearDown() override
    {
        dialog.reset();
        SettingsJobTest::TearDown();
    }
    // Runs the leave check of a field with the text typed into it.
    bool Leave(QLineEdit *edit, const QString &text)
    {
        edit->setText(text);
        // setText() moves no focus, so the check has to be run explicitly. True means that the
        // text was accepted; after false the field holds the stored value again.
        return RunLeaveCheck(edit);
    }
};

TEST_F(ObjectDefaultsTest, OkWritesBackWhatTheOpeningShowedOnEveryPage)
{
    dialog->show();
    // The job's unit factor is 100 and the format 0.00, so a stored 750 reads 7.50.
    EXPECT_EQ(dialog->Schrifthoehe->text(), QStringLiteral("7.50"));
    // Character sizes are factors in the options and percent in the window: 0.5 reads 50.00.
    EXPECT_EQ(dialog->UpCharSizeEdit->text(), QStringLiteral("50.00"));
    // Stored in thousandths: 2540 reads 2.54.
    EXPECT_EQ(dialog->HPGLFacEdit->text(), QStringLiteral("2.54"));
    EXPECT_EQ(dialog->HPGLScaleEdit->text(), QStringLiteral("1.5"));
    EXPECT_EQ(dialog->TBLayoOffsetEdit->text(), QStringLiteral("2.50"));
    EXPECT_EQ(dialog->LRMarginEdit->text(), QStringLiteral("7.00"));
    EXPECT_EQ(dialog->CurveResLabel->text(), QStringLiteral("42"));
    EXPECT_TRUE(dialog->RefPointButtons[5]->isChecked());
    EXPECT_TRUE(dialog->ProportionalScaleRadioButton->isChecked());
    EXPECT_EQ(dialog->FontComboBox->currentText(), QStringLiteral("B.QV2"));

    // Whatever is stored comes from the controls, not from the old options.
    const TProgramOptionValues shown = options;
    options = TProgramOptionValues{};
    options.FontSize = shown.FontSize; // defaults of the leave checks
    dialog->OKButton->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(afterStore, 1);
    // Compares all options in one go, so a failure tells that some control is wrong but not which
    // one.
    EXPECT_TRUE(options == shown) << "a control does not carry its option back";
    // No box means that every text the window had written into its own fields also passed the
    // checks of OK.
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(ObjectDefaultsTest, GraphicsScalingPairAndGroupsWithoutAControl)
{
    // The first two flags go in, shown is the button expected for them, and the last two are the
    // flags expected after OK.
    struct Case {
        bool import, max;
        // A pointer to member lets a row name its button without holding on to a particular
        // window.
        QRadioButton *TStandardWin::*shown;
        bool storedImport, storedMax;
    };
    // Four flag combinations meet three buttons, so this is no plain round trip: (false, true)
    // shows the non-proportional button and comes back as (true, true), just like the last row.
    const Case cases[] = {
        {false, false, &TStandardWin::NoScaleRadioButton, false, false},
        {true, false, &TStandardWin::ProportionalScaleRadioButton, true, false},
        {false, true, &TStandardWin::NonProportionalScaleRadioButton, true, true},
        {true, true, &TStandardWin::NonProportionalScaleRadioButton, true, true},
    };
    for (const Case &c : cases) {
        options.ScaleVarGrafikImport = c.import;
        options.ScaleVarGrafikMax = c.max;
        // OK has hidden the window in the round before, so this loads the changed flags into the
        // same window again.
        dialog->show();
        EXPECT_TRUE(((*dialog).*c.shown)->isChecked());
        dialog->OKButton->click();
        EXPECT_EQ(options.ScaleVarGrafikImport, c.storedImport);
        EXPECT_EQ(options.ScaleVarGrafikMax, c.storedMax);
    }
    // A reference point of 0 checks nothing and OK keeps the option.
    options.RefPoint = 0;
    // In the first window the sixth button is still checked from the earlier rounds, so the empty
    // case gets a window of its own.
    TStandardWin fresh(options, store);
    // The font hooks belong to one window and have to be set before show() fills the list.
    fresh.EngravingFonts = dialog->EngravingFonts;
    fresh.show();
    for (QRadioButton *b : fresh.RefPointButtons)
        EXPECT_FALSE(b->isChecked());
    fresh.OKButton->click();
    EXPECT_EQ(options.RefPoint, 0);
}

TEST_F(ObjectDefaultsTest, LeaveChecksResetToTheStoredValues)
{
    dialog->show();
    // FLINE 0 (the INI default) fails its minimum of 1 and stays 0.
    options.FLine = 0;
    EXPECT_FALSE(Leave(dialog->FromLine, QStringLiteral("0")));
    ASSERT_EQ(boxes.count(), 1u);
    // Message 2 reports a number outside its range, and only its beginning is compared; message 1
    // below reports text that is no number at all.
    EXPECT_TRUE(boxes.last().text.startsWith(MessageText(2)));
    EXPECT_EQ(dialog->FromLine->text(), QStringLiteral("0"));

    // An invalid line spacing goes back to the stored 150.
    EXPECT_FALSE(Leave(dialog->Zeileabstandedit, QStringLiteral("1x")));
    EXPECT_EQ(boxes.last().text, MessageText(1));
    EXPECT_EQ(dialog->Zeileabstandedit->text(), QStringLiteral("150"));

    // The line range follows the numbers typed, not the stored ones.
    dialog->AnzLines->setText(QStringLiteral("10"));
    dialog->FromLine->setText(QStringLiteral("6"));
    // With 10 lines typed and a start at 6, 8 passes, while 5 lies below the start and 11 above
    // the line count. Against the 4 lines stored, 8 would have failed.
    EXPECT_TRUE(Leave(dialog->ToLine, QStringLiteral("8")));
    EXPECT_FALSE(Leave(dialog->ToLine, QStringLiteral("5")));
    // The stored 3 comes back although it lies below the typed start of 6: the value put back is
    // not measured against the typed range.
    EXPECT_EQ(dialog->ToLine->text(), QStringLiteral("3")) << "reset to the stored TLINE";
    EXPECT_FALSE(Leave(dialog->ToLine, QStringLiteral("11")));

    // Font height: 1 mm up to the plate width (300 mm); lines up to the
    // plate width, columns up to its height.
    EXPECT_FALSE(Leave(dialog->Schrifthoehe, QStringLiteral("0.5")));
    EXPECT_EQ(dialog->Schrifthoehe->text(), QStringLiteral("7.50"));
    // The plate is 30000 wide, which is 300 mm at a factor of 100; the limit itself is still
    // allowed.
    EXPECT_TRUE(Leave(dialog->Schrifthoehe, QStringLiteral("300")));
    EXPECT_TRUE(Leave(dialog->AnzLines, QStringLiteral("250")));
    // The same 250 that passed as a line count exceeds the plate height of 200 mm; 200 itself
    // passes.
    EXPECT_FALSE(Leave(dialog->AnzColums, QStringLiteral("250")));
    EXPECT_TRUE(Leave(dialog->AnzColums, QStringLiteral("200")));
    EXPECT_FALSE(Leave(dialog->TextAntALL, QStringLiteral("0")));
}

TEST_F(ObjectDefaultsTest, FontListSelectionRules)
{
    // An engraving font that is not installed: the last one is chosen and stored.
    options.Font = QStringLiteral("Missing.QV2");
    dialog->show();
    EXPECT_TRUE(dialog->EngraveFontButton->isChecked());
    EXPECT_EQ(dialog->FontComboBox->currentText(), QStringLiteral("C.QV2"));
    // isHidden() tells the button's own state, whichever page of the window is in front.
    EXPECT_TRUE(dialog->BoldButton->isHidden());
    EXPECT_TRUE(dialog->AnzFuellLinien->isHidden());
    dialog->OKButton->click();
    EXPECT_EQ(options.Font, QStringLiteral("C.QV2"));
    EXPECT_TRUE(options.FontStyle & FontBold) << "the hidden bold button still stores its state";

    // TrueType: sorted, found without regard to case.
    options.UseTT = true;
    options.Font = QStringLiteral("zeta");
    dialog->show();
    EXPECT_TRUE(dialog->TrueTypeSpeedButton->isChecked());
    EXPECT_EQ(dialog->FontComboBox->itemText(0), QStringLiteral("Alpha"));
    EXPECT_EQ(dialog->FontComboBox->currentText(), QStringLiteral("Zeta"));
    EXPECT_FALSE(dialog->BoldButton->isHidden());

    // Switching the kind refills the list and selects its first entry,
    // leaving the fill lines and bold button as they are.
    dialog->EngraveFontButton->click();
    // Switching takes the first entry, whereas opening with a missing font took the last one.
    EXPECT_EQ(dialog->FontComboBox->currentText(), QStringLiteral("A.QV2"));
    dialog->OKButton->click();
    EXPECT_FALSE(options.UseTT);
    EXPECT_EQ(options.Font, QStringLiteral("A.QV2"));
}

TEST_F(ObjectDefaultsTest, ColourDialogsStartFromTheRightColourAndCancelChangesNothing)
{
    dialog->show();
    // An empty answer stands for a cancelled colour dialog; the preview then has to keep its
    // colour.
    AnswerColor(std::nullopt);
    dialog->ChangeFillColorButton->click();
    EXPECT_EQ(dialog->FillColorPreview->Color(), 0x123456);
    AnswerColor(0x0000AA);
    dialog->ChangeFillColorButton->click();
    EXPECT_EQ(dialog->FillColorPreview->Color(), 0x0000AA);

    // A sort group's dialog starts from the stored colour every time.
    dialog->SortColorPanels[2]->clicked();
    dialog->SortColorPanels[2]->clicked();
    // The recorder keeps every start of the test: two from the fill button, then two from the
    // panel. The first answer had already turned the panel to 0x0000AA, yet the second dialog
    // starts from the stored 0xFF0000 again.
    ASSERT_EQ(colorStarts.size(), 4u);
    EXPECT_EQ(colorStarts[2], 0xFF0000);
    EXPECT_EQ(colorStarts[3], 0xFF0000);
    EXPECT_EQ(dialog->SortColorPanels[2]->Color(), 0x0000AA);

    // Cancel stores nothing.
    dialog->CancelButton->click();
    // The preview showed 0x0000AA by now; chosen colours stay in the controls until OK.
    EXPECT_EQ(options.FillCol, 0x123456);
    EXPECT_EQ(options.SortColors[2].Color, 0xFF0000);
    EXPECT_EQ(afterStore, 0);
}

TEST_F(ObjectDefaultsTest, MalformedNumberKeepsTheDialogOpenAndStoresNothing)
{
    dialog->show();
    const TProgramOptionValues before = options;
    // Typed without running the leave check, so OK itself has to find the bad number.
    dialog->LRMarginEdit->setText(QStringLiteral("2x"));
    // A valid change next to the bad one: it must not be stored either, so a refused OK stores all
    // or nothing.
    dialog->UseKerning->setChecked(false);
    dialog->OKButton->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, MessageText(1));
    EXPECT_TRUE(options == before);
    EXPECT_EQ(dialog->PageControl1->currentWidget(), dialog->Page4);
}

TEST_F(ObjectDefaultsTest, FollowsALanguageSwitch)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Objektvorgaben"));
    EXPECT_EQ(dialog->XStretchButton->text(), QStringLiteral("strecken"));
    test::UseProgramLanguage(store, EnglishLanguage);
    // The window already exists and is never shown here, so its texts must change on this call
    // alone, without a reload by show().
    store.ApplyLanguage();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Object defaults"));
    EXPECT_EQ(dialog->XStretchButton->text(), QStringLiteral("stretch"));
    EXPECT_EQ(dialog->PageControl1->tabText(0), QStringLiteral("Font"));
    EXPECT_EQ(dialog->GS1BracketDatamatrixComboBox->itemText(1), QStringLiteral("( ) - round brackets"));
}

} // namespace
} // namespace lx
