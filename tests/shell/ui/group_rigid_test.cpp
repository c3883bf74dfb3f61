// A group is one thing: turned, scaled or moved in the object properties or
// with the arrow keys, each of its members - a text, a Code 128, a QR Code, a
// rectangle - goes with it, on the surface and on the page the PDF printer
// prints; an Apply that changes nothing moves nothing.
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QComboBox>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <functional>
#include <set>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_window.h"
#include "editor/surface_tools.h"
#include "editor/selection_transforms.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/pdf_renderer.h"
#include "render/screen_factors.h"
#include "shell/object_properties_view.h"
#include "plate_tool_steps.h"
#include "shell_fixture.h"
#include "texts/text_entry_dialog.h"

namespace lx::test {
namespace {

struct Extent {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Empty = true;
    void Add(double x, double y)
    {
        if (Empty) {
            *this = {x, y, x, y, false};
            return;
        }
        Left = std::min(Left, x);
        Top = std::min(Top, y);
        Right = std::max(Right, x);
        Bottom = std::max(Bottom, y);
    }
    double CentreX() const { return (Left + Right) / 2; }
    double CentreY() const { return (Top + Bottom) / 2; }
};

std::ostream &operator<<(std::ostream &out, const Extent &e)
{
    return out << "(" << e.Left << ", " << e.Top << ") - (" << e.Right << ", " << e.Bottom << ")";
}

enum class Member { Text, TrueTypeText, Code128, QR, Rectangle, VariableText };

const char *Name(Member m)
{
    switch (m) {
    case Member::Text: return "text";
    case Member::TrueTypeText: return "TrueType text";
    case Member::Code128: return "Code 128";
    case Member::QR: return "QR Code";
    case Member::Rectangle: return "rectangle";
    case Member::VariableText: return "variable text";
    }
    return "";
}

// The groups the tests turn, scale and move.
const std::vector<std::vector<Member>> Groups = {
    {Member::Text, Member::Code128},
    {Member::Text, Member::QR},
    {Member::Text, Member::Rectangle, Member::Code128},
    {Member::TrueTypeText, Member::Code128},
    {Member::VariableText, Member::Rectangle},
};

std::string Describe(const std::vector<Member> &members)
{
    std::string out;
    for (Member m : members)
        out += std::string(out.empty() ? "" : ", ") + Name(m);
    return out;
}

// A rectangle turned about a point, and the way back.
struct Turn {
    double X = 0, Y = 0, Angle = 0; // radians, as the model turns: positive is counterclockwise on the plate
    void Apply(double &x, double &y) const
    {
        const double dx = x - X, dy = y - Y;
        const double c = std::cos(Angle), s = std::sin(Angle);
        x = X + c * dx + s * dy;
        y = Y - s * dx + c * dy;
    }
    Turn Back() const { return {X, Y, -Angle}; }
};

// Whether (x, y) lies in box turned by turn, grown by margin on every side.
bool InTurnedBox(const Extent &box, const Turn &turn, double margin, double x, double y)
{
    turn.Back().Apply(x, y);
    return x >= box.Left - margin && x <= box.Right + margin && y >= box.Top - margin && y <= box.Bottom + margin;
}

// Dark points of a picture in model units of the plate.
using Ink = std::vector<std::pair<double, double>>;

// The dark pixels of pieces of at least a few pixels: the surface marks a
// text's and a barcode's corner with a dot that is no part of the drawing.
std::vector<bool> DarkPieces(const QImage &image)
{
    const int w = image.width(), h = image.height();
    std::vector<bool> dark(std::size_t(w) * h), kept(dark.size()), seen(dark.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dark[std::size_t(y) * w + x] = qGray(image.pixel(x, y)) < 128;
    for (std::size_t start = 0; start < dark.size(); ++start) {
        if (!dark[start] || seen[start])
            continue;
        std::vector<std::size_t> piece{start}, todo{start};
        seen[start] = true;
        while (!todo.empty()) {
            const std::size_t at = todo.back();
            todo.pop_back();
            const int x = int(at % w), y = int(at / w);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const std::size_t n = std::size_t(ny) * w + nx;
                    if (dark[n] && !seen[n]) {
                        seen[n] = true;
                        piece.push_back(n);
                        todo.push_back(n);
                    }
                }
        }
        if (piece.size() >= 8)
            for (std::size_t n : piece)
                kept[n] = true;
    }
    return kept;
}

Ink SurfacePoints(const QImage &image)
{
    Ink out;
    const double plateW = CurrentJob->Plate().Width, plateH = CurrentJob->Plate().Height;
    const std::vector<bool> dark = DarkPieces(image);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (dark[std::size_t(y) * image.width() + x]) {
                const double mx = PixelsToModel(x - ScreenFactors.OriginX) + PixelsToModel(1) / 2.0;
                const double my = PixelsToModel(y - ScreenFactors.OriginY) + PixelsToModel(1) / 2.0;
                // Inside the plate's edge.
                if (mx > 100 && my > 100 && mx < plateW - 100 && my < plateH - 100)
                    out.emplace_back(mx, my);
            }
    return out;
}

Ink PagePoints(const QImage &page, double dpi)
{
    const TPrinterLayout &l = CurrentJob->PrinterLayout;
    Ink out;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                out.emplace_back((x + 0.5) * 2540.0 / dpi - l.BorderLeft, (y + 0.5) * 2540.0 / dpi - l.BorderTop);
    return out;
}

// The extent of the ink in the member's box turned by turn, seen turned back.
Extent MemberInk(const Ink &ink, const Extent &box, const Turn &turn, double margin)
{
    Extent e;
    for (auto [x, y] : ink)
        if (InTurnedBox(box, turn, margin, x, y)) {
            turn.Back().Apply(x, y);
            e.Add(x, y);
        }
    return e;
}


// The share of the ink in the member's turned box that, turned back, falls
// within reach of the ink it had there before: an upright text where an
// upside-down one belongs has the same extent, but not the same strokes.
double Coinciding(const Ink &before, const Ink &after, const Extent &box, const Turn &turn, double reach)
{
    std::set<std::pair<long, long>> cells;
    const auto cell = [reach](double v) { return long(std::floor(v / reach)); };
    for (auto [x, y] : before)
        if (InTurnedBox(box, Turn{}, 150, x, y))
            cells.insert({cell(x), cell(y)});
    int all = 0, near = 0;
    for (auto [x, y] : after) {
        if (!InTurnedBox(box, turn, 150, x, y))
            continue;
        turn.Back().Apply(x, y);
        ++all;
        bool hit = false;
        for (long dx = -1; dx <= 1 && !hit; ++dx)
            for (long dy = -1; dy <= 1 && !hit; ++dy)
                hit = cells.contains({cell(x) + dx, cell(y) + dy});
        near += hit;
    }
    return all == 0 ? 0 : double(near) / all;
}

class GroupRigid : public ShippedStartTest {
protected:
    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
        form = Launch();
        ASSERT_TRUE(form);
        form->resize(1400, 900);
        QCoreApplication::processEvents();
        properties = ObjectPropertiesOf(*form);
        ASSERT_TRUE(properties);
        properties->show();
    }
    void TearDown() override
    {
        form.reset();
        ShippedStartTest::TearDown();
    }

