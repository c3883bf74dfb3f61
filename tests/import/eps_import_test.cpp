#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "import/eps_import.h"
#include "import/import_error.h"
#include "import/import_test_fixture.h"
#include "model/bm_job.h"
#include "support/process_measures.h"
#include "support/time_bounds.h"
#include "model/program_state.h"
#include "render/debug_aids.h"
#include "settings/progress_reporter.h"
#include "support/unwritable_folder.h"

using namespace lx;

namespace {

// A rectangle 72 pt square at (72, 72), a circle of radius 36 pt round
// (300, 300), a Bézier from (400, 100) to (500, 100) and the text "Hi".
const char *kShapes = R"PS(%!PS
newpath 72 72 moveto 144 72 lineto 144 144 lineto 72 144 lineto closepath stroke
newpath 300 300 36 0 360 arc closepath stroke
newpath 400 100 moveto 420 200 480 200 500 100 curveto stroke
/Helvetica findfont 36 scalefont setfont 100 400 moveto (Hi) show
showpage
)PS";

// The same through Cairo's EPS surface (a page of 600 x 500 pt; Cairo's y runs down).
const char *kCairo = R"PY(
import sys, cairo
s = cairo.PSSurface(sys.argv[1], 600, 500)
s.set_eps(True)
c = cairo.Context(s)
c.set_line_width(1)
c.rectangle(72, 500 - 144, 72, 72); c.stroke()
c.arc(300, 500 - 300, 36, 0, 6.283185307179586); c.close_path(); c.stroke()
c.move_to(400, 400); c.curve_to(420, 300, 480, 300, 500, 400); c.stroke()
c.select_font_face('DejaVu Sans'); c.set_font_size(36); c.move_to(100, 100); c.text_path('Hi'); c.fill()
s.finish()
)PY";

constexpr double kUnitsPerPoint = 2540.0 / 72;

class CancellingProgress : public ProgressReporter {
public:
    int polls = 0;
    void Begin(const QString &, const QString &, int) override {}
    void SetAction(const QString &) override {}
    void SetProgressText(const QString &) override {}
    void SetPosition(int) override {}
    void SetCancelAllowed(bool) override {}
    bool PollCancel() override { return ++polls > 1; }
    void End() override {}
};

// What the resident size may grow while Ghostscript prints, or 0 where that
// says nothing.
constexpr qint64 PrintingMemoryBound()
{
    return lx::test::SanitizedBuild() ? 0 : 32LL << 20;
}

// Looks at the resident size each time the import polls for a cancel and
// keeps the most it grew over the first look.
class MemoryWatchingProgress : public ProgressReporter {
public:
    int polls = 0;
    qint64 base = 0;
    qint64 mostGrowth = 0;
    void Begin(const QString &, const QString &, int) override {}
    void SetAction(const QString &) override {}
    void SetProgressText(const QString &) override {}
    void SetPosition(int) override {}
    void SetCancelAllowed(bool) override {}
    bool PollCancel() override
    {
        const qint64 now = lx::test::ResidentBytes();
        if (polls++ == 0)
            base = now;
        mostGrowth = std::max(mostGrowth, now - base);
        return false;
    }
    void End() override {}
};

// What a folder and everything below it holds.
qint64 FolderBytes(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

QStringList WorkFolders(const QString &parent)
{
    return QDir(parent).entryList({QStringLiteral("epsimport-*")}, QDir::Dirs | QDir::Hidden);
}

// Ghostscript's bound on what it writes, with what it may write between two looks.
constexpr qint64 kWrittenBound = (qint64(256) + 128) << 20;

// PostScript that writes into files of its own through .tempfile.
const char *kTempfileOneWithoutEnd = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                                     "/s 65536 string def null (w) .tempfile /f exch def pop { f s writestring } loop\n";
const char *kTempfileManyOf64MB = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n/s 65536 string def\n"
                                  "{ null (w) .tempfile /f exch def pop 1024 { f s writestring } repeat f closefile } loop\n";

// The most the temporary folder held at any poll of the import.
class FolderWatchingProgress : public QuietProgressReporter {
public:
    QString folder;
    qint64 most = 0;
    bool PollCancel() override
    {
        most = std::max(most, FolderBytes(folder));
        return false;
    }
};

// The processes whose parent is pid, by their /proc entries.
std::vector<pid_t> ChildrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t candidate = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(candidate));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == pid)
            children.push_back(candidate);
    }
    return children;
}

