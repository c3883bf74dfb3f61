// A new user's texts made and changed through the windows, with the settings
// the program ships: a text's frame is its letters' box at the height typed,
// a height typed in the object properties scales the letters, an edited text
// gets a frame for its new letters, and every character the extended text
// editor gives a font of its own is drawn, on the surface and on the page.
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_window.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/pdf_renderer.h"
#include "render/screen_factors.h"
#include "shell/object_properties_view.h"
#include "shell_fixture.h"
#include "texts/extended_text_editor_dialog.h"
#include "texts/text_entry_dialog.h"
#include "texts/variable_text_dialog.h"

namespace lx::test {
namespace {

const QString TrueTypeFace = QStringLiteral("DejaVu Sans");
// Half a millimetre.
constexpr std::int32_t Slack = 50;

struct Box {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Empty = true;
    void Add(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
    {
        if (Empty) {
            *this = {l, t, r, b, false};
            return;
        }
        Left = std::min(Left, l);
        Top = std::min(Top, t);
        Right = std::max(Right, r);
        Bottom = std::max(Bottom, b);
    }
};

std::ostream &operator<<(std::ostream &out, const Box &b)
{
    return out << "(" << b.Left << ", " << b.Top << ") - (" << b.Right << ", " << b.Bottom << ")";
}

class TextFrames : public ShippedStartTest {
protected:
    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
    }

    // A first start from the seed; LUDEX_SHOT_LANGUAGE=2 starts it in German
    // for pictures of the windows.
    std::unique_ptr<TForm1> FirstStart()
    {
        if (qEnvironmentVariable("LUDEX_SHOT_LANGUAGE") == QLatin1String("2")) {
            QFile seed(QDir(programDir).filePath(QStringLiteral("Default/Settings/Ludex.ini")));
            EXPECT_TRUE(seed.open(QIODevice::ReadOnly));
            Write(UserSettingsFile(), seed.readAll() + "\r\n[PROGRAM]\r\nLANGUAGE=2\r\n");
        }
        auto form = Launch();
        if (form) {
            form->resize(1400, 900);
            QCoreApplication::processEvents();
        }
        return form;
    }