    std::unique_ptr<TForm1> form;
    TObjektSettings *properties = nullptr;

    static QPoint OnSurface(std::int32_t x, std::int32_t y)
    {
        return {ModelToPixels(x) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY};
    }

    // The text tool dragged over a box of the plate (model units); a
    // symbology other than 0 makes a barcode of it.
    void TextTool(QRect box, const QString &text, int symbology, bool trueType = false)
    {
        TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::FixedText, false);
        QTimer::singleShot(0, [text, symbology, trueType] {
            TTexteingabe &dialog = TexteingabeDialog();
            if (symbology != 0) {
                dialog.BCButton->click();
                dialog.Entry().TemplateObject().Symbology = std::uint8_t(symbology);
            } else if (trueType) {
                dialog.TTFontButton->click();
                const int i = dialog.FontComboBox->findText(QStringLiteral("DejaVu Sans"));
                dialog.FontComboBox->setCurrentIndex(std::max(i, 0));
                dialog.FontSizeEdit->setText(QStringLiteral("10"));
            } else {
                dialog.EFFontButton->click();
                dialog.FontSizeEdit->setText(QStringLiteral("10"));
            }
            dialog.TextEingabeMemo->setPlainText(text);
            dialog.OKButton->click();
        });
        const QPoint a = OnSurface(box.left(), box.top());
        const QPoint b = OnSurface(box.right(), box.bottom());
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, a.x(), a.y());
        if (symbology != 0)
            tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, b.x(), b.y());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, symbology != 0 ? b.x() : a.x(),
                      symbology != 0 ? b.y() : a.y());
        tools.ChooseTool(Tool::Mark, false);
    }

    void RectangleTool(QRect box)
    {
        TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::Rectangle, false);
        const QPoint a = OnSurface(box.left(), box.top());
        const QPoint b = OnSurface(box.right(), box.bottom());
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, a.x(), a.y());
        tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, b.x(), b.y());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, b.x(), b.y());
        tools.ChooseTool(Tool::Mark, false);
    }

    // The members made one below the other from 20 mm down, grouped; the
    // group's number. Each member's objects by place in the job.
    struct Made {
        Member kind;
        std::vector<int> objects;
    };
    std::vector<Made> made;
    std::int32_t group = 0;

    void MakeGroup(const std::vector<Member> &members)
    {
        made.clear();
        std::int32_t top = 1500;
        for (Member m : members) {
            const int before = CurrentJob->Count();
            switch (m) {
            case Member::Text:
                TextTool(QRect(QPoint(4000, top), QPoint(4000, top)), QStringLiteral("SCALE"), 0);
                top += 2000;
                break;
            case Member::TrueTypeText:
                TextTool(QRect(QPoint(4000, top), QPoint(4000, top)), QStringLiteral("SCALE"), 0, true);
                top += 2000;
                break;
            case Member::Code128:
                TextTool(QRect(QPoint(4000, top), QPoint(8000, top + 1500)), QStringLiteral("LUDEX44"), 11);
                top += 2000;
                break;
            case Member::QR:
                TextTool(QRect(QPoint(4000, top), QPoint(6000, top + 2000)), QStringLiteral("LUDEX44"), 34);
                top += 2500;
                break;
            case Member::Rectangle:
                RectangleTool(QRect(QPoint(4000, top), QPoint(7000, top + 800)));
                top += 1300;
                break;
            case Member::VariableText:
                ASSERT_GT(VariableTextToolOnPlate(*form, QRect(QPoint(4000, top), QPoint(8000, top + 1000)),
                                                  QStringLiteral("Name")),
                          0);
                top += 1500;
                break;
            }
            Made entry{m, {}};
            for (int i = before; i < CurrentJob->Count(); ++i)
                entry.objects.push_back(i);
            ASSERT_FALSE(entry.objects.empty()) << Name(m);
            made.push_back(entry);
        }
        form->RunCommand(QStringLiteral("SelectAll"));
        form->RunCommand(QStringLiteral("Group"));
        group = Header()->Group;
        MarkGroup();
    }

    // The first member made turned on its own on the angle page, before it
    // is grouped.
    void TurnFirstMember(int degrees)
    {
        ObjectSelection->UnmarkAll();
        for (int i : made.front().objects)
            ObjectSelection->MarkObject(CurrentJob->Items(i));
        properties->Refresh(true);
        properties->WinkelButton->click();
        Type(properties->DrehwinkelEdit, QString::number(degrees));
        properties->GenerateButton->click();
        ObjectSelection->UnmarkAll();
    }

    // The group's own header: the last data header, made by the grouping.
    static TBMObject *Header()
    {
        for (int i = CurrentJob->Count() - 1; i >= 1; --i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
                return &CurrentJob->Items(i);
        return nullptr;
    }

    void MarkGroup()
    {
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroup(group);
        properties->Refresh(true);
    }

    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    static QImage Surface(TForm1 &form)
    {
        ObjectSelection->UnmarkAll();
        return SurfaceImage(form);
    }

    QImage PrintedPage(double dpi)
    {
        CurrentJob->OutputMode = OutputMode::Printers;
        CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
        form->RunCommand(QStringLiteral("Print"));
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

    // The dark pixels of the surface, in model units.
    static Extent SurfaceInk(const QImage &image)
    {
        Extent e;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    const double mx = PixelsToModel(x - ScreenFactors.OriginX);
                    const double my = PixelsToModel(y - ScreenFactors.OriginY);
                    if (mx >= 0 && my >= 0 && mx <= CurrentJob->Plate().Width && my <= CurrentJob->Plate().Height)
                        e.Add(mx, my);
                }
        return e;
    }

    static Extent PageInk(const QImage &page, double dpi)
    {
        const TPrinterLayout &l = CurrentJob->PrinterLayout;
        Extent e;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    e.Add((x + 0.5) * 2540.0 / dpi - l.BorderLeft, (y + 0.5) * 2540.0 / dpi - l.BorderTop);
        return e;
    }


    // A member's frame: the frames of its objects.
    static Extent FrameOf(const Made &m)
    {
        Extent e;
        for (int i : m.objects) {
            const TBMObject &o = CurrentJob->Items(i);
            e.Add(std::min(o.XL, o.XR), std::min(o.YL, o.YR));
            e.Add(std::max(o.XL, o.XR), std::max(o.YL, o.YR));
        }
        return e;
    }

    void Restart()
    {
        ObjectSelection->UnmarkAll();
        while (CurrentJob->Count() > 1)
            CurrentJob->DeleteObject(CurrentJob->Count() - 1);
    }

    void Apply(QToolButton *page, const std::vector<std::pair<QLineEdit *, QString>> &typed)
    {
        MarkGroup();
        page->click();
        for (const auto &[edit, text] : typed)
            Type(edit, text);
        properties->GenerateButton->click();
    }

    static constexpr double Dpi = 150;
};

