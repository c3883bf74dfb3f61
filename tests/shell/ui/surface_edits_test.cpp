// A new user's objects on the drawing surface of the main window started
// from the shipped settings, handled with the mouse on the surface, the tool
// buttons and the Edit menu: texts and barcodes placed with a click at the
// plate's edges stay where they are drawn when clicked, a barcode made with
// a click has its frame and the height typed, the handles of a centred text
// enclose its letters and scale them, an undo after a paste takes back
// the paste, a click on a handle without moving changes nothing, and a
// group's corner handle scales the letters of a text in it.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <cstdlib>
#include <set>

#include "editor/alignment_dialog.h"
#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/barcode_properties_dialog.h"
#include "editor/properties/object_properties_window.h"
#include "editor/selection_transforms.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/internal_clipboard.h"
#include "model/job_file_versions.h"
#include "model/object_record.h"
#include "model/program_state.h"
#include "platform/byte_stream.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "i18n/language_text_store.h"
#include "shell/layout_wizard_dialog.h"
#include "shell/object_properties_view.h"
#include "shell_fixture.h"
#include "texts/text_entry_dialog.h"
#include "support/queued_events.h"

namespace lx::test {
namespace {

// Pixels of a surface picture that differ from another one.
QRect ChangedArea(const QImage &before, const QImage &after)
{
    QRect r;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

struct Bounds {
    std::int32_t XL, YL, XR, YR;
    bool operator==(const Bounds &) const = default;
};

Bounds StoredBounds(const TBMObject &o) { return {o.XL, o.YL, o.XR, o.YR}; }

std::ostream &operator<<(std::ostream &out, const Bounds &b)
{
    return out << '(' << b.XL << ", " << b.YL << ", " << b.XR << ", " << b.YR << ')';
}

// The objects after the plate as a saved job holds them, with their undo ids.
struct JobObjects {
    std::vector<std::int32_t> ids;
    std::vector<QByteArray> records;
    bool operator==(const JobObjects &) const = default;
};

JobObjects ObjectsOfJob()
{
    JobObjects out;
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = CurrentJob->Items(i);
        ByteWriter w;
        WriteObjectRecord(w, o, JobVersion::Current, {});
        out.ids.push_back(o.ObjectID);
        out.records.push_back(w.take());
    }
    return out;
}

// The stored undo steps: each copy's id and generation.
std::vector<std::pair<std::int32_t, int>> UndoSteps()
{
    std::vector<std::pair<std::int32_t, int>> out;
    for (int i = 1; i < UndoJob->Count(); ++i)
        out.emplace_back(UndoJob->Items(i).ObjectID, UndoJob->Items(i).UndoGeneration);
    return out;
}

class SurfaceEdits : public ShippedStartTest {
protected:
    std::unique_ptr<TForm1> form;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form = Launch();
        ASSERT_TRUE(form);
        form->resize(1200, 900);
        QCoreApplication::processEvents();
        ASSERT_GT(ScreenFactors.ScaleFactor, 0);
    }

    void TearDown() override
    {
        form.reset();
        ShippedStartTest::TearDown();
    }

    TDrawingSurfaceWidget &Surface() const { return *form->Zeichenflaeche(); }

    // A point of the plate (model units) on the surface.
    static QPoint At(std::int32_t x, std::int32_t y)
    {
        return {ModelToPixels(x) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY};
    }
    static QRect OnSurface(const Bounds &b) { return QRect(At(b.XL, b.YL), At(b.XR, b.YR)); }
    static QPoint Middle(int index)
    {
        const TBMObject &o = CurrentJob->Items(index);
        return At((o.XL + o.XR) / 2, (o.YL + o.YR) / 2);
    }

    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        QMouseEvent event(type, QPointF(p), Surface().mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&Surface(), &event);
    }
    void Click(QPoint p) const
    {
        Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
    }
    void Drag(QPoint from, QPoint to) const
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
    }
    void Press(const char *action) const
    {
        QAction *a = form->Action(QLatin1String(action));
        ASSERT_TRUE(a) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        QCoreApplication::processEvents();
    }
    // An item of the Edit menu as the user finds it when the menu opens;
    // false when it is greyed out.
    bool FromEditMenu(const char *item) const
    {
        QMenu *edit = form->findChild<QMenu *>(QStringLiteral("EditMenuItem"));
        EXPECT_TRUE(edit);
        if (!edit)
            return false;
        emit edit->aboutToShow();
        QAction *a = form->Action(QLatin1String(item));
        EXPECT_TRUE(a) << item;
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        emit edit->aboutToHide();
        QCoreApplication::processEvents();
        return true;
    }

    QImage Picture() const
    {
        form->RepaintSurface();
        EXPECT_TRUE(RunQueuedEvents());
        return Surface().grab().toImage();
    }
    // The surface with nothing marked: a click of the mark tool on the
    // workspace beside the plate.
    QImage PictureUnmarked() const
    {
        Press("MarkTBXItem");
        Click(QPoint(Surface().width() - 3, Surface().height() - 3));
        EXPECT_EQ(ObjectSelection->CountMarked(), 0);
        return Picture();
    }

    static TBMObject *LastHeader()
    {
        for (int i = CurrentJob->Count() - 1; i >= 1; --i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
                return &CurrentJob->Items(i);
        return nullptr;
    }

    // The text tool clicked at p; step runs in the text entry window before
    // the text is typed and confirmed.
    TBMObject *TextByClick(QPoint p, const QString &text, std::function<void(TTexteingabe &)> step = {}) const
    {
        Press("FixedTextTBXItem");
        OnModal<TTexteingabe>([text, step](TTexteingabe *d) {
            if (step)
                step(*d);
            d->TextEingabeMemo->setPlainText(text);
            d->OKButton->click();
        });
        Click(p);
        Press("MarkTBXItem");
        return LastHeader();
    }

    // In the text entry window: the barcode button, then its properties
    // window with the type list entry chosen.
    static void ChooseBarcode(TTexteingabe &d, const QString &entry)
    {
        d.BCButton->click();
        OnModal<TZintModuleSettings>([entry](TZintModuleSettings *b) {
            const int index = b->BarcodeTypeComboBox->findText(entry, Qt::MatchStartsWith);
            ASSERT_GE(index, 0) << entry.toStdString();
            b->BarcodeTypeComboBox->setCurrentIndex(index);
            b->OKButton->click();
        });
        d.BarcodePropButton->click();
    }
};