    // A click with the text tool at a point of the plate (model units); the
    // text typed at the height typed in the engraving font or a TrueType one.
    static void ClickText(TForm1 &form, std::int32_t x, std::int32_t y, const QString &text,
                          const QString &height, bool trueType, const QString &shot = {}, bool asOffered = false)
    {
        TSurfaceTools &tools = form.Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::FixedText, false);
        QTimer::singleShot(0, [=] {
            TTexteingabe &dialog = TexteingabeDialog();
            if (asOffered) {
                // The font the window offers, as a new user leaves it.
            } else if (trueType) {
                dialog.TTFontButton->click();
                const int i = dialog.FontComboBox->findText(TrueTypeFace);
                EXPECT_GE(i, 0) << "the font list offers " << TrueTypeFace.toStdString();
                dialog.FontComboBox->setCurrentIndex(std::max(i, 0));
            } else {
                dialog.EFFontButton->click();
            }
            dialog.FontSizeEdit->setText(height);
            dialog.TextEingabeMemo->setPlainText(text);
            if (!shot.isEmpty())
                SaveShot(dialog.grab().toImage(), shot);
            dialog.OKButton->click();
        });
        const QPoint p(ModelToPixels(x) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY);
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, p.x(), p.y());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, p.x(), p.y());
        tools.ChooseTool(Tool::Mark, false);
    }

    // Typed over what the field shows, as a user types.
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // The middle of the plate, away from its edges.
    static QPoint PlateMiddle() { return {CurrentJob->Plate().Width / 2, CurrentJob->Plate().Height / 2}; }

    static TBMObject *LastHeader()
    {
        for (int i = CurrentJob->Count() - 1; i >= 1; --i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
                return &CurrentJob->Items(i);
        return nullptr;
    }

    static std::vector<TBMObject *> Characters(std::int32_t group)
    {
        std::vector<TBMObject *> out;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Kind == ObjectKind::Character && CurrentJob->Items(i).Group == group)
                out.push_back(&CurrentJob->Items(i));
        std::sort(out.begin(), out.end(), [](auto *a, auto *b) { return a->GroupIndex < b->GroupIndex; });
        return out;
    }

    static Box CharacterBoxes(std::int32_t group)
    {
        Box b;
        for (const TBMObject *c : Characters(group))
            b.Add(c->XL, c->YL, c->XR, c->YR);
        return b;
    }

    static Box Frame(const TBMObject &h) { return {h.XL, h.YL, h.XR, h.YR, false}; }

    // The surface as shown with nothing marked, after the second paint kerned texts ask for.
    static QImage Surface(TForm1 &form)
    {
        ObjectSelection->UnmarkAll();
        return SurfaceImage(form);
    }

    // The dark pixels of the surface inside a box of the plate, as model units.
    static Box Ink(const QImage &image, const Box &around)
    {
        const QRect area = QRect(QPoint(ModelToPixels(around.Left) + ScreenFactors.OriginX,
                                        ModelToPixels(around.Top) + ScreenFactors.OriginY),
                                 QPoint(ModelToPixels(around.Right) + ScreenFactors.OriginX,
                                        ModelToPixels(around.Bottom) + ScreenFactors.OriginY))
                               .intersected(image.rect());
        Box b;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    const std::int32_t mx = PixelsToModel(x - ScreenFactors.OriginX);
                    const std::int32_t my = PixelsToModel(y - ScreenFactors.OriginY);
                    b.Add(mx, my, mx + PixelsToModel(1), my + PixelsToModel(1));
                }
        return b;
    }

    static int Dark(const QImage &image, const QRect &area)
    {
        int n = 0;
        const QRect r = area.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    }

    static QRect OnSurface(const TBMObject &o)
    {
        return QRect(QPoint(ModelToPixels(o.XL) + ScreenFactors.OriginX, ModelToPixels(o.YL) + ScreenFactors.OriginY),
                     QPoint(ModelToPixels(o.XR) + ScreenFactors.OriginX, ModelToPixels(o.YR) + ScreenFactors.OriginY));
    }

    // The frame is the letters' box, and what is drawn lies in it.
    static void ExpectFrameFitsLetters(const TBMObject &h, const QImage &surface, const std::string &what)
    {
        const Box frame = Frame(h);
        const Box letters = CharacterBoxes(h.Group);
        ASSERT_FALSE(letters.Empty) << what;
        EXPECT_NEAR(frame.Left, letters.Left, Slack) << what << ": frame " << frame << ", letters " << letters;
        EXPECT_NEAR(frame.Top, letters.Top, Slack) << what << ": frame " << frame << ", letters " << letters;
        EXPECT_NEAR(frame.Right, letters.Right, Slack) << what << ": frame " << frame << ", letters " << letters;
        EXPECT_NEAR(frame.Bottom, letters.Bottom, Slack) << what << ": frame " << frame << ", letters " << letters;
        // Two pixels of the surface (antialiased edges) beyond the half millimetre.
        const std::int32_t pixel = 2 * PixelsToModel(1) + 1;
        const Box ink = Ink(surface, {frame.Left - 1000, frame.Top - 1000, frame.Right + 1000, frame.Bottom + 1000});
        ASSERT_FALSE(ink.Empty) << what << ": the text is drawn";
        EXPECT_GE(ink.Left, frame.Left - Slack - pixel) << what << ": ink " << ink << ", frame " << frame;
        EXPECT_GE(ink.Top, frame.Top - Slack - pixel) << what << ": ink " << ink << ", frame " << frame;
        EXPECT_LE(ink.Right, frame.Right + Slack + pixel) << what << ": ink " << ink << ", frame " << frame;
        EXPECT_LE(ink.Bottom, frame.Bottom + Slack + pixel) << what << ": ink " << ink << ", frame " << frame;
        // The frame is no wider than the letters' advances: its sides within
        // half the text height (a digit's side bearing) of the ink.
        const std::int32_t room = h.Size / 2 + Slack;
        EXPECT_LE(ink.Left - frame.Left, room) << what << ": ink " << ink << ", frame " << frame;
        EXPECT_LE(frame.Right - ink.Right, room) << what << ": ink " << ink << ", frame " << frame;
        EXPECT_LE(ink.Top - frame.Top, Slack + pixel) << what << ": ink " << ink << ", frame " << frame;
    }

    static void SaveShot(const QImage &image, const QString &name)
    {
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name));
    }

    // Prints the job on the PDF printer; its only page rendered at dpi.
    QImage PrintedPage(TForm1 &form, double dpi)
    {
        CurrentJob->OutputMode = OutputMode::Printers;
        CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
        form.RunCommand(QStringLiteral("Print"));
        QStringList pdfs;
        QDirIterator it(QDir(root.path()).filePath(QStringLiteral("data")), {QStringLiteral("*.pdf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            pdfs << it.next();
        EXPECT_EQ(pdfs.size(), 1) << pdfs.join(u' ').toStdString();
        const QImage page = pdfs.size() == 1 ? RenderPdfPage(pdfs.first(), 1, dpi) : QImage();
        for (const QString &pdf : pdfs)
            QFile::remove(pdf);
        return page;
    }

    static QRect OnPage(const TBMObject &o, double dpi)
    {
        const TPrinterLayout &l = CurrentJob->PrinterLayout;
        const auto px = [dpi](std::int32_t model) { return int(model / 100.0 / 25.4 * dpi); };
        return QRect(QPoint(px(o.XL + l.BorderLeft), px(o.YL + l.BorderTop)),
                     QPoint(px(o.XR + l.BorderLeft), px(o.YR + l.BorderTop)));
    }
};

TEST_F(TextFrames, ANewTextsFrameIsItsLettersBoxAtTheHeightTyped)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    struct Case {
        bool trueType;
        const char *height;
        std::int32_t size;
        const char *text; // the largest shorter, to stay on the plate
    };
    const Case cases[] = {
        {false, "5", 500, "Room 101"}, {false, "10", 1000, "Room 101"}, {false, "30", 3000, "R1"},
        {true, "5", 500, "Room 101"},  {true, "10", 1000, "Room 101"},  {true, "30", 3000, "R1"},
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.trueType ? "TrueType" : "engraving font") + " at " + c.height + " mm";
        ClickText(*form, PlateMiddle().x(), PlateMiddle().y(), QLatin1String(c.text), QLatin1String(c.height),
                  c.trueType,
                  c.size == 1000 ? QStringLiteral("text-entry-%1.png").arg(c.trueType ? "truetype" : "engraving")
                                 : QString());
        TBMObject *h = LastHeader();
        ASSERT_TRUE(h) << what;
        ASSERT_EQ(h->FontType, c.trueType ? FontKind::TrueType : FontKind::Engraving) << what;
        for (const TBMObject *ch : Characters(h->Group))
            EXPECT_EQ(ch->Size, c.size) << what;
        EXPECT_NEAR(h->Height, c.size, Slack) << what;
        const QImage surface = Surface(*form);
        ExpectFrameFitsLetters(*h, surface, what);
        if (c.size == 1000) {
            ObjectSelection->MarkGroup(h->Group);
            form->RepaintSurface();
            QCoreApplication::processEvents();
            SaveShot(form->grab().toImage(),
                     QStringLiteral("new-text-%1-10mm.png").arg(c.trueType ? "truetype" : "engraving"));
        }
        // The next case on an empty plate.
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroup(h->Group);
        form->RunCommand(QStringLiteral("Delete"));
        ASSERT_FALSE(LastHeader()) << what;
    }
}