// Rotation 30 on the angle page turns every member about the group's
// reference point: its ink on the surface and on the printed page, turned
// back, lies where it lay, and no ink is left outside the members' turned
// frames (bars that stay level stick out of theirs).
TEST_F(GroupRigid, EveryMemberTurnsWithTheGroupOnTheSurfaceAndInPrint)
{
    for (const std::vector<Member> &members : Groups) {
        SCOPED_TRACE(Describe(members));
        Restart();
        ASSERT_NO_FATAL_FAILURE(MakeGroup(members));
        // A variable text's name label is a note written level at its
        // frame's corner on the surface, whatever turns: its letters alone
        // are looked at.
        const TBMObject *variable = nullptr;
        for (const Made &m : made)
            if (m.kind == Member::VariableText)
                variable = &CurrentJob->Items(m.objects.front());
        const auto withoutLabel = [&variable](Ink ink, const Turn &turn) {
            if (!variable)
                return ink;
            double x = variable->XL, y = variable->YL;
            turn.Apply(x, y);
            const double w = PixelsToModel(90), h = PixelsToModel(18);
            std::erase_if(ink, [&](const auto &p) {
                return p.first >= x - PixelsToModel(2) && p.first <= x + w && p.second >= y - PixelsToModel(2)
                       && p.second <= y + h;
            });
            return ink;
        };
        const Ink surfaceBefore = withoutLabel(SurfacePoints(Surface(*form)), Turn{});
        const Ink pageBefore = PagePoints(PrintedPage(Dpi), Dpi);
        std::vector<Extent> frames;
        for (const Made &m : made)
            frames.push_back(FrameOf(m));
        const TBMObject *h = Header();
        const Turn turn{double(h->AnchorX), double(h->AnchorY), 30 * M_PI / 180};

        const std::array frame{h->XL, h->YL, h->XR, h->YR};
        Apply(properties->WinkelButton, {{properties->DrehwinkelEdit, QStringLiteral("30")}});
        ASSERT_EQ(Header()->Rotation, 300);
        const QImage surface = Surface(*form);
        // The group's frame, and with it the point it turns about, stays.
        EXPECT_EQ((std::array{Header()->XL, Header()->YL, Header()->XR, Header()->YR}), frame);
        const Ink surfaceAfter = withoutLabel(SurfacePoints(surface), Turn{});
        const Ink pageAfter = PagePoints(PrintedPage(Dpi), Dpi);

        constexpr double margin = 150;
        for (const auto &[where, before, after, pixel] :
             {std::tuple{"surface", &surfaceBefore, &surfaceAfter, double(PixelsToModel(1))},
              std::tuple{"page", &pageBefore, &pageAfter, 2540.0 / Dpi}}) {
            SCOPED_TRACE(where);
            const double slack = 2 * pixel + 30;
            for (std::size_t k = 0; k < made.size(); ++k) {
                SCOPED_TRACE(Name(made[k].kind));
                // Its label stands over a variable text's letters on the
                // surface: there its letters are only held to its turned frame.
                if (variable && made[k].kind == Member::VariableText && std::string(where) == "surface")
                    continue;
                const Extent was = MemberInk(*before, frames[k], Turn{}, margin);
                const Extent is = MemberInk(*after, frames[k], turn, margin);
                ASSERT_FALSE(was.Empty);
                ASSERT_FALSE(is.Empty);
                EXPECT_NEAR(is.Left, was.Left, slack) << "turned back " << is << ", was " << was;
                EXPECT_NEAR(is.Top, was.Top, slack) << "turned back " << is << ", was " << was;
                EXPECT_NEAR(is.Right, was.Right, slack) << "turned back " << is << ", was " << was;
                EXPECT_NEAR(is.Bottom, was.Bottom, slack) << "turned back " << is << ", was " << was;
                EXPECT_GT(Coinciding(*before, *after, frames[k], turn, pixel), 0.8) << "the strokes turned";
            }
            int outside = 0;
            for (auto [x, y] : *after) {
                bool in = false;
                for (const Extent &f : frames)
                    in = in || InTurnedBox(f, turn, margin, x, y);
                outside += !in;
            }
            EXPECT_LT(outside, 20) << "ink outside the members' turned frames";
        }
    }
}

