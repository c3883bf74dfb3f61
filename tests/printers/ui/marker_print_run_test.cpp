// Cable markers printed from the shipped settings to a private CUPS queue,
// with and without the Rolam transport, which the test plays over loopback
// TCP. The queue's file keeps every document in the order it arrived: the
// label pages (PDF) and the framed step lists ("transport").
#include <QComboBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>
#include <iostream>
#include <vector>

#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "model/sheet_matrix.h"
#include "printers/marker.h"
#include "printers/marker_console_dialog.h"
#include "printers/marker_print.h"
#include "printers/marker_setup_dialog.h"
#include "printers/matrix_preview.h"
#include "printers/print_run.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "render/truetype_text_painter.h"
#include "settings/program_texts.h"
#include "support/private_cupsd.h"

namespace lx::test {
namespace {

// The console, keeping every status it showed and telling the test, which
// acts on what the console shows as the operator does.
class RecordingConsole : public TZavEdeviConsoleDlg {
public:
    QStringList statuses;
    // Runs inside SetStatus, after the text has been stored and passed to the base class. The
    // handlers below react through AfterPollTicks, so the reply or key press comes later from the
    // event loop and not in the middle of the run's own call.
    std::function<void(const QString &)> onStatus;
    void SetStatus(const QString &text) override
    {
        statuses << text;
        TZavEdeviConsoleDlg::SetStatus(text);
        if (onStatus)
            onStatus(text);
    }
};

// The cable transport: a loopback server that keeps the commands it gets
// (SOH and ETB taken off) and answers as the test says.
class FakeRolam {
public:
    QTcpServer server;
    // The connection accepted last, null until one comes; a second run in the same test replaces
    // it. QTcpServer keeps the socket as its child, so nothing here deletes it.
    QTcpSocket *peer = nullptr;
    QList<QByteArray> received;
    std::function<void(const QByteArray &)> onCommand;

    FakeRolam()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, &server, [this] { Read(); });
        });
    }
    void Say(const QByteArray &lines)
    {
        if (peer)
            peer->write(lines);
    }
    int Count(const QByteArray &command) const { return int(received.count(command)); }
    // The commands with runs of polls folded into one.
    QList<QByteArray> Folded() const
    {
        // How many polls come before a reply depends on timing, so a run of them counts as one.
        // Other commands keep their repeats: HAST--r, HAST--r, T, T becomes HAST--r, T, T, which
        // the continuous print test relies on.
        QList<QByteArray> out;
        for (const QByteArray &c : received)
            if (out.isEmpty() || c != "HAST--r" || out.back() != c)
                out << c;
        return out;
    }

private:
    void Read()
    {
        // TCP may split a command or join several in one read, so the bytes gather in m_buffer and
        // the loop takes out whole lines; a rest without CR LF waits for the next readyRead.
        m_buffer += peer->readAll();
        for (qsizetype i = m_buffer.indexOf("\r\n"); i >= 0; i = m_buffer.indexOf("\r\n")) {
            QByteArray line = m_buffer.left(i);
            m_buffer.remove(0, i + 2);
            EXPECT_TRUE(line.startsWith('\x01') && line.endsWith('\x17')) << line.toStdString();
            // Drops the first and last byte: a framed HAST--r has 9 bytes, and mid(1, 7) leaves
            // the 7 of the command.
            line = line.mid(1, line.size() - 2);
            // Stored before the handler runs, so Count() inside onCommand already includes this
            // command; the cancel test recognises its third poll that way.
            received << line;
            if (onCommand)
                onCommand(line);
        }
    }
    QByteArray m_buffer;
};