// Running, not a zombie waiting for its parent.
bool Running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return !line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

class EpsImportTest : public test::ImportJobTest {
protected:
    static inline QTemporaryDir *s_dir = nullptr;

    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        QFile ps(s_dir->filePath(QStringLiteral("shapes.ps")));
        ASSERT_TRUE(ps.open(QIODevice::WriteOnly));
        ps.write(kShapes);
        ps.close();
        ASSERT_EQ(QProcess::execute(QStringLiteral("gs"),
                                    {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                     QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=eps2write"),
                                     QStringLiteral("-sOutputFile=") + s_dir->filePath(QStringLiteral("gs.eps")),
                                     ps.fileName()}),
                  0);
        ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral("-c"), QString::fromLatin1(kCairo),
                                     s_dir->filePath(QStringLiteral("cairo.eps"))}),
                  0)
            << "python3-cairo is missing (scripts/deps.sh installs it)";
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString Fixture(const char *name) { return s_dir->filePath(QString::fromLatin1(name)); }

    // The objects the import added (without the group header).
    std::vector<const TBMObject *> Added(int from) const
    {
        std::vector<const TBMObject *> v;
        for (int i = from; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Kind == ObjectKind::Polyline)
                v.push_back(&CurrentJob->Items(i));
        return v;
    }
};

TEST_F(EpsImportTest, ElementsBecomePolylinesMirroredAtTheLargestY)
{
    const std::vector<TEpsElement> elements = {
        {TEpsElement::Move, 10, 20},
        {TEpsElement::Line, 0, 0, 0, 0, 30, 20},
        {TEpsElement::Line, 0, 0, 0, 0, 30, 50},
        {TEpsElement::Move, 1, 1},
        {TEpsElement::Move, 5, 5}, // a lone move draws nothing: no object
        {TEpsElement::Spline, 5, 10, 10, 10, 10, 5},
    };
    const TEpsMaxima m = MeasureEpsElements(elements);
    EXPECT_EQ(m.MaxX, 30);
    EXPECT_EQ(m.MaxY, 50); // moves and control points are not measured
    ClearDebugProtocol();
    const auto objects = BuildEpsObjects(elements, m.MaxY, *DefaultObject);
    const QStringList protocol = DebugProtocolLines();
    ASSERT_EQ(objects.size(), 2u);
    // (10, 20) with the largest Y 50: (1000, 3000).
    EXPECT_EQ(objects[0]->GetPoint(1), (TPolyPoint{1000, 3000, 0}));
    EXPECT_EQ(objects[0]->GetPoint(2), (TPolyPoint{3000, 3000, 1}));
    EXPECT_EQ(objects[0]->GetPoint(3), (TPolyPoint{3000, 0, 1}));
    EXPECT_EQ(objects[0]->XL, 1000);
    EXPECT_EQ(objects[0]->YR, 3000);
    // The curve starts at the move before it and skips its start.
    EXPECT_EQ(objects[1]->GetPoint(1), (TPolyPoint{500, 4500, 0}));
    EXPECT_GT(objects[1]->PointCount(), 50);
    ASSERT_EQ(protocol.size(), 6);
    EXPECT_EQ(protocol[0], QStringLiteral("Move,0,0,0,10.00,20.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
                                          "0.00,0.00"));
    EXPECT_TRUE(protocol[5].startsWith(QStringLiteral("Spline,0,0,0,5.00,10.00,10.00,10.00,10.00,5.00,")));

    // A curve before any point starts at (0, 0); nothing at all adds nothing.
    const auto lone = BuildEpsObjects({{TEpsElement::Spline, 0, 0, 10, 0, 10, 0}}, 0, *DefaultObject);
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0]->GetPoint(lone[0]->PointCount()).X, 1000);
    EXPECT_TRUE(BuildEpsObjects({}, 0, *DefaultObject).empty());
    EXPECT_TRUE(BuildEpsObjects({{TEpsElement::Move, 1, 1}}, 0, *DefaultObject).empty());
}

