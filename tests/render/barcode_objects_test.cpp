/*
 * Checks how barcode objects turn into point lists and pictures. Most tests build an object with
 * MakeBarcode and hand it to the one shared form, whose EncodeObject writes points, colours and
 * text lines back into the object; the form's symbol edges and its BarcodeCreator then show which
 * settings were used. Others paint the result on an image or have it decoded by external readers.
 * The form, the paint state and the program language are shared by the whole process: the fixture
 * resets the first two around each test, and a test that changes the language puts it back itself.
 */
#include "render/barcode_objects.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/paint_geometry.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "render_test_jobs.h"
#include "settings/program_texts.h"

using namespace lx;

namespace {

// Options and BarcodeObject are reset on both sides of a test: before, so that it starts from the
// defaults, and after, because the form may still hold the address of an object that was local to
// the test.
class BarcodeObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ResetPaintState();
        BarcodeForm().Options = TBarcodeOptions();
        BarcodeForm().BarcodeObject = nullptr;
    }
    void TearDown() override
    {
        BarcodeForm().Options = TBarcodeOptions();
        BarcodeForm().BarcodeObject = nullptr;
        test::ResetPaintState();
    }

    // Builds a barcode object whose edges are exactly the given corner points: a QRect made from
    // two points returns them from right() and bottom(), so the default frame gives XR 9000 and a
    // Width of 8000, although QRect::width() would say 8001.
    static TBMObject MakeBarcode(int type, const QString &content, QRect r = QRect(QPoint(1000, 1000), QPoint(9000, 6000)))
    {
        TBMObject o;
        o.Kind = ObjectKind::DataHeader;
        o.FontType = FontKind::Barcode;
        o.Symbology = std::uint8_t(type);
        o.AddLine(content);
        o.BarcodeData = content;
        o.XL = r.left();
        o.YL = r.top();
        o.XR = r.right();
        o.YR = r.bottom();
        o.Width = o.XR - o.XL;
        o.Height = o.YR - o.YL;
        o.AnchorPos = 5;
        // Position 5 centres the symbol in the frame, so the default one has its middle at x =
        // 5000. The anchor point is updated once the edges and the size are set.
        o.UpdateAnchorPoint();
        o.ModuleSize = 20;
        o.ShowBarcodeText = 1;
        BarcodeTextHeight(o) = 300;
        o.BarColor = 0x000000;
        o.BarBackColor = 0xFFFFFF;
        return o;
    }

    // Returns 0 when the object was encoded and also when there was nothing to encode, 1 when it
    // was refused. The form keeps pointing at the object afterwards, so o has to live as long as
    // the form goes on using it.
    static std::uint8_t Encode(TBMObject &o)
    {
        BarcodeForm().BarcodeObject = &o;
        return BarcodeForm().EncodeObject();
    }
};

} // namespace

TEST_F(BarcodeObjects, TypeTablesMapTheirRuns)
{
    // The types follow the symbology ordinals with a shift that grows where ordinals are skipped,
    // and the samples sit around the edges of those runs: no shift up to 9, 1 from 10, 2 at 23, 3
    // from 24, 4 from 44 and 7 from 69. Type 84 fills the gap at 10, while 85 and 255 give 0.
    const std::map<int, int> symbologies = {{0, 0},   {1, 1},   {9, 9},   {10, 11}, {11, 12}, {22, 23},
                                            {23, 25}, {24, 27}, {34, 37}, {42, 45}, {43, 46}, {44, 48},
                                            {60, 64}, {64, 68}, {68, 72}, {69, 76}, {83, 90}, {84, 10},
                                            {85, 0},  {255, 0}};
    for (const auto &[type, symbology] : symbologies)
        EXPECT_EQ(BarcodeTypeToSymbology(type), symbology) << "type " << type;
    // The old kinds have no such regular shift, and two of them may share a type: 0 and 2 both
    // give 8. Kinds without a type, such as 28 and -1, give 0.
    const std::map<int, int> kinds = {{0, 8},   {2, 8},   {3, 22},  {6, 35},  {12, 29}, {14, 16},
                                      {19, 31}, {22, 42}, {25, 34}, {27, 72}, {28, 0},  {-1, 0}};
    for (const auto &[kind, type] : kinds)
        EXPECT_EQ(OldBarcodeKindToType(kind), type) << "kind " << kind;
}