// The documents of the queue's file: "label" for a PDF page, the framed
// lines of a step list as they are.
QStringList Documents(const QByteArray &all)
{
    QStringList out;
    qsizetype i = 0;
    // Walks the bytes once from front to back. A PDF is listed as soon as its header is met, a
    // step list once its closing ETB is found; a document without its end mark stops the scan.
    while (i < all.size()) {
        if (all.mid(i, 5) == "%PDF-") {
            out << QStringLiteral("label");
            const qsizetype end = all.indexOf("%%EOF", i);
            if (end < 0)
                break;
            i = end + 5;
        } else if (all.at(i) == '\x01') {
            const qsizetype end = all.indexOf('\x17', i);
            if (end < 0)
                break;
            out << QString::fromLatin1(all.mid(i + 1, end - i - 1));
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

QStringList Repeat(const QStringList &items, int times)
{
    QStringList out;
    for (int i = 0; i < times; ++i)
        out << items;
    return out;
}

// What one printed label leaves in the queue's file, in this order: the page, then the lists of
// steps 1, 2 and 3 that SetUp puts into LS1, LS2 and LS3. A changed order fails the comparison
// just as a missing document does.
const QStringList OneLabel{QStringLiteral("label"), QStringLiteral("S1"), QStringLiteral("FCCL--r0006450-"),
                           QStringLiteral("S3")};

// Joins the parts of a run: PrintLabel prints to the private queue and records the row, rolam
// answers the polls and reports the winder, the console collects the statuses. A test replaces
// afterLabel, onCommand or onStatus to change one side. A replacement for afterLabel in a run that
// waits for the transport must send the winder's reports itself or end the run another way.
class MarkerPrintRun : public OutputFixture {
protected:
    PrivateCupsd cupsd;
    QString queueFile;
    TMarker marker;
    std::unique_ptr<RecordingConsole> console;
    std::unique_ptr<FakeRolam> rolam;
    std::vector<int> rows;        // the row of every label, in order
    std::vector<int> copiesDuring; // the copies setting at every label
    std::vector<int> delays;
    std::function<void()> afterLabel;
    int pollsSinceReady = 0;
    // While false the polls are neither answered nor counted, so the run stays waiting for the
    // transport.
    bool answerReady = true;

    void SetUp() override
    {
        OutputFixture::SetUp();
        // An ASSERT in a called function returns from that function alone, so the fatal failure
        // has to be looked for here before going on with a half-made fixture.
        ASSERT_FALSE(HasFatalFailure());
        LoadShippedSettings(QStringLiteral(LUDEX_SOURCE_DIR));
        ASSERT_FALSE(HasFatalFailure());
        // The program's English texts, so that every status and message
        // the tests compare differs from the others.
        LanguagePropertyDialog().SetShowTextIds(false);
        UseProgramLanguage(LanguagePropertyDialog(), EnglishLanguage);
        ASSERT_FALSE(HasFatalFailure());
        // A skip returns from SetUp here: the test body is left out, but TearDown still runs, with
        // console and rolam null.
        if (PrivateCupsd::CupsdProgram().isEmpty())
            GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
        QString error;
        ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
        queueFile = cupsd.AddRawQueue(QStringLiteral("marker"), &error, cupsd.Folder() + QStringLiteral("/out.prn"));
        ASSERT_FALSE(queueFile.isEmpty()) << error.toStdString();
        ResetSheetComposer();
        SheetRunState().PdfPrintSide = true;
        SheetMatrix = TMatrixObj();
        TBMJob &job = *CurrentJob;
        // Plate, material and label all measure 6000 by 2000, so the sheet holds exactly one
        // label; the preview test derives its expected rectangle from that.
        job.Plate().Width = job.Plate().XR = 6000;
        job.Plate().Height = job.Plate().YR = 2000;
        job.PrinterLayout.MaterialWidth = 6000;
        job.PrinterLayout.MaterialLength = 2000;
        job.FileName = root.filePath(QStringLiteral("Kabel.qxf"));
        job.PrinterName = QStringLiteral("marker");

        rolam = std::make_unique<FakeRolam>();
        TMarkerGen2 &g = options->MarkerGen2;
        g.LS1 = {QStringLiteral("S1")};
        g.LS2 = {QStringLiteral("FCCL")};
        g.LS3 = {QStringLiteral("S3")};
        g.USEPAUSESTEP1 = g.USEPAUSESTEP2 = g.USEPAUSESTEP3 = false;
        g.USEFOOTSWITCH = false;
        g.USECONTINUOUSPRINT = false;
        g.USEROLAM = true;
        g.LANROLAMIP = QStringLiteral("127.0.0.1");
        g.LANROLAMPORT = rolam->server.serverPort();
        marker.LoadFromOptions();
        marker.LabelWidth = 6000;
        marker.LabelLength = 2000;
        marker.Diameter = 1000;
        marker.SpendMode = 0;
        marker.DiameterControlMode = 0;

        // Hands out a pointer to the fixture's marker, not a copy, so what a test changes after
        // SetUp still reaches the run.
        InstallMarkerOutput([this] { return &marker; });
        console = std::make_unique<RecordingConsole>();
        InstallMarkerConsole(console.get());
        TMarkerRunHooks &hooks = MarkerRunHooks();
        hooks.PollIntervalMs = 20;
        hooks.Delay = [this](int ms) { delays.push_back(ms); };
        hooks.PrintLabel = [this] {
            rows.push_back(panel.startValue.toInt());
            copiesDuring.push_back(options->CopyCount);
            const OutputResult r = PrintPagesOnJobPrinter();
            // Waits for the page to be through the queue before afterLabel reports the winder, so
            // a label is finished before the run moves on.
            EXPECT_TRUE(cupsd.WaitUntilIdle());
            if (afterLabel)
                afterLabel();
            return r;
        };
        // Ready at every second poll; the winder's three reports after each label.
        rolam->onCommand = [this](const QByteArray &c) {
            // Poll 1 raises the counter to 1 and gets no answer; poll 2 raises it to 2, resets it
            // and gets RY. A run therefore has to repeat its poll, and three labels need at least
            // six.
            if (c == "HAST--r" && answerReady && ++pollsSinceReady >= 2) {
                pollsSinceReady = 0;
                rolam->Say("RY\r\n");
            }
        };
        afterLabel = [this] { rolam->Say("W1\r\nW2\r\nW3\r\n"); };
        panel.range = PrintRange::All;
    }

    // Runs after a skipped or failed SetUp too. Whatever holds a pointer into the fixture is taken
    // out of the program before the object behind it goes: the console is uninstalled before its
    // deletion, and the hooks with their lambdas are replaced before rolam is deleted.
    void TearDown() override
    {
        if (HasFailure() && !cupsd.Folder().isEmpty())
            std::cerr << "==== log of the private cupsd\n" << cupsd.Log().toStdString() << std::flush;
        InstallMarkerConsole(nullptr);
        console.reset();
        PainterHooks.BuildTrueTypeOutline = nullptr;
        PainterHooks.DrawTrueTypeText = nullptr;
        PainterHooks.DrawMatrixFontText = nullptr;
        MarkerRunHooks() = TMarkerRunHooks();
        rolam.reset();
        cupsd.Stop();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        // The store without texts again: a folder without language files.
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        store.PlainOptions().programFolder = root.filePath(QStringLiteral("program"));
        store.OpenLanguageFiles();
        store.PlainOptions().programFolder.clear();
        ResetMessageTexts();
        OutputFixture::TearDown();
    }

    // Runs action once a timer of the poll's interval, started now, has
    // ticked that often: by then a poll timer running meanwhile has ticked
    // as often, and its polls have reached the transport. The operator's
    // pause before a key, so that what must not happen meanwhile could.
    void AfterPollTicks(int ticks, std::function<void()> action)
    {
        auto *timer = new QTimer(console.get());
        timer->setInterval(MarkerRunHooks().PollIntervalMs);
        QObject::connect(timer, &QTimer::timeout, [timer, left = ticks, action = std::move(action)]() mutable {
            // With ticks 3 the count goes to 2, then 1, then 0, and the action runs at the third
            // tick, about 60 ms after the start at a 20 ms interval.
            if (--left > 0)
                return;
            // Stopped first, so an action that runs an event loop is not started twice. The
            // deletion is deferred because the lambda being executed belongs to the timer's
            // connection.
            timer->stop();
            timer->deleteLater();
            action();
        });
        timer->start();
    }

    // count rows "K1".. with the diameters given in column 2.
    static void Rows(int count, std::initializer_list<int> marked = {}, QStringList diameters = {})
    {
        std::vector<QStringList> list;
        for (int r = 1; r <= count; ++r)
            list.push_back({QString::number(r), QStringLiteral("K%1").arg(r),
                            r <= diameters.size() ? diameters.at(r - 1) : QStringLiteral("10")});
        // Row numbers count from 1, the list from 0. Marking {2, 5} turns the first cells of those
        // rows into *2 and *5, the rows that the Selection range then prints.
        for (int r : marked)
            list[std::size_t(r - 1)][0] = QStringLiteral("*") + QString::number(r);
        FillList(list);
    }

    // A run with a watchdog that cancels a run that never ends.
    OutputResult RunMarker(bool withRolam)
    {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // The timer can fire only while the run processes events. Both handlers are called, since
        // Cancel ends a run with the transport and STOP one without it.
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << "the run did not end";
            console->CancelClick();
            console->StopClick();
        });
        watchdog.start(30000);
        // As the dispatcher does before either run.
        OutputPaths().PrepareMarkerCommands();
        const OutputResult r = withRolam ? ZavEdeviWithRolam() : ZavEdeviJob();
        EXPECT_TRUE(cupsd.WaitUntilIdle());
        return r;
    }

    // A text filled from column 1 of the row, in the label's left half,
    // painted as the program paints it.
    TBMObject &AddRowText()
    {
        InstallTrueTypeHooks();
        auto text = std::make_unique<TBMObject>();
        text->Kind = ObjectKind::DataHeader;
        text->FontType = FontKind::TrueType;
        text->FontName = QStringLiteral("DejaVu Sans");
        text->TextFlags.Include(0);
        text->Group = 1;
        text->Name = QStringLiteral("1");
        text->EngraveMode = 1;
        text->XL = 300;
        text->YL = 400;
        text->XR = 3300;
        text->YR = 1600;
        text->Width = 3000;
        text->Height = text->Size = 1200;
        text->AddLine(QStringLiteral("x"));
        TBMObject &ref = *text;
        CurrentJob->AddObject(std::move(text));
        return ref;
    }

    // The sheet with its first label holding line as fixed text, painted
    // into size: what the console must show for a row whose cell is line.
    static QImage FirstLabelWith(TBMObject &text, const QString &line, QSize size)
    {
        // The text and the matrix are saved and put back, as the caller goes on using both.
        // CopyObject writes into the same object, so the caller's reference to it stays good.
        const TBMObject saved = text;
        text.TextFlags = {};
        text.Lines = {line};
        TMatrixObj &m = SheetMatrix;
        const TMatrixObj before = m;
        LoadLayout(m);
        m.FirstCopy = m.LastCopy = m.RecordCount = 1;
        QImage box(size, QImage::Format_RGB32);
        box.fill(Qt::white);
        EXPECT_EQ(PaintSheetPreview(m, box), OutputResult::Done);
        m = before;
        TBMJob::CopyObject(saved, text);
        return box;
    }

    QStringList Captured() const { return Documents(PrivateCupsd::ReadAllOutput(queueFile)); }
    // Worked out with the program's own functions for diameter 10, so the tests check when the
    // command is sent and how often, not how it is written.
    QByteArray Turns() { return RolamTurnsCommand(RolamTurns(marker.GetTotalLength(), 10, 35)); }
    int BoxesWith(int number) const
    {
        int n = 0;
        // Compares just the first 20 characters, so a box whose later placeholders were filled in
        // still matches. An empty text would match every box.
        for (const MessageBoxRequest &b : notifier.boxes())
            n += b.text.startsWith(Text(number).left(20)) ? 1 : 0;
        return n;
    }
    static QString Text(int n) { return LanguagePropertyDialog().GetText(n); }
};

TEST_F(MarkerPrintRun, RolamPollsPrintsAndStepsRowByRow)
{
    Rows(3);
    options->CopyCount = 1;
    EXPECT_EQ(RunMarker(true), OutputResult::Done);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
    const QByteArray turns = Turns();
    EXPECT_EQ(rolam->Folded(), (QList<QByteArray>{"HAST--r", turns, "HAST--r", turns, "HAST--r", turns}));
    EXPECT_GE(rolam->Count("HAST--r"), 6); // every tick until ready
    EXPECT_EQ(Captured(), Repeat(OneLabel, 3));
    EXPECT_TRUE(console->statuses.contains(Text(89735))) << "W1 shows the winder";
    EXPECT_TRUE(console->statuses.contains(Text(45116)));
    EXPECT_TRUE(console->statuses.contains(Text(45118)));
    EXPECT_FALSE(console->isVisible());
    EXPECT_EQ(panel.range, PrintRange::All);
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(MarkerPrintRun, RolamConsoleShowsTheComposedLabelOfTheRowBeingPrinted)
{
    Rows(2);
    TBMObject &text = AddRowText();
    std::vector<QImage> shown;
    // Replaces the default hook, so the winder's reports have to be sent here as well. The picture
    // is taken first, while the console still shows the row just printed.
    afterLabel = [&] {
        shown.push_back(console->Preview());
        rolam->Say("W1\r\nW2\r\nW3\r\n");
    };
    EXPECT_EQ(RunMarker(true), OutputResult::Done);
    ASSERT_EQ(rows, (std::vector<int>{1, 2}));
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_FALSE(shown[0].isNull()) << "no preview in the console";
    const QSize size = shown[0].size();
    EXPECT_GE(size.width(), 200);
    // The same label without any text, as a guard: if the text were not painted at all, the
    // comparisons below would hold for two empty labels.
    const QImage plain = FirstLabelWith(text, QString(), size);
    for (int r : {1, 2}) {
        SCOPED_TRACE(r);
        const QImage expected = FirstLabelWith(text, QStringLiteral("K%1").arg(r), size);
        ASSERT_NE(expected, plain) << "the text must show";
        EXPECT_EQ(shown[std::size_t(r - 1)].convertToFormat(QImage::Format_RGB32), expected);
    }
    // The job's own line and the settings are back.
    EXPECT_EQ(text.Lines, QStringList{QStringLiteral("x")});
    EXPECT_TRUE(options->ShowTextFrames);
    EXPECT_EQ(options->CopyCount, 1);
}

TEST_F(MarkerPrintRun, TheSurfacePreviewLeavesTheLabelAsBitmapOnlyDuringMarkerOutput)
{
    Rows(2);
    AddRowText();
    const QString file = MarkerPreviewFile();
    ASSERT_TRUE(file.startsWith(options->DirTemp)) << file.toStdString();
    for (const bool marker : {false, true}) {
        SCOPED_TRACE(marker);
        QFile::remove(file);
        OutputState().MarkerPrintActive = marker;
        QImage surface(900, 500, QImage::Format_RGB32);
        surface.fill(Qt::darkGray);
        TPaintCanvas canvas(surface, CanvasKind::Other);
        ASSERT_EQ(PaintMatrixPreview(canvas), OutputResult::Done);
        EXPECT_EQ(QFile::exists(file), marker);
        if (!marker)
            continue;
        // The sheet is the one label, so it starts at the centred origin.
        const double s = MatrixPreviewScale(900, 500, 6000, 2000);
        // The rounding has to match the program's for a pixel by pixel comparison: the origin is
        // truncated, the size rounded to nearest. At a scale of 0.1, for example, the label would
        // be 600 by 200 and start at (150, 150).
        const QPoint origin(int(std::trunc((900 - s * 6000) / 2)), int(std::trunc((500 - s * 2000) / 2)));
        const QImage saved(file, "BMP");
        ASSERT_FALSE(saved.isNull());
        const QRect label(origin, QSize(int(std::nearbyint(s * 6000)), int(std::nearbyint(s * 2000))));
        EXPECT_EQ(saved.size(), label.size());
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), surface.copy(label));
    }
    OutputState().MarkerPrintActive = false;
}

