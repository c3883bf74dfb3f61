// The barcode properties window on barcode and dot-matrix objects: the
// groups follow the type, OK stores, Cancel and bad input change nothing.
// With LUDEX_SHOT_DIR set it saves pictures of the window in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <functional>

#include "editor/editor_test_job.h"
#include "editor/properties/barcode_properties_dialog.h"
#include "model/bm_job.h"
#include "model/job_file_versions.h"
#include "model/object_record.h"
#include "model/program_state.h"
#include "platform/byte_stream.h"
#include "render/truetype_font_list.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Comparing these bytes compares everything the current record format writes in one go; a field
// the format leaves out would not be noticed.
QByteArray Record(const TBMObject &o)
{
    ByteWriter w;
    WriteObjectRecord(w, o, JobVersion::Current, {});
    return w.take();
}

// The object as a saved job gives it back.
TBMObject SavedAndRead(const TBMObject &o)
{
    const QByteArray record = Record(o);
    ByteReader r(record);
    TBMObject back;
    ObjectRecordReadContext context;
    context.Version = JobVersion::Current;
    ReadObjectRecord(r, back, context);
    return back;
}

// Each test makes an object with Barcode(), opens the window on it with Run() and does its clicks
// in the function it passes. The checks after Run() then see what OK or Cancel left in the object.
class BarcodeDialog : public ::testing::Test {
protected:
    TProgramOption options;
    void SetUp() override
    {
        NewEditor(20000, 10000);
        // Lengths typed in the window are multiplied by this factor when stored, so "0.70" becomes
        // 70 in the object.
        Job().UnitFactor = 100;
        LengthFormat = QStringLiteral("0.00");
        ProgramOptions = &options;
        // Both options get known start values, so that a test can tell whether the window has
        // written them.
        options.ViewBarcodeChecksum = false;
        options.KlartextDistance = 30;
        // The tests compare German titles and list entries, so the language is set before any of
        // them builds its window.
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    }
    void TearDown() override
    {
        // The pointer is cleared because options is a member and dies with the fixture.
        ProgramOptions = nullptr;
        ResetEditor();
    }

    // The text stands both in the object's line and in BarcodeData; a test that wants other data
    // has to change the two together. The type is narrowed to one byte, so it must lie between 0
    // and 255.
    static TBMObject Barcode(int type)
    {
        TBMObject o;
        o.Kind = ObjectKind::DataHeader;
        o.FontType = FontKind::Barcode;
        o.Symbology = std::uint8_t(type);
        o.BarcodeFontName = QStringLiteral("DejaVu Sans");
        o.AddLine(QStringLiteral("LUDEX44"));
        o.BarcodeData = QStringLiteral("LUDEX44");
        o.ModuleSize = 50;
        o.ModuleSize2 = 50;
        o.BarColor = 0x000000;
        o.BarBackColor = 0xFFFFFF;
        return o;
    }

    // Runs the window on o; act works in it while it is open.
    static bool Run(TZintModuleSettings &d, TBMObject &o, std::function<void(TZintModuleSettings &)> act)
    {
        // Execute does not return until the window closes, so the work is queued beforehand and
        // starts when the window's event loop runs. The function is copied into the timer call,
        // while the window is held by reference and must outlive it.
        QTimer::singleShot(0, [&d, act] {
            act(d);
            // A function that leaves the window open, for instance after a failed ASSERT that
            // returns early, would keep Execute waiting for good. Cancel ends it without storing.
            if (d.isVisible())
                d.CancelButton->click();
        });
        return d.Execute(o);
    }

    static void ChooseType(TZintModuleSettings &d, int entry)
    {
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user. It
        // is emitted by hand so that the window reacts as it would to a real choice.
        d.BarcodeTypeComboBox->setCurrentIndex(entry);
        emit d.BarcodeTypeComboBox->activated(entry);
    }
};