// The handles of a text just placed stand around its letters at once, not
// around the frame the text had before its letters were drawn: a drag or a
// scale before the next click acts on the letters' box.
TEST_F(TextFrames, ANewTextsSelectionIsItsLettersBoxAtOnce)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->show();
    for (const int kind : {0, 1, 2}) {
        const bool trueType = kind == 1;
        const std::string what = kind == 2 ? "the font offered" : trueType ? "TrueType" : "engraving font";
        const QPoint middle = PlateMiddle();
        ClickText(*form, middle.x() - 3000, middle.y(), QStringLiteral("ABCDEFG"), QStringLiteral("10"), trueType, {},
                  kind == 2);
        TBMObject *h = LastHeader();
        ASSERT_TRUE(h) << what;
        ASSERT_TRUE(h->Marked) << what << ": the new text stays selected";
        // What the handles stand around before anything else runs.
        const TRectL selected = ObjectSelection->Rect();
        const std::int32_t group = h->Group;
        form->RepaintSurface();
        ASSERT_TRUE(RunQueuedEvents());
        const Box letters = CharacterBoxes(group);
        ASSERT_FALSE(letters.Empty) << what;
        EXPECT_NEAR(selected.Left, letters.Left, Slack) << what;
        EXPECT_NEAR(selected.Top, letters.Top, Slack) << what;
        EXPECT_NEAR(selected.Right, letters.Right, Slack) << what;
        EXPECT_NEAR(selected.Bottom, letters.Bottom, Slack) << what;
        // The drawing since changed nothing the handles stand around.
        EXPECT_EQ(ObjectSelection->Rect(), selected) << what;
        // Nor where they stand on the surface.
        const TSelection &topLeft = ObjectSelection->Handles[0];
        const TSelection &bottomRight = ObjectSelection->Handles[8];
        EXPECT_NEAR(topLeft.Right, ModelToPixels(letters.Left) + ScreenFactors.OriginX, 1) << what;
        EXPECT_NEAR(topLeft.Bottom, ModelToPixels(letters.Top) + ScreenFactors.OriginY, 1) << what;
        EXPECT_NEAR(bottomRight.Left, ModelToPixels(letters.Right) + ScreenFactors.OriginX, 1) << what;
        EXPECT_NEAR(bottomRight.Top, ModelToPixels(letters.Bottom) + ScreenFactors.OriginY, 1) << what;
        SaveShot(form->grab().toImage(), QStringLiteral("placed-%1.png").arg(kind));
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroup(group);
        form->RunCommand(QStringLiteral("Delete"));
    }
}