TEST_F(MarkerPrintRun, RolamPrintsCopiesAndMarkedRowsInOrder)
{
    struct Case {
        int rowCount;
        std::initializer_list<int> marked;
        PrintRange range;
        int copies;
        std::vector<int> printed;
    };
    // Copies follow each other within a row, so 3 rows at 2 copies give 1, 1, 2, 2, 3, 3. The
    // second case leaves out the unmarked rows 1, 3 and 4.
    const Case cases[] = {
        {3, {}, PrintRange::All, 2, {1, 1, 2, 2, 3, 3}},
        {5, {2, 5}, PrintRange::Selection, 1, {2, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowCount << " rows, " << c.copies << " copies");
        rows.clear();
        Rows(c.rowCount, c.marked);
        panel.range = c.range;
        options->CopyCount = c.copies;
        // The documents add up over both cases; without this removal the second would also count
        // the six labels of the first.
        QFile::remove(queueFile + QStringLiteral(".all"));
        EXPECT_EQ(RunMarker(true), OutputResult::Done);
        EXPECT_EQ(rows, c.printed);
        EXPECT_EQ(Captured(), Repeat(OneLabel, int(c.printed.size())));
        EXPECT_EQ(options->CopyCount, c.copies);
        EXPECT_EQ(panel.range, c.range);
        EXPECT_TRUE(std::all_of(copiesDuring.begin(), copiesDuring.end(), [](int v) { return v == 1; }));
    }
}

TEST_F(MarkerPrintRun, RolamErrorSendsTheReturnStepAndClearedReprintsTheRow)
{
    Rows(2);
    int labels = 0;
    bool cleared = false;
    // Label 1 is answered with the error, labels 2 and 3 with normal reports. Row 1 is therefore
    // printed twice and row 2 once, which gives rows 1, 1, 2.
    afterLabel = [&] {
        if (++labels == 1)
            rolam->Say("ER\r\n");
        else
            rolam->Say("W1\r\nW2\r\nW3\r\n");
    };
    // The transport clears the error once the console shows it, a few
    // polls' time later.
    console->onStatus = [&](const QString &status) {
        if (status != Text(45119) || cleared)
            return;
        cleared = true;
        AfterPollTicks(3, [&] {
            EXPECT_EQ(rows.size(), 1u) << "nothing printed while the error stands";
            EXPECT_EQ(console->Status().toStdString(), Text(45119).toStdString());
            EXPECT_FALSE(console->RolamTimer().isActive()) << "no poll while the error stands";
            rolam->Say("EC\r\n");
        });
    };
    EXPECT_EQ(RunMarker(true), OutputResult::Done);
    EXPECT_TRUE(cleared) << "the console never showed the error";
    EXPECT_EQ(rows, (std::vector<int>{1, 1, 2}));
    // The failed label leaves the same four documents as a good one, because S3 is also what the
    // run sends on the error.
    EXPECT_EQ(Captured(), Repeat(OneLabel, 3));
}

TEST_F(MarkerPrintRun, RolamContinuousPrintSkipsThePoll)
{
    options->MarkerGen2.USECONTINUOUSPRINT = true;
    Rows(3);
    EXPECT_EQ(RunMarker(true), OutputResult::Done);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
    const QByteArray turns = Turns();
    EXPECT_EQ(rolam->Folded(), (QList<QByteArray>{"HAST--r", turns, turns, turns}));
}

TEST_F(MarkerPrintRun, RolamFootSwitchWaitsForEnterBeforePrintingAndPolling)
{
    options->MarkerGen2.USEFOOTSWITCH = true;
    options->MarkerGen2.USFSENTER = true;
    Rows(2);
    std::vector<std::size_t> labelsAtEnter;
    int pollsAtW3 = -1, pollsAtEnter = -1;
    bool pollingAtEnter = true;
    afterLabel = [&] {
        // Counted before the reports of the first label go out. From there until Enter no poll may
        // be added, which the comparison with pollsAtEnter checks. That works because the wait for
        // the foot switch shows once, between the two labels; another one after the last label
        // would overwrite the count.
        if (rows.size() == 1)
            pollsAtW3 = rolam->Count("HAST--r");
        rolam->Say("W1\r\nW2\r\nW3\r\n");
    };
    // The operator presses Enter when the console asks for the foot switch:
    // before each label ("press the foot switch", with the diameter) and
    // after the winder ("waiting for the foot switch").
    const auto press = [&] { QTest::keyClick(console.get(), Qt::Key_Return); };
    console->onStatus = [&](const QString &status) {
        if (status.startsWith(Text(45115))) {
            AfterPollTicks(3, [&] {
                labelsAtEnter.push_back(rows.size());
                press();
            });
        } else if (status == Text(45117)) {
            AfterPollTicks(3, [&] {
                EXPECT_EQ(console->Status().toStdString(), Text(45117).toStdString());
                pollsAtEnter = rolam->Count("HAST--r");
                pollingAtEnter = console->RolamTimer().isActive();
                press();
            });
        }
    };
    EXPECT_EQ(RunMarker(true), OutputResult::Done);
    EXPECT_EQ(labelsAtEnter, (std::vector<std::size_t>{0, 1})) << "no label before Enter";
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
    EXPECT_EQ(rolam->Folded(), (QList<QByteArray>{"HAST--r", Turns(), "HAST--r", Turns()}));
    EXPECT_GE(pollsAtW3, 2);
    EXPECT_EQ(pollsAtEnter, pollsAtW3) << "no poll while waiting for the foot switch";
    EXPECT_FALSE(pollingAtEnter) << "no poll while waiting for the foot switch";
    EXPECT_TRUE(console->statuses.contains(Text(45115) + QStringLiteral(" 10 mm")));
    EXPECT_TRUE(console->statuses.contains(Text(89734))) << "Enter after the winder waits for the Rolam";
}

TEST_F(MarkerPrintRun, RolamRefusedConnectionPrintsNothing)
{
    Rows(2);
    // Read before close(), because a closed server reports port 0. Nothing listens there
    // afterwards, so the connection is refused.
    const quint16 port = rolam->server.serverPort();
    rolam->server.close();
    options->MarkerGen2.LANROLAMPORT = port;
    options->CopyCount = 2;
    EXPECT_EQ(RunMarker(true), OutputResult::Failed);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(45112));
    EXPECT_EQ(notifier.last().caption, Text(45113));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(Captured().isEmpty());
    EXPECT_EQ(options->CopyCount, 2);
    EXPECT_FALSE(console->isVisible());
}