// A text and a Code 128 barcode clicked at the plate's left and top edges
// stand partly off the plate, centred on the click; a plain click of the
// mark tool on them selects them and moves nothing, and what is stored is
// what is drawn.
TEST_F(SurfaceEdits, ObjectsAtThePlateEdgesStayWhereTheyAreDrawnWhenClicked)
{
    const TBMObject &plate = CurrentJob->Plate();
    struct Case {
        const char *what;
        QPoint click; // model units
        bool barcode;
    } cases[] = {
        {"text at the left edge", QPoint(300, plate.Height / 2), false},
        {"barcode at the top edge", QPoint(plate.Width / 2, 200), true},
        {"barcode at the left edge", QPoint(200, plate.Height / 3), true},
    };
    for (const Case &c : cases) {
        const QImage blank = PictureUnmarked();
        TBMObject *made = TextByClick(At(c.click.x(), c.click.y()), QStringLiteral("EDGE42"),
                                      [&c](TTexteingabe &d) {
                                          if (c.barcode)
                                              ChooseBarcode(d, QStringLiteral("Code 128"));
                                      });
        ASSERT_TRUE(made) << c.what;
        const int index = CurrentJob->IndexOf(made);
        ASSERT_EQ(made->FontType, c.barcode ? FontKind::Barcode : FontKind::Engraving) << c.what;
        const Bounds placed = StoredBounds(*made);
        // Centred on the click (the shipped reference point is the middle),
        // so partly off the plate.
        // (within the pixel the click fell on)
        EXPECT_LE(std::abs((placed.XL + placed.XR) / 2 - c.click.x()), PixelsToModel(1) + 1) << c.what;
        EXPECT_LE(std::abs((placed.YL + placed.YR) / 2 - c.click.y()), PixelsToModel(1) + 1) << c.what;
        EXPECT_TRUE(placed.XL < 0 || placed.YL < 0) << c.what << " overhangs the plate " << placed;

        // What is drawn is what is stored.
        const QRect drawn = ChangedArea(blank, PictureUnmarked());
        const QRect stored = OnSurface(placed);
        ASSERT_FALSE(drawn.isEmpty()) << c.what;
        EXPECT_LE(std::abs(drawn.center().x() - stored.center().x()), 3) << c.what;
        EXPECT_LE(std::abs(drawn.center().y() - stored.center().y()), 3) << c.what;
        EXPECT_TRUE(stored.adjusted(-3, -3, 3, 3).contains(drawn)) << c.what;
        if (c.barcode) {
            // The bars fill their frame.
            EXPECT_LE(std::abs(drawn.width() - stored.width()), 3) << c.what;
            EXPECT_LE(std::abs(drawn.height() - stored.height()), 3) << c.what;
        }

        // A click on it with the mark tool selects it and moves nothing.
        const QImage before = Picture();
        Click(At((placed.XL + placed.XR) / 2 + 20, (placed.YL + placed.YR) / 2));
        EXPECT_EQ(ObjectSelection->CountMarked(), 1) << c.what;
        EXPECT_TRUE(CurrentJob->Items(index).Marked) << c.what;
        Click(At((placed.XL + placed.XR) / 2 + 20, (placed.YL + placed.YR) / 2));
        EXPECT_EQ(StoredBounds(CurrentJob->Items(index)), placed) << c.what << ": a click moved it";
        EXPECT_EQ(ObjectSelection->CountMarked(), 1) << c.what;
        const QRect after = ChangedArea(blank, PictureUnmarked());
        EXPECT_EQ(after, drawn) << c.what << ": drawn elsewhere after the click";

        // A real drag still moves it (into the plate's area).
        Click(At((placed.XL + placed.XR) / 2, (placed.YL + placed.YR) / 2));
        const QPoint grab = At((placed.XL + placed.XR) / 2, (placed.YL + placed.YR) / 2);
        Drag(grab, grab + QPoint(40, 40));
        EXPECT_NE(StoredBounds(CurrentJob->Items(index)), placed) << c.what << ": a drag moves it";
        (void)before;

        // Cleared for the next case.
        Press("MarkTBXItem");
        Click(At((CurrentJob->Items(index).XL + CurrentJob->Items(index).XR) / 2,
                 (CurrentJob->Items(index).YL + CurrentJob->Items(index).YR) / 2));
        ASSERT_TRUE(FromEditMenu("Lschen1")) << c.what;
        ASSERT_EQ(CurrentJob->Count(), 1) << c.what;
    }
}

// A barcode made with a click has its frame at once: the bars' width at
// the module size and the height typed in the text entry window as the
// height of its bars.
TEST_F(SurfaceEdits, AClickMadeBarcodeTakesTheHeightTyped)
{
    const TBMObject &plate = CurrentJob->Plate();
    struct Case {
        const char *height; // as typed, millimetres
        std::int32_t model;
    } cases[] = {{"15", 1500}, {"8", 800}};
    for (const Case &c : cases) {
        const QImage blank = PictureUnmarked();
        Bounds made{};
        TBMObject *barcode = TextByClick(At(plate.Width / 2, plate.Height / 2), QStringLiteral("LUDEX44"),
                                         [&c](TTexteingabe &d) {
                                             d.FontSizeEdit->setText(QString::fromLatin1(c.height));
                                             ChooseBarcode(d, QStringLiteral("Code 128"));
                                         });
        ASSERT_TRUE(barcode) << c.height;
        ASSERT_EQ(barcode->FontType, FontKind::Barcode);
        EXPECT_EQ(barcode->Symbology, 11) << "Code 128";
        made = StoredBounds(*barcode);
        EXPECT_GT(barcode->Width, 1000) << c.height;
        EXPECT_EQ(barcode->Height, c.model) << c.height;
        EXPECT_EQ(made.XR - made.XL, barcode->Width);
        EXPECT_EQ(made.YR - made.YL, c.model);
        EXPECT_LE(std::abs((made.XL + made.XR) / 2 - plate.Width / 2), PixelsToModel(1) + 1);
        EXPECT_LE(std::abs((made.YL + made.YR) / 2 - plate.Height / 2), PixelsToModel(1) + 1);

        // The bars fill the frame: as high as typed.
        const QRect drawn = ChangedArea(blank, PictureUnmarked());
        const QRect stored = OnSurface(made);
        EXPECT_LE(std::abs(drawn.height() - stored.height()), 3) << c.height << " mm: drawn " << drawn.height()
                                                                 << " px, frame " << stored.height() << " px";
        EXPECT_LE(std::abs(drawn.width() - stored.width()), 3) << c.height;

        ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
        ASSERT_EQ(CurrentJob->Count(), 1) << "one undo takes the barcode away";
    }
}