TEST_F(BarcodeObjects, EncodingSettingsFromTheObject)
{
    // The fields up to brackets set up the object and the form's option; input, mode, matrix and
    // eciEncoding are what the component must have been given. A case that leaves the last ones
    // out expects data mode, the default matrix and the default ECI.
    struct Case {
        const char *name;
        int type;
        QString content;
        int eci = 0;
        int encoding = 0;
        int symbolSize = 0;
        bool brackets = false;
        QByteArray input;
        TInputMode mode = TInputMode::imData;
        TDataMatrix matrix = TDataMatrix::dmDefault;
        TEciEncoding eciEncoding = TEciEncoding::enDefault;
    };
    const QString ae = QString(QChar(0xE4));
    // The expected bytes follow from the code points: a-umlaut is U+00E4, hence C3 A4 in UTF-8, 00
    // E4 in UTF-16BE and E4 00 in UTF-16LE. Their lengths are spelled out because a byte array
    // made from the literal alone would stop at a zero byte.
    const std::vector<Case> cases = {
        {"Data Matrix size 0 is square", 42, "AB", 0, 0, 0, false, "AB", TInputMode::imData, TDataMatrix::dmSquare},
        {"Data Matrix size 3", 42, "AB", 0, 0, 3, false, "AB", TInputMode::imData, TDataMatrix::dmDefault},
        {"QR GS1 brackets", 34, "(01)0401234", 0, 100, 0, true, "[01]0401234", TInputMode::imGs1},
        {"QR GS1 without option", 34, "(01)0401234", 0, 100, 0, false, "(01)0401234", TInputMode::imGs1},
        {"QR plain keeps parentheses", 34, "(01)0401234", 0, 0, 0, true, "(01)0401234", TInputMode::imData},
        {"GS1-128 brackets, Unicode mode", 84, "(01)0401234", 0, 0, 0, true, "[01]0401234", TInputMode::imUnicode},
        {"a-umlaut ECI 26", 34, ae, 26, 0, 0, false, QByteArray("\xC3\xA4", 2), TInputMode::imData,
         TDataMatrix::dmDefault, TEciEncoding::enUtf8},
        {"a-umlaut ECI 25", 34, ae, 25, 0, 0, false, QByteArray("\x00\xE4", 2), TInputMode::imData,
         TDataMatrix::dmDefault, TEciEncoding::enUTF16BE},
        {"a-umlaut ECI 33", 34, ae, 33, 0, 0, false, QByteArray("\xE4\x00", 2), TInputMode::imData,
         TDataMatrix::dmDefault, TEciEncoding::enUTF16LE},
        // Data beyond ASCII says its character set, so that readers do not guess it.
        {"a-umlaut no ECI: Latin-1", 34, ae, 0, 0, 0, false, QByteArray("\xE4", 1), TInputMode::imData,
         TDataMatrix::dmDefault, TEciEncoding::enLatin1},
        {"L-stroke no ECI: UTF-8", 34, QString(QChar(0x141)), 0, 0, 0, false, QByteArray("\xC5\x81", 2),
         TInputMode::imData, TDataMatrix::dmDefault, TEciEncoding::enUtf8},
        {"euro sign no ECI: UTF-8", 42, QString(QChar(0x20AC)), 0, 0, 0, false, QByteArray("\xE2\x82\xAC", 3),
         TInputMode::imData, TDataMatrix::dmSquare, TEciEncoding::enUtf8},
        {"ASCII no ECI", 34, "Teil 4", 0, 0, 0, false, "Teil 4"},
        // Without an ECI the library is given UTF-8 and picks the symbology's own character set.
        {"Micro QR takes no ECI", 60, ae, 0, 0, 0, false, QByteArray("\xC3\xA4", 2), TInputMode::imUnicode},
        {"Code 128 takes no ECI", 11, ae, 0, 0, 0, false, QByteArray("\xC3\xA4", 2), TInputMode::imUnicode},
        {"GS1 takes no ECI", 34, "(01)0401234", 0, 100, 0, false, "(01)0401234", TInputMode::imGs1},
        {"euro sign ECI 26", 34, QString(QChar(0x20AC)), 26, 0, 0, false, QByteArray("\xE2\x82\xAC", 3),
         TInputMode::imData, TDataMatrix::dmDefault, TEciEncoding::enUtf8},
    };
    for (const Case &k : cases) {
        BarcodeForm().Options.GS1Brackets = k.brackets;
        TBMObject o = MakeBarcode(k.type, k.content);
        o.Extension.SetEci(std::int16_t(k.eci));
        o.BarcodeInputMode = k.encoding;
        o.SymbolVersion = k.symbolSize;
        // The result is not looked at: the test is about what reached the component, which still
        // holds the settings of the last encoding.
        Encode(o);
        const TBarcode &c = BarcodeForm().BarcodeCreator;
        EXPECT_EQ(c.InputText().toHex(), k.input.toHex()) << k.name;
        EXPECT_EQ(c.InputMode(), k.mode) << k.name;
        EXPECT_EQ(c.EciEncoding, k.eciEncoding) << k.name;
        if (k.type == 42) {
            EXPECT_EQ(c.DataMatrix(), k.matrix) << k.name;
            EXPECT_EQ(c.SymbolVersion(), k.symbolSize) << k.name;
        }
    }
}

TEST_F(BarcodeObjects, EncodedObjectHoldsClosedRectanglesInsideItsBounds)
{
    TBMObject o = MakeBarcode(34, QStringLiteral("HELLO"));
    o.BarColor = 0x112233;
    o.BarBackColor = 0x445566;
    ASSERT_EQ(Encode(o), 0);
    ASSERT_GT(o.PointCount(), 1);
    // One leading move, then five points for each rectangle: its four corners and the first corner
    // again to close it.
    EXPECT_EQ((o.PointCount() - 1) % 5, 0);
    EXPECT_EQ(o.Points[0], o.Points[1]); // the leading move
    for (const TPolyPoint &p : o.Points) {
        EXPECT_GE(p.X, 1000);
        EXPECT_LE(p.X, 9000);
        EXPECT_GE(p.Y, 1000);
        EXPECT_LE(p.Y, 6000);
    }
    // 21 modules of 20 units, centred.
    const TBarcodeForm &f = BarcodeForm();
    EXPECT_EQ(f.SymbolRight - f.SymbolLeft, 420);
    EXPECT_EQ(f.SymbolBottom - f.SymbolTop, 420);
    // The frame's middle is (1000 + 9000) / 2 = 5000, and half of the 420 units lies to its left.
    EXPECT_EQ(f.SymbolLeft, 5000 - 210);
    EXPECT_EQ(o.LineColor, 0x112233);
    EXPECT_EQ(o.FillColor, 0x445566);
    ASSERT_EQ(o.LineCount(), 2); // the content and the library's (empty) text of a QR Code
    EXPECT_EQ(o.GetLine(1), QStringLiteral("HELLO"));
}

// Missing content is no error: the result is 0 both for an empty line and for no line at all, even
// though BarcodeData is filled in the second case. The stray point put in beforehand would be gone
// if the points were cleared before the content is checked.
TEST_F(BarcodeObjects, NothingToEncodeLeavesTheObjectAlone)
{
    TBMObject o = MakeBarcode(34, QString());
    o.Points.push_back({1, 2, 0});
    EXPECT_EQ(Encode(o), 0);
    EXPECT_EQ(o.PointCount(), 1);
    TBMObject n = MakeBarcode(34, QStringLiteral("X"));
    n.ClearLines();
    EXPECT_EQ(Encode(n), 0);
    EXPECT_EQ(n.PointCount(), 0);
    EXPECT_EQ(n.BarcodeData, QStringLiteral("X"));
}