TEST_F(MarkerPrintRun, RolamCancelSendsTheReturnStepAndEnds)
{
    Rows(2);
    answerReady = false;
    options->CopyCount = 3;
    const auto previous = rolam->onCommand;
    // The copied handler still sees each poll, but with answerReady false it sends no RY, so the
    // run would poll on until cancelled.
    rolam->onCommand = [&](const QByteArray &c) {
        previous(c);
        // Equality makes the click happen once. It is posted with a zero timer, so it comes from
        // the event loop and not from inside the transport's read.
        if (rolam->Count("HAST--r") == 3)
            QTimer::singleShot(0, [&] { console->CancelRolamPrintButton->click(); });
    };
    EXPECT_EQ(RunMarker(true), OutputResult::Cancelled);
    EXPECT_TRUE(rows.empty());
    // No label page and no steps 1 and 2: the return step is the whole output of a run cancelled
    // while waiting.
    EXPECT_EQ(Captured(), QStringList{QStringLiteral("S3")});
    EXPECT_EQ(options->CopyCount, 3);
    EXPECT_FALSE(console->isVisible());
    EXPECT_FALSE(PaintFlags.MatrixPreviewShown);
}

TEST_F(MarkerPrintRun, RolamDiameterCellNotAWholeNumberEndsWithAMessage)
{
    marker.DiameterControlMode = 1;
    marker.DiameterColumn = 2;
    Rows(2, {}, {QStringLiteral("10"), QStringLiteral("7,5")});
    options->CopyCount = 2;
    EXPECT_EQ(RunMarker(true), OutputResult::Failed);
    // The cell is checked when its row comes up, so row 1 is out in both copies before 7,5 in row
    // 2 stops the run.
    EXPECT_EQ(rows, (std::vector<int>{1, 1}));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(89736).arg(2).arg(QStringLiteral("7,5")));
    EXPECT_EQ(options->CopyCount, 2);
    EXPECT_FALSE(console->isVisible());
    EXPECT_EQ(Captured().back(), QStringLiteral("S3"));
}