// A centred text made with a click: the handles enclose the letters as
// drawn, and dragging a corner handle scales the letters with the frame.
TEST_F(SurfaceEdits, TheHandlesOfACentredTextEncloseItsLettersAndScaleThem)
{
    const TBMObject &plate = CurrentJob->Plate();
    const QImage blank = PictureUnmarked();
    TBMObject *header = TextByClick(At(2500, plate.Height / 2), QStringLiteral("Ludex 123"));
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->TextFlags.Has(8)) << "the shipped texts are centred";
    const std::int32_t group = header->Group;
    const std::int32_t size = header->Size;
    const QRect drawn = ChangedArea(blank, PictureUnmarked());
    ASSERT_FALSE(drawn.isEmpty());

    // Selected with a click on its letters.
    Click(drawn.center());
    ASSERT_EQ(ObjectSelection->CountMarked(), 1);
    const auto handles = [] {
        const TSelection &tl = ObjectSelection->Handles[0];
        const TSelection &br = ObjectSelection->Handles[8];
        return QRect(QPoint(tl.Right, tl.Bottom), QPoint(br.Left, br.Top));
    };
    QRect box = handles();
    EXPECT_TRUE(box.adjusted(-3, -3, 3, 3).contains(drawn)) << "handles (" << box.left() << ".." << box.right()
                                                             << ") letters (" << drawn.left() << ".."
                                                             << drawn.right() << ")";
    // (the letters' box holds the side bearings of the first and last letter)
    EXPECT_LE(std::abs(box.left() - drawn.left()), 8);
    EXPECT_LE(std::abs(box.right() - drawn.right()), 8);

    // The bottom-right handle dragged to one and a half times the size.
    const TSelection &corner = ObjectSelection->Handles[8];
    const QPoint grab((corner.Left + corner.Right) / 2, (corner.Top + corner.Bottom) / 2);
    const QPoint to(box.left() + (box.width() * 3) / 2 + (grab.x() - box.right()),
                    box.top() + (box.height() * 3) / 2 + (grab.y() - box.bottom()));
    Drag(grab, to);
    QCoreApplication::processEvents();
    TBMObject *scaled = ObjectSelection->FindGroupHeader(group);
    ASSERT_TRUE(scaled);
    EXPECT_NEAR(scaled->Size, size * 1.5, size * 0.12) << "the letters grow with the frame";
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Group == group && CurrentJob->Items(i).Kind == ObjectKind::Character)
            EXPECT_EQ(CurrentJob->Items(i).Size, scaled->Size);
    const QRect grown = ChangedArea(blank, PictureUnmarked());
    EXPECT_NEAR(grown.height(), drawn.height() * 1.5, drawn.height() * 0.15 + 2);
    EXPECT_NEAR(grown.width(), drawn.width() * 1.5, drawn.width() * 0.15 + 2);

    // Its handles enclose the grown letters.
    Click(grown.center());
    ASSERT_EQ(ObjectSelection->CountMarked(), 1);
    box = handles();
    EXPECT_TRUE(box.adjusted(-3, -3, 3, 3).contains(grown));
    EXPECT_LE(std::abs(box.left() - grown.left()), 12);
    EXPECT_LE(std::abs(box.right() - grown.right()), 12);
}

// "ABCD" 20 mm high, in the engraving font and a TrueType one, grouped with
// a rectangle below it: dragging the group's bottom-right handle to half
// the size halves the letters with the rectangle, in the job and on the
// surface, as 50 % in the object properties does.
TEST_F(SurfaceEdits, DraggingAGroupsCornerHandleScalesItsLetters)
{
    const TBMObject &plate = CurrentJob->Plate();
    const auto letters = [] {
        Bounds b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int i = 1; i < CurrentJob->Count(); ++i) {
            const TBMObject &c = CurrentJob->Items(i);
            if (c.Kind == ObjectKind::Character)
                b = {std::min(b.XL, c.XL), std::min(b.YL, c.YL), std::max(b.XR, c.XR), std::max(b.YR, c.YR)};
        }
        return b;
    };
    // What is drawn above a line of the surface.
    const auto drawnAbove = [](const QImage &blank, const QImage &picture, int bottom) {
        return ChangedArea(blank, picture).intersected(QRect(0, 0, picture.width(), bottom));
    };
    for (const bool trueType : {false, true}) {
        SCOPED_TRACE(trueType ? "TrueType" : "engraving font");
        const QImage blank = PictureUnmarked();
        TBMObject *text = TextByClick(At(plate.Width / 2, plate.Height / 2 - 1500), QStringLiteral("ABCD"),
                                      [trueType](TTexteingabe &d) {
                                          if (trueType) {
                                              d.TTFontButton->click();
                                              const int f = d.FontComboBox->findText(QStringLiteral("DejaVu Sans"));
                                              ASSERT_GE(f, 0);
                                              d.FontComboBox->setCurrentIndex(f);
                                          } else {
                                              d.EFFontButton->click();
                                          }
                                          d.FontSizeEdit->setText(QStringLiteral("20"));
                                      });
        ASSERT_TRUE(text);
        ASSERT_EQ(text->FontType, trueType ? FontKind::TrueType : FontKind::Engraving);
        const Bounds textAt = StoredBounds(*text);
        Press("RectangleTBXItem");
        Drag(At(textAt.XL, textAt.YR + 1500), At(textAt.XR, textAt.YR + 2500));
        Press("MarkTBXItem");
        const int rectangle = CurrentJob->Count() - 1;
        ASSERT_EQ(CurrentJob->Items(rectangle).Kind, ObjectKind::Rectangle);
        ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
        Press("GroupTBItem");
        const TBMObject *group = LastHeader();
        ASSERT_TRUE(group);
        ASSERT_NE(group, text) << "a group header";

        const Bounds lettersBefore = letters();
        const Bounds rectBefore = StoredBounds(CurrentJob->Items(rectangle));
        const QRect drawn = drawnAbove(blank, PictureUnmarked(), OnSurface(rectBefore).top() - 2);
        ASSERT_FALSE(drawn.isEmpty()) << "the letters show";

        // The group selected with a click on its rectangle; its bottom-right
        // handle dragged to half the group's size.
        Click(Middle(rectangle));
        ASSERT_TRUE(group->Marked);
        const TSelection &tl = ObjectSelection->Handles[0];
        const TSelection &corner = ObjectSelection->Handles[8];
        const QRect box(QPoint(tl.Right, tl.Bottom), QPoint(corner.Left, corner.Top));
        const QPoint grab((corner.Left + corner.Right) / 2, (corner.Top + corner.Bottom) / 2);
        Drag(grab, grab - QPoint(box.width() / 2, box.height() / 2));

        const Bounds lettersAfter = letters();
        const Bounds rectAfter = StoredBounds(CurrentJob->Items(rectangle));
        // Within a pixel of the surface and a twentieth.
        const auto half = [](std::int32_t after, std::int32_t before) {
            return std::abs(after - before / 2.0) <= PixelsToModel(1) + before / 20.0;
        };
        EXPECT_PRED2(half, rectAfter.XR - rectAfter.XL, rectBefore.XR - rectBefore.XL) << "the rectangle";
        EXPECT_PRED2(half, rectAfter.YR - rectAfter.YL, rectBefore.YR - rectBefore.YL) << "the rectangle";
        EXPECT_PRED2(half, lettersAfter.XR - lettersAfter.XL, lettersBefore.XR - lettersBefore.XL) << "the letters";
        EXPECT_PRED2(half, lettersAfter.YR - lettersAfter.YL, lettersBefore.YR - lettersBefore.YL) << "the letters";
        for (int i = 1; i < CurrentJob->Count(); ++i) {
            const TBMObject &c = CurrentJob->Items(i);
            if (c.Kind == ObjectKind::Character || c.Group == text->Group)
                EXPECT_NEAR(c.Size, 1000, 50) << "object " << i << " 10 mm high";
        }
        // The letters stay above the rectangle, as far from it as the group's scale gives.
        EXPECT_PRED2(half, rectAfter.YL - lettersAfter.YR, rectBefore.YL - lettersBefore.YR);

        const QRect shrunk = drawnAbove(blank, PictureUnmarked(), OnSurface(rectAfter).top() - 2);
        ASSERT_FALSE(shrunk.isEmpty()) << "the letters show";
        EXPECT_NEAR(shrunk.width(), drawn.width() / 2.0, drawn.width() / 20.0 + 2) << "drawn";
        EXPECT_NEAR(shrunk.height(), drawn.height() / 2.0, drawn.height() / 20.0 + 2) << "drawn";

        // Cleared for the next case.
        ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
        ASSERT_TRUE(FromEditMenu("Lschen1"));
        ASSERT_EQ(CurrentJob->Count(), 1);
    }
}