TEST_F(BarcodeDialog, TheGroupsFollowTheTypeAndOkStoresTheChoice)
{
    TZintModuleSettings d;
    // Number 84 opens as the Code 128 entry with GS1 already checked, so this start covers the
    // data mode as well as the type.
    TBMObject o = Barcode(84);
    const bool ok = Run(d, o, [](TZintModuleSettings &w) {
        EXPECT_EQ(w.BarcodeTypeComboBox->currentIndex(), BarcodeEntry::Code128);
        EXPECT_TRUE(w.GS1RadioButton->isChecked());
        EXPECT_TRUE(w.SubsetCRadioButton->isEnabled());
        // isVisibleTo asks whether the panel is hidden within the window, whatever the state of
        // the window itself.
        EXPECT_TRUE(w.CheckSumPanel->isVisibleTo(&w));
        EXPECT_FALSE(w.ExtrasQRCodeGroupBox->isVisibleTo(&w));
        EXPECT_FALSE(w.KlarTextFontPanel->isVisibleTo(&w));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Eigenschaften Barcode"));

        ChooseType(w, BarcodeEntry::QRCode);
        EXPECT_TRUE(w.ExtrasQRCodeGroupBox->isVisibleTo(&w));
        EXPECT_FALSE(w.CheckSumPanel->isVisibleTo(&w));
        EXPECT_FALSE(w.ModulWidthEdit->isEnabled());
        EXPECT_FALSE(w.SubsetCRadioButton->isEnabled());
        EXPECT_TRUE(w.GS1RadioButton->isChecked()) << "GS1 data stay GS1 in a QR Code";
        // GS1 was carried over from the Code 128, so the input mode 0 checked below can only come
        // from this click.
        w.StandardRadioButton->click();
        EXPECT_TRUE(w.StandardRadioButton->isChecked());
        w.QRLevelRadioButton->setChecked(true);
        w.QRLevelComboBox->setCurrentIndex(2);
        EXPECT_EQ(w.QRLevelComboBox->currentText(), QStringLiteral("Level Q - ca. 55 %"));
        w.OKButton->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(o.Symbology, 34);
    // The level is stored one higher than its place in the list: index 2 gives 3, and reopening
    // turns it back into 2.
    EXPECT_EQ(o.ModuleChoice, 3);
    EXPECT_EQ(o.BarcodeInputMode, 0);

    // Reopened on the level.
    Run(d, o, [](TZintModuleSettings &w) {
        EXPECT_TRUE(w.QRLevelRadioButton->isChecked());
        EXPECT_EQ(w.QRLevelComboBox->currentIndex(), 2);
        // Data Matrix copies the module size into the width.
        w.BarCodePixelSizeEdit->setText(QStringLiteral("0.70"));
        // The copy is made when the type is chosen, so the module size has to be in its field
        // before this call.
        ChooseType(w, BarcodeEntry::DataMatrix);
        EXPECT_EQ(w.ModulWidthEdit->text(), QStringLiteral("0.70"));
        EXPECT_TRUE(w.DataMatrixGroupBox->isVisibleTo(&w));
        EXPECT_FALSE(w.ExtrasQRCodeGroupBox->isVisibleTo(&w));
        w.DataMatrixSizeComboBox->setCurrentIndex(1);
        EXPECT_EQ(w.DataMatrixSizeComboBox->currentText(), QStringLiteral("10 x 10"));
        w.OKButton->click();
    });
    EXPECT_EQ(o.Symbology, 42);
    // Unlike the QR level, the size goes in with its list index unchanged.
    EXPECT_EQ(o.SymbolVersion, 1);
    EXPECT_EQ(o.BarcodeValue2, 100);
    EXPECT_EQ(o.ModuleSize2, 70);

    // The dot-matrix entry: its own panel, "Rechteck" stores 1.
    Run(d, o, [](TZintModuleSettings &w) {
        ChooseType(w, BarcodeEntry::MatrixFont);
        EXPECT_TRUE(w.KlarTextFontPanel->isVisibleTo(&w));
        EXPECT_FALSE(w.BarcodeOptionsPanel->isVisibleTo(&w));
        w.DotShapeComboBox->setCurrentIndex(1);
        EXPECT_EQ(w.DotShapeComboBox->currentText(), QStringLiteral("Rechteck"));
        w.DotSizeEdit->setText(QStringLiteral("0.40"));
        w.OKButton->click();
    });
    // A dot-matrix object is told apart by this font name; ModuleChoice, which held the QR level
    // before, now holds the dot shape.
    EXPECT_EQ(o.BarcodeFontName, QStringLiteral("MatrixFont"));
    EXPECT_EQ(o.ModuleChoice, 1);
    EXPECT_EQ(o.ModuleSize, 40);
}

TEST_F(BarcodeDialog, CancelLeavesTheObjectAndTheOptionsAsTheyWere)
{
    TZintModuleSettings d;
    TBMObject o = Barcode(11);
    o.BarHeight = 77; // damaged: opens as "Auto"
    // Taken after the damage, so that the comparison also covers the value 77.
    const QByteArray before = Record(o);
    const bool ok = Run(d, o, [](TZintModuleSettings &w) {
        ChooseType(w, BarcodeEntry::DataMatrix);
        w.ViewCheckSumCheckBox->setChecked(true);
        w.KlartextDistanceEdit->setText(QStringLiteral("99"));
        ChooseType(w, 48);
        w.BarCodePixelSizeEdit->setText(QStringLiteral("1.00"));
        w.CancelButton->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Record(o), before);
    // The options live outside the object's record and need their own checks.
    EXPECT_FALSE(options.ViewBarcodeChecksum);
    EXPECT_EQ(options.KlartextDistance, 30);

    // OK untouched keeps the damaged height ratio; the options are written.
    Run(d, o, [](TZintModuleSettings &w) {
        EXPECT_EQ(w.HeightPropComboBox->currentIndex(), 0);
        w.ViewCheckSumCheckBox->setChecked(true);
        w.OKButton->click();
    });
    // The list showed index 0, but nobody chose it. Writing the shown entry back would have
    // replaced 77.
    EXPECT_EQ(o.BarHeight, 77);
    EXPECT_EQ(o.Symbology, 11);
    EXPECT_TRUE(options.ViewBarcodeChecksum);
}

TEST_F(BarcodeDialog, TheFontIsChosenWithoutCaseAndAMissingOneStays)
{
    TZintModuleSettings d;
    const QString family = TrueTypeFontList().value(0);
    // value(0) gives an empty string when no font is installed, and then there would be nothing to
    // look for.
    ASSERT_FALSE(family.isEmpty());
    TBMObject o = Barcode(11);
    o.BarcodeFontName = family.toUpper();
    Run(d, o, [&family](TZintModuleSettings &w) {
        EXPECT_EQ(w.FontComboBox->currentText(), family);
        w.OKButton->click();
    });
    // OK stores the spelling of the list, not the upper-case name the object came with.
    EXPECT_EQ(o.BarcodeFontName, family);

    o.BarcodeFontName = QStringLiteral("No Such Font 59");
    Run(d, o, [](TZintModuleSettings &w) {
        // Index -1 means that no entry is chosen; OK must then keep the old name and not store the
        // empty selection.
        EXPECT_EQ(w.FontComboBox->currentIndex(), -1);
        w.OKButton->click();
    });
    EXPECT_EQ(o.BarcodeFontName, QStringLiteral("No Such Font 59"));
}

TEST_F(BarcodeDialog, TheColourDialogKeepsTheColourUnlessConfirmed)
{
    TZintModuleSettings d;
    TBMObject o = Barcode(11);
    // Has to be called before the button is clicked: the click waits in the colour dialog, and the
    // queued answer runs inside that wait. An invalid colour stands for Cancel.
    const auto answerColourDialog = [](QColor colour) {
        QTimer::singleShot(0, [colour] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            if (colour.isValid()) {
                dialog->setCurrentColor(colour);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    };
    Run(d, o, [&](TZintModuleSettings &w) {
        answerColourDialog(QColor());
        w.ChangeFGButton->click();
        EXPECT_EQ(w.FGColorPreview->palette().color(QPalette::Window), QColor(Qt::black));
        answerColourDialog(QColor(0x20, 0x40, 0x80));
        w.ChangeBGColorButton->click();
        EXPECT_EQ(w.BGColorPreview->palette().color(QPalette::Window), QColor(0x20, 0x40, 0x80));
        w.OKButton->click();
    });
    EXPECT_EQ(o.BarColor, 0);
    // Colours are stored with blue in the high byte and red in the low one, so red 0x20, green
    // 0x40, blue 0x80 become 0x804020. The background is written to FillColor as well.
    EXPECT_EQ(o.BarBackColor, 0x804020);
    EXPECT_EQ(o.FillColor, 0x804020);
}

TEST_F(BarcodeDialog, ALengthThatIsNoNumberIsNamedAndNothingIsStored)
{
    ScriptedNotifier notifier;
    TZintModuleSettings d;
    TBMObject o = Barcode(11);
    const QByteArray before = Record(o);
    Run(d, o, [&](TZintModuleSettings &w) {
        ChooseType(w, 48);
        w.FontSizeEdit->setText(QStringLiteral("zwei"));
        w.OKButton->click();
        // The count rises by one per message, so 1 here and 2 below show that each OK was refused
        // on its own.
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Schriftgröße"))) << notifier.last().text.toStdString();
        EXPECT_TRUE(w.isVisible()) << "the window stays open";
        EXPECT_EQ(w.FontSizeEdit->text(), QStringLiteral("zwei"));
        EXPECT_EQ(w.BarcodeTypeComboBox->currentIndex(), 48);
        // This one is a number, but already greater than the 32-bit maximum of 2147483647 before
        // any scaling. It is refused like the letters.
        w.FontSizeEdit->setText(QStringLiteral("9999999999"));
        w.OKButton->click();
        ASSERT_EQ(notifier.count(), 2u);
        EXPECT_TRUE(w.isVisible());
        w.CancelButton->click();
    });
    EXPECT_EQ(Record(o), before);
}

TEST_F(BarcodeDialog, SettingsSurviveSavingAndReachTheEncoder)
{
    TZintModuleSettings d;
    TBMObject qr = Barcode(34);
    // A 10 x 10 Data Matrix holds three data codewords. The usual text "LUDEX44" needs more than
    // that, while "1234" packs into two, one for each pair of digits.
    qr.ClearLines();
    qr.AddLine(QStringLiteral("1234"));
    qr.BarcodeData = QStringLiteral("1234");
    qr.XL = 1000;
    qr.YL = 1000;
    qr.XR = 6000;
    qr.YR = 4000;
    qr.Width = 5000;
    qr.Height = 3000;
    Run(d, qr, [](TZintModuleSettings &w) {
        ChooseType(w, BarcodeEntry::DataMatrix);
        w.DataMatrixSizeComboBox->setCurrentIndex(1); // "10 x 10"
        w.OKButton->click();
    });
    // The encoder works on the object read back, so a setting lost in saving would show in the
    // symbol's geometry too.
    TBMObject back = SavedAndRead(qr);
    EXPECT_EQ(back.Symbology, 42);
    EXPECT_EQ(back.SymbolVersion, 1);
    BarcodeForm().BarcodeObject = &back;
    ASSERT_EQ(BarcodeForm().EncodeObject(), 0);
    BarcodeForm().BarcodeObject = nullptr;
    // Closed squares of one module each; the finder pattern spans the symbol.
    ASSERT_GT(back.PointCount(), 5);
    // Point 0 belongs to no square. After it each square takes five points, its four corners and
    // the first one again: 1 to 5, then 6 to 10.
    ASSERT_EQ((back.PointCount() - 1) % 5, 0);
    std::int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN, module = INT32_MAX;
    for (int i = 1; i + 4 < back.PointCount(); i += 5) {
        std::int32_t l = INT32_MAX, r = INT32_MIN, t = INT32_MAX, b = INT32_MIN;
        for (int k = 0; k < 5; ++k) {
            const TPolyPoint &p = back.Points[std::size_t(i + k)];
            l = std::min(l, p.X);
            r = std::max(r, p.X);
            t = std::min(t, p.Y);
            b = std::max(b, p.Y);
        }
        // The smallest side found counts as the module. With a module of 300 an extent of 3000
        // gives 10 modules; the tolerance of 0.2 leaves room for coordinates rounded to whole
        // units.
        module = std::min({module, r - l, b - t});
        left = std::min(left, l);
        right = std::max(right, r);
        top = std::min(top, t);
        bottom = std::max(bottom, b);
    }
    ASSERT_GT(module, 0);
    EXPECT_NEAR(double(right - left) / module, 10.0, 0.2);
    EXPECT_NEAR(double(bottom - top) / module, 10.0, 0.2);
    // The symbol may be smaller than the object's frame but must not stick out of it.
    EXPECT_GE(left, back.XL);
    EXPECT_LE(right, back.XR);
    EXPECT_GE(top, back.YL);
    EXPECT_LE(bottom, back.YR);

    // The check digit of a Code 128 stays through saving.
    TBMObject code = Barcode(11);
    Run(d, code, [](TZintModuleSettings &w) {
        ASSERT_TRUE(w.CheckSumPanel->isVisibleTo(&w));
        w.CalcCheckSumCheckBox->setChecked(true);
        w.OKButton->click();
    });
    // The checked box comes back as -1 and the cleared one as 0. The next run works on code
    // itself, which OK has changed, so it also shows that the box reopens checked.
    EXPECT_EQ(BarcodeCheckDigit(SavedAndRead(code)), -1);
    Run(d, code, [](TZintModuleSettings &w) {
        EXPECT_TRUE(w.CalcCheckSumCheckBox->isChecked());
        w.CalcCheckSumCheckBox->setChecked(false);
        w.OKButton->click();
    });
    EXPECT_EQ(BarcodeCheckDigit(SavedAndRead(code)), 0);
}

// Pictures of the window for a Code 128, a QR Code and a dot-matrix text.
TEST_F(BarcodeDialog, WindowPictures)
{
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    LanguagePropertyDialog().SetShowTextIds(false);
    for (int language : {GermanLanguage, 0}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        const QString suffix = language ? QStringLiteral("de") : QStringLiteral("en");
        // Built anew for each language, after the switch, so that its texts are in the language
        // named in the file.
        TZintModuleSettings d;
        // Here -1 is no symbology but marks the dot-matrix case: the object is made with type 11
        // and then gets the font name that turns it into one.
        for (const auto &[type, name] : {std::pair{11, "code128"}, std::pair{34, "qrcode"}, std::pair{-1, "dotmatrix"}}) {
            TBMObject o = Barcode(type < 0 ? 11 : type);
            if (type < 0)
                o.BarcodeFontName = QStringLiteral("MatrixFont");
            const QString file = QDir(shots).filePath(QStringLiteral("barcode_dialog_%1_%2.png").arg(QLatin1String(name), suffix));
            Run(d, o, [file](TZintModuleSettings &w) {
                // Pending layout and paint events are worked off before the picture is taken. The
                // window is then closed by Run's own Cancel.
                QCoreApplication::processEvents();
                w.grab().save(file);
            });
        }
    }
}

} // namespace
} // namespace lx::test