TEST_F(EpsImportTest, GhostscriptAndCairoFilesImportAtTheirPlaces)
{
    for (const char *name : {"gs.eps", "cairo.eps"}) {
        SCOPED_TRACE(name);
        const int from = CurrentJob->Count();
        ASSERT_TRUE(ImportEpsFile(Fixture(name)));
        EXPECT_EQ(notifier.count(), 0u);
        const auto added = Added(from);
        // Rectangle, circle, curve and the letters' outlines.
        ASSERT_GE(added.size(), 5u);
        const TBMObject *rect = nullptr, *circle = nullptr, *curve = nullptr;
        for (const TBMObject *o : added) {
            const double w = o->XR - o->XL, h = o->YR - o->YL;
            if (std::fabs(w - 72 * kUnitsPerPoint) < 40 && std::fabs(h - 72 * kUnitsPerPoint) < 40) {
                (o->PointCount() <= 6 ? rect : circle) = o;
            } else if (std::fabs(w - 100 * kUnitsPerPoint) < 40) {
                curve = o;
            }
        }
        ASSERT_NE(rect, nullptr);
        ASSERT_NE(circle, nullptr);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(rect->GetPoint(1).Flag, 0);
        EXPECT_GT(circle->PointCount(), 40);
        // Their places relative to each other (the page origin depends on the crop).
        EXPECT_NEAR(circle->XL - rect->XL, (264 - 72) * kUnitsPerPoint, 40);
        // y runs down: the circle (higher on the page) is above the rectangle.
        EXPECT_NEAR(rect->YR - circle->YR, (264 - 72) * kUnitsPerPoint, 40); // the lower edges
        EXPECT_NEAR(curve->XL - rect->XL, (400 - 72) * kUnitsPerPoint, 40);
        // The curve's top is its control polygon's 3/4 height: 75 pt above its ends.
        EXPECT_NEAR(curve->YR - curve->YL, 75 * kUnitsPerPoint, 40);
        // Everything in one new marked group.
        const TBMObject &header = CurrentJob->Items(CurrentJob->Count() - 1);
        for (const TBMObject *o : added) {
            EXPECT_TRUE(o->Marked);
            EXPECT_NE(o->Group, 0);
        }
        (void)header;
        ObjectSelection->UnmarkAll();
    }
}

TEST_F(EpsImportTest, TwoImportsMeasureIndependently)
{
    ASSERT_TRUE(ImportEpsFile(Fixture("cairo.eps")));
    const int from = CurrentJob->Count();
    ASSERT_TRUE(ImportEpsFile(Fixture("gs.eps")));
    std::vector<TPolyPoint> second;
    for (const TBMObject *o : Added(from))
        for (int i = 1; i <= o->PointCount(); ++i)
            second.push_back(o->GetPoint(i));
    NewJob();
    const int start = CurrentJob->Count();
    ASSERT_TRUE(ImportEpsFile(Fixture("gs.eps")));
    std::vector<TPolyPoint> alone;
    for (const TBMObject *o : Added(start))
        for (int i = 1; i <= o->PointCount(); ++i)
            alone.push_back(o->GetPoint(i));
    EXPECT_FALSE(alone.empty());
    EXPECT_EQ(second, alone);
}

// Filled shapes: Ghostscript writes a fill without closing its subpaths;
// the fill closes them. A triangle and a square with a hole, filled, and a
// stroked open line that stays open.
TEST_F(EpsImportTest, FilledSubpathsAreClosedAndOpenStrokesStayOpen)
{
    const QString file = Write(QStringLiteral("filled.eps"),
                               "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                               "newpath 50 95 moveto 90 20 lineto 10 20 lineto fill\n"
                               "newpath 10 10 moveto 30 10 lineto 30 0 lineto 10 0 lineto\n"
                               " 15 3 moveto 15 7 lineto 25 7 lineto 25 3 lineto eofill\n"
                               "newpath 60 5 moveto 90 5 lineto 90 15 lineto 2 setlinewidth stroke\n"
                               "showpage\n");
    const int from = CurrentJob->Count();
    ASSERT_TRUE(ImportEpsFile(file));
    const auto added = Added(from);
    ASSERT_EQ(added.size(), 4u);
    int closed = 0;
    std::int32_t top = std::numeric_limits<std::int32_t>::max();
    for (const TBMObject *o : added) {
        const TPolyPoint first = o->GetPoint(1), last = o->GetPoint(o->PointCount());
        const bool isClosed = std::abs(first.X - last.X) <= 1 && std::abs(first.Y - last.Y) <= 1;
        closed += isClosed ? 1 : 0;
        for (int i = 1; i <= o->PointCount(); ++i)
            top = std::min(top, o->GetPoint(i).Y);
        if (!isClosed) // the stroked line: three points, not closed
            EXPECT_EQ(o->PointCount(), 3);
    }
    EXPECT_EQ(closed, 3);
    // The triangle's tip (a move point) is reached by its closing line, so
    // the largest Y is measured and nothing lies above the plate's top.
    EXPECT_EQ(top, 0);
}