// A rectangle and a barcode 6 mm high, typed in the object-properties
// window: a click on any of the eight handles, or a press and release less
// than 2 pixels apart, leaves the size and the undo list as they were; a
// drag of 2 pixels scales, and one undo takes it back.
TEST_F(SurfaceEdits, AClickOnAHandleWithoutMovingChangesNothing)
{
    const TBMObject &plate = CurrentJob->Plate();
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->show();
    for (const bool barcode : {false, true}) {
        const char *what = barcode ? "barcode" : "rectangle";
        TBMObject *made = nullptr;
        if (barcode) {
            made = TextByClick(At(plate.Width / 2, plate.Height / 3), QStringLiteral("LUDEX44"),
                               [](TTexteingabe &d) { ChooseBarcode(d, QStringLiteral("Code 128")); });
        } else {
            Press("RectangleTBXItem");
            Drag(At(plate.Width / 3, plate.Height / 2), At(plate.Width / 3 + 2500, plate.Height / 2 + 1300));
            Press("MarkTBXItem");
            made = &CurrentJob->Items(CurrentJob->Count() - 1);
        }
        ASSERT_TRUE(made) << what;
        const int index = CurrentJob->IndexOf(made);
        // Selected with a click inside, 6 mm typed and applied.
        Click(Middle(index));
        ASSERT_EQ(ObjectSelection->CountMarked(), 1) << what;
        properties->Refresh(true);
        properties->PosSizeButton->click();
        properties->HoeheEdit->setFocus();
        properties->HoeheEdit->selectAll();
        QTest::keyClicks(properties->HoeheEdit, QStringLiteral("6"));
        properties->GenerateButton->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(CurrentJob->Items(index).YR - CurrentJob->Items(index).YL, 600) << what;

        for (int h = 0; h < 9; ++h) {
            if (h == 4)
                continue; // the middle one lies inside: the move tool's
            const TSelection &handle = ObjectSelection->Handles[std::size_t(h)];
            const QPoint grab((handle.Left + handle.Right) / 2, (handle.Top + handle.Bottom) / 2);
            // Outwards from the handle's side.
            const QPoint out(h % 3 == 0 ? -1 : h % 3 == 2 ? 1 : 0, h / 3 == 0 ? -1 : h / 3 == 2 ? 1 : 0);
            const Bounds before = StoredBounds(CurrentJob->Items(index));
            const auto steps = UndoSteps();
            for (const QPoint jitter : {QPoint(0, 0), out, QPoint(1, -1)}) {
                Mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
                if (!jitter.isNull())
                    Mouse(QEvent::MouseMove, grab + jitter, Qt::NoButton, Qt::LeftButton);
                Mouse(QEvent::MouseButtonRelease, grab + jitter, Qt::LeftButton, Qt::NoButton);
                QCoreApplication::processEvents();
                EXPECT_EQ(StoredBounds(CurrentJob->Items(index)), before)
                    << what << ", handle " << h << ", moved " << jitter.x() << "," << jitter.y();
                EXPECT_EQ(UndoSteps(), steps) << what << ", handle " << h << ": an undo step was added";
                EXPECT_EQ(ObjectSelection->CountMarked(), 1) << what << ", handle " << h;
            }

            Drag(grab, grab + 2 * out);
            const Bounds dragged = StoredBounds(CurrentJob->Items(index));
            if (out.x() != 0)
                EXPECT_GT(dragged.XR - dragged.XL, before.XR - before.XL) << what << ", handle " << h;
            if (out.y() != 0)
                EXPECT_GT(dragged.YR - dragged.YL, before.YR - before.YL) << what << ", handle " << h;
            EXPECT_NE(UndoSteps(), steps) << what << ", handle " << h;
            ASSERT_TRUE(FromEditMenu("UndoMenuItem")) << what;
            EXPECT_EQ(StoredBounds(CurrentJob->Items(index)), before) << what << ", handle " << h;
            Click(Middle(index));
            ASSERT_EQ(ObjectSelection->CountMarked(), 1) << what;
        }

        // Cleared for the next case.
        Click(Middle(index));
        ASSERT_TRUE(FromEditMenu("Lschen1")) << what;
        ASSERT_EQ(CurrentJob->Count(), 1) << what;
    }
}