TEST_F(BarcodeObjects, RejectedContentShowsItsReasonInsteadInTheUsersLanguage)
{
    // German, then English: the reason stands on the plate, so it follows the language.
    test::UseProgramLanguage(LanguagePropertyDialog(), test::GermanLanguage);
    // Type 8 takes digits, so letters are refused. The reason replaces the content as the object's
    // only line, and no points are left behind.
    TBMObject o = MakeBarcode(8, QStringLiteral("ABC"));
    EXPECT_EQ(Encode(o), 1);
    EXPECT_EQ(o.PointCount(), 0);
    ASSERT_EQ(o.LineCount(), 1);
    EXPECT_EQ(o.GetLine(1), QStringLiteral("Ungültige Zeichen!"));

    // Codes below 5 are warnings of the library and those from 5 on are errors. The texts of 2 and
    // 8 differ only in the exclamation mark, and codes without a text of their own give an empty
    // string.
    const std::map<int, QString> texts = {{2, "Ungültige Option"}, {3, "Verwendet ECI"}, {4, QString()},
                                          {5, "Zeichenkette zu lang!"}, {6, "Ungültige Zeichen!"},
                                          {7, "Ungültige Checksumme!"}, {8, "Ungültige Option!"},
                                          {9, "Codierfehler!"}, {10, "Dateifehler!"}, {11, "Speicherfehler"},
                                          {12, QString()}, {13, QString()}};
    for (const auto &[code, text] : texts)
        EXPECT_EQ(BarcodeResultText(code), text) << code;

    test::UseProgramLanguage(LanguagePropertyDialog(), EnglishLanguage);
    TBMObject e = MakeBarcode(8, QStringLiteral("ABC"));
    EXPECT_EQ(Encode(e), 1);
    ASSERT_EQ(e.LineCount(), 1);
    EXPECT_EQ(e.GetLine(1), QStringLiteral("Invalid characters!"));
    const std::map<int, QString> english = {{2, "Invalid option"}, {5, "Text too long!"}, {7, "Invalid check digit!"},
                                            {8, "Invalid option!"}, {11, "Out of memory"}, {12, QString()}};
    for (const auto &[code, text] : english)
        EXPECT_EQ(BarcodeResultText(code), text) << code;
    // The texts are shared by the whole process, so the language folder and the loaded messages
    // are put back for the tests that follow.
    LanguagePropertyDialog().PlainOptions().programFolder.clear();
    ResetMessageTexts();
}

TEST_F(BarcodeObjects, EverySettingStartsFromTheDefaults)
{
    // A QR version must not reach the Micro QR Code after it (version 5
    // does not exist there), nor an ECI the plain object after it.
    TBMObject qr = MakeBarcode(34, QStringLiteral("12345"));
    qr.SymbolVersion = 5;
    qr.Extension.SetEci(26);
    ASSERT_EQ(Encode(qr), 0);
    // A QR Code has 17 + 4 * version rows, so version 5 gives 37.
    EXPECT_EQ(BarcodeForm().BarcodeCreator.SymbolRows(), 37);

    TBMObject micro = MakeBarcode(60, QStringLiteral("12345"));
    EXPECT_EQ(Encode(micro), 0);
    EXPECT_EQ(BarcodeForm().BarcodeCreator.SymbolVersion(), 0);
    EXPECT_EQ(BarcodeForm().BarcodeCreator.EciEncoding, TEciEncoding::enDefault);
    EXPECT_LT(BarcodeForm().BarcodeCreator.SymbolRows(), 21);
}

TEST_F(BarcodeObjects, StoredQrErrorCorrectionLevelIsEncoded)
{
    // 17 alphanumeric characters: version 1 at level L, version 2 at level H.
    std::map<int, int> rowsByLevel;
    for (int level : {-1, 1, 4}) {
        TBMObject o = MakeBarcode(34, QStringLiteral("HELLO WORLD 12345"));
        o.ModuleChoice = level;
        ASSERT_EQ(Encode(o), 0);
        rowsByLevel[level] = BarcodeForm().BarcodeCreator.SymbolRows();
    }
    // Version 1 holds 25 alphanumeric characters at level L but only 10 at level H, where version
    // 2 holds 20; 17 characters therefore need 21 rows at the one and 25 at the other.
    EXPECT_EQ(rowsByLevel[1], 21);
    EXPECT_EQ(rowsByLevel[4], 25);
}

TEST_F(BarcodeObjects, LibraryWarningsKeepTheSymbol)
{
    TBarcodeForm &f = BarcodeForm();
    TBarcode &c = f.BarcodeCreator;
    // This test sets up the component by hand and does not go through EncodeObject, so it has to
    // clear the settings of earlier encodings itself.
    c.ResetToDefaults();
    c.SetSymbology(Symbology::PDF417);
    // PDF417 has at most 30 data columns, so 31 draws a warning: the call still returns 0 and
    // makes points, and the warning's code is kept in LastWarning.
    c.SetColumns(31);
    c.SetInputText("Hello");
    c.BarcodePixSize = 10;
    std::vector<TPolyPoint> points;
    EXPECT_EQ(f.SymbolToPoints(points, QRect(QPoint(0, 0), QPoint(5000, 5000))), 0);
    EXPECT_EQ(f.LastWarning, 2);
    EXPECT_FALSE(points.empty());
}

TEST_F(BarcodeObjects, EanLabelsAreGrouped)
{
    struct Case {
        QString content;
        QStringList pieces;
    };
    // Seven digits split as 4 + 3 and thirteen as 1 + 6 + 6, the first of them left of the bars;
    // five digits stay in one piece, centred on the frame.
    const std::vector<Case> cases = {
        {"1234567", {"1234", "567"}},
        {"4006381333931", {"4", "006381", "333931"}},
        {"12345", {"12345"}},
    };
    for (const Case &k : cases) {
        // The five digits are encoded as type 11 and turned into type 8 only for the labelling, to
        // reach the case in which no grouping applies.
        TBMObject o = MakeBarcode(k.content.size() == 5 ? 11 : 8, k.content);
        o.Symbology = std::uint8_t(k.content.size() == 5 ? 11 : 8);
        ASSERT_EQ(Encode(o), 0) << k.content.toStdString();
        o.Symbology = 8; // the labelling looks at the type and the typed line
        const auto pieces = BarcodeTextPieces(o, BarcodeForm(), 30);
        QStringList texts;
        for (const auto &p : pieces)
            texts << p.Text;
        EXPECT_EQ(texts, k.pieces) << k.content.toStdString();
        for (size_t i = 1; i < pieces.size(); ++i)
            EXPECT_LT(pieces[i - 1].X, pieces[i].X);
        if (pieces.size() == 3)
            EXPECT_LT(pieces[0].X, BarcodeForm().SymbolLeft);
        if (pieces.size() == 1)
            EXPECT_DOUBLE_EQ(pieces[0].X, 5000);
    }
}