// Proportional 50 on the scale page: every member's centre keeps its place
// in the group's frame, and the frame is half as wide and high about its
// reference point.
TEST_F(GroupRigid, EveryMemberKeepsItsPlaceInTheGroupWhenScaled)
{
    for (const std::vector<Member> &members : Groups) {
        SCOPED_TRACE(Describe(members));
        Restart();
        ASSERT_NO_FATAL_FAILURE(MakeGroup(members));
        Surface(*form);
        const TBMObject *h = Header();
        const Extent group{double(h->XL), double(h->YL), double(h->XR), double(h->YR), false};
        const double refX = h->AnchorX, refY = h->AnchorY;
        std::vector<Extent> before;
        for (const Made &m : made)
            before.push_back(FrameOf(m));

        MarkGroup();
        properties->ScaleButton->click();
        if (!properties->ProportionalCheck->isChecked())
            properties->ProportionalCheck->click();
        Type(properties->BreiteProzentEdit, QStringLiteral("50"));
        properties->GenerateButton->click();
        Surface(*form);

        for (std::size_t k = 0; k < made.size(); ++k) {
            SCOPED_TRACE(Name(made[k].kind));
            const Extent after = FrameOf(made[k]);
            EXPECT_NEAR(after.CentreX(), refX + (before[k].CentreX() - refX) / 2, 30)
                << "was " << before[k] << ", is " << after << " in " << group;
            EXPECT_NEAR(after.CentreY(), refY + (before[k].CentreY() - refY) / 2, 30)
                << "was " << before[k] << ", is " << after << " in " << group;
        }
    }
}