// Select all, Copy, Paste, Undo from the Edit menu: the undo takes the
// pasted copies away and nothing else; Paste stays offered while the
// clipboard holds objects, and the next undo takes back the step before.
TEST_F(SurfaceEdits, UndoAfterPasteTakesBackThePaste)
{
    const TBMObject &plate = CurrentJob->Plate();
    TBMObject *text = TextByClick(At(plate.Width / 3, plate.Height / 3), QStringLiteral("Copy me"));
    ASSERT_TRUE(text);
    Press("RectangleTBXItem");
    Drag(At(plate.Width / 2, plate.Height / 2), At(plate.Width / 2 + 2000, plate.Height / 2 + 1000));
    Press("MarkTBXItem");
    ASSERT_EQ(ObjectSelection->CountMarked(), 1);
    const int rectangle = CurrentJob->Count() - 1;
    ASSERT_EQ(CurrentJob->Items(rectangle).Kind, ObjectKind::Rectangle);
    const Bounds drawnAt = StoredBounds(CurrentJob->Items(rectangle));
    // Moved once: an older place the undo must not go back to.
    const QPoint inside = At(plate.Width / 2 + 1000, plate.Height / 2 + 500);
    Drag(inside, inside + QPoint(30, 20));
    const Bounds movedTo = StoredBounds(CurrentJob->Items(rectangle));
    ASSERT_NE(movedTo, drawnAt);
    const int count = CurrentJob->Count();
    const Bounds textAt = StoredBounds(*text);

    ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
    ASSERT_TRUE(FromEditMenu("Kopieren1"));
    ASSERT_FALSE(InternalClipboard->Empty());
    ASSERT_TRUE(FromEditMenu("InsertMenuItem"));
    ASSERT_EQ(CurrentJob->Count(), 2 * count - 1) << "a copy of each";

    ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
    EXPECT_EQ(CurrentJob->Count(), count) << "the pasted copies are gone";
    EXPECT_EQ(StoredBounds(CurrentJob->Items(rectangle)), movedTo) << "the original stays where it was";
    EXPECT_EQ(StoredBounds(*text), textAt);

    // Pasted again, and taken back again.
    ASSERT_TRUE(FromEditMenu("InsertMenuItem")) << "Paste is offered while the clipboard holds objects";
    EXPECT_EQ(CurrentJob->Count(), 2 * count - 1);
    ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
    EXPECT_EQ(CurrentJob->Count(), count);
    EXPECT_EQ(StoredBounds(CurrentJob->Items(rectangle)), movedTo);

    // The next undo takes back the move.
    ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
    EXPECT_EQ(CurrentJob->Count(), count);
    EXPECT_EQ(StoredBounds(CurrentJob->Items(rectangle)), drawnAt);
}

// Two texts, the second moved after it was made; Select all, then Delete
// or Cut, then one Undo: both come back in their order, as they were last,
// with their ids, and marked as Select all left them.
TEST_F(SurfaceEdits, UndoBringsBackEverythingDeleteOrCutTook)
{
    const TBMObject &plate = CurrentJob->Plate();
    for (const char *command : {"Lschen1", "Ausschneiden1"}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(TextByClick(At(plate.Width / 4, plate.Height / 3), QStringLiteral("Erster")));
        const QPoint second = At(plate.Width / 2, (plate.Height * 2) / 3);
        ASSERT_TRUE(TextByClick(second, QStringLiteral("Zweiter")));
        Drag(second, second + QPoint(30, 20));
        PictureUnmarked();
        const JobObjects before = ObjectsOfJob();
        ASSERT_GE(before.ids.size(), 2u);

        ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
        ASSERT_TRUE(FromEditMenu(command));
        ASSERT_EQ(CurrentJob->Count(), 1) << "everything went";
        ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
        for (int i = 1; i < CurrentJob->Count(); ++i)
            EXPECT_TRUE(CurrentJob->Items(i).Marked) << "object " << i;
        // Unmarked, they are what they were.
        PictureUnmarked();
        const JobObjects after = ObjectsOfJob();
        EXPECT_EQ(after.ids, before.ids);
        ASSERT_EQ(after.records.size(), before.records.size());
        for (std::size_t i = 0; i < before.records.size(); ++i)
            EXPECT_EQ(after.records[i], before.records[i]) << "object " << i + 1;
    }
}

// Rectangles A and B; Delete with nothing marked saves no step. A click on
// A, then Delete or Cut, then Undo: A comes back (at the end) as it was,
// marked, B is left alone.
TEST_F(SurfaceEdits, UndoBringsBackTheOneObjectDeleteOrCutTook)
{
    const TBMObject &plate = CurrentJob->Plate();
    int round = 0;
    for (const char *command : {"Lschen1", "Ausschneiden1"}) {
        SCOPED_TRACE(command);
        // Each round on a free part of the plate: a click finds the first hit.
        const std::int32_t x = plate.Width / 8 + round++ * plate.Width / 2;
        const QPoint a = At(x, plate.Height / 4);
        const QPoint b = At(x, (plate.Height * 5) / 8);
        for (const QPoint corner : {a, b}) {
            Press("RectangleTBXItem");
            Drag(corner, corner + QPoint(40, 30));
        }
        PictureUnmarked();
        const JobObjects before = ObjectsOfJob();
        ASSERT_GE(before.ids.size(), 2u);
        const std::size_t aAt = before.ids.size() - 2;

        const auto steps = UndoSteps();
        ASSERT_TRUE(FromEditMenu("Lschen1"));
        EXPECT_EQ(ObjectsOfJob(), before);
        EXPECT_EQ(UndoSteps(), steps) << "nothing marked, no step";

        Click(a + QPoint(20, 15));
        ASSERT_EQ(ObjectSelection->CountMarked(), 1);
        ASSERT_TRUE(FromEditMenu(command));
        ASSERT_EQ(ObjectsOfJob().ids.size(), before.ids.size() - 1);
        ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
        EXPECT_TRUE(CurrentJob->Items(CurrentJob->Count() - 1).Marked) << "A";
        EXPECT_EQ(ObjectSelection->CountMarked(), 1);
        PictureUnmarked();
        const JobObjects after = ObjectsOfJob();
        ASSERT_EQ(after.ids.size(), before.ids.size());
        // Everything before A and B, then B untouched, then A back.
        for (std::size_t i = 0; i < aAt; ++i)
            EXPECT_EQ(after.records[i], before.records[i]) << "object " << i + 1;
        EXPECT_EQ(after.ids[aAt], before.ids[aAt + 1]);
        EXPECT_EQ(after.records[aAt], before.records[aAt + 1]) << "B";
        EXPECT_EQ(after.ids[aAt + 1], before.ids[aAt]);
        EXPECT_EQ(after.records[aAt + 1], before.records[aAt]) << "A";
    }
}