TEST_F(BarcodeObjects, PlainTextIsAlignedByTheFlags)
{
    TBMObject o = MakeBarcode(11, QStringLiteral("Hello"));
    ASSERT_EQ(Encode(o), 0);
    const TBarcodeForm &f = BarcodeForm();
    const double y = f.SymbolBottom + 300 * 30 / 100.0 + 150;
    // Asks for the pieces anew at each call, so that a flag set in between counts; the bars' edges
    // stay those of the one encoding.
    auto piece = [&] { return BarcodeTextPieces(o, f, 30).at(0); };
    EXPECT_EQ(piece().Align, 0);
    EXPECT_DOUBLE_EQ(piece().Y, y);
    // With neither bit 9 nor bit 10 the text is centred, Align 0; bit 9 puts it at the left edge
    // of the bars.
    o.TextFlags.Include(9);
    EXPECT_EQ(piece().Align, -1);
    EXPECT_DOUBLE_EQ(piece().X, f.SymbolLeft);
    o.TextFlags.Include(10); // right wins over left
    EXPECT_EQ(piece().Align, 1);
    EXPECT_DOUBLE_EQ(piece().X, f.SymbolRight);
}

TEST_F(BarcodeObjects, OldObjectsAreConvertedOnce)
{
    TBMJob &job = test::NewCurrentJob();
    EXPECT_FALSE(ConvertOldBarcodeObjects(job));

    auto qr = std::make_unique<TBMObject>(MakeBarcode(0, QStringLiteral("A")));
    OldBarcodeKind(*qr) = 25;
    // The text is asked for here and still off after the conversion: kind 25 becomes type 34, a QR
    // Code, which shows none.
    OldBarcodeShowText(*qr) = 1;
    auto code = std::make_unique<TBMObject>(MakeBarcode(0, QStringLiteral("B")));
    OldBarcodeKind(*code) = 5;
    OldBarcodeShowText(*code) = 1;
    code->Font.Name = QStringLiteral("Courier New");
    code->Font.Height = -16; // 12 pt
    code->TextFlags.Bits = 0x100 | 0x10000;
    code->LineColor = code->FillColor = code->LineColorCopy = code->BarColor = 0x123456;
    code->EngraveParams.TOOLWIDTH = 30;
    // An object that is no barcode goes along to show that the conversion passes it by and gives
    // it no marker.
    auto text = std::make_unique<TBMObject>();
    text->Kind = ObjectKind::DataHeader;
    text->FontType = FontKind::TrueType;
    job.AddObject(std::move(qr));
    job.AddObject(std::move(code));
    job.AddObject(std::move(text));

    EXPECT_TRUE(ConvertOldBarcodeObjects(job));
    // Items counts from 1, and the unique pointers are empty after the move, so the objects are
    // read back through the job.
    const TBMObject &q = job.Items(1);
    EXPECT_EQ(q.Symbology, 34);
    EXPECT_EQ(q.ShowBarcodeText, 0);
    const TBMObject &c = job.Items(2);
    EXPECT_EQ(c.Symbology, 11);
    EXPECT_EQ(c.ShowBarcodeText, 1);
    EXPECT_EQ(c.BarcodeFontName, QStringLiteral("Courier New"));
    EXPECT_EQ(c.BarcodeValue1, 141);
    // Of the old bits, 8 (0x100) is dropped and 16 (0x10000) kept; bits 2, 3, 5, 9 and 12 are
    // added.
    EXPECT_EQ(c.TextFlags.Bits, 0x04u | 0x08 | 0x20 | 0x200 | 0x1000 | 0x10000);
    EXPECT_EQ(c.LineColor | c.FillColor | c.LineColorCopy | c.FillColorCopy | c.BarColor | c.BarBackColor, 0);
    EXPECT_EQ(c.EngraveParams.TOOLWIDTH, 1);
    EXPECT_EQ(c.SpareText, QStringLiteral("ZConvertDone"));
    EXPECT_EQ(job.Items(3).SpareText, QString());

    // The marker stops a second conversion.
    job.Items(2).Symbology = 77;
    // A second conversion would set the type to 11 again; 77 staying put shows that the marked
    // object was left alone.
    EXPECT_FALSE(ConvertOldBarcodeObjects(job));
    EXPECT_EQ(job.Items(2).Symbology, 77);
}

TEST_F(BarcodeObjects, DrawnUnderAnyOutputAndTurnedWithThePage)
{
    // An output other than printer or PDF draws at one pixel per model
    // unit; page orientation 3 maps (x, y) to (y, H - x).
    test::NewCurrentJob(1000, 1000);
    CurrentJob->SendOrientation = 3;
    PaintFlags.OutputJobActive = true;
    PaintFlags.SheetWidth = 1000;
    PaintFlags.SheetHeight = 1000;
    // OrientPoint changes its arguments in place: (100, 200) becomes (200, 1000 - 100).
    std::int32_t x = 100, y = 200;
    OrientPoint(3, 1000, 1000, x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 900);

    TBMObject o = MakeBarcode(34, QStringLiteral("X"), QRect(QPoint(100, 200), QPoint(150, 260)));
    o.ShowBarcodeText = 0;
    o.UseFillColor = 1;
    o.FillColorCopy = 0x000000;
    // The points are written by hand in the encoder's form, a leading move and one closed
    // rectangle, so the expected pixels do not depend on a symbol.
    o.Points = {{100, 200, 0}, {100, 200, 0}, {150, 200, 1}, {150, 260, 1}, {100, 260, 1}, {100, 200, 1}};
    QImage image = test::WhiteImage(1200, 1200);
    {
        TPaintCanvas canvas(image, CanvasKind::Other);
        // The context holds a bare pointer to a local canvas, so it is cleared before the canvas
        // goes; the inner block ends the canvas before the image is read.
        PaintContext().PaintCanvas = &canvas;
        DrawBarcodeObject(o);
        PaintContext().PaintCanvas = nullptr;
    }
    // The bar from (100, 200) to (150, 260) turns into x 200 to 260 and y 850 to 900, which
    // contains (230, 875). The second pixel lies where the bar would be without the turn.
    EXPECT_EQ(image.pixel(230, 875), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(125, 230), qRgb(255, 255, 255));
}