// A text of letters beyond ASCII placed near the plate's left edge, its
// height typed in the text entry window or in the object properties, and a
// barcode made at a height: when the window closes the handles stand
// around the letters (the bars), not around a frame laid before them.
TEST_F(TextFrames, ANewTextsSelectionFitsItsLettersFromEveryWindow)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->show();
    // Positions typed as places on the plate, not as offsets.
    if (properties->RelativeCheckBox->isChecked())
        properties->RelativeCheckBox->click();
    const QString words = QString::fromUtf8("Zo\u00eb Wei\u00df \u0141\u00f3d\u017a \u00c6r\u00f8");
    const auto expectAround = [](const TRectL &selected, const Box &box, const std::string &what) {
        ASSERT_FALSE(box.Empty) << what;
        EXPECT_NEAR(selected.Left, box.Left, Slack) << what << ": " << box;
        EXPECT_NEAR(selected.Top, box.Top, Slack) << what << ": " << box;
        EXPECT_NEAR(selected.Right, box.Right, Slack) << what << ": " << box;
        EXPECT_NEAR(selected.Bottom, box.Bottom, Slack) << what << ": " << box;
    };
    const std::int32_t y = PlateMiddle().y();

    // The height typed in the text entry window, in the font offered and
    // in a TrueType one, with the object properties shown and closed.
    TBMObject *h = nullptr;
    for (const bool shown : {true, false}) {
        properties->setVisible(shown);
        for (const bool trueType : {false, true}) {
            const std::string what = std::string("text entry at 10 mm, ") + (trueType ? "TrueType" : "the font offered")
                                     + (shown ? "" : ", the object properties closed");
            ClickText(*form, 1000, y, words, QStringLiteral("10"), trueType, {}, !trueType);
            h = LastHeader();
            ASSERT_TRUE(h) << what;
            // Against the letters as drawn, after the paints that follow.
            const TRectL selected = ObjectSelection->Rect();
            const std::int32_t group = h->Group;
            form->RepaintSurface();
            ASSERT_TRUE(RunQueuedEvents());
            h = LastHeader();
            expectAround(selected, CharacterBoxes(group), what);
            ObjectSelection->UnmarkAll();
            ObjectSelection->MarkGroup(h->Group);
            form->RunCommand(QStringLiteral("Delete"));
        }
    }
    properties->show();

    // Made at 5 mm, then 10 typed on the text page of the object properties.
    ClickText(*form, 1000, y, words, QStringLiteral("5"), false, {}, true);
    h = LastHeader();
    ASSERT_TRUE(h);
    const std::int32_t group = h->Group;
    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkGroup(group);
    properties->Refresh(true);
    properties->TextButton->click();
    Type(properties->FontHeightEdit, QStringLiteral("10"));
    properties->GenerateButton->click();
    for (const TBMObject *c : Characters(group))
        EXPECT_EQ(c->Size, 1000);
    const TRectL applied = ObjectSelection->Rect();
    form->RepaintSurface();
    ASSERT_TRUE(RunQueuedEvents());
    expectAround(applied, CharacterBoxes(group), "object properties, text height 10");
    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkGroup(group);
    form->RunCommand(QStringLiteral("Delete"));

    // A Code 128 made by a click at 8 mm.
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::FixedText, false);
    QTimer::singleShot(0, [] {
        TTexteingabe &dialog = TexteingabeDialog();
        dialog.BCButton->click();
        dialog.Entry().TemplateObject().Symbology = 11;
        dialog.FontSizeEdit->setText(QStringLiteral("8"));
        dialog.TextEingabeMemo->setPlainText(QStringLiteral("LUDEX44"));
        dialog.OKButton->click();
    });
    const QPoint p(ModelToPixels(1000) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY);
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, p.x(), p.y());
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, p.x(), p.y());
    tools.ChooseTool(Tool::Mark, false);
    h = LastHeader();
    ASSERT_TRUE(h);
    ASSERT_EQ(h->FontType, FontKind::Barcode);
    const TRectL selected = ObjectSelection->Rect();
    form->RepaintSurface();
    ASSERT_TRUE(RunQueuedEvents());
    h = LastHeader();
    expectAround(selected, Frame(*h), "a barcode at 8 mm, against its frame once drawn");
}