// A click on a rectangle, Delete, Undo: it comes back at the end of the
// job with its id and frame, marked, and selected as the user sees a
// selection: counted, framed by its handles on the surface, shown in the
// object-properties window, and taken by the next Delete.
TEST_F(SurfaceEdits, DeleteThenUndoBringsTheObjectBackSelected)
{
    const TBMObject &plate = CurrentJob->Plate();
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->show();
    // An odd width, so that the window cannot show it by chance.
    const QPoint a = At(plate.Width / 8, plate.Height / 4);
    const QPoint b = At(plate.Width / 2, plate.Height / 4);
    Press("RectangleTBXItem");
    Drag(a, a + QPoint(67, 41));
    Press("RectangleTBXItem");
    Drag(b, b + QPoint(30, 30));
    const QImage unmarked = PictureUnmarked();
    const int count = CurrentJob->Count();

    Click(a + QPoint(30, 20));
    ASSERT_EQ(ObjectSelection->CountMarked(), 1);
    const int index = count - 2;
    ASSERT_TRUE(CurrentJob->Items(index).Marked);
    const std::int32_t id = CurrentJob->Items(index).ObjectID;
    const Bounds at = StoredBounds(CurrentJob->Items(index));
    const QString width = properties->BreiteEdit->text();
    ASSERT_TRUE(FromEditMenu("Lschen1"));
    ASSERT_EQ(CurrentJob->Count(), count - 1);
    ASSERT_NE(properties->BreiteEdit->text(), width) << "the window still shows the deleted rectangle";

    ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
    ASSERT_EQ(CurrentJob->Count(), count);
    const TBMObject &back = CurrentJob->Items(count - 1);
    EXPECT_EQ(back.Kind, ObjectKind::Rectangle);
    EXPECT_EQ(back.ObjectID, id);
    EXPECT_EQ(StoredBounds(back), at);
    EXPECT_TRUE(back.Marked);
    EXPECT_FALSE(CurrentJob->Items(count - 2).Marked) << "the other rectangle";
    EXPECT_EQ(ObjectSelection->CountMarked(), 1);
    EXPECT_EQ(ObjectSelection->MarkCounter, 1);
    EXPECT_EQ(ObjectSelection->Rect(), (TRectL{back.UXL, back.UYL, back.UXR, back.UYR}));
    EXPECT_EQ(properties->BreiteEdit->text(), width);
    // The corner handles are drawn around it.
    const QImage shown = Picture();
    for (const std::size_t corner : {std::size_t(0), std::size_t(8)}) {
        const TSelection &h = ObjectSelection->Handles[corner];
        EXPECT_NE(shown.pixel(h.Left - 1, h.Top - 1), unmarked.pixel(h.Left - 1, h.Top - 1))
            << "handle " << corner + 3 << " not drawn";
    }

    ASSERT_TRUE(FromEditMenu("Lschen1"));
    EXPECT_EQ(CurrentJob->Count(), count - 1) << "Delete takes the selection";
}

// On a 100 x 60 job, "ABCD" 15 mm in the engraving font and a rectangle
// below it, grouped; the group moved, dragged by its corner or scaled to
// 50 % in the object-properties window, then one undo: the group is back
// whole, its header with the size it had, shown in the window, and so it
// is saved and opened again.
TEST_F(SurfaceEdits, UndoAfterAChangeOfAGroupGivesBackTheGroup)
{
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->show();
    TBMJob &job = *CurrentJob;
    job.Plate().Width = job.Plate().XR = 10000;
    job.Plate().Height = job.Plate().YR = 6000;
    Press("FullPageTBXItem");
    const TBMObject &plate = CurrentJob->Plate();
    // The size the window shows for what is selected.
    const auto shownSize = [properties] {
        properties->PosSizeButton->click();
        return (properties->BreiteEdit->text() + u'x' + properties->HoeheEdit->text()).toStdString();
    };
    const auto headersOf = [](std::int32_t group) {
        int n = 0;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            n += CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).Group == group;
        return n;
    };
    const auto membersOf = [](std::int32_t group) {
        int n = 0;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            n += CurrentJob->Items(i).Kind != ObjectKind::DataHeader && CurrentJob->Items(i).Group == group;
        return n;
    };
    const char *const changes[] = {"moved", "corner dragged", "50 %"};
    int k = -1;
    for (const char *change : changes) {
        SCOPED_TRACE(change);
        ++k;
        ObjectSelection->UnmarkAll();
        while (CurrentJob->Count() > 1)
            CurrentJob->DeleteObject(CurrentJob->Count() - 1);
        TBMObject *text = TextByClick(At(plate.Width / 2, plate.Height / 3), QStringLiteral("ABCD"),
                                      [](TTexteingabe &d) {
                                          d.EFFontButton->click();
                                          d.FontSizeEdit->setText(QStringLiteral("15"));
                                      });
        ASSERT_TRUE(text);
        const Bounds textAt = StoredBounds(*text);
        Press("RectangleTBXItem");
        Drag(At(textAt.XL, textAt.YR + 1000), At(textAt.XR, textAt.YR + 2000));
        Press("MarkTBXItem");
        const int rectangle = CurrentJob->Count() - 1;
        ASSERT_EQ(CurrentJob->Items(rectangle).Kind, ObjectKind::Rectangle);
        ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
        Press("GroupTBItem");
        TBMObject *header = LastHeader();
        ASSERT_TRUE(header);
        ASSERT_NE(header, text) << "a group header";
        const std::int32_t group = header->Group;
        const Bounds grouped = StoredBounds(*header);
        const int count = CurrentJob->Count();
        const int members = membersOf(group);
        ASSERT_EQ(headersOf(group), 1);
        ASSERT_GE(members, 2);
        PictureUnmarked();
        Click(Middle(rectangle));
        ASSERT_TRUE(header->Marked);
        const std::string size = shownSize();
        ASSERT_NE(size, "0.00x0.00");

        if (k == 0) {
            Drag(Middle(rectangle), Middle(rectangle) + QPoint(30, 20));
        } else if (k == 1) {
            const TSelection &tl = ObjectSelection->Handles[0];
            const TSelection &corner = ObjectSelection->Handles[8];
            const QRect box(QPoint(tl.Right, tl.Bottom), QPoint(corner.Left, corner.Top));
            const QPoint grab((corner.Left + corner.Right) / 2, (corner.Top + corner.Bottom) / 2);
            Drag(grab, grab - QPoint(box.width() / 2, box.height() / 2));
        } else {
            properties->ScaleButton->click();
            properties->BreiteProzentEdit->setFocus();
            properties->BreiteProzentEdit->selectAll();
            QTest::keyClicks(properties->BreiteProzentEdit, QStringLiteral("50"));
            properties->GenerateButton->click();
        }
        QCoreApplication::processEvents();
        header = ObjectSelection->FindGroupHeader(group);
        ASSERT_TRUE(header);
        ASSERT_NE(StoredBounds(*header), grouped) << "the change took";

        ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
        EXPECT_EQ(CurrentJob->Count(), count);
        EXPECT_EQ(headersOf(group), 1) << "the group's header";
        EXPECT_EQ(membersOf(group), members);
        header = ObjectSelection->FindGroupHeader(group);
        if (!header) {
            ADD_FAILURE() << "no header";
            continue;
        }
        EXPECT_EQ(StoredBounds(*header), grouped);
        PictureUnmarked();
        Click(Middle(rectangle));
        ASSERT_TRUE(header->Marked);
        EXPECT_EQ(shownSize(), size);

        // Saved and opened again: the same.
        ObjectSelection->UnmarkAll();
        const QString path = QDir(root.path()).filePath(QStringLiteral("group%1.qxf").arg(k));
        fileDialogs.choose(path);
        form->Action(QStringLiteral("SaveAsJob"))->trigger();
        ASSERT_EQ(CurrentJob->FileName, path);
        fileDialogs.choose(path);
        form->Action(QStringLiteral("OpenJob"))->trigger();
        ASSERT_EQ(CurrentJob->FileName, path);
        EXPECT_EQ(headersOf(group), 1) << "the group's header, opened again";
        EXPECT_EQ(membersOf(group), members);
        PictureUnmarked();
        Click(Middle(rectangle));
        header = ObjectSelection->FindGroupHeader(group);
        ASSERT_TRUE(header);
        ASSERT_TRUE(header->Marked);
        EXPECT_EQ(StoredBounds(*header), grouped);
        EXPECT_EQ(shownSize(), size);
    }
}