// On a group turned 30 degrees, X -3 relative on the position page and three
// presses of the Left arrow move every member's ink on the surface by the
// same 3 mm to the left.
TEST_F(GroupRigid, EveryMemberOfATurnedGroupMovesByTheSameAmount)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const std::vector<Member> members{Member::Text, Member::Rectangle, Member::Code128};
    ASSERT_NO_FATAL_FAILURE(MakeGroup(members));
    Apply(properties->WinkelButton, {{properties->DrehwinkelEdit, QStringLiteral("30")}});
    const auto inks = [&] {
        const Ink ink = SurfacePoints(Surface(*form));
        const TBMObject *h = Header();
        const Turn turn{double(h->AnchorX), double(h->AnchorY), 30 * M_PI / 180};
        std::vector<Extent> out;
        for (const Made &m : made) {
            Extent e;
            for (auto [x, y] : ink)
                if (InTurnedBox(FrameOf(m), turn, 150, x, y))
                    e.Add(x, y);
            out.push_back(e);
        }
        return out;
    };
    const std::vector<std::pair<const char *, std::function<void()>>> moves = {
        {"X -3 relative",
         [&] {
             MarkGroup();
             properties->PosSizeButton->click();
             if (!properties->RelativeCheckBox->isChecked())
                 properties->RelativeCheckBox->click();
             Type(properties->PosXEdit, QStringLiteral("-3"));
             Type(properties->PosYEdit, QStringLiteral("0"));
             properties->GenerateButton->click();
         }},
        {"three Left arrows",
         [&] {
             MarkGroup();
             form->activateWindow();
             form->Zeichenflaeche()->setFocus();
             DrawingSurfaceActive = true;
             for (int k = 0; k < 3; ++k) {
                 QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
                 QTest::keyClick(target, Qt::Key_Left);
             }
         }},
    };
    for (const auto &[what, move] : moves) {
        SCOPED_TRACE(what);
        const std::vector<Extent> before = inks();
        const std::int32_t headerX = Header()->XL;
        move();
        ASSERT_EQ(Header()->XL, headerX - 300) << "the group moved";
        const std::vector<Extent> after = inks();
        const double slack = 2 * PixelsToModel(1);
        for (std::size_t k = 0; k < made.size(); ++k) {
            SCOPED_TRACE(Name(made[k].kind));
            ASSERT_FALSE(before[k].Empty || after[k].Empty);
            EXPECT_NEAR(after[k].CentreX() - before[k].CentreX(), -300, slack) << before[k] << " -> " << after[k];
            EXPECT_NEAR(after[k].CentreY() - before[k].CentreY(), 0, slack) << before[k] << " -> " << after[k];
        }
    }
}

