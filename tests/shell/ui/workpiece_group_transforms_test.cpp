// Every command a user has to move, turn, scale, align or mirror a marked
// group (Apply on the scale, angle, position and size pages, the corner
// handle, the arrow keys, the scale wizard, the alignment window, align to
// the plate, turn on the plate, Mirror), on a group of a rectangle with each
// kind of member (engraving text, TrueType text, Code 128, QR Code, a
// variable text bound to a text-list column, a rectangle, a pasted picture):
// what the surface shows and the "Ludex PDF" print holds of every member
// afterwards is its drawing of before under one transform of the whole
// group, or the command is refused with its message and nothing changes.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPolygon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "editor/alignment_dialog.h"
#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_window.h"
#include "editor/scale_wizard_dialog.h"
#include "editor/selection_transforms.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/job_file_versions.h"
#include "model/object_record.h"
#include "model/program_state.h"
#include "pdf/pdf_renderer.h"
#include "platform/byte_stream.h"
#include "platform/printer_service.h"
#include "render/screen_factors.h"
#include "shell/object_properties_view.h"
#include "plate_tool_steps.h"
#include "shell_fixture.h"
#include "support/queued_events.h"
#include "texts/text_entry_dialog.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_grid_view.h"
#include "texts/variable_text_dialog.h"

namespace lx::test {
namespace {

enum class Member { EngravingText, TrueTypeText, Code128, QrCode, ColumnText, Rectangle, Picture };

const char *Name(Member m)
{
    switch (m) {
    case Member::EngravingText: return "engraving text";
    case Member::TrueTypeText: return "TrueType text";
    case Member::Code128: return "Code 128";
    case Member::QrCode: return "QR Code";
    case Member::ColumnText: return "column-bound variable text";
    case Member::Rectangle: return "rectangle";
    case Member::Picture: return "picture";
    }
    return "?";
}

constexpr Member AllMembers[] = {Member::EngravingText, Member::TrueTypeText, Member::Code128, Member::QrCode,
                                 Member::ColumnText,    Member::Rectangle,    Member::Picture};

// Drawn from their data: mirror refuses them.
bool MirrorRefuses(Member m)
{
    return m == Member::Code128 || m == Member::QrCode || m == Member::ColumnText || m == Member::Picture;
}

enum class Command {
    ApplyScale,
    ApplyRotation,
    ApplyPosition,
    ApplySize,
    CornerHandle,
    ArrowKeys,
    ScaleWizard,
    AlignmentWindow,
    AlignToPlate,
    TurnOnPlate,
    Mirror,
    // The same moves on a group turned 30 degrees first.
    TurnedThenPosition,
    TurnedThenArrowKeys,
    // Apply with no field changed: nothing moves.
    ApplyUnchanged,
};

// A linear map of the plane (pixels, y down) and a shift.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1; // x' = a x + b y, y' = c x + d y
    double tx = 0, ty = 0;
    QPointF Linear(QPointF p) const { return {a * p.x() + b * p.y(), c * p.x() + d * p.y()}; }
    QPointF operator()(QPointF p) const { return Linear(p) + QPointF(tx, ty); }
};

// Ink of a picture: pixels unlike the background picture (the surface
// without objects), or dark ones when there is none (a printed page).
struct Ink {
    QImage image;
    QImage background;
    bool At(int x, int y) const
    {
        if (!image.rect().contains(x, y))
            return false;
        if (background.isNull())
            return qGray(image.pixel(x, y)) < 170;
        return image.pixel(x, y) != background.pixel(x, y);
    }
};

struct Spot {
    std::vector<QPoint> pixels;
    QPointF centre;
    bool Empty() const { return pixels.empty(); }
};

// The ink inside a polygon.
Spot InkIn(const Ink &ink, const QPolygonF &area)
{
    Spot s;
    const QRect box = area.boundingRect().toAlignedRect().intersected(ink.image.rect());
    double sx = 0, sy = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (ink.At(x, y) && area.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill)) {
                s.pixels.emplace_back(x, y);
                sx += x;
                sy += y;
            }
    if (!s.pixels.empty())
        s.centre = QPointF(sx / s.pixels.size(), sy / s.pixels.size());
    return s;
}