TEST_F(EpsImportTest, CancelTimeLimitAndRefusedFilesLeaveTheJob)
{
    const int count = CurrentJob->Count();
    // Cancel while Ghostscript runs: no message, nothing added.
    CancellingProgress cancelling;
    ProgressReporter *previous = SetProgressReporter(&cancelling);
    const QString endless = Write(QStringLiteral("endless.eps"),
                                  "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n{ 1 pop } loop\n");
    EXPECT_FALSE(ImportEpsFile(endless));
    SetProgressReporter(previous);
    EXPECT_GT(cancelling.polls, 1);
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(CurrentJob->Count(), count);

    // A file that loops forever ends at the time limit with a message.
    EXPECT_FALSE(ImportEpsFile(endless, 1500));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("endless.eps")));
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("1")));
    EXPECT_EQ(CurrentJob->Count(), count);

    // Not PostScript: Ghostscript refuses it.
    EXPECT_FALSE(ImportEpsFile(Write(QStringLiteral("text.eps"), "this is no PostScript (at all\n")));
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("text.eps")));

    // Run safe: the file may not write elsewhere.
    const QString target = dir.filePath(QStringLiteral("written.txt"));
    const QString writer = Write(QStringLiteral("writer.eps"),
                                 "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n("
                                     + target.toLocal8Bit() + ") (w) file dup (x) writestring closefile\n"
                                     "newpath 0 0 moveto 10 10 lineto stroke\n");
    EXPECT_FALSE(ImportEpsFile(writer));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(CurrentJob->Count(), count);

    // Nothing drawn: nothing added, and it says so.
    const size_t before = notifier.count();
    EXPECT_FALSE(ImportEpsFile(Write(QStringLiteral("empty.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n")));
    EXPECT_EQ(notifier.count(), before + 1);
    EXPECT_EQ(CurrentJob->Count(), count);
}

// PostScript that prints without end: its output is read as it comes and
// only its end kept, so the program's memory stays where it was until the
// time limit ends it with its message.
TEST_F(EpsImportTest, PrintingWithoutEndKeepsTheMemoryWhereItWas)
{
    const QString file = Write(QStringLiteral("printing.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                                                               "/s 65536 string def { s print } loop\n");
    const int count = CurrentJob->Count();
    MemoryWatchingProgress watching;
    ProgressReporter *previous = SetProgressReporter(&watching);
    EXPECT_FALSE(ImportEpsFile(file, 4000));
    SetProgressReporter(previous);
    EXPECT_GT(watching.polls, 20);
    EXPECT_EQ(CurrentJob->Count(), count);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, LanguagePropertyDialog().GetText(17538).arg(QStringLiteral("printing.eps")).arg(4));
    std::printf("resident size grew by at most %.1f MB while Ghostscript printed for 4 s\n", watching.mostGrowth / 1048576.0);
    if (PrintingMemoryBound() > 0) {
        EXPECT_LT(watching.mostGrowth, PrintingMemoryBound());
    }
}

// Small files asking for more than memory holds: Ghostscript meets its
// own memory limit, the page its element budget; the budget's message, not
// the time limit's, and the job as it was. The time limit is generous, so
// that a busy machine still meets the budget first.
TEST_F(EpsImportTest, SmallFilesAskingForTooMuchAreRefusedWithinBounds)
{
    struct Case {
        const char *name;
        QByteArray postscript;
    };
    const std::vector<Case> cases = {
        {"allocating.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n/a [] def { /a [ a 1000000 array ] def } loop\n"},
        {"strokes.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                        "0 1 2999999 { 100 mod 0 moveto 10 10 rlineto stroke } for\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.postscript.size(), 130);
        const QString file = Write(QString::fromLatin1(c.name), c.postscript);
        const int count = CurrentJob->Count();
        const std::size_t messages = notifier.count();
        EXPECT_FALSE(ImportEpsFile(file, 3 * kEpsTimeLimitMs));
        EXPECT_EQ(CurrentJob->Count(), count);
        ASSERT_EQ(notifier.count(), messages + 1);
        EXPECT_EQ(notifier.last().text,
                  ImportErrorMessage(ImportFileError(ImportFileError::Reason::OverBudget), file));
    }
}

// A relative name beginning with "-" reaches Ghostscript as a file, not as
// a switch (this one would have its output run "touch").
TEST_F(EpsImportTest, NamesLikeSwitchesAreReadAsFiles)
{
    const QString name = QStringLiteral("-sOutputFile=%pipe%touch x.eps");
    Write(name, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\nnewpath 10 10 moveto 50 50 lineto stroke\n");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    std::vector<TEpsElement> elements;
    QuietProgressReporter quiet;
    QString detail;
    const EpsConvertResult result = ReadEpsElements(name, kEpsTimeLimitMs, quiet, elements, &detail);
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.eps"))));
    ASSERT_EQ(result, EpsConvertResult::Done) << detail.toStdString();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].Kind, TEpsElement::Move);
    EXPECT_EQ(elements[1].Kind, TEpsElement::Line);
}