// Apply with nothing changed on a group of a rectangle, a text, a Code 128
// and a variable text moves nothing: every object keeps its frame.
TEST_F(GroupRigid, ApplyWithNothingChangedMovesNothing)
{
    ASSERT_NO_FATAL_FAILURE(
        MakeGroup({Member::Rectangle, Member::Text, Member::Code128, Member::VariableText}));
    Surface(*form);
    std::vector<std::array<std::int32_t, 4>> before;
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = CurrentJob->Items(i);
        before.push_back({o.XL, o.YL, o.XR, o.YR});
    }
    MarkGroup();
    properties->GenerateButton->click();
    Surface(*form);
    ASSERT_EQ(std::size_t(CurrentJob->Count() - 1), before.size());
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = CurrentJob->Items(i);
        EXPECT_EQ((std::array{o.XL, o.YL, o.XR, o.YR}), before[std::size_t(i - 1)])
            << "object " << i << " of kind " << int(o.Kind);
    }
}

// A member turned on its own before it is grouped keeps that turn in the
// group, on the surface and in print, and takes the group's turn on top:
// grouping changes no ink, and after the group's turn the ink turned back
// about the group's reference point lies where it lay.
TEST_F(GroupRigid, AMemberTurnedOnItsOwnKeepsItsTurnAndTakesTheGroupsOnTop)
{
    for (const Member kind : {Member::Text, Member::TrueTypeText, Member::VariableText}) {
        SCOPED_TRACE(Name(kind));
        Restart();
        made.clear();
        const int first = CurrentJob->Count();
        switch (kind) {
        case Member::VariableText:
            ASSERT_GT(VariableTextToolOnPlate(*form, QRect(QPoint(4000, 2500), QPoint(8000, 3500)),
                                              QStringLiteral("Name")),
                      0);
            break;
        default:
            TextTool(QRect(QPoint(4000, 2500), QPoint(4000, 2500)), QStringLiteral("SCALE"), 0,
                     kind == Member::TrueTypeText);
            break;
        }
        made.push_back({kind, {}});
        for (int i = first; i < CurrentJob->Count(); ++i)
            made.back().objects.push_back(i);
        ASSERT_FALSE(made.back().objects.empty());
        ASSERT_NO_FATAL_FAILURE(TurnFirstMember(20));
        RectangleTool(QRect(QPoint(4500, 5000), QPoint(7000, 5800)));
        // The surface draws a variable text's name label level at its
        // frame's corner: its letters are looked at in print only.
        const bool onSurface = kind != Member::VariableText;
        const Ink surfaceAlone = SurfacePoints(Surface(*form));
        const Ink pageAlone = PagePoints(PrintedPage(Dpi), Dpi);
        ASSERT_FALSE(pageAlone.empty());

        form->RunCommand(QStringLiteral("SelectAll"));
        form->RunCommand(QStringLiteral("Group"));
        group = Header()->Group;
        const Ink surfaceGrouped = SurfacePoints(Surface(*form));
        const Ink pageGrouped = PagePoints(PrintedPage(Dpi), Dpi);
        const TBMObject *h = Header();
        const Turn turn{double(h->AnchorX), double(h->AnchorY), 30 * M_PI / 180};
        Apply(properties->WinkelButton, {{properties->DrehwinkelEdit, QStringLiteral("30")}});
        ASSERT_EQ(Header()->Rotation, 300);
        const Ink surfaceTurned = SurfacePoints(Surface(*form));
        const Ink pageTurned = PagePoints(PrintedPage(Dpi), Dpi);

        // The member's room, clear of the rectangle below it (whose level
        // outline prints wider than its turned one).
        Extent room;
        room.Add(3000, 1000);
        room.Add(10000, 4700);
        struct Case {
            const char *what;
            const Ink *alone, *after;
            Turn turn;
            double pixel;
        };
        std::vector<Case> cases{{"page, grouped", &pageAlone, &pageGrouped, Turn{}, 2540.0 / Dpi},
                                {"page, group turned", &pageAlone, &pageTurned, turn, 2540.0 / Dpi}};
        if (onSurface) {
            cases.push_back({"surface, grouped", &surfaceAlone, &surfaceGrouped, Turn{}, double(PixelsToModel(1))});
            cases.push_back({"surface, group turned", &surfaceAlone, &surfaceTurned, turn, double(PixelsToModel(1))});
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            Ink back = *c.after;
            for (auto &[x, y] : back)
                c.turn.Back().Apply(x, y);
            ASSERT_FALSE(back.empty());
            EXPECT_GT(Coinciding(*c.alone, back, room, Turn{}, 2 * c.pixel), 0.9) << "its strokes where they were";
            EXPECT_GT(Coinciding(back, *c.alone, room, Turn{}, 2 * c.pixel), 0.9) << "every stroke it had is drawn";
        }
    }
}