// A variable text placed with its tool: the handles stand around the
// frame its values give it at once, not around the box the click made.
TEST_F(TextFrames, ANewVariableTextsSelectionIsItsFrameAtOnce)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::VariableText, false);
    bool seen = false;
    OnModal<TVTextEingabe>([&seen](TVTextEingabe *d) {
        seen = true;
        d->AddRowButton->click();
        d->VarTextGrid->item(0, 1)->setText(QStringLiteral("ABCDEFG"));
        d->OkButton->click();
    });
    const QPoint middle = PlateMiddle();
    const QPoint p(ModelToPixels(middle.x() - 3000) + ScreenFactors.OriginX,
                   ModelToPixels(middle.y()) + ScreenFactors.OriginY);
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, p.x(), p.y());
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, p.x(), p.y());
    ASSERT_TRUE(seen);
    TBMObject *h = LastHeader();
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->Marked);
    const TRectL selected = ObjectSelection->Rect();
    form->RepaintSurface();
    ASSERT_TRUE(RunQueuedEvents());
    h = LastHeader();
    EXPECT_NEAR(selected.Left, h->XL, Slack);
    EXPECT_NEAR(selected.Top, h->YL, Slack);
    EXPECT_NEAR(selected.Right, h->XR, Slack);
    EXPECT_NEAR(selected.Bottom, h->YR, Slack);
    EXPECT_EQ(ObjectSelection->Rect(), selected);
    SaveShot(form->grab().toImage(), QStringLiteral("placed-variable.png"));
}

// A text given new letters, by the object properties' text button or by the
// extended text editor: when the command returns, before the surface is
// drawn again, the handles stand around the new letters, and the drawing
// changes nothing of that.
TEST_F(TextFrames, AnEditedTextsSelectionIsItsLettersBoxAtOnce)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->show();
    const std::pair<const char *, std::function<void()>> edits[] = {
        {"a longer text by the text button",
         [properties] {
             QTimer::singleShot(0, [] {
                 TTexteingabe &dialog = TexteingabeDialog();
                 dialog.TextEingabeMemo->setPlainText(QStringLiteral("ABCDEFGHIJK"));
                 dialog.OKButton->click();
             });
             properties->TextButton->click();
             properties->EditButton->click();
         }},
        {"all letters 20 mm high in the extended text editor",
         [&form] {
             OnModal<TExtendedTextEditWin>([](TExtendedTextEditWin *w) {
                 w->TextStringGrid->selectRow(0);
                 w->SelectAllButton->click();
                 Type(w->TextHeightEdit, QStringLiteral("20"));
                 w->OKButton->click();
             });
             form->RunCommand(QStringLiteral("ExtendedTextEditor"));
         }},
    };
    for (const auto &[what, edit] : edits) {
        const QPoint middle = PlateMiddle();
        ClickText(*form, middle.x(), middle.y(), QStringLiteral("ABCDEFG"), QStringLiteral("10"), false);
        TBMObject *h = LastHeader();
        ASSERT_TRUE(h) << what;
        const std::int32_t group = h->Group;
        const Box before = CharacterBoxes(group);
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroup(group);
        properties->Refresh(true);
        ASSERT_TRUE(RunQueuedEvents());
        edit();
        // Nothing else has run since the command.
        const TRectL selected = ObjectSelection->Rect();
        const Box letters = CharacterBoxes(group);
        ASSERT_FALSE(letters.Empty) << what;
        ASSERT_GT(letters.Right - letters.Left - (before.Right - before.Left), 2 * Slack)
            << what << ": the letters take more room than before";
        EXPECT_NEAR(selected.Left, letters.Left, Slack) << what << ", letters " << letters;
        EXPECT_NEAR(selected.Top, letters.Top, Slack) << what << ", letters " << letters;
        EXPECT_NEAR(selected.Right, letters.Right, Slack) << what << ", letters " << letters;
        EXPECT_NEAR(selected.Bottom, letters.Bottom, Slack) << what << ", letters " << letters;
        const TSelection &topLeft = ObjectSelection->Handles[0];
        const TSelection &bottomRight = ObjectSelection->Handles[8];
        EXPECT_NEAR(topLeft.Right, ModelToPixels(letters.Left) + ScreenFactors.OriginX, 1) << what;
        EXPECT_NEAR(bottomRight.Left, ModelToPixels(letters.Right) + ScreenFactors.OriginX, 1) << what;
        form->RepaintSurface();
        ASSERT_TRUE(RunQueuedEvents());
        EXPECT_EQ(ObjectSelection->Rect(), selected) << what << ": the drawing changed the selection";
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroup(group);
        form->RunCommand(QStringLiteral("Delete"));
    }
}