// PostScript writing into files of its own (.tempfile, allowed under
// -dSAFER) is stopped at the bound of its work folder, whether in one file
// or in many, with the message of a file too large; nothing stays behind.
TEST_F(EpsImportTest, WritingWithoutEndStopsAtTheWorkFolderBound)
{
    const QString temp = dir.filePath(QStringLiteral("temp"));
    options->DirTemp = temp;
    const std::pair<const char *, const char *> cases[] = {{"one.eps", kTempfileOneWithoutEnd},
                                                           {"many.eps", kTempfileManyOf64MB}};
    for (const auto &[name, postscript] : cases) {
        SCOPED_TRACE(name);
        const QString file = Write(QString::fromLatin1(name), postscript);
        const int count = CurrentJob->Count();
        notifier.clear();
        FolderWatchingProgress watching;
        watching.folder = temp;
        ProgressReporter *previous = SetProgressReporter(&watching);
        EXPECT_FALSE(ImportEpsFile(file, 15000));
        SetProgressReporter(previous);
        std::printf("%s: the temporary folder held at most %.0f MB\n", name, watching.most / 1048576.0);
        EXPECT_LT(watching.most, kWrittenBound);
        EXPECT_EQ(CurrentJob->Count(), count);
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().text, ImportErrorMessage(ImportFileError(ImportFileError::Reason::OverBudget), file));
        EXPECT_EQ(FolderBytes(temp), 0);
        EXPECT_TRUE(WorkFolders(temp).isEmpty());
    }
}

// A temporary folder in which no work folder can be made (one that cannot
// be written, a file in the folder's place): the message names that folder
// and the system's reason, not the EPS file, which is fine, and nothing is
// imported.
TEST_F(EpsImportTest, ATemporaryFolderWithoutRoomForTheWorkFolderIsNamed)
{
    const QString eps = Write(QStringLiteral("small.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                                                           "newpath 10 10 moveto 50 50 lineto stroke\n");
    const QString locked = dir.filePath(QStringLiteral("locked temp"));
    const QString file = Write(QStringLiteral("file temp"), "");
    const QString refusal = LanguagePropertyDialog().GetText(17540);
    const int count = CurrentJob->Count();
    for (const QString &temp : {locked, file}) {
        SCOPED_TRACE(temp.toStdString());
        options->DirTemp = temp;
        notifier.clear();
        bool imported = true;
        {
            std::optional<test::UnwritableFolder> unwritable;
            if (temp == locked) {
                unwritable.emplace(dir.path(), locked);
                if (!unwritable->Unwritable()) {
                    std::printf("the folder cannot be made unwritable here; left out\n");
                    continue;
                }
            }
            imported = ImportEpsFile(eps);
        }
        EXPECT_FALSE(imported);
        EXPECT_EQ(CurrentJob->Count(), count);
        ASSERT_EQ(notifier.count(), 1u);
        const QString text = notifier.last().text;
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(temp))) << text.toStdString();
        EXPECT_TRUE(text.startsWith(refusal.left(refusal.indexOf(QLatin1String("%1"))))) << text.toStdString();
    }
    // The folder is named, so that it can be mended: then the import goes.
    options->DirTemp = dir.filePath(QStringLiteral("temp"));
    EXPECT_TRUE(ImportEpsFile(eps));
    EXPECT_GT(CurrentJob->Count(), count);
}