// Bars are filled in the bar colour whatever the object's colour flags, and
// never in the background colour the barcode window keeps in the fill twin;
// the border flag adds the outline only.
TEST_F(BarcodeObjects, BarsAreFilledInTheBarColourWhateverTheColourFlags)
{
    test::NewCurrentJob(1000, 1000);
    PaintFlags.OutputJobActive = true; // one pixel per model unit
    struct Case {
        std::uint8_t useLine, useFill;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "line " << int(c.useLine) << " fill " << int(c.useFill));
        TBMObject o = MakeBarcode(34, QStringLiteral("X"), QRect(QPoint(100, 100), QPoint(300, 300)));
        o.ShowBarcodeText = 0;
        o.UseLineColor = c.useLine;
        o.UseFillColor = c.useFill;
        o.LineColorCopy = 0x000080; // Windows order: dark red
        o.FillColorCopy = 0xFFFFFF; // the window's background
        o.EngraveParams.TOOLWIDTH = 100;
        // The bar fills the left half of the frame, x 100 to 200, so one pixel can be taken from
        // the middle of the bar and one from the middle of the empty half.
        o.Points = {{100, 100, 0}, {100, 100, 0}, {200, 100, 1}, {200, 300, 1}, {100, 300, 1}, {100, 100, 1}};
        QImage image = test::WhiteImage(400, 400);
        {
            TPaintCanvas canvas(image, CanvasKind::Other);
            PaintContext().PaintCanvas = &canvas;
            DrawBarcodeObject(o);
            PaintContext().PaintCanvas = nullptr;
        }
        EXPECT_EQ(image.pixel(150, 200), qRgb(0x80, 0, 0)) << "inside the bar";
        EXPECT_EQ(image.pixel(250, 200), qRgb(255, 255, 255)) << "beside the bar";
    }
}

TEST_F(BarcodeObjects, PainterDrawsBarcodesAndShowsLibraryFailures)
{
    TBMJob &job = test::NewCurrentJob(30000, 20000);
    ScreenFactors.FitPlateToScreen(30000, 20000, 800, 600);
    // The painter reaches the barcode code through hooks, so they must be in place before the job
    // is painted.
    InstallBarcodeHooks();
    auto o = std::make_unique<TBMObject>(MakeBarcode(34, QStringLiteral("HELLO"),
                                                     QRect(QPoint(10000, 5000), QPoint(20000, 15000))));
    o->TextFlags.Bits = 0x02 | 0x04 | 0x10 | 0x40; // a fixed text header; stretch, keeping the aspect
    o->UseFillColor = 1;
    o->FillColorCopy = 0x000000;
    job.AddObject(std::move(o));
    QImage image = test::WhiteImage(800, 600);
    {
        TPaintCanvas canvas(image, CanvasKind::Surface);
        TEngrave().PaintJobOnCanvas(canvas);
    }
    const QPoint a(ModelToPixels(10000) + ScreenFactors.OriginX, ModelToPixels(5000) + ScreenFactors.OriginY);
    const QPoint b(ModelToPixels(20000) + ScreenFactors.OriginX, ModelToPixels(15000) + ScreenFactors.OriginY);
    int dark = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 100)
                continue;
            if (x >= a.x() - 1 && x <= b.x() + 1 && y >= a.y() - 1 && y <= b.y() + 1)
                ++dark;
            else
                ++outside;
        }
    EXPECT_GT(dark, (b.x() - a.x()) * (b.y() - a.y()) / 4); // about half of a QR code is dark
    // The object is as it was: no points, its one line.
    const TBMObject &after = job.Items(1);
    EXPECT_EQ(after.Kind, ObjectKind::DataHeader);
    EXPECT_EQ(after.Lines, QStringList{QStringLiteral("HELLO")});

    // A setting the component refuses becomes the object's text.
    TBMObject bad = MakeBarcode(34, QStringLiteral("HELLO"));
    // QR versions end at 40, so 90 is out of range. The refusal does not escape from the hook: it
    // returns 1, and its text takes the place of the content.
    bad.SymbolVersion = 90;
    EXPECT_EQ(PainterHooks.EncodeBarcode(bad), 1);
    EXPECT_EQ(bad.Lines, QStringList{QStringLiteral("TBarcode property out of range")});
}