// Turned on the plate by 180 degrees, a group turns as one about the plate's
// centre: every member's ink, turned back, lies where it lay.
TEST_F(GroupRigid, EveryMemberTurnsWithTheGroupOnThePlate)
{
    ASSERT_NO_FATAL_FAILURE(MakeGroup({Member::Text, Member::Rectangle, Member::Code128}));
    const Ink before = SurfacePoints(Surface(*form));
    std::vector<Extent> frames;
    for (const Made &m : made)
        frames.push_back(FrameOf(m));
    MarkGroup();
    TurnMarkedOnPlate(*ObjectSelection, 1800);
    const Ink after = SurfacePoints(Surface(*form));
    const Turn turn{CurrentJob->Plate().Width / 2.0, CurrentJob->Plate().Height / 2.0, M_PI};
    const double slack = 2 * PixelsToModel(1) + 30;
    for (std::size_t k = 0; k < made.size(); ++k) {
        SCOPED_TRACE(Name(made[k].kind));
        const Extent was = MemberInk(before, frames[k], Turn{}, 150);
        const Extent is = MemberInk(after, frames[k], turn, 150);
        ASSERT_FALSE(was.Empty || is.Empty);
        EXPECT_NEAR(is.Left, was.Left, slack) << "turned back " << is << ", was " << was;
        EXPECT_NEAR(is.Top, was.Top, slack) << "turned back " << is << ", was " << was;
        EXPECT_NEAR(is.Right, was.Right, slack) << "turned back " << is << ", was " << was;
        EXPECT_NEAR(is.Bottom, was.Bottom, slack) << "turned back " << is << ", was " << was;
        EXPECT_GT(Coinciding(before, after, frames[k], turn, PixelsToModel(1)), 0.8) << "the strokes turned";
    }
}

} // namespace
} // namespace lx::test