TEST_F(MarkerPrintRun, RolamConnectionClosingEndsTheRun)
{
    Rows(3);
    options->CopyCount = 2;
    // Closes the connection in place of the winder's reports. The first label still has its page
    // and three step lists in the queue, and the second copy of row 1 is not printed.
    afterLabel = [&] { rolam->peer->disconnectFromHost(); };
    EXPECT_EQ(RunMarker(true), OutputResult::Failed);
    EXPECT_EQ(rows, (std::vector<int>{1}));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(89740));
    EXPECT_EQ(Captured(), OneLabel);
    EXPECT_EQ(options->CopyCount, 2);
    EXPECT_FALSE(console->isVisible());
}

TEST_F(MarkerPrintRun, MarkedRowsWithoutAMarkPrintNothing)
{
    Rows(3);
    panel.range = PrintRange::Selection;
    for (bool withRolam : {true, false}) {
        SCOPED_TRACE(withRolam ? "with the transport" : "without");
        notifier.clear();
        EXPECT_EQ(RunMarker(withRolam), OutputResult::Cancelled);
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().text, Text(89738));
        EXPECT_TRUE(rows.empty());
        EXPECT_TRUE(Captured().isEmpty());
        EXPECT_FALSE(console->isVisible());
    }
}

TEST_F(MarkerPrintRun, WithoutTransportEveryRowPrintsCopiesTimesAtOneCopy)
{
    Rows(3);
    options->CopyCount = 3;
    marker.SpendMode = 2;
    marker.SpendDelay = 250;
    EXPECT_EQ(RunMarker(false), OutputResult::Done);
    EXPECT_EQ(rows, (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
    // Three rows times three copies make nine calls at one copy each. The 250 ms pause of mode 2
    // is asked for nine times as well, so the last label has one too.
    EXPECT_EQ(copiesDuring, std::vector<int>(9, 1));
    EXPECT_EQ(options->CopyCount, 3);
    EXPECT_EQ(delays, std::vector<int>(9, 250));
    EXPECT_EQ(Captured(), Repeat(OneLabel, 9));
    EXPECT_FALSE(console->isVisible());
    EXPECT_FALSE(PaintFlags.MatrixPreviewShown);
}

TEST_F(MarkerPrintRun, WithoutTransportStopAndSpendQuestionEndTheLoop)
{
    Rows(3);
    // STOP pressed while the second label prints: it is the last.
    afterLabel = [&] {
        // Clicked from within the PrintLabel hook, so label 2 is already printed and the loop sees
        // the stop before it starts label 3.
        if (rows.size() == 2)
            console->StopMeassureButton->click();
    };
    EXPECT_EQ(RunMarker(false), OutputResult::Cancelled);
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
    EXPECT_TRUE(console->statuses.contains(Text(89731)));

    // Spend mode 3 asks after every label but the last row's; Cancel stops.
    rows.clear();
    afterLabel = nullptr;
    marker.SpendMode = 3;
    // The answers are used in order: Ok after label 1 lets label 2 print, Cancel after label 2
    // ends the run before row 3.
    notifier.answer(MessageButton::Ok);
    notifier.answer(MessageButton::Cancel);
    EXPECT_EQ(RunMarker(false), OutputResult::Cancelled);
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
    EXPECT_EQ(BoxesWith(45102), 2);
}

TEST_F(MarkerPrintRun, TheDispatcherReachesTheMarkerJob)
{
    Rows(2);
    marker.UseRolam = false;
    CurrentJob->OutputMode = OutputMode::Marker;
    EXPECT_EQ(OutputMarker(), OutputResult::Done);
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
    EXPECT_EQ(notifier.count(), 0u) << "no notice that the window comes later";
    // With the transport switched on the same button takes the Rolam road.
    rows.clear();
    marker.UseRolam = true;
    EXPECT_EQ(OutputMarker(), OutputResult::Done);
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
    EXPECT_GT(rolam->Count("HAST--r"), 0);
}

TEST_F(MarkerPrintRun, MeasuringPutsTheDiameterIntoTheSetupDialog)
{
    marker.DiameterControlMode = 1;
    marker.DiameterColumn = 2;
    Rows(1, {}, {QStringLiteral("12")});
    TMarkerSetup2Dlg dialog;
    dialog.LoadMarkerGen2(options->MarkerGen2);
    dialog.LoadFromMarker(marker);
    marker.DiameterControlMode = 1;
    dialog.DiameterComboBox->setCurrentIndex(3);
    // Measuring waits for ready and does nothing more: no turns command and no label follow. The
    // 12 that lands in the box is the cell in column 2 of row 1.
    dialog.SpeedButton1->click();
    EXPECT_EQ(dialog.DiameterComboBox->currentText(), QStringLiteral("12"));
    EXPECT_EQ(rolam->Folded(), QList<QByteArray>{"HAST--r"});
    EXPECT_FALSE(console->isVisible());
    EXPECT_TRUE(rows.empty());
}

} // namespace
} // namespace lx::test