// Share of the pixels of `of` that lie within `reach` pixels of one of `in`.
double ShareNear(const std::vector<QPoint> &of, const std::vector<QPoint> &in, QSize size, int reach)
{
    if (of.empty())
        return 0;
    std::vector<char> near(std::size_t(size.width()) * size.height(), 0);
    for (const QPoint &p : in)
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int x = p.x() + dx, y = p.y() + dy;
                if (x >= 0 && y >= 0 && x < size.width() && y < size.height())
                    near[std::size_t(y) * size.width() + x] = 1;
            }
    int n = 0;
    for (const QPoint &p : of)
        n += p.x() >= 0 && p.y() >= 0 && p.x() < size.width() && p.y() < size.height()
             && near[std::size_t(p.y()) * size.width() + p.x()];
    return double(n) / of.size();
}

QPolygonF Mapped(const Affine &t, const QPolygonF &p)
{
    QPolygonF out;
    for (const QPointF &q : p)
        out << t(q);
    return out;
}

QPolygonF Grown(const QRectF &r, double by) { return QPolygonF(r.adjusted(-by, -by, by, by)); }

// The objects after the plate as a saved job holds them.
std::vector<QByteArray> Records()
{
    std::vector<QByteArray> out;
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        ByteWriter w;
        WriteObjectRecord(w, CurrentJob->Items(i), JobVersion::Current, {});
        out.push_back(w.take());
    }
    return out;
}

struct Frame {
    std::int32_t XL, YL, XR, YR;
};