// The height fields of the object properties on a new text: the text height
// and the frame's height both make the letters that high, and the frame
// follows them; an edited text gets the frame of its new letters.
TEST_F(TextFrames, HeightsTypedInTheObjectPropertiesScaleTheLetters)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->show();
    for (const bool trueType : {false, true}) {
        const std::string kind = trueType ? "TrueType" : "engraving font";
        const QPoint middle = PlateMiddle();
        ClickText(*form, middle.x(), middle.y(), QStringLiteral("R1"), QStringLiteral("10"), trueType);
        TBMObject *h = LastHeader();
        ASSERT_TRUE(h);
        const std::int32_t group = h->Group;
        const std::int32_t width10 = h->Width;

        // The frame's height.
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroup(group);
        properties->Refresh(true);
        properties->PosSizeButton->click();
        Type(properties->HoeheEdit, QStringLiteral("15"));
        properties->GenerateButton->click();
        h = LastHeader();
        for (const TBMObject *c : Characters(group))
            EXPECT_EQ(c->Size, 1500) << kind << ": the letters take the height";
        EXPECT_NEAR(h->Height, 1500, Slack) << kind;
        EXPECT_NEAR(h->Width, width10 * 1.5, 3 * Slack) << kind << ": the frame keeps the letters' width";
        QImage surface = Surface(*form);
        ExpectFrameFitsLetters(*h, surface, kind + ", height 15 in the frame's height");
        ObjectSelection->MarkGroup(group);
        properties->Refresh(true);
        form->RepaintSurface();
        QCoreApplication::processEvents();
        SaveShot(form->grab().toImage(), QStringLiteral("height-15-%1.png").arg(trueType ? "truetype" : "engraving"));
        SaveShot(properties->grab().toImage(),
                 QStringLiteral("height-15-properties-%1.png").arg(trueType ? "truetype" : "engraving"));

        // The text height.
        ObjectSelection->MarkGroup(group);
        properties->Refresh(true);
        properties->TextButton->click();
        Type(properties->FontHeightEdit, QStringLiteral("20"));
        properties->GenerateButton->click();
        h = LastHeader();
        for (const TBMObject *c : Characters(group))
            EXPECT_EQ(c->Size, 2000) << kind;
        EXPECT_NEAR(h->Height, 2000, Slack) << kind;
        ExpectFrameFitsLetters(*h, Surface(*form), kind + ", text height 20");

        // Edited: a longer text.
        ObjectSelection->MarkGroup(group);
        properties->Refresh(true);
        QTimer::singleShot(0, [] {
            TTexteingabe &dialog = TexteingabeDialog();
            dialog.TextEingabeMemo->setPlainText(QStringLiteral("R12"));
            dialog.OKButton->click();
        });
        properties->EditButton->click();
        h = LastHeader();
        ASSERT_EQ(h->Lines, QStringList{QStringLiteral("R12")});
        ExpectFrameFitsLetters(*h, Surface(*form), kind + ", edited");

        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroup(group);
        form->RunCommand(QStringLiteral("Delete"));
    }
}

// Line 2 of a new user's engraving text set to a TrueType font in the
// extended text editor: both lines show on the surface and on the printed
// page, and the frame holds both.
TEST_F(TextFrames, ATrueTypeLineOfAnEngravingTextShowsAndPrints)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    const QPoint middle = PlateMiddle();
    ClickText(*form, middle.x(), middle.y(), QStringLiteral("Room 101\nFloor 2"), QStringLiteral("10"), false);
    TBMObject *h = LastHeader();
    ASSERT_TRUE(h);
    const std::int32_t group = h->Group;
    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkGroup(group);
    bool opened = false;
    OnModal<TExtendedTextEditWin>([&opened](TExtendedTextEditWin *w) {
        opened = true;
        w->TextStringGrid->selectRow(1);
        w->SelectAllButton->click();
        w->TrueTypeSpeedButton->click();
        w->FontComboBox->setCurrentIndex(std::max(w->FontComboBox->findText(TrueTypeFace), 0));
        emit w->FontComboBox->activated(w->FontComboBox->currentIndex());
        if (const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            w->grab().save(QDir(dir).filePath(QStringLiteral("extended-text-editor-truetype-line.png")));
        }
        w->OKButton->click();
    });
    form->RunCommand(QStringLiteral("ExtendedTextEditor"));
    ASSERT_TRUE(opened);
    const std::vector<TBMObject *> chars = Characters(group);
    ASSERT_EQ(chars.size(), 15u);
    for (std::size_t k = 0; k < chars.size(); ++k) {
        EXPECT_EQ(chars[k]->TrueType, k >= 8 ? 1 : 0) << "character " << k + 1;
        EXPECT_EQ(chars[k]->FontName == TrueTypeFace, k >= 8) << "character " << k + 1;
    }
    h = LastHeader();
    const QImage surface = Surface(*form);
    SaveShot(surface, QStringLiteral("truetype-line-surface.png"));
    // Every letter but the space shows, in both lines.
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if (chars[k]->Lines.value(0) == QLatin1String(" "))
            continue;
        EXPECT_GT(Dark(surface, OnSurface(*chars[k])), 3) << "character " << k + 1 << " on the surface";
    }
    ExpectFrameFitsLetters(*h, surface, "a TrueType second line");

    constexpr double dpi = 200;
    const QImage page = PrintedPage(*form, dpi);
    ASSERT_FALSE(page.isNull());
    SaveShot(page, QStringLiteral("truetype-line-page.png"));
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if (chars[k]->Lines.value(0) == QLatin1String(" "))
            continue;
        EXPECT_GT(Dark(page, OnPage(*chars[k], dpi)), 10) << "character " << k + 1 << " on the page";
    }
}