TEST_F(BarcodeObjects, EverySymbologyOfTheTypesEncodesInsideItsBounds)
{
    // Samples by symbology ordinal; composites carry their linear part as the primary message.
    struct Sample {
        const char *data;
        const char *primary = "";
        bool gs1 = false;
    };
    // Keyed by symbology ordinal. Symbologies differ in the characters and lengths they accept, so
    // a newly mapped one needs a sample of its own here, or the lookup below stops the test.
    const std::map<int, Sample> samples = {
        {0, {"123-45"}}, {1, {"12345"}}, {2, {"1234"}}, {3, {"12345"}}, {4, {"12345"}}, {5, {"12345"}},
        {6, {"ABC123"}}, {7, {"abc"}}, {8, {"123456789012"}}, {9, {"1234567890128"}},
        {10, {"[01]12345678901231", "", true}}, {11, {"A123B"}}, {12, {"Hello"}},
        {13, {"1234567890123"}}, {14, {"12345678901"}}, {15, {"Hello"}}, {16, {"HELLO"}},
        {17, {"HELLO"}}, {18, {"1234"}}, {19, {"1234567890123"}}, {20, {"0123456789012"}},
        {21, {"[01]12345678901231", "", true}}, {22, {"ABC"}}, {23, {"12345678901"}}, {25, {"0123456"}},
        {27, {"12345"}}, {28, {"1234"}}, {29, {"A"}}, {30, {"ABC123"}}, {31, {"1234"}}, {32, {"123456"}},
        {33, {"1234"}}, {34, {"Hello"}}, {35, {"Hello"}}, {36, {"Hello MaxiCode"}}, {37, {"Hello"}},
        {38, {"Hello"}}, {39, {"12345678"}}, {40, {"12345678"}}, {41, {"12345678"}}, {42, {"12345678"}},
        {43, {"9781234567897"}}, {44, {"W1J0TR01"}}, {45, {"Hello"}}, {46, {"1234567890123"}},
        {48, {"Hello"}}, {49, {"12345678901234567"}}, {50, {"1234567"}}, {51, {"123456"}},
        {52, {"1234567890123"}}, {53, {"1234567890123"}}, {54, {"[01]12345678901231", "", true}},
        {55, {"12345678901"}}, {56, {"Hello"}}, {57, {"01234567094987654321"}}, {58, {"1234"}},
        {59, {"1234"}}, {60, {"1234567890123"}}, {61, {"1234AB"}}, {62, {"Hello"}}, {63, {"DAFT"}},
        {64, {"12345"}}, {65, {"A123"}}, {66, {"A123"}}, {67, {"A123"}}, {68, {"A123"}}, {69, {"A123"}},
        {70, {"A123"}}, {71, {"A123"}}, {72, {"A123"}}, {76, {"123"}}, {77, {"12345678"}},
        {78, {"[99]1234-abcd", "331234567890", true}}, {79, {"[99]1234-abcd", "[01]12345678901231", true}},
        {80, {"[99]1234-abcd", "1234567890123", true}}, {81, {"[99]1234-abcd", "1234567890123", true}},
        {82, {"[99]1234-abcd", "[01]12345678901231", true}}, {83, {"[99]1234-abcd", "12345678901", true}},
        {84, {"[99]1234-abcd", "1234567", true}}, {85, {"[99]1234-abcd", "1234567890123", true}},
        {86, {"[99]1234-abcd", "1234567890123", true}}, {87, {"[99]1234-abcd", "[01]12345678901231", true}},
        {88, {"123"}}, {89, {"Hello"}}, {90, {"Hello"}},
    };
    // As a set drops duplicates, 84 entries prove that types 1 to 84 lead to 84 different
    // symbologies.
    std::set<int> used;
    for (int type = 1; type <= 84; ++type)
        used.insert(BarcodeTypeToSymbology(type));
    EXPECT_EQ(used.size(), 84u);
    const QRect r(QPoint(1000, 1000), QPoint(9000, 6000));
    // A component of its own, apart from the form's. It is reused for each symbology and therefore
    // reset first; otherwise the GS1 mode of one would reach the next.
    TBarcode c;
    for (int s : used) {
        const auto it = samples.find(s);
        ASSERT_NE(it, samples.end()) << SymbologyDisplayName(s).toStdString();
        c.ResetToDefaults();
        c.SetSymbology(s);
        c.SetInputText(it->second.data);
        c.SetPrimaryMessage(it->second.primary);
        if (it->second.gs1)
            c.SetInputMode(TInputMode::imGs1);
        c.BCOutputMode = 1;
        c.BarcodePixSize = 10;
        // Symbols that are too large for the frame at 10 units a module are scaled down, which the
        // check of the bounds relies on.
        c.FitShrinkWidth = c.FitShrinkHeight = true;
        c.CreatePolyLine(r);
        const std::string name = SymbologyDisplayName(s).toStdString();
        EXPECT_LT(c.BCErrorVal, 5) << name;
        ASSERT_FALSE(c.BCPolyLine().empty()) << name;
        // The component's own list has no leading move, unlike the object's points, so its length
        // divides by five as it is.
        EXPECT_EQ(c.BCPolyLine().size() % 5, 0u) << name;
        for (const TBarcodePolyPoint &p : c.BCPolyLine()) {
            EXPECT_TRUE(p.X >= r.left() && p.X <= r.right() && p.Y >= r.top() && p.Y <= r.bottom())
                << name << " " << p.X << "," << p.Y;
        }
    }
}

// A barcode given no frame takes the size of its bars at its module size:
// stretched into that frame it draws the same bars as unstretched.
TEST_F(BarcodeObjects, NaturalSizeIsTheBarsAtTheModuleSize)
{
    TBMObject qr = MakeBarcode(34, QStringLiteral("HELLO"));
    // Bits 2 and 4 stretch the symbol to the frame's width and height; the natural size has to
    // disregard them.
    qr.TextFlags.Include(2);
    qr.TextFlags.Include(4);
    // 21 modules of 20 units, whatever the fit flags and the frame.
    EXPECT_EQ(BarcodeNaturalSize(qr), QSize(420, 420));
    qr.ModuleSize = 40;
    EXPECT_EQ(BarcodeNaturalSize(qr), QSize(840, 840));

    for (int type : {11, 34, 8, 31}) {
        TBMObject o = MakeBarcode(type, type == 8 ? QStringLiteral("401234567890") : QStringLiteral("4012345"));
        const std::optional<QSize> size = BarcodeNaturalSize(o);
        ASSERT_TRUE(size) << "type " << type;
        EXPECT_GT(size->width(), 0) << "type " << type;
        EXPECT_GT(size->height(), 0) << "type " << type;
        // Stretched into a frame of that size from (1000, 1000), the bars
        // are those at the module size, to a unit of rounding.
        TBMObject natural = o;
        ASSERT_EQ(Encode(natural), 0) << "type " << type;
        const TBarcodeForm &n = BarcodeForm();
        // Both references, n and f, name the same form, whose edges the next Encode overwrites, so
        // the natural sizes are copied out first.
        const int naturalWidth = n.SymbolRight - n.SymbolLeft;
        const int naturalHeight = n.SymbolBottom - n.SymbolTop;
        o.XL = 1000;
        o.YL = 1000;
        o.XR = 1000 + size->width();
        o.YR = 1000 + size->height();
        o.Width = size->width();
        o.Height = size->height();
        o.AnchorPos = 1;
        o.UpdateAnchorPoint();
        o.TextFlags.Include(2);
        o.TextFlags.Include(4);
        ASSERT_EQ(Encode(o), 0) << "type " << type;
        const TBarcodeForm &f = BarcodeForm();
        EXPECT_NEAR(f.SymbolRight - f.SymbolLeft, naturalWidth, 1) << "type " << type;
        EXPECT_NEAR(f.SymbolBottom - f.SymbolTop, naturalHeight, 1) << "type " << type;
        EXPECT_NEAR(f.SymbolRight, o.XR, 1) << "type " << type;
        EXPECT_NEAR(f.SymbolTop, 1000, 1) << "type " << type;
    }

    // Nothing to draw: no size.
    EXPECT_FALSE(BarcodeNaturalSize(MakeBarcode(34, QString())));
    EXPECT_FALSE(BarcodeNaturalSize(MakeBarcode(8, QStringLiteral("ABC")))) << "rejected";
    TBMObject matrixText = MakeBarcode(34, QStringLiteral("HELLO"));
    // This font name by itself is enough to give no size; the same content measured 420 by 420
    // units above.
    matrixText.BarcodeFontName = QStringLiteral("MatrixFont");
    EXPECT_FALSE(BarcodeNaturalSize(matrixText));
    TBMObject noModule = MakeBarcode(34, QStringLiteral("HELLO"));
    noModule.ModuleSize = 0;
    EXPECT_FALSE(BarcodeNaturalSize(noModule));
    // The caller's object stays with the form.
    TBMObject other = MakeBarcode(34, QStringLiteral("X"));
    BarcodeForm().BarcodeObject = &other;
    BarcodeNaturalSize(qr);
    EXPECT_EQ(BarcodeForm().BarcodeObject, &other);
}

