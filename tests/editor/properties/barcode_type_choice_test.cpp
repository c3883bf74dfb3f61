// The barcode properties dialog without widgets: the type list with its
// variants, what opening an object shows, what choosing and OK store.
#include "editor/properties/barcode_type_choice.h"
#include "render/matrix_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace lx;

namespace {

using R = EncodingRadio;

const TLengthUnit Mm{100, QStringLiteral("0.00"), QStringLiteral("mm")};

TBMObject Barcode(int type)
{
    TBMObject o;
    o.Symbology = std::uint8_t(type);
    o.BarcodeFontName = QStringLiteral("DejaVu Sans");
    o.ModuleSize = 50;
    o.ModuleSize2 = 60;
    o.BarcodeValue1 = 300;
    o.BarColor = 0x000000;
    o.BarBackColor = 0xFFFFFF;
    return o;
}

// Opens o, lets change act on the state, then OK; the object as stored.
TBMObject OpenChangeOk(const TBMObject &o, const std::function<void(TBarcodeDialogState &, TBMObject &)> &change = {})
{
    TBarcodeOptionCopies options;
    TBMObject work = o;
    TBarcodeDialogState s = BarcodeDialogStateOf(work, options, Mm);
    if (change)
        change(s, work);
    EXPECT_FALSE(StoreBarcodeDialog(s, work, options, Mm));
    return work;
}

// The user picks an entry (and a button) in the list.
void Choose(TBarcodeDialogState &s, TBMObject &work, int entry, R radio = R::Standard)
{
    s.Entry = entry;
    s.Radio = radio;
    ApplyBarcodeType(s, work);
}

TEST(BarcodeTypeChoice, EveryEntryAndVariantStoresItsTypeAndShowsBackOnIt)
{
    // Entry, then the type of Standard, GS1, HIBC and Subset C (-1: not offered).
    struct Row {
        int entry, standard, gs1, hibc, subsetC;
    };
    const Row rows[] = {
        {0, 39, -1, -1, -1},  {1, 37, -1, -1, -1},  {2, 38, -1, -1, -1},  {3, 36, -1, -1, -1},
        {4, 58, -1, 68, -1},  {5, 69, -1, -1, -1},  {6, 81, -1, -1, -1},  {7, 10, -1, -1, -1},
        {8, 0, -1, -1, -1},   {9, 11, 84, 61, 35},  {10, 14, -1, -1, -1}, {11, 4, -1, -1, -1},
        {12, 3, -1, -1, -1},  {13, 5, -1, -1, -1},  {14, 2, -1, -1, -1},  {15, 1, -1, -1, -1},
        {16, 70, -1, -1, -1}, {17, 6, -1, 62, -1},  {18, 7, -1, -1, -1},  {19, 15, -1, -1, -1},
        {20, 16, -1, -1, -1}, {21, 82, -1, -1, -1}, {22, 18, -1, -1, -1}, {23, 20, -1, -1, -1},
        {24, 50, -1, -1, -1}, {25, 19, -1, -1, -1}, {26, 48, -1, -1, -1}, {27, 49, -1, -1, -1},
        {28, 42, -1, 63, -1}, {29, 13, -1, -1, -1}, {30, 12, -1, -1, -1}, {31, 57, -1, -1, -1},
        {32, 43, -1, -1, -1}, {33, 8, -1, -1, -1},  {34, 26, -1, -1, -1}, {35, 17, -1, -1, -1},
        {36, 83, -1, -1, -1}, {37, 56, -1, -1, -1}, {38, 40, -1, -1, -1}, {39, 46, -1, -1, -1},
        {40, 47, -1, -1, -1}, {41, 27, -1, -1, -1}, {42, 33, -1, -1, -1}, {43, 52, -1, -1, -1},
        {44, 60, -1, -1, -1}, {45, 25, -1, -1, -1}, {46, 45, -1, -1, -1}, {47, 31, -1, -1, -1},
        {48, 28, -1, -1, -1}, {49, 30, -1, -1, -1}, {50, 29, -1, -1, -1}, {51, 51, -1, -1, -1},
        {52, 24, -1, -1, -1}, {53, 34, -1, 64, -1}, {54, 41, -1, -1, -1}, {55, 21, -1, -1, -1},
        {56, 55, -1, -1, -1}, {57, 54, -1, -1, -1}, {58, 22, -1, -1, -1}, {59, 23, -1, -1, -1},
        {60, 53, -1, -1, -1},
    };
    ASSERT_EQ(std::size(rows), std::size_t(BarcodeEntry::Count - 1));
    for (const Row &row : rows) {
        const std::pair<R, int> variants[] = {
            {R::Standard, row.standard}, {R::GS1, row.gs1}, {R::HIBC, row.hibc}, {R::SubsetC, row.subsetC}};
        for (const auto &[radio, type] : variants) {
            if (type < 0)
                continue;
            SCOPED_TRACE(testing::Message() << "entry " << row.entry << " radio " << int(radio));
            // From an unrelated barcode: choose, OK, and the object has the type.
            const TBMObject stored = OpenChangeOk(Barcode(0), [&](TBarcodeDialogState &s, TBMObject &w) {
                Choose(s, w, row.entry, radio);
            });
            EXPECT_EQ(stored.Symbology, type);
            // Reopened, the entry and its button show.
            TBMObject again = stored;
            const TBarcodeDialogState shown = BarcodeDialogStateOf(again, {}, Mm);
            EXPECT_EQ(shown.Entry, row.entry);
            EXPECT_EQ(shown.Radio, radio);
        }
    }
}

TEST(BarcodeTypeChoice, TypesWithoutAnEntryShowNoneAndOkKeepsThem)
{
    // Type 9 is a Code 128 with no encoding button.
    EXPECT_EQ(SelectionOfType(9).Entry, BarcodeEntry::Code128);
    EXPECT_EQ(SelectionOfType(9).Radio, R::None);
    EXPECT_EQ(OpenChangeOk(Barcode(9)).Symbology, 9);

    for (int type : {32, 44, 59, 65, 66, 67, 71, 75, 80}) {
        SCOPED_TRACE(type);
        TBMObject o = Barcode(type);
        const TBarcodeDialogState s = BarcodeDialogStateOf(o, {}, Mm);
        EXPECT_EQ(s.Entry, -1);
        EXPECT_EQ(OpenChangeOk(o).Symbology, type);
    }
    // Even after another object was open in the dialog with a list entry chosen.
    TBMObject first = Barcode(34);
    OpenChangeOk(first, [](TBarcodeDialogState &s, TBMObject &w) { Choose(s, w, BarcodeEntry::DataMatrix); });
    EXPECT_EQ(OpenChangeOk(Barcode(44)).Symbology, 44);
    // Picking an entry then changes it.
    EXPECT_EQ(OpenChangeOk(Barcode(44), [](TBarcodeDialogState &s, TBMObject &w) { Choose(s, w, 48); }).Symbology,
              28);
}

TEST(BarcodeTypeChoice, OpeningAndChoosingKeepOrStoreWhatTheUserSees)
{
    // Pharmacode and its 2-track form keep their types.
    for (int type : {28, 30}) {
        TBMObject o = Barcode(type);
        EXPECT_EQ(BarcodeDialogStateOf(o, {}, Mm).Entry, type == 28 ? 48 : 49);
        EXPECT_EQ(OpenChangeOk(o).Symbology, type);
    }

    // A GS1-128 opens with "GS1"; "Subset C Supression" stores 35.
    TBMObject gs1 = Barcode(84);
    const TBarcodeDialogState g = BarcodeDialogStateOf(gs1, {}, Mm);
    EXPECT_EQ(g.Radio, R::GS1);
    EXPECT_TRUE(g.ChecksumVisible);
    EXPECT_TRUE(g.SubsetCEnabled);
    EXPECT_EQ(OpenChangeOk(gs1, [](TBarcodeDialogState &s, TBMObject &w) { Choose(s, w, 9, R::SubsetC); }).Symbology,
              35);

    // QR Code with "Level Q": stored as 3, reopened on the level.
    const TBMObject qr = OpenChangeOk(Barcode(34), [](TBarcodeDialogState &s, TBMObject &w) {
        s.QRChoice = 1;
        s.QRLevel = 2;
        Choose(s, w, BarcodeEntry::QRCode);
    });
    EXPECT_EQ(qr.ModuleChoice, 3);
    EXPECT_EQ(qr.SymbolVersion, 0);
    TBMObject qrAgain = qr;
    const TBarcodeDialogState q = BarcodeDialogStateOf(qrAgain, {}, Mm);
    EXPECT_TRUE(q.QRVisible);
    EXPECT_FALSE(q.ModuleWidthEnabled);
    EXPECT_EQ(q.QRChoice, 1);
    EXPECT_EQ(q.QRLevel, 2);
    // The size instead: the level goes.
    const TBMObject sized = OpenChangeOk(qr, [](TBarcodeDialogState &s, TBMObject &w) {
        s.QRChoice = 0;
        s.QRSize = 3;
        Choose(s, w, BarcodeEntry::QRCode);
    });
    EXPECT_EQ(sized.ModuleChoice, -1);
    EXPECT_EQ(sized.SymbolVersion, 3);

    // Data Matrix: the module width takes the module size, option 2 is 100,
    // "GS1" sets the encoding.
    TBMObject code = Barcode(11);
    TBarcodeDialogState d = BarcodeDialogStateOf(code, {}, Mm);
    d.ModuleSizeText = QStringLiteral("0.80");
    d.DataMatrixSize = 1;
    Choose(d, code, BarcodeEntry::DataMatrix);
    EXPECT_EQ(d.ModuleWidthText, QStringLiteral("0.80"));
    EXPECT_TRUE(d.DataMatrixVisible);
    EXPECT_FALSE(d.QRVisible);
    EXPECT_EQ(code.BarcodeValue2, 100);
    EXPECT_EQ(code.SymbolVersion, 1);
    d.Radio = R::GS1;
    TBarcodeOptionCopies options;
    ASSERT_FALSE(StoreBarcodeDialog(d, code, options, Mm));
    EXPECT_EQ(code.Symbology, 42);
    EXPECT_EQ(code.BarcodeInputMode, 100);
    EXPECT_EQ(code.ModuleSize, 80);
    EXPECT_EQ(code.ModuleSize2, 80);
    TBMObject dmAgain = code;
    EXPECT_EQ(BarcodeDialogStateOf(dmAgain, {}, Mm).Radio, R::GS1);

    // EAN shows its height ratio; other types do not.
    TBMObject ean = Barcode(8);
    EXPECT_TRUE(BarcodeDialogStateOf(ean, {}, Mm).HeightRatioVisible);
    EXPECT_FALSE(BarcodeDialogStateOf(gs1, {}, Mm).HeightRatioVisible);
}

TEST(BarcodeTypeChoice, OkStoresSettingsAndOptions)
{
    // ECI round trip through its list.
    for (int eci : {0, 25, 26, 33}) {
        TBMObject o = Barcode(34);
        o.Extension.SetEci(std::int16_t(eci));
        TBMObject stored = OpenChangeOk(o);
        EXPECT_EQ(stored.Extension.Eci(), eci);
        const TBMObject chosen = OpenChangeOk(Barcode(34), [eci](TBarcodeDialogState &s, TBMObject &) {
            s.EciEntry = int(std::find(EciValues.begin(), EciValues.end(), eci) - EciValues.begin());
        });
        EXPECT_EQ(chosen.Extension.Eci(), eci);
    }

    // Colours reach the bar colour, the line and fill colours and their twins.
    const TBMObject coloured = OpenChangeOk(Barcode(11), [](TBarcodeDialogState &s, TBMObject &) {
        s.BarColor = 0x112233;
        s.BackColor = 0x445566;
    });
    EXPECT_EQ(coloured.BarColor, 0x112233);
    EXPECT_EQ(coloured.LineColor, 0x112233);
    EXPECT_EQ(coloured.LineColorCopy, 0x112233);
    EXPECT_EQ(coloured.BarBackColor, 0x445566);
    EXPECT_EQ(coloured.FillColor, 0x445566);
    EXPECT_EQ(coloured.FillColorCopy, 0x445566);

    // Lengths round half to even; the check digit of Code 128 as -1.
    const TBMObject sizes = OpenChangeOk(Barcode(11), [](TBarcodeDialogState &s, TBMObject &) {
        s.ModuleSizeText = QStringLiteral("0.125");
        s.ModuleWidthText = QStringLiteral("0.375");
        s.FontSizeText = QStringLiteral("2.5");
        s.CheckDigit = true;
        s.ShowText = true;
    });
    EXPECT_EQ(sizes.ModuleSize, 12);
    EXPECT_EQ(sizes.ModuleSize2, 38);
    EXPECT_EQ(sizes.BarcodeValue1, 250);
    EXPECT_EQ(BarcodeCheckDigit(sizes), -1);
    EXPECT_EQ(sizes.ShowBarcodeText, 1);

    // The two options go to the copies.
    TBMObject o = Barcode(11);
    TBarcodeOptionCopies options{false, 30};
    TBarcodeDialogState s = BarcodeDialogStateOf(o, options, Mm);
    EXPECT_EQ(s.KlartextDistance, QStringLiteral("30"));
    s.ViewChecksum = true;
    ASSERT_FALSE(StoreBarcodeDialog(s, o, options, Mm));
    EXPECT_TRUE(options.ViewChecksum);
    EXPECT_EQ(options.KlartextDistance, 30);
}

TEST(BarcodeTypeChoice, BadInputAndDamagedValuesChangeNothing)
{
    struct Case {
        const char *what;
        std::function<void(TBarcodeDialogState &)> type;
        BarcodeLengthField field;
    };
    const Case cases[] = {
        {"module size no number", [](TBarcodeDialogState &s) { s.ModuleSizeText = QStringLiteral("x"); },
         BarcodeLengthField::ModuleSize},
        {"module width too large", [](TBarcodeDialogState &s) { s.ModuleWidthText = QStringLiteral("400"); },
         BarcodeLengthField::ModuleWidth},
        {"module size zero", [](TBarcodeDialogState &s) { s.ModuleSizeText = QStringLiteral("0"); },
         BarcodeLengthField::ModuleSize},
        {"font size empty", [](TBarcodeDialogState &s) { s.FontSizeText.clear(); }, BarcodeLengthField::FontSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TBMObject before = Barcode(11);
        TBMObject o = before;
        TBarcodeOptionCopies options{false, 30};
        TBarcodeDialogState s = BarcodeDialogStateOf(o, options, Mm);
        s.Entry = 33; // a new type chosen too
        s.ViewChecksum = true;
        c.type(s);
        const TBarcodeDialogState typed = s;
        const auto bad = StoreBarcodeDialog(s, o, options, Mm);
        ASSERT_TRUE(bad);
        EXPECT_EQ(*bad, c.field);
        EXPECT_EQ(o.Symbology, before.Symbology);
        EXPECT_EQ(o.ModuleSize, before.ModuleSize);
        EXPECT_EQ(o.ModuleSize2, before.ModuleSize2);
        EXPECT_FALSE(options.ViewChecksum);
        EXPECT_EQ(s.ModuleSizeText, typed.ModuleSizeText) << "the user's text stays";
        EXPECT_EQ(s.Entry, typed.Entry);
    }

    // A height ratio outside the list opens as "Auto" and stays unless picked.
    TBMObject damaged = Barcode(8);
    damaged.BarHeight = 77;
    TBarcodeDialogState s = BarcodeDialogStateOf(damaged, {}, Mm);
    EXPECT_EQ(s.HeightRatio, 0);
    EXPECT_EQ(OpenChangeOk(damaged).BarHeight, 77);
    EXPECT_EQ(OpenChangeOk(damaged, [](TBarcodeDialogState &st, TBMObject &) {
                  st.KeptHeightRatio.reset();
                  st.HeightRatio = 5;
              }).BarHeight,
              5);
}

TEST(BarcodeTypeChoice, DotMatrixTextsTakeTheirOwnFields)
{
    TBMObject o = Barcode(11);
    o.BarcodeData = QStringLiteral("abc");
    const TBMObject stored = OpenChangeOk(o, [](TBarcodeDialogState &s, TBMObject &w) {
        s.DotShape = 1;
        Choose(s, w, BarcodeEntry::MatrixFont);
        EXPECT_TRUE(s.DotPanelVisible);
        EXPECT_FALSE(s.BarcodePanelVisible);
        s.DotSizeText = QStringLiteral("0.50");
        s.LetterDistanceText = QStringLiteral("0.10");
        s.RasterSizeText = QStringLiteral("1.00");
        s.ModuleSizeText = QStringLiteral("not read for dots");
    });
    EXPECT_EQ(stored.BarcodeFontName, QStringLiteral("MatrixFont"));
    EXPECT_EQ(stored.ModuleChoice, 1);
    EXPECT_EQ(stored.ModuleSize, 50);
    EXPECT_EQ(stored.ModuleSize2, 10);
    EXPECT_EQ(stored.BarcodeValue1, 100);
    EXPECT_EQ(stored.Symbology, 11) << "the barcode type stays for a dot-matrix text";
    // Three characters: 3 x (5 x (d + g) - g + s) - s.
    EXPECT_EQ(PlaceMatrixText(stored).Width, 1070);

    // Reopened: the dot panel with "Rechteck"; back to a barcode takes the font list.
    TBMObject again = stored;
    TBarcodeDialogState s = BarcodeDialogStateOf(again, {}, Mm);
    EXPECT_EQ(s.Entry, BarcodeEntry::MatrixFont);
    EXPECT_EQ(s.DotShape, 1);
    EXPECT_EQ(s.DotSizeText, QStringLiteral("0.50"));
    EXPECT_EQ(s.LetterDistanceText, QStringLiteral("0.10"));
    EXPECT_EQ(s.RasterSizeText, QStringLiteral("1.00"));
    s.FontListText = QStringLiteral("DejaVu Sans");
    Choose(s, again, 9);
    EXPECT_TRUE(s.BarcodePanelVisible);
    EXPECT_EQ(s.FontName, QStringLiteral("DejaVu Sans"));
}

} // namespace