// In a TrueType text, one character given another TrueType font and height
// in the extended text editor: it is drawn in them, its neighbours stay.
TEST_F(TextFrames, ACharacterOfATrueTypeTextShowsInItsOwnFontAndHeight)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    const QPoint plate = PlateMiddle();
    ClickText(*form, plate.x(), plate.y(), QStringLiteral("MMM"), QStringLiteral("10"), true);
    TBMObject *h = LastHeader();
    ASSERT_TRUE(h);
    const std::int32_t group = h->Group;
    const QImage before = Surface(*form);
    const QRect firstBefore = OnSurface(*Characters(group)[0]);
    const int inkBefore = Dark(before, firstBefore);
    ASSERT_GT(inkBefore, 20) << "the text shows";

    const QString other = QStringLiteral("DejaVu Serif");
    ObjectSelection->MarkGroup(group);
    OnModal<TExtendedTextEditWin>([&other](TExtendedTextEditWin *w) {
        QTest::mouseClick(w->LetterDrawGrid, Qt::LeftButton, {}, QPoint(TLetterDrawGrid::CellSize + 25, 25));
        w->FontComboBox->setCurrentIndex(std::max(w->FontComboBox->findText(other), 0));
        emit w->FontComboBox->activated(w->FontComboBox->currentIndex());
        Type(w->TextHeightEdit, QStringLiteral("20"));
        w->OKButton->click();
    });
    form->RunCommand(QStringLiteral("ExtendedTextEditor"));
    const std::vector<TBMObject *> chars = Characters(group);
    ASSERT_EQ(chars.size(), 3u);
    ASSERT_EQ(chars[1]->FontName, other);
    ASSERT_EQ(chars[1]->Size, 2000);
    const QImage after = Surface(*form);
    SaveShot(after, QStringLiteral("truetype-text-own-character.png"));
    // The middle M: twice as high, so its ink reaches above the others'.
    const Box middle = Ink(after, {chars[1]->XL, chars[1]->YL - 500, chars[1]->XR, chars[1]->YR + 500});
    // Short of the side it shares with the wide middle character, and below
    // the mark the surface puts at the frame's corner.
    const std::int32_t quarter = (chars[0]->XR - chars[0]->XL) / 4;
    const Box first = Ink(after, {chars[0]->XL, chars[0]->YR - 1500, chars[0]->XR - quarter, chars[0]->YR + 500});
    ASSERT_FALSE(middle.Empty) << "the character in its own font shows";
    ASSERT_FALSE(first.Empty) << "its neighbours show";
    EXPECT_NEAR(middle.Bottom - middle.Top, 2000, 150);
    EXPECT_NEAR(first.Bottom - first.Top, 1000, 150);
    EXPECT_NEAR(middle.Bottom, first.Bottom, 100) << "on one baseline";
    ExpectFrameFitsLetters(*LastHeader(), after, "a TrueType text with a character of its own");
}