namespace {

// Unites the points as one-unit rectangles, starting at 1 to pass over the leading move. The width
// is therefore one more than the distance: points from 1000 to 1600 give 601. Without points the
// result is a null rectangle.
QRect PointsBounds(const TBMObject &o)
{
    QRect r;
    for (std::size_t i = 1; i < o.Points.size(); ++i)
        r |= QRect(QPoint(o.Points[i].X, o.Points[i].Y), QSize(1, 1));
    return r;
}

} // namespace

// A matrix code in a frame of another shape, stretched or not, keeps square
// modules: a reader finds no grid in a stretched one.
TEST_F(BarcodeObjects, MatrixCodesKeepSquareModulesInAnyFrame)
{
    const QRect wide(QPoint(1000, 1000), QPoint(4000, 1600)); // 30 x 6 mm
    const QRect tall(QPoint(1000, 1000), QPoint(1600, 4000));
    for (int type : {34, 42, 60, 58}) { // QR, Data Matrix, Micro QR, Aztec
        for (const QRect &frame : {wide, tall}) {
            for (bool stretch : {true, false}) {
                TBMObject o = MakeBarcode(type, QStringLiteral("Teil 004"), frame);
                o.ShowBarcodeText = 0;
                if (stretch) {
                    o.TextFlags.Include(2);
                    o.TextFlags.Include(4);
                } else {
                    o.TextFlags.Include(3);
                    o.TextFlags.Include(5);
                }
                ASSERT_EQ(Encode(o), 0) << type;
                const QRect b = PointsBounds(o);
                const std::string what = std::to_string(type) + (frame == wide ? " wide" : " tall")
                                         + (stretch ? " stretched" : " shrunk");
                // Allows for rounding: a symbol 600 units high may be off by 2 + 600 / 50 = 14
                // units.
                EXPECT_NEAR(b.width(), b.height(), 2 + b.height() / 50) << what;
                EXPECT_TRUE(frame.adjusted(-1, -1, 1, 1).contains(b)) << what;
            }
        }
    }
}