// Commands of the main window that make objects: Text to graphic and a
// symbol opened into the job. Each is an undo step: a move after it,
// undone, keeps what it made, and the undo after that takes it back.
TEST_F(SurfaceEdits, WhatACommandMakesOutlivesTheUndoOfTheNextStep)
{
    const TBMObject &plate = CurrentJob->Plate();
    // Kinds and groups of the objects, in no particular order.
    const auto objects = [] {
        std::multiset<std::pair<int, std::int32_t>> out;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            out.emplace(CurrentJob->Items(i).Kind, CurrentJob->Items(i).Group);
        return out;
    };
    const QString symbol = QDir(root.path()).filePath(QStringLiteral("frame.bms"));
    const struct {
        const char *name;
        std::function<void()> command;
    } cases[] = {
        {"Text to graphic", [this] { form->RunCommand(QStringLiteral("TextToGraphic")); }},
        {"Mirror horizontally", [this] { form->RunCommand(QStringLiteral("MirrorHorizontally")); }},
        {"Mirror vertically", [this] { form->RunCommand(QStringLiteral("MirrorVertically")); }},
        {"the layout wizard",
         [this] {
             ProgramOptions->ShowMaterialLayoutSetup = false; // no material window after it
             OnModal<TLayoAs>([](TLayoAs *wizard) {
                 wizard->NextButton->click();
                 EXPECT_TRUE(wizard->CreateButton->isEnabled());
                 if (wizard->CreateButton->isEnabled())
                     wizard->CreateButton->click();
                 else
                     wizard->reject();
             });
             form->RunCommand(QStringLiteral("LayoutWizard"));
         }},
        {"a symbol opened",
         [this, symbol] {
             fileDialogs.choose(symbol);
             form->RunCommand(QStringLiteral("SaveSymbol"));
             ASSERT_TRUE(QFileInfo::exists(symbol));
             ObjectSelection->UnmarkAll();
             fileDialogs.choose(symbol);
             form->RunCommand(QStringLiteral("OpenSymbol"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ObjectSelection->UnmarkAll();
        while (CurrentJob->Count() > 1)
            CurrentJob->DeleteObject(CurrentJob->Count() - 1);
        TBMObject *text = TextByClick(At(plate.Width / 3, plate.Height / 3), QStringLiteral("ABC"));
        ASSERT_TRUE(text);
        PictureUnmarked();
        const auto before = objects();
        ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
        c.command();
        ASSERT_FALSE(HasFatalFailure());
        QCoreApplication::processEvents();
        const auto made = objects();
        ASSERT_NE(made, before) << "the command made something";

        ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
        ASSERT_GT(ObjectSelection->CountMarked(), 0);
        // As the arrow keys and a drag of the selection move it.
        MoveMarked(*ObjectSelection, 500, 300);
        ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
        EXPECT_EQ(objects(), made) << "the undo of the move";
        ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
        EXPECT_EQ(objects(), before) << "the undo of the command";
    }
}

// A barcode grouped with a rectangle, Select all, then each command that
// makes lines: the message says why not, and the job stays as it was.
TEST_F(SurfaceEdits, CommandsThatMakeLinesRefuseABarcodeAndSaySo)
{
    ObjectSelection->UnmarkAll();
    while (CurrentJob->Count() > 1)
        CurrentJob->DeleteObject(CurrentJob->Count() - 1);
    auto code = std::make_unique<TBMObject>();
    code->Kind = ObjectKind::DataHeader;
    code->Group = CurrentJob->NextFreeGroup();
    code->TextFlags.Include(1);
    code->FontType = FontKind::Barcode;
    code->XL = code->UXL = 2000;
    code->YL = code->UYL = 2000;
    code->XR = code->UXR = 6000;
    code->YR = code->UYR = 3500;
    code->AddLine(QStringLiteral("12345"));
    CurrentJob->AddObject(std::move(code));
    auto rect = std::make_unique<TBMObject>();
    rect->Kind = ObjectKind::Rectangle;
    rect->XL = rect->UXL = 1000;
    rect->YL = rect->UYL = 1000;
    rect->XR = rect->UXR = 7000;
    rect->YR = rect->UYR = 4000;
    CurrentJob->AddObject(std::move(rect));
    ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
    ObjectSelection->GroupMarked(CurrentJob->NextFreeGroup(), 1);
    const JobObjects before = ObjectsOfJob();
    const QString why = LanguagePropertyDialog().GetText(99950);
    ASSERT_FALSE(why.isEmpty());
    for (const char *command : {"MirrorHorizontally", "MirrorVertically", "TextToGraphic", "Weld"}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
        const std::size_t messages = notifier.count();
        form->RunCommand(QString::fromLatin1(command));
        QCoreApplication::processEvents();
        ASSERT_EQ(notifier.count(), messages + 1);
        EXPECT_EQ(notifier.last().text, why);
        EXPECT_TRUE(ObjectsOfJob() == before) << "the job changed";
    }
}

// Three rectangles, Select all, an alignment (each button of the alignment
// toolbar, the alignment window), then Undo: every rectangle is back where
// it was and none is gone.
TEST_F(SurfaceEdits, UndoAfterAnAlignmentPutsTheObjectsBack)
{
    const TBMObject &plate = CurrentJob->Plate();
    const auto frames = [] {
        std::vector<Bounds> out;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            out.push_back(StoredBounds(CurrentJob->Items(i)));
        return out;
    };
    const struct {
        const char *name;
        std::function<void()> align;
    } cases[] = {
        {"AlignLeftTBXItem", [this] { Press("AlignLeftTBXItem"); }},
        {"AlignMiddleTBXItem", [this] { Press("AlignMiddleTBXItem"); }},
        {"AlignRightTBXItem", [this] { Press("AlignRightTBXItem"); }},
        {"AlignTopTBXItem", [this] { Press("AlignTopTBXItem"); }},
        {"AlignCenterTBXItem", [this] { Press("AlignCenterTBXItem"); }},
        {"AlignBottomTBXItem", [this] { Press("AlignBottomTBXItem"); }},
        {"the alignment window, left and top",
         [this] {
             OnModal<TAlignmentDlg>([](TAlignmentDlg *d) {
                 d->HDLeft->setChecked(true);
                 d->VDTop->setChecked(true);
                 d->OKButton->click();
             });
             Press("AlignTBXItem");
         }},
        {"the alignment window, centred on the plate",
         [this] {
             OnModal<TAlignmentDlg>([](TAlignmentDlg *d) {
                 d->PageCenter->click();
                 if (!d->PageCenter->isChecked())
                     d->PageCenter->click();
                 d->OKButton->click();
             });
             Press("AlignTBXItem");
         }},
    };
    // Drawn with the rectangle tool, each one its own undo step.
    const QPoint corners[] = {At(plate.Width / 5, plate.Height / 5), At(plate.Width / 2, plate.Height / 3),
                              At(plate.Width / 3, (plate.Height * 2) / 3)};
    for (int i = 0; i < 3; ++i) {
        Press("RectangleTBXItem");
        Drag(corners[i], corners[i] + QPoint(30 + 10 * i, 20 + 5 * i));
    }
    Press("MarkTBXItem");
    ASSERT_EQ(CurrentJob->Count(), 4);
    const std::vector<Bounds> drawn = frames();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
        c.align();
        ASSERT_FALSE(HasFatalFailure());
        QCoreApplication::processEvents();
        ASSERT_EQ(CurrentJob->Count(), 4);
        ASSERT_NE(frames(), drawn) << "aligned";
        ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
        EXPECT_EQ(CurrentJob->Count(), 4) << "no object gone";
        EXPECT_EQ(frames(), drawn) << "each back where it was";
    }

    // A text with them and the text alignment buttons: Undo puts the
    // text's alignment back and keeps every object.
    TBMObject *text = TextByClick(At(plate.Width / 2, (plate.Height * 5) / 6), QStringLiteral("ABC"));
    ASSERT_TRUE(text);
    const std::int32_t group = text->Group;
    const auto alignment = [group] {
        std::vector<std::uint32_t> out;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Group == group)
                out.push_back(CurrentJob->Items(i).TextFlags.Bits);
        return out;
    };
    const int count = CurrentJob->Count();
    const std::vector<Bounds> withText = frames();
    int changed = 0;
    for (const char *button : {"LeftTextAlignToolbarButton", "CenterTextAlignToolbarButton",
                               "RightTextAlignToolbarButton", "TopTextAlignToolbarButton",
                               "MiddleTextAlignToolbarButton", "BottomTextAlignToolbarButton"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
        const std::vector<std::uint32_t> before = alignment();
        Press(button);
        if (alignment() == before)
            continue; // the text had that alignment already
        ++changed;
        ASSERT_TRUE(FromEditMenu("UndoMenuItem"));
        EXPECT_EQ(CurrentJob->Count(), count) << "no object gone";
        EXPECT_EQ(alignment(), before) << "the text's alignment back";
        EXPECT_EQ(frames(), withText);
    }
    EXPECT_GE(changed, 4);
}

// "ABCD" 15 mm in the engraving font and a rectangle below it, grouped,
// scaled to half size by the corner handle or by 50 % in the object
// properties: the selection's rectangle, and with it the handles, is the
// group's, before the surface is drawn again and after.
TEST_F(SurfaceEdits, AScaledGroupsHandlesFitTheGroup)
{
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->show();
    const TBMObject &plate = CurrentJob->Plate();
    const auto enclosing = [](const TBMObject &o) { return TRectL{o.UXL, o.UYL, o.UXR, o.UYR}; };
    for (const bool handle : {true, false}) {
        SCOPED_TRACE(handle ? "corner handle" : "50 %");
        ObjectSelection->UnmarkAll();
        while (CurrentJob->Count() > 1)
            CurrentJob->DeleteObject(CurrentJob->Count() - 1);
        TBMObject *text = TextByClick(At(plate.Width / 2, plate.Height / 3), QStringLiteral("ABCD"),
                                      [](TTexteingabe &d) {
                                          d.EFFontButton->click();
                                          d.FontSizeEdit->setText(QStringLiteral("15"));
                                      });
        ASSERT_TRUE(text);
        const Bounds textAt = StoredBounds(*text);
        Press("RectangleTBXItem");
        Drag(At(textAt.XL, textAt.YR + 1000), At(textAt.XR + 3000, textAt.YR + 2000));
        Press("MarkTBXItem");
        const int rectangle = CurrentJob->Count() - 1;
        ASSERT_TRUE(FromEditMenu("SelectAllMenuItem"));
        Press("GroupTBItem");
        ASSERT_NE(LastHeader(), text);
        const std::int32_t group = LastHeader()->Group;
        PictureUnmarked();
        Click(Middle(rectangle));
        TBMObject *header = ObjectSelection->FindGroupHeader(group);
        ASSERT_TRUE(header && header->Marked);
        EXPECT_EQ(ObjectSelection->Rect(), enclosing(*header)) << "before the scale";
        const TRectL before = ObjectSelection->Rect();

        if (handle) {
            const TSelection &tl = ObjectSelection->Handles[0];
            const TSelection &corner = ObjectSelection->Handles[8];
            const QRect box(QPoint(tl.Right, tl.Bottom), QPoint(corner.Left, corner.Top));
            const QPoint grab((corner.Left + corner.Right) / 2, (corner.Top + corner.Bottom) / 2);
            Drag(grab, grab - QPoint(box.width() / 2, box.height() / 2));
        } else {
            properties->ScaleButton->click();
            properties->BreiteProzentEdit->setFocus();
            properties->BreiteProzentEdit->selectAll();
            QTest::keyClicks(properties->BreiteProzentEdit, QStringLiteral("50"));
            properties->GenerateButton->click();
        }
        QCoreApplication::processEvents();
        header = ObjectSelection->FindGroupHeader(group);
        ASSERT_TRUE(header && header->Marked);
        ASSERT_LT(header->UXR - header->UXL, (before.Right - before.Left) * 3 / 4) << "scaled";
        EXPECT_EQ(ObjectSelection->Rect(), enclosing(*header));
        Picture();
        EXPECT_EQ(ObjectSelection->Rect(), enclosing(*header)) << "drawn again";
    }
}

} // namespace
} // namespace lx::test