// 50 % on the scale page of the object properties on a new user's text
// "ABCD" 20 mm high, alone and grouped with a rectangle, in the engraving
// font and a TrueType one: with Proportional the letters drawn on the
// surface and printed are half as wide and half as high, and the rectangle
// of the group halves beside them; the width alone leaves the letters of a
// text alone as they were.
TEST_F(TextFrames, FiftyPercentOnTheScalePageScalesTheLetters)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->show();
    struct Case {
        bool trueType;
        bool grouped;
        bool proportional;
        double factor; // of the letters' width and height
    };
    const Case cases[] = {
        {false, false, true, 0.5}, {true, false, true, 0.5},  {false, true, true, 0.5},
        {true, true, true, 0.5},   {false, false, false, 1.0},
    };
    const auto letters = [] {
        Box b;
        for (int i = 1; i < CurrentJob->Count(); ++i) {
            const TBMObject &c = CurrentJob->Items(i);
            if (c.Kind == ObjectKind::Character)
                b.Add(c.XL, c.YL, c.XR, c.YR);
        }
        return b;
    };
    const auto around = [](const Box &a, const Box &b) {
        constexpr std::int32_t margin = 500;
        return Box{std::min(a.Left, b.Left) - margin, std::min(a.Top, b.Top) - margin,
                   std::max(a.Right, b.Right) + margin, std::max(a.Bottom, b.Bottom) + margin, false};
    };
    static constexpr double dpi = 150;
    const auto printedInk = [&](TForm1 &form, const Box &area) {
        const QImage page = PrintedPage(form, dpi);
        const TPrinterLayout &l = CurrentJob->PrinterLayout;
        const auto px = [](std::int32_t model) { return int(model / 100.0 / 25.4 * dpi); };
        const auto model = [](int p) { return std::int32_t(p * 2540.0 / dpi); };
        const QRect r = QRect(QPoint(px(area.Left + l.BorderLeft), px(area.Top + l.BorderTop)),
                              QPoint(px(area.Right + l.BorderLeft), px(area.Bottom + l.BorderTop)))
                            .intersected(page.rect());
        Box ink;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    ink.Add(model(x), model(y), model(x + 1), model(y + 1));
        return ink;
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.trueType ? "TrueType" : "engraving font") + (c.grouped ? ", grouped" : "")
                                 + (c.proportional ? ", proportional" : ", the width alone");
        SCOPED_TRACE(what);
        ObjectSelection->UnmarkAll();
        while (CurrentJob->Count() > 1)
            CurrentJob->DeleteObject(CurrentJob->Count() - 1);
        const QPoint middle = PlateMiddle();
        ClickText(*form, middle.x(), middle.y() - 1500, QStringLiteral("ABCD"), QStringLiteral("20"), c.trueType);
        TBMObject *text = LastHeader();
        ASSERT_TRUE(text);
        std::int32_t selected = text->Group;
        TBMObject *rect = nullptr;
        if (c.grouped) {
            // A rectangle 15 mm below the text, grouped with it.
            auto r = std::make_unique<TBMObject>();
            TBMJob::CopyObject(*DefaultObject, *r);
            r->Kind = ObjectKind::Rectangle;
            r->Group = 0;
            r->XL = r->UXL = text->XL;
            r->XR = r->UXR = text->XR;
            r->YL = r->UYL = text->YR + 1500;
            r->YR = r->UYR = text->YR + 2500;
            r->Width = r->XR - r->XL;
            r->Height = r->YR - r->YL;
            r->UpdateAnchorPoint();
            rect = r.get();
            CurrentJob->AddObject(std::move(r));
            ObjectSelection->UnmarkAll();
            for (int i = 1; i < CurrentJob->Count(); ++i)
                CurrentJob->Items(i).Marked = 1;
            ObjectSelection->RecalcBoundsFromFrames();
            form->RunCommand(QStringLiteral("Group"));
            ASSERT_NE(LastHeader(), text) << "a group header";
            selected = LastHeader()->Group;
        }
        const Box lettersBefore = letters();
        const std::int32_t rectWidth = rect ? rect->XR - rect->XL : 0;
        const Box before = Ink(Surface(*form), around(lettersBefore, lettersBefore));
        ASSERT_FALSE(before.Empty) << "the text shows";

        ObjectSelection->MarkGroup(selected);
        properties->Refresh(true);
        properties->ScaleButton->click();
        if (properties->ProportionalCheck->isChecked() != c.proportional)
            properties->ProportionalCheck->click();
        Type(properties->BreiteProzentEdit, QStringLiteral("50"));
        properties->GenerateButton->click();

        const Box lettersAfter = letters();
        Box area = around(lettersBefore, lettersAfter);
        if (rect)
            area.Bottom = std::min(area.Bottom, rect->YL - 100); // the letters alone
        const QImage surface = Surface(*form);
        SaveShot(surface, QStringLiteral("scale-page-%1%2%3.png")
                              .arg(c.trueType ? "truetype" : "engraving", c.grouped ? "-grouped" : "",
                                   c.proportional ? "" : "-width"));
        const Box after = Ink(surface, area);
        ASSERT_FALSE(after.Empty) << "the text shows";
        // Two pixels of the surface and a twentieth.
        const auto near = [](std::int32_t measured, double expected) {
            return std::abs(measured - expected) <= 2 * PixelsToModel(1) + expected / 20;
        };
        const std::int32_t w0 = before.Right - before.Left;
        const std::int32_t h0 = before.Bottom - before.Top;
        EXPECT_PRED2(near, after.Right - after.Left, w0 * c.factor) << "was " << w0;
        EXPECT_PRED2(near, after.Bottom - after.Top, h0 * c.factor) << "was " << h0;
        if (rect) {
            EXPECT_NEAR(rect->XR - rect->XL, rectWidth * c.factor, 2) << "the rectangle";
        }
        if (c.proportional) {
            const Box printed = printedInk(*form, area);
            ASSERT_FALSE(printed.Empty) << "the text is printed";
            EXPECT_PRED2(near, printed.Right - printed.Left, w0 * c.factor) << "printed";
            EXPECT_PRED2(near, printed.Bottom - printed.Top, h0 * c.factor) << "printed";
        }
    }
}

} // namespace
} // namespace lx::test