// A column's contents with umlauts and letters beyond Latin-1, each a QR
// Code in a wide frame whose fit flags stretch it: every one scans with its
// own letters.
TEST_F(BarcodeObjects, QrCodesOfNonAsciiContentsScanWithTheirLetters)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first three texts fit into Latin-1; the last two, with their Polish letters and the euro
    // sign, need UTF-8, so symbols of both character sets are scanned.
    const QStringList words = {QStringLiteral("Gr\u00f6\u00dfe"), QStringLiteral("\u00c4rmel \u00fcber"),
                               QStringLiteral("Zo\u00eb Wei\u00df"), QStringLiteral("\u0141\u00f3d\u017a"),
                               QStringLiteral("\u00c6r\u00f8 \u20ac 5")};
    QStringList expected, files;
    for (int row = 1; row <= 300; ++row) {
        const QString content = QStringLiteral("Teil%1 %2").arg(row, 3, 10, QLatin1Char('0')).arg(words[row % words.size()]);
        expected << content;
        TBMObject o = MakeBarcode(34, content, QRect(QPoint(1000, 1000), QPoint(4000, 1600)));
        o.ShowBarcodeText = 0;
        o.TextFlags.Include(2);
        o.TextFlags.Include(4);
        ASSERT_EQ(Encode(o), 0) << row;
        // 1/100 mm at 0.1 mm a pixel, a quiet zone around the frame.
        QImage image(420, 180, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // Starts behind the leading move and goes on by five points a rectangle; the points i and
        // i + 2 are opposite corners.
        for (std::size_t i = 1; i + 4 < o.Points.size(); i += 5) {
            const TPolyPoint &a = o.Points[i], &c = o.Points[i + 2];
            // The frame from 1000 to 4000 lands on pixels 20 to 320 across, and its 1000 to 1600
            // on 10 to 70 down, which leaves white around it. normalized() puts the corners in
            // order if they come the other way round.
            p.drawRect(QRectF(QPointF((a.X - 800) / 10.0, (a.Y - 900) / 10.0),
                              QPointF((c.X - 800) / 10.0, (c.Y - 900) / 10.0)).normalized());
        }
        p.end();
        files << QDir(dir.path()).filePath(QStringLiteral("%1.png").arg(row));
        ASSERT_TRUE(image.save(files.back()));
    }
    QProcess decode;
    // One call decodes the whole batch; --raw prints the bare content without the symbology in
    // front of it, which makes the lines comparable.
    decode.start(zbar, QStringList{QStringLiteral("--raw"), QStringLiteral("-q")} + files);
    ASSERT_TRUE(decode.waitForFinished(120000));
    const QStringList read = QString::fromUtf8(decode.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line a symbol, in the files' order.
    int right = 0;
    QStringList wrong;
    for (int i = 0; i < expected.size(); ++i) {
        // An unread symbol prints no line and shifts the ones after it, so one miss counts against
        // the following rows as well; only the first five mismatches are kept for the message.
        if (i < read.size() && read[i] == expected[i])
            ++right;
        else if (wrong.size() < 5)
            wrong << (i < read.size() ? read[i] : QStringLiteral("(nothing)")) + QStringLiteral(" for ") + expected[i];
    }
    EXPECT_EQ(right, 300) << wrong.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(read.size(), 300);
}

namespace {

// The bars of an encoded object at 0.1 mm a pixel, a quiet zone around them.
QImage SymbolImage(const TBMObject &o, const QRect &frame)
{
    // Ten units make a pixel and 60 pixels are added, 30 on each side. With a frame starting at
    // 1000, x0 is 700 and the left edge lands on pixel 30.
    QImage image(frame.width() / 10 + 60, frame.height() / 10 + 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const double x0 = frame.left() - 300, y0 = frame.top() - 300;
    for (std::size_t i = 1; i + 4 < o.Points.size(); i += 5) {
        const TPolyPoint &a = o.Points[i], &c = o.Points[i + 2];
        p.drawRect(QRectF(QPointF((a.X - x0) / 10.0, (a.Y - y0) / 10.0), QPointF((c.X - x0) / 10.0, (c.Y - y0) / 10.0))
                       .normalized());
    }
    return image;
}

// zbar drops Code 128's FNC4, so "é" would read as "i" there: ZXing reads
// the symbols, through the system's Python. Empty when it is not installed.
QStringList ReadWithZxing(const QStringList &files)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // Prints one line for each file, "(nothing)" for an unread one, so lines and files stay in
    // step. It writes UTF-8 bytes itself, so that the locale's encoding has no part in it.
    const QString script = QStringLiteral(
        "import sys, zxingcpp\n"
        "from PIL import Image\n"
        "for f in sys.argv[1:]:\n"
        "    r = zxingcpp.read_barcode(Image.open(f))\n"
        "    sys.stdout.buffer.write(((r.text if r and r.valid else '(nothing)') + '\\n').encode('utf-8'))\n");
    QProcess read;
    read.start(python, QStringList{QStringLiteral("-c"), script} + files);
    // A missing module ends Python with a non-zero code, so an empty list stands for a reader that
    // could not run; a symbol that could not be read does not cause it.
    if (!read.waitForFinished(120000) || read.exitCode() != 0)
        return {};
    return QString::fromUtf8(read.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Symbologies that take no ECI get their content as UTF-8: a letter the
// symbology cannot hold is refused with the invalid-character result (never
// a "?" in its place, nor the euro sign as the control byte 0x80), and a
// letter it holds is kept and scans as typed.
TEST_F(BarcodeObjects, ALetterASymbologyCannotHoldIsRefusedNeverLost)
{
    struct Type {
        int type;
        const char *name;
        bool latin1; // holds the letters of ISO 8859-1
    };
    const Type types[] = {{11, "Code 128", true},    {35, "Code 128 B", true}, {14, "Code 16K", true},
                          {44, "Codablock-F", true}, {7, "Code 39+", false},   {15, "Code 49", false},
                          {16, "Code 93", false},    {21, "Telepen Alpha", false}, {60, "Micro QR", true}};
    // Each text starts with an A that the types accept, so the refusal comes from what follows:
    // characters outside ISO 8859-1, among them the euro sign.
    const QStringList refused = {QStringLiteral("A\u0219"), QStringLiteral("A\u6896"), QStringLiteral("A\u6896\u76b9"),
                                 QStringLiteral("A\u20ac")};
    const QRect frame(QPoint(1000, 1000), QPoint(9000, 4000));
    test::UseProgramLanguage(LanguagePropertyDialog(), EnglishLanguage);
    // The destructor puts the language back on every way out, including a failed ASSERT and the
    // skip near the end, both of which return early.
    struct Restore {
        ~Restore()
        {
            LanguagePropertyDialog().PlainOptions().programFolder.clear();
            ResetMessageTexts();
        }
    } restore;
    // Pins the wording once, since the comparisons below take their expected text from the same
    // function and would also accept an empty one.
    ASSERT_EQ(BarcodeResultText(6), QStringLiteral("Invalid characters!"));
    for (const Type &t : types) {
        for (const QString &content : refused) {
            SCOPED_TRACE(std::string(t.name) + " " + content.toStdString());
            TBMObject o = MakeBarcode(t.type, content, frame);
            EXPECT_EQ(Encode(o), 1);
            // A return value of 1 covers other refusals too; the component's code 6 tells that it
            // was the characters.
            EXPECT_EQ(BarcodeForm().BarcodeCreator.BCErrorVal, 6);
            EXPECT_EQ(o.PointCount(), 0);
            EXPECT_EQ(o.Lines, QStringList{BarcodeResultText(6)});
        }
        SCOPED_TRACE(std::string(t.name) + " with \u00e9");
        TBMObject e = MakeBarcode(t.type, QStringLiteral("A\u00e9"), frame);
        // The letter is U+00E9 and belongs to ISO 8859-1, so it has to pass where latin1 is set
        // and to be refused elsewhere, as in Code 39+.
        EXPECT_EQ(Encode(e), t.latin1 ? 0 : 1);
        if (t.latin1) {
            EXPECT_GT(e.PointCount(), 0);
        } else {
            EXPECT_EQ(e.Lines, QStringList{BarcodeResultText(6)});
        }
    }

    // A list's rows in Code 128: each scans with its own letters.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList rows = {QStringLiteral("Teil \u00e9"), QStringLiteral("Caf\u00e9 \u00c4\u00df"),
                              QStringLiteral("\u00e9t\u00e9 12")};
    QStringList files;
    for (const QString &row : rows) {
        TBMObject o = MakeBarcode(11, row, frame);
        o.ShowBarcodeText = 0;
        o.TextFlags.Include(2);
        o.TextFlags.Include(4);
        ASSERT_EQ(Encode(o), 0) << row.toStdString();
        files << QDir(dir.path()).filePath(QStringLiteral("%1.png").arg(files.size()));
        ASSERT_TRUE(SymbolImage(o, frame).save(files.back()));
    }
    const QStringList read = ReadWithZxing(files);
    // An empty list means that the reader did not run. The skip comes last, so the refusals above
    // are checked in any case.
    if (read.isEmpty())
        GTEST_SKIP() << "ZXing for Python (python3-zxing-cpp) is not installed";
    EXPECT_EQ(read, rows);
}