// Ghostscript's failure as readable text: no NUL bytes or escapes of its
// output reach the message.
TEST_F(EpsImportTest, GhostscriptsFailureIsShownAsReadableText)
{
    const QString file = Write(QStringLiteral("noise.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                                                            "(a\\000\\000\\000b\\033[31m\\377) print nosuchname\n");
    EXPECT_FALSE(ImportEpsFile(file));
    ASSERT_EQ(notifier.count(), 1u);
    const QString text = notifier.last().text;
    EXPECT_TRUE(text.contains(QStringLiteral("nosuchname"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("noise.eps")));
    for (const QChar c : text)
        EXPECT_TRUE(c == u'\n' || c == u'\t' || c.isPrint())
            << "U+" << QString::number(c.unicode(), 16).toStdString();
    EXPECT_FALSE(text.contains(QChar(0)));
    EXPECT_FALSE(text.contains(QChar(0x1B)));
}

// The importing program killed while Ghostscript runs: Ghostscript ends with
// it, and the next import removes the work folder it left.
TEST_F(EpsImportTest, GhostscriptEndsWithAKilledProgramAndItsFolderGoesAtTheNextImport)
{
    const QString temp = dir.filePath(QStringLiteral("temp"));
    options->DirTemp = temp;
    const QString endless = Write(QStringLiteral("endless.eps"),
                                  "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n{ 1 pop } loop\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // Tells the test once Ghostscript runs, then waits for its end.
        struct Running final : public QuietProgressReporter {
            int signal = -1;
            bool PollCancel() override
            {
                if (signal >= 0)
                    (void)!::write(signal, "x", 1);
                signal = -1;
                return false;
            }
        } running;
        running.signal = ready[1];
        SetProgressReporter(&running);
        ImportEpsFile(endless, 60000);
        ::_exit(1);
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    const bool started = ::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    const std::vector<pid_t> gs = ChildrenOf(child);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(started) << "Ghostscript did not start";
    ASSERT_EQ(gs.size(), 1u);
    QElapsedTimer clock;
    clock.start();
    while (Running(gs[0]) && clock.elapsed() < lx::test::kWaitMs)
        ::usleep(20000);
    const bool left = Running(gs[0]);
    if (left)
        ::kill(gs[0], SIGKILL);
    EXPECT_FALSE(left) << "Ghostscript ran on after the program was killed";
    EXPECT_EQ(WorkFolders(temp).size(), 1u);

    const int count = CurrentJob->Count();
    EXPECT_TRUE(ImportEpsFile(Fixture("gs.eps")));
    EXPECT_GT(CurrentJob->Count(), count);
    EXPECT_TRUE(WorkFolders(temp).isEmpty()) << WorkFolders(temp).join(u' ').toStdString();
}

// Ghostscript runs with its own bounds on file size and processor time, so
// it stops even when nobody waits for it any more.
TEST_F(EpsImportTest, GhostscriptRunsWithinFileSizeAndProcessorTimeLimits)
{
    // Reads the limits of the running Ghostscript, then cancels.
    struct Limits final : public QuietProgressReporter {
        QString text;
        bool PollCancel() override
        {
            for (const pid_t child : ChildrenOf(::getpid())) {
                QFile limits(QStringLiteral("/proc/%1/limits").arg(child));
                QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
                if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "gs"
                    && limits.open(QIODevice::ReadOnly))
                    text = QString::fromLatin1(limits.readAll());
            }
            return !text.isEmpty();
        }
    } limits;
    const QString endless = Write(QStringLiteral("endless.eps"),
                                  "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n{ 1 pop } loop\n");
    ProgressReporter *previous = SetProgressReporter(&limits);
    EXPECT_FALSE(ImportEpsFile(endless, 20000));
    SetProgressReporter(previous);
    ASSERT_FALSE(limits.text.isEmpty()) << "no Ghostscript seen";
    // "Max cpu time   <soft>   <hard>   seconds"
    const auto soft = [&](const char *name) {
        for (const QString &line : limits.text.split(u'\n'))
            if (line.startsWith(QLatin1String(name)))
                return line.mid(26).simplified().section(u' ', 0, 0);
        return QString();
    };
    bool number = false;
    const qint64 cpu = soft("Max cpu time").toLongLong(&number);
    EXPECT_TRUE(number) << soft("Max cpu time").toStdString();
    EXPECT_GE(cpu, 20);
    EXPECT_LE(cpu, 30);
    const qint64 fileSize = soft("Max file size").toLongLong(&number);
    EXPECT_TRUE(number) << soft("Max file size").toStdString();
    EXPECT_GT(fileSize, qint64(64) << 20) << "room for a real drawing's PDF";
    EXPECT_LE(fileSize, qint64(256) << 20);
}

} // namespace