class GroupRigidity : public ShippedStartTest, public ::testing::WithParamInterface<std::tuple<Command, Member>> {
protected:
    std::unique_ptr<TForm1> form;
    TObjektSettings *properties = nullptr;
    QImage emptySurface;
    static constexpr double dpi = 150;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
        form = Launch();
        ASSERT_TRUE(form);
        form->resize(1500, 950);
        form->show();
        QCoreApplication::processEvents();
        ASSERT_GT(ScreenFactors.ScaleFactor, 0);
        properties = ObjectPropertiesOf(*form);
        ASSERT_TRUE(properties);
        properties->show();
        emptySurface = Surface();
        relativeAtStart = properties->RelativeCheckBox->isChecked();
    }
    bool relativeAtStart = false;

    void TearDown() override
    {
        form.reset();
        ShippedStartTest::TearDown();
    }

    TDrawingSurfaceWidget &SurfaceWidget() const { return *form->Zeichenflaeche(); }

    QImage Surface()
    {
        ObjectSelection->UnmarkAll();
        return SurfaceImage(*form);
    }

    static QRectF OnSurface(const QRectF &model)
    {
        const auto px = [](double v, int origin) { return ModelToPixels(std::int32_t(std::lround(v))) + origin; };
        return QRectF(QPointF(px(model.left(), ScreenFactors.OriginX), px(model.top(), ScreenFactors.OriginY)),
                      QPointF(px(model.right(), ScreenFactors.OriginX), px(model.bottom(), ScreenFactors.OriginY)));
    }
    static QRectF OnPage(const QRectF &model)
    {
        const TPrinterLayout &l = CurrentJob->PrinterLayout;
        const auto px = [](double v) { return v / 100.0 / 25.4 * dpi; };
        return QRectF(QPointF(px(model.left() + l.BorderLeft), px(model.top() + l.BorderTop)),
                      QPointF(px(model.right() + l.BorderLeft), px(model.bottom() + l.BorderTop)));
    }

    void DeletePdfs() const
    {
        QDirIterator it(QDir(root.path()).filePath(QStringLiteral("data")), {QStringLiteral("*.pdf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::remove(it.next());
    }

    // The job printed on the PDF printer, its first page rendered.
    QImage PrintedPage()
    {
        DeletePdfs();
        ObjectSelection->UnmarkAll();
        CurrentJob->OutputMode = OutputMode::Printers;
        CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
        notifier.clear();
        form->RunCommand(QStringLiteral("Print"));
        QStringList pdfs;
        QDirIterator it(QDir(root.path()).filePath(QStringLiteral("data")), {QStringLiteral("*.pdf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            pdfs << it.next();
        EXPECT_EQ(pdfs.size(), 1) << pdfs.join(u' ').toStdString()
                                  << (notifier.count() ? notifier.last().text.toStdString() : std::string());
        const QImage page = pdfs.size() == 1 ? RenderPdfPage(pdfs.first(), 1, dpi) : QImage();
        DeletePdfs();
        return page;
    }

    // The text tool dragged over a rectangle of the plate; step runs in
    // the text entry window before the text is typed.
    void Text(const QRect &at, const QString &text, std::function<void(TTexteingabe &)> step)
    {
        TextToolOnPlate(*form, at, text, std::move(step));
    }

    // Makes the member of that kind in the plate's rectangle (model units).
    QRect placed;
    void Make(Member m, const QRect &at)
    {
        placed = at;
        TSurfaceTools &tools = SurfaceWidget().Tools();
        switch (m) {
        case Member::EngravingText:
            Text(at, QStringLiteral("FLAG 7"), [](TTexteingabe &d) { d.EFFontButton->click(); });
            break;
        case Member::TrueTypeText:
            Text(at, QStringLiteral("Flag 7"), [](TTexteingabe &d) { d.TTFontButton->click(); });
            break;
        case Member::Code128:
        case Member::QrCode:
            Text(at, QStringLiteral("LUDEX44"), [m](TTexteingabe &d) {
                d.BCButton->click();
                d.Entry().TemplateObject().Symbology = m == Member::Code128 ? 11 : 34;
            });
            break;
        case Member::ColumnText: {
            // One row of the text list, whose first column the text shows.
            TTextListGrid &list = TextList();
            list.SetSize(2, 2);
            list.SetCell(1, 0, QStringLiteral("Room"));
            list.SetCell(1, 1, QStringLiteral("Room 12"));
            TLSaveList() = list;
            if (auto *view = qobject_cast<TTextListView *>(form->Component(QStringLiteral("TextList"))))
                view->RefreshList();
            tools.ChooseTool(Tool::VariableText, false);
            OnModal<TVTextEingabe>([](TVTextEingabe *d) {
                d->AddRowButton->click();
                d->VarTextGrid->item(0, 1)->setText(QStringLiteral("Room 12"));
                VTextEingabe().Assignment.Columns = QStringLiteral("1");
                d->OkButton->click();
            });
            DragOnSurface(tools, test::OnSurface(at.left(), at.top()), test::OnSurface(at.right(), at.bottom()));
            tools.ChooseTool(Tool::Mark, false);
            break;
        }
        case Member::Rectangle:
            tools.ChooseTool(Tool::Rectangle, false);
            DragOnSurface(tools, test::OnSurface(at.left(), at.top()), test::OnSurface(at.right(), at.bottom()));
            tools.ChooseTool(Tool::Mark, false);
            break;
        case Member::Picture: {
            // Pasted from another program, then moved into its place.
            QImage bitmap(40, 30, QImage::Format_RGB32);
            bitmap.fill(Qt::white);
            // An L, so that a turn or a mirror shows.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    if (x < 10 || y >= 22)
                        bitmap.setPixel(x, y, qRgb(0, 0, 0));
            QApplication::clipboard()->setImage(bitmap);
            ObjectSelection->UnmarkAll();
            form->RunCommand(QStringLiteral("Paste"));
            TBMObject *picture = nullptr;
            for (int i = 1; i < CurrentJob->Count(); ++i)
                if (CurrentJob->Items(i).Kind == ObjectKind::Picture)
                    picture = &CurrentJob->Items(i);
            if (!picture) {
                ADD_FAILURE() << "the paste made no picture";
                break;
            }
            ObjectSelection->UnmarkAll();
            ObjectSelection->MarkObject(*picture);
            ObjectSelection->RecalcBounds();
            MoveMarked(*ObjectSelection, at.left() - picture->XL, at.top() - picture->YL);
            placed = QRect(QPoint(picture->XL, picture->YL), QPoint(picture->XR, picture->YR));
            break;
        }
        }
        ObjectSelection->UnmarkAll();
    }

    std::int32_t group = 0;

    TBMObject *Header() const { return ObjectSelection->FindGroupHeader(group); }
    Frame FrameOf() const
    {
        const TBMObject *h = Header();
        return h ? Frame{h->XL, h->YL, h->XR, h->YR} : Frame{0, 0, 0, 0};
    }

    void MarkTheGroup()
    {
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroupAndBounds(group);
        ObjectSelection->PlaceHandles();
        properties->Refresh(true);
        QCoreApplication::processEvents();
    }

    static void TypeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static double Number(const QLineEdit *edit)
    {
        QString t = edit->text();
        t.replace(u',', u'.');
        return t.toDouble();
    }
    static QString Shown(double v, const QLineEdit *like)
    {
        QString t = QString::number(v, 'f', 2);
        if (like->text().contains(u','))
            t.replace(u'.', u',');
        return t;
    }

    void ApplyRotation(int degrees)
    {
        MarkTheGroup();
        properties->WinkelButton->click();
        TypeInto(properties->DrehwinkelEdit, QString::number(degrees));
        properties->GenerateButton->click();
        QCoreApplication::processEvents();
    }

    void PressArrow(Qt::Key key, int times)
    {
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        EXPECT_EQ(QApplication::activeWindow(), form.get());
        // The user clicked the surface last: the keys are the surface's.
        SurfaceWidget().setFocus();
        for (int i = 0; i < times; ++i) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
            QTest::keyClick(target, key);
        }
        QCoreApplication::processEvents();
    }

    // Runs the command on the marked group; gives the transform it applies
    // to the whole group (the shift where the command leaves it to the
    // group's place) and whether the shift is to be found from the members.
    struct Expected {
        Affine t;
        bool fitShift = true;
        bool refused = false;
    };
    Expected Run(Command c, Member m)
    {
        Expected e;
        const Frame f = FrameOf();
        const double ppmm = ModelToPixels(10000) / 100.0; // surface pixels a millimetre
        switch (c) {
        case Command::ApplyScale:
            MarkTheGroup();
            properties->ScaleButton->click();
            if (!properties->ProportionalCheck->isChecked())
                properties->ProportionalCheck->click();
            TypeInto(properties->BreiteProzentEdit, QStringLiteral("50"));
            properties->GenerateButton->click();
            e.t.a = e.t.d = 0.5;
            break;
        case Command::ApplyRotation: {
            ApplyRotation(30);
            const double r = 30 * M_PI / 180;
            // Counter-clockwise as the plate is seen, y pointing down.
            e.t = Affine{std::cos(r), std::sin(r), -std::sin(r), std::cos(r)};
            break;
        }
        case Command::TurnedThenPosition:
        case Command::ApplyPosition:
            MarkTheGroup();
            properties->PosSizeButton->click();
            if (!properties->RelativeCheckBox->isChecked())
                properties->RelativeCheckBox->click();
            TypeInto(properties->PosXEdit, QStringLiteral("-3"));
            properties->GenerateButton->click();
            e.t.tx = -3 * ppmm;
            e.fitShift = false;
            break;
        case Command::ApplySize: {
            MarkTheGroup();
            properties->PosSizeButton->click();
            if (properties->RelativeCheckBox->isChecked())
                properties->RelativeCheckBox->click();
            const double w = Number(properties->BreiteEdit), h = Number(properties->HoeheEdit);
            EXPECT_GT(w, 0);
            EXPECT_GT(h, 0);
            TypeInto(properties->BreiteEdit, Shown(w * 0.8, properties->BreiteEdit));
            TypeInto(properties->HoeheEdit, Shown(h * 0.8, properties->HoeheEdit));
            properties->GenerateButton->click();
            e.t.a = e.t.d = 0.8;
            break;
        }
        case Command::ApplyUnchanged:
            MarkTheGroup();
            properties->GenerateButton->click();
            e.fitShift = false;
            break;
        case Command::CornerHandle: {
            MarkTheGroup();
            const TSelection &tl = ObjectSelection->Handles[0];
            const TSelection &corner = ObjectSelection->Handles[8];
            const QRect box(QPoint(tl.Right, tl.Bottom), QPoint(corner.Left, corner.Top));
            const QPoint grab((corner.Left + corner.Right) / 2, (corner.Top + corner.Bottom) / 2);
            const QPoint to = grab - QPoint(box.width() / 2, box.height() / 2);
            Mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
            Mouse(QEvent::MouseMove, (grab + to) / 2, Qt::NoButton, Qt::LeftButton);
            Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
            QCoreApplication::processEvents();
            // The factors the drag gave the group's frame.
            const Frame g = FrameOf();
            e.t.a = double(g.XR - g.XL) / (f.XR - f.XL);
            e.t.d = double(g.YR - g.YL) / (f.YR - f.YL);
            EXPECT_NEAR(e.t.a, 0.5, 0.1) << "the drag halves the group";
            EXPECT_NEAR(e.t.d, 0.5, 0.1) << "the drag halves the group";
            break;
        }
        case Command::TurnedThenArrowKeys:
        case Command::ArrowKeys: {
            // A click on the rectangle marks the group and gives the
            // surface the keys.
            ObjectSelection->UnmarkAll();
            const QPoint click = partnerOnSurface.center().toPoint();
            Mouse(QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton);
            Mouse(QEvent::MouseButtonRelease, click, Qt::LeftButton, Qt::NoButton);
            QCoreApplication::processEvents();
            EXPECT_TRUE(Header() && Header()->Marked) << "the click marks the group";
            const std::int32_t before = Header() ? Header()->XL : 0;
            PressArrow(Qt::Key_Left, 3);
            const std::int32_t moved = (Header() ? Header()->XL : 0) - before;
            EXPECT_LT(moved, 0) << "three presses of Left move the group";
            e.t.tx = ModelToPixels(10000) * (moved / 10000.0);
            e.fitShift = false;
            break;
        }
        case Command::ScaleWizard: {
            MarkTheGroup();
            const int count = CurrentJob->Count();
            OnModal<TScaleWizDlg>([](TScaleWizDlg *d) {
                for (int i = 0; i < 3; ++i)
                    d->NextButton->click();
                d->CancelButton->click();
            });
            form->RunCommand(QStringLiteral("ScaleWizard"));
            EXPECT_GT(CurrentJob->Count(), count) << "the wizard drew its scale";
            // The scale is no member: taken away again, the group is as it was.
            ObjectSelection->UnmarkAll();
            while (CurrentJob->Count() > count)
                CurrentJob->DeleteObject(CurrentJob->Count() - 1);
            e.fitShift = false;
            break;
        }
        case Command::AlignmentWindow:
            MarkTheGroup();
            OnModal<TAlignmentDlg>([](TAlignmentDlg *d) {
                d->HDCenter->setChecked(true);
                d->VDMiddle->setChecked(true);
                d->PageCenter->setChecked(true);
                d->OKButton->click();
            });
            form->RunCommand(QStringLiteral("Align"));
            break;
        case Command::AlignToPlate:
            MarkTheGroup();
            // The plate's middle: at an edge the plate's border and the
            // page's edge would hide part of the strokes measured.
            form->RunCommand(QStringLiteral("AlignMiddle"));
            break;
        case Command::TurnOnPlate: {
            MarkTheGroup();
            ObjectSelection->SaveUndo();
            TurnMarkedOnPlate(*ObjectSelection, 1800);
            form->RepaintSurface();
            // Half a turn about the plate's centre.
            e.t.a = e.t.d = -1;
            const QRectF plate = OnSurface(QRectF(0, 0, CurrentJob->Plate().Width, CurrentJob->Plate().Height));
            e.t.tx = plate.left() + plate.right();
            e.t.ty = plate.top() + plate.bottom();
            e.fitShift = false;
            break;
        }
        case Command::Mirror:
            MarkTheGroup();
            notifier.clear();
            form->RunCommand(QStringLiteral("MirrorHorizontally"));
            e.refused = MirrorRefuses(m);
            e.t.a = -1;
            break;
        }
        QCoreApplication::processEvents();
        return e;
    }

    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        QMouseEvent event(type, QPointF(p), SurfaceWidget().mapToGlobal(QPointF(p)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&SurfaceWidget(), &event);
    }

    // Compares every member's ink before and after under the transform of
    // the whole group: the shift found from the members' centres where the
    // command leaves it open (each member counts once, whatever its ink).
    void ExpectRigid(const char *where, const Ink &before, const Ink &after, const std::vector<QRectF> &areas,
                     Affine t, bool fitShift, double pixelsPerMm, const std::vector<std::string> &names)
    {
        SCOPED_TRACE(where);
        std::vector<Spot> was;
        for (const QRectF &a : areas) {
            was.push_back(InkIn(before, Grown(a, 1.5 * pixelsPerMm)));
            if (was.back().pixels.size() <= 20u) {
                ADD_FAILURE() << names[&a - areas.data()] << " is not drawn before the command";
                return;
            }
        }
        // A shift still to be found needs room; a known one takes the same
        // area as before, which may hold some of a neighbour's ink.
        const double margin = (fitShift ? 3 : 1.5) * pixelsPerMm;
        if (fitShift) {
            // First from all ink, then from each member's centre.
            Spot all = InkIn(after, QPolygonF(QRectF(after.image.rect())));
            Spot allBefore = InkIn(before, QPolygonF(QRectF(before.image.rect())));
            if (all.Empty()) {
                ADD_FAILURE() << "nothing is drawn after the command";
                return;
            }
            const QPointF s0 = all.centre - t.Linear(allBefore.centre);
            t.tx = s0.x();
            t.ty = s0.y();
            // The start may lie far off where a heavy member (a filled
            // picture) outweighs one whose ink thins (a thick outline
            // printed as a hairline once turned): the members' areas are
            // followed until the shift settles.
            for (int round = 0; round < 12; ++round) {
                QPointF sum;
                std::size_t n = 0;
                for (std::size_t i = 0; i < areas.size(); ++i) {
                    const Spot now = InkIn(after, Mapped(t, Grown(areas[i], margin)));
                    if (now.Empty())
                        continue;
                    sum += now.centre - t.Linear(was[i].centre);
                    ++n;
                }
                if (n == 0)
                    break;
                const QPointF step = sum / double(n) - QPointF(t.tx, t.ty);
                t.tx += step.x();
                t.ty += step.y();
                if (round >= 1 && n == areas.size() && std::hypot(step.x(), step.y()) < 0.25)
                    break;
            }
        }
        for (std::size_t i = 0; i < areas.size(); ++i) {
            SCOPED_TRACE(names[i]);
            const Spot now = InkIn(after, Mapped(t, Grown(areas[i], margin)));
            if (now.pixels.size() <= 10u) {
                ADD_FAILURE() << "not drawn where the group's transform takes it";
                continue;
            }
            std::vector<QPoint> expected;
            expected.reserve(was[i].pixels.size());
            for (const QPoint &p : was[i].pixels) {
                const QPointF q = t(QPointF(p));
                expected.emplace_back(int(std::lround(q.x())), int(std::lround(q.y())));
            }
            const QPointF want = t(was[i].centre);
            const double off = std::hypot(now.centre.x() - want.x(), now.centre.y() - want.y()) / pixelsPerMm;
            EXPECT_LT(off, 0.6) << "its centre lies " << off << " mm from where the group's transform puts it ("
                                << (now.centre.x() - want.x()) / pixelsPerMm << ", "
                                << (now.centre.y() - want.y()) / pixelsPerMm << ")";
            const int reach = std::max(2, int(std::lround(0.35 * pixelsPerMm)));
            const QSize size = after.image.size();
            const double drawnNear = ShareNear(now.pixels, expected, size, reach);
            // The other way round with room for a stroke's width: a shape
            // drawn by its turned outline prints a hairline where the
            // unturned one printed the tool's width, which is no part of
            // where the group puts it.
            const int strokeReach = std::max(reach, int(std::lround(0.8 * pixelsPerMm)));
            const double expectedNear = ShareNear(expected, now.pixels, size, strokeReach);
            EXPECT_GT(drawnNear, 0.85) << "share of its ink where the transformed ink of before lies";
            EXPECT_GT(expectedNear, 0.85) << "share of the transformed ink of before that it covers";
        }
    }

    void MakeGroup(Member m)
    {
        const TBMObject &plate = CurrentJob->Plate();
        const std::int32_t w = plate.Width, h = plate.Height;
        // The member left of the middle, the rectangle right of it, a gap
        // between them; room around for a turn or a move.
        const QRect member(QPoint(w * 30 / 100, h * 38 / 100), QPoint(w * 48 / 100, h * 52 / 100));
        const QRect partner(QPoint(w * 56 / 100, h * 40 / 100), QPoint(w * 66 / 100, h * 60 / 100));
        Make(m, member);
        const QRect memberAt = placed;
        Make(Member::Rectangle, partner);
        ASSERT_GE(CurrentJob->Count(), 3);
        ObjectSelection->MarkAll();
        form->RunCommand(QStringLiteral("Group"));
        const TBMObject *last = nullptr;
        for (int i = CurrentJob->Count() - 1; i >= 1 && !last; --i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
                last = &CurrentJob->Items(i);
        ASSERT_TRUE(last);
        group = last->Group;
        ASSERT_GT(group, 0);
        for (int i = 1; i < CurrentJob->Count(); ++i)
            ASSERT_NE(CurrentJob->Items(i).Group, 0) << "every object is in the group";
        memberAreas = {QRectF(memberAt), QRectF(partner)};
        // The drawn extent of a text or barcode may stand beyond its frame:
        // each area is the member's drawn box, found on the surface.
        ObjectSelection->UnmarkAll();
    }

    std::vector<QRectF> memberAreas;
    QRectF partnerOnSurface;

    // The pictures compared stay in LUDEX_SHOT_DIR when it is set.
    static void Shot(Command c, Member m, const char *what, const QImage &image)
    {
        const QString folder = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(QStringLiteral("group-%1-%2-%3.png")
                                             .arg(int(c))
                                             .arg(int(m))
                                             .arg(QLatin1String(what))));
    }

    void Sweep(Command c, Member m)
    {
        {
            // The window as the user found it: absolute or relative values.
            if (properties->RelativeCheckBox->isChecked() != relativeAtStart)
                properties->RelativeCheckBox->click();
            MakeGroup(m);
            if (HasFatalFailure())
                return;
            if (c == Command::TurnedThenPosition || c == Command::TurnedThenArrowKeys)
                ApplyRotation(30);
            const std::vector<std::string> names{Name(m), "rectangle"};
            std::vector<QRectF> onSurface, onPage;
            for (const QRectF &a : memberAreas) {
                onSurface.push_back(OnSurface(a));
                onPage.push_back(OnPage(a));
            }
            const Ink surfaceBefore{Surface(), emptySurface};
            const Ink pageBefore{PrintedPage(), QImage()};
            ASSERT_FALSE(pageBefore.image.isNull());
            if (c == Command::TurnedThenPosition || c == Command::TurnedThenArrowKeys) {
                // The areas are those of the turned group: each member's
                // frame turned about the group's reference point, then
                // grown to the box of the ink found there, so that each
                // holds all of its member (and may hold some of the other).
                const TBMObject *h = Header();
                ASSERT_TRUE(h);
                const double r = 30 * M_PI / 180;
                const Affine turn{std::cos(r), std::sin(r), -std::sin(r), std::cos(r)};
                const QPointF about(h->AnchorX, h->AnchorY);
                const auto grown = [](const Ink &ink, QRectF area, double by) {
                    for (int round = 0; round < 4; ++round) {
                        const Spot spot = InkIn(ink, Grown(area, by));
                        if (spot.Empty())
                            break;
                        area = QRectF(QPolygon(QList<QPoint>(spot.pixels.begin(), spot.pixels.end())).boundingRect());
                    }
                    return area;
                };
                onSurface.clear();
                onPage.clear();
                for (const QRectF &a : memberAreas) {
                    QRectF box;
                    for (const QPointF &corner : {a.topLeft(), a.topRight(), a.bottomLeft(), a.bottomRight()}) {
                        const QPointF q = turn.Linear(corner - about) + about;
                        box |= QRectF(q, QSizeF(1, 1));
                    }
                    onSurface.push_back(grown(surfaceBefore, OnSurface(box), ModelToPixels(200)));
                    onPage.push_back(grown(pageBefore, OnPage(box), dpi / 25.4 * 2));
                }
            }
            partnerOnSurface = onSurface.back();
            const std::vector<QByteArray> recordsBefore = Records();
            notifier.clear();
            const Expected e = Run(c, m);
            if (HasFatalFailure())
                return;
            const Ink surfaceAfter{Surface(), emptySurface};
            Shot(c, m, "surface-before", surfaceBefore.image);
            Shot(c, m, "surface-after", surfaceAfter.image);
            Shot(c, m, "page-before", pageBefore.image);
            if (e.refused) {
                ASSERT_EQ(notifier.count(), 1u) << "the refusal's message";
                EXPECT_FALSE(notifier.last().text.isEmpty());
                EXPECT_EQ(Records(), recordsBefore) << "a refused command changes nothing";
                EXPECT_EQ(surfaceAfter.image, surfaceBefore.image);
                return;
            }
            EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
            const double surfacePpmm = ModelToPixels(10000) / 100.0;
            ExpectRigid("on the surface", surfaceBefore, surfaceAfter, onSurface, e.t, e.fitShift, surfacePpmm,
                        names);
            const Ink pageAfter{PrintedPage(), QImage()};
            ASSERT_FALSE(pageAfter.image.isNull());
            Shot(c, m, "page-after", pageAfter.image);
            // The same transform on the page: its scale is that of the page,
            // its shift (where it is not found) converted.
            const double pagePpmm = dpi / 25.4;
            Affine onPaper = e.t;
            if (!e.fitShift) {
                // A shift known on the surface: the page's is the same in mm,
                // about the page's origin for the turn on the plate.
                if (c == Command::TurnOnPlate) {
                    const QRectF plate = OnPage(QRectF(0, 0, CurrentJob->Plate().Width, CurrentJob->Plate().Height));
                    onPaper.tx = plate.left() + plate.right();
                    onPaper.ty = plate.top() + plate.bottom();
                } else {
                    onPaper.tx = e.t.tx / surfacePpmm * pagePpmm;
                    onPaper.ty = e.t.ty / surfacePpmm * pagePpmm;
                }
            }
            ExpectRigid("on the printed page", pageBefore, pageAfter, onPage, onPaper, e.fitShift, pagePpmm, names);
        }
    }
};

TEST_P(GroupRigidity, EveryMemberFollowsTheGroup)
{
    const auto [command, member] = GetParam();
    Sweep(command, member);
}

const char *CommandName(Command c)
{
    switch (c) {
    case Command::ApplyScale: return "ApplyScale50";
    case Command::ApplyRotation: return "ApplyRotation30";
    case Command::ApplyPosition: return "ApplyPositionXMinus3";
    case Command::ApplySize: return "ApplySize80";
    case Command::CornerHandle: return "CornerHandle";
    case Command::ArrowKeys: return "ArrowKeys";
    case Command::ScaleWizard: return "ScaleWizard";
    case Command::AlignmentWindow: return "AlignmentWindow";
    case Command::AlignToPlate: return "AlignToPlateMiddle";
    case Command::TurnOnPlate: return "TurnOnPlate";
    case Command::Mirror: return "Mirror";
    case Command::TurnedThenPosition: return "TurnedThenPositionXMinus3";
    case Command::TurnedThenArrowKeys: return "TurnedThenArrowKeys";
    case Command::ApplyUnchanged: return "ApplyUnchanged";
    }
    return "Unknown";
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Command, Member>> &info)
{
    std::string member = Name(std::get<1>(info.param));
    std::string out = CommandName(std::get<0>(info.param));
    out += '_';
    bool up = true;
    for (char ch : member) {
        if (ch == ' ' || ch == '-') {
            up = true;
            continue;
        }
        out += up ? char(std::toupper(static_cast<unsigned char>(ch))) : ch;
        up = false;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Commands, GroupRigidity,
                         ::testing::Combine(::testing::Values(Command::ApplyScale, Command::ApplyRotation,
                                                              Command::ApplyPosition, Command::ApplySize,
                                                              Command::CornerHandle, Command::ArrowKeys,
                                                              Command::ScaleWizard, Command::AlignmentWindow,
                                                              Command::AlignToPlate, Command::TurnOnPlate,
                                                              Command::Mirror, Command::TurnedThenPosition,
                                                              Command::TurnedThenArrowKeys, Command::ApplyUnchanged),
                                            ::testing::ValuesIn(AllMembers)),
                         CaseName);

} // namespace
} // namespace lx::test
