// The marker set-up as the print panel and the configuration open it: the
// plate as its picture, OK taking the values into the marker and the
// settings, Abbrechen changing nothing, and a label too long for Rolam
// refused before any output.
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTcpSocket>
#include <QTcpServer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <iostream>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "platform/printer_service.h"
#include "printers/marker_setup_dialog.h"
#include "render/paint_flags.h"
#include "render/screen_factors.h"
#include "settings/configuration_dialog.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "shell/later_services.h"
#include "shell/print_panel_view.h"
#include "shell_fixture.h"
#include "texts/text_list_grid.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "printers/printer_output_dialog.h"
#include "support/private_cupsd.h"
#include "texts/text_entry_dialog.h"
#include "pdf/pdf_renderer.h"

namespace lx::test {
namespace {

class MarkerSetupView : public ShippedStartTest {
protected:
    std::unique_ptr<TForm1> form;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Pictures of the window for a look, in the language asked for.
        const QByteArray language = qgetenv("LUDEX_SHOTS_LANGUAGE");
        if (!language.isEmpty())
            settings.replace("LANGUAGE=1", "LANGUAGE=" + language);
        form = language.isEmpty() ? Launch() : Start();
        ASSERT_TRUE(form);
        ASSERT_TRUE(Marker);
        // A 60 x 20 mm plate with the marker's label of its size.
        TBMJob &job = *CurrentJob;
        job.Plate().Width = job.Plate().XR = 6000;
        job.Plate().Height = job.Plate().YR = 2000;
        Marker->LabelWidth = 6000;
        Marker->LabelLength = 2000;
        Marker->BaseMode = 1;
        Marker->PrintLabelMode = false;
        Marker->UseRolam = false;
        Marker->SpendMode = 1;
        ProgramOptions->MarkerGen2.SPENDMODE = 1;
        auto *marker = qobject_cast<QAbstractButton *>(form->Component(QStringLiteral("MarkerButton")));
        ASSERT_TRUE(marker);
        marker->click();
        ASSERT_EQ(job.OutputMode, OutputMode::Marker);
        OutputState().OutputCancelled = false;
    }

    void TearDown() override
    {
        form.reset();
        ShippedStartTest::TearDown();
    }

    static QString LengthMessage(std::int32_t longest)
    {
        return Text(45036) + u' ' + FormatFloat(LengthFormat, longest / CurrentJob->UnitFactor) + u' ' + Text(45037);
    }
    std::size_t LengthMessages() const
    {
        std::size_t n = 0;
        for (const MessageBoxRequest &box : notifier.boxes())
            n += box.text.startsWith(Text(45036)) ? 1 : 0;
        return n;
    }
};

TEST_F(MarkerSetupView, PanelSetupShowsThePlateAndOkStoresIntoMarkerAndSettings)
{
    bool opened = false;
    QSize picture;
    bool optionsOnly = false;
    OnModal<TMarkerSetup2Dlg>([&](TMarkerSetup2Dlg *d) {
        opened = true;
        picture = d->JobPicture().size();
        optionsOnly = !d->Tabs->isTabVisible(d->Tabs->indexOf(d->InternTab));
        d->SpendModeComboBox->setCurrentIndex(2);
        const QString shots = qEnvironmentVariable("LUDEX_SHOTS_DIR");
        if (!shots.isEmpty())
            d->grab().save(QDir(shots).filePath(QStringLiteral("marker_setup_%1.png").arg(Text(45038))));
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("PrinterSetup"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(picture, QSize(ScreenFactors.ModelToPixels(6000), ScreenFactors.ModelToPixels(2000)))
        << "the plate in screen pixels";
    EXPECT_GT(picture.width(), picture.height());
    EXPECT_TRUE(optionsOnly) << "from the panel the expert tabs stay hidden";
    EXPECT_EQ(Marker->SpendMode, 2);
    EXPECT_EQ(ProgramOptions->MarkerGen2.SPENDMODE, 2);
    EXPECT_FALSE(OutputState().OutputCancelled);
    EXPECT_EQ(LengthMessages(), 0u);
}

TEST_F(MarkerSetupView, CancelSetsOutputCancelledAndChangesNothing)
{
    const TMarkerGen2 settingsBefore = ProgramOptions->MarkerGen2;
    const QByteArray markerBefore = Marker->EncodeBlock2();
    bool opened = false;
    OnModal<TMarkerSetup2Dlg>([&](TMarkerSetup2Dlg *d) {
        opened = true;
        d->SpendModeComboBox->setCurrentIndex(3);
        d->PrinterOffSetEdit->setText(QStringLiteral("7"));
        d->CancelButton->click();
    });
    EXPECT_TRUE(SetupPrinterAndMarker(false)) << "cancelled";
    ASSERT_TRUE(opened);
    EXPECT_TRUE(OutputState().OutputCancelled);
    EXPECT_EQ(Marker->SpendMode, 1);
    EXPECT_EQ(Marker->EncodeBlock2(), markerBefore);
    EXPECT_EQ(ProgramOptions->MarkerGen2.SPENDMODE, settingsBefore.SPENDMODE);
    EXPECT_EQ(ProgramOptions->MarkerGen2.PRINTEROFFSET, settingsBefore.PRINTEROFFSET);
}

TEST_F(MarkerSetupView, LengthCheckWarnsOnlyForRolamWithALabelTooLong)
{
    const std::int32_t longest = ProgramOptions->MarkerGen2.MAXLABELENGTH;
    ASSERT_GT(longest, 0);
    struct Case {
        bool rolam;
        std::int32_t length;
        bool fits;
    };
    const Case cases[] = {{false, longest + 500, true}, {true, longest, true}, {true, longest + 1, false}};
    for (const Case &c : cases) {
        notifier.clear();
        Marker->UseRolam = c.rolam;
        Marker->LabelLength = c.length;
        EXPECT_EQ(CheckMarkerLength(), c.fits) << c.rolam << ' ' << c.length;
        if (c.fits) {
            EXPECT_EQ(notifier.count(), 0u) << c.rolam << ' ' << c.length;
        } else {
            ASSERT_EQ(notifier.count(), 1u);
            EXPECT_EQ(notifier.last().text, LengthMessage(longest));
            EXPECT_EQ(notifier.last().caption, Text(45038));
        }
    }
    // The base printed round the cable counts: a 10 mm cable makes 31.42 mm.
    notifier.clear();
    Marker->UseRolam = true;
    Marker->LabelLength = 2000;
    Marker->BaseMode = 2;
    Marker->Diameter = 1000;
    EXPECT_FALSE(CheckMarkerLength());
    EXPECT_EQ(LengthMessages(), 1u);
}

TEST_F(MarkerSetupView, PrintRefusesALabelTooLongBeforeAnyOutput)
{
    Marker->UseRolam = true;
    Marker->LabelLength = ProgramOptions->MarkerGen2.MAXLABELENGTH + 100;
    const std::int32_t printed = CurrentJob->PrintedCount;
    ProgramOptions->ShowPrinterSettings = true;
    // A window that opens all the same is closed and noted.
    ShownDialogs dialogs;
    form->RunCommand(QStringLiteral("Print"));
    EXPECT_EQ(LengthMessages(), 1u);
    EXPECT_EQ(notifier.count(), 1u) << "nothing but the message";
    EXPECT_EQ(dialogs.AfterQueuedEvents(), "") << "no window, not even the set-up";
    EXPECT_EQ(CurrentJob->PrintedCount, printed);
    EXPECT_FALSE(PaintFlags.OutputRunning);
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(MarkerSetupView, SetupWarnsOfALabelTooLongAndOffersNoRolam)
{
    Marker->UseRolam = true;
    Marker->LabelLength = ProgramOptions->MarkerGen2.MAXLABELENGTH + 100;
    bool rolamEnabled = true;
    bool opened = false;
    OnModal<TMarkerSetup2Dlg>([&](TMarkerSetup2Dlg *d) {
        opened = true;
        rolamEnabled = d->UseRolamCheckBox->isEnabled();
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("PrinterSetup"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(LengthMessages(), 1u);
    EXPECT_FALSE(rolamEnabled);
    EXPECT_FALSE(Marker->UseRolam);
}

TEST_F(MarkerSetupView, ConfigurationNodeOpensTheSetupWithEveryTab)
{
    // "Einstellungen" pressed in the set-up opened from the panel: every
    // tab shows from then on, until the configuration clears the switch.
    OnModal<TMarkerSetup2Dlg>([&](TMarkerSetup2Dlg *d) {
        d->PropertiesButton->click();
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("PrinterSetup"));
    ASSERT_TRUE(MarkerSetup2Dlg().ExpertMode);

    auto *printers = qobject_cast<QAbstractButton *>(form->Component(QStringLiteral("LabelprinterButton")));
    ASSERT_TRUE(printers);
    printers->click();
    ASSERT_EQ(CurrentJob->OutputMode, OutputMode::Printers);
    bool opened = false;
    bool allTabs = false;
    OnModal<TMarkerSetup2Dlg>([&](TMarkerSetup2Dlg *d) {
        opened = true;
        allTabs = d->Tabs->isTabVisible(d->Tabs->indexOf(d->InternTab))
                  && d->Tabs->isTabVisible(d->Tabs->indexOf(d->RolamIpTab));
        d->CancelButton->click();
    });
    form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 11);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(allTabs);
    EXPECT_EQ(CurrentJob->OutputMode, OutputMode::Marker);
    EXPECT_FALSE(MarkerSetup2Dlg().ExpertMode) << "the configuration clears the switch, whatever it was";
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_FALSE(box.text.startsWith(Text(90000))) << "no longer a later window";
}

TEST_F(MarkerSetupView, PrintRunsTheMarkerRowsWithoutTheLaterNotice)
{
    printers.names << QString::fromLatin1(PdfPrinterName);
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    ProgramOptions->ShowPrinterSettings = false;
    ProgramOptions->CopyCount = 2;
    // The output's own reset after a print is not what is checked here.
    ProgramOptions->ResetNoOfCopies = false;
    // The PDF printer takes the label pages; the step lists stay off.
    TMarkerGen2 &g = ProgramOptions->MarkerGen2;
    g.USESTEP1 = g.USESTEP2 = g.USESTEP3 = false;
    Marker->SpendMode = 0;
    TTextListGrid &list = TextList();
    list.SetSize(2, 3);
    list.SetCell(1, 1, QStringLiteral("K1"));
    list.SetCell(1, 2, QStringLiteral("K2"));
    TLSaveList() = list;
    const std::int32_t printed = CurrentJob->PrintedCount;
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    for (const MessageBoxRequest &box : notifier.boxes()) {
        EXPECT_FALSE(box.text.startsWith(Text(90000))) << "no longer a later window";
        EXPECT_NE(box.caption, Text(20700));
    }
    // Two rows, two copies each, one label at a time.
    EXPECT_EQ(CurrentJob->PrintedCount, printed + 4);
    EXPECT_EQ(ProgramOptions->CopyCount, 2);
    EXPECT_FALSE(PaintFlags.MatrixPreviewShown);
    EXPECT_FALSE(PaintFlags.OutputRunning);
}

TEST_F(MarkerSetupView, RolamRunPrintsEveryRowWithTheConsoleAndItsPreview)
{
    printers.names << QString::fromLatin1(PdfPrinterName);
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    ProgramOptions->ShowPrinterSettings = false;
    ProgramOptions->CopyCount = 1;
    QTcpServer rolam;
    ASSERT_TRUE(rolam.listen(QHostAddress::LocalHost));
    TMarkerGen2 &g = ProgramOptions->MarkerGen2;
    g.USESTEP1 = g.USESTEP2 = g.USESTEP3 = false;
    g.USEFOOTSWITCH = false;
    g.LANROLAMIP = QStringLiteral("127.0.0.1");
    g.LANROLAMPORT = rolam.serverPort();
    Marker->UseRolam = true;
    Marker->SpendMode = 0;
    TTextListGrid &list = TextList();
    list.SetSize(2, 3);
    list.SetCell(1, 1, QStringLiteral("K1"));
    list.SetCell(1, 2, QStringLiteral("K2"));
    TLSaveList() = list;
    // The transport: ready at once, the winder's reports after each turns command.
    QList<QImage> previews;
    QString title;
    QObject::connect(&rolam, &QTcpServer::newConnection, &rolam, [&] {
        QTcpSocket *peer = rolam.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&, peer] {
            const QByteArray in = peer->readAll();
            if (in.contains("HAST--r"))
                peer->write("RY\r\n");
            if (in.contains("HMCA--r")) {
                auto *console = QApplication::activeModalWidget();
                if (console) {
                    title = console->windowTitle();
                    if (auto *box = console->findChild<QLabel *>(QStringLiteral("PrevPaintBox")))
                        previews << box->pixmap().toImage();
                    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
                    if (!shots.isEmpty())
                        console->grab().save(QDir(shots).filePath(QStringLiteral("marker-console-run-%1.png")
                                                                      .arg(previews.size())));
                }
                peer->write("W1\r\nW2\r\nW3\r\n");
            }
        });
    });
    const std::int32_t printed = CurrentJob->PrintedCount;
    notifier.clear();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *status = modal ? modal->findChild<QLabel *>(QStringLiteral("WorkingModeLabel")) : nullptr;
        ADD_FAILURE() << "the run did not end: " << (status ? status->text().toStdString() : std::string("no console"));
        if (modal)
            modal->close();
    });
    watchdog.start(15000);
    form->RunCommand(QStringLiteral("Print"));
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_FALSE(box.text.startsWith(Text(90000))) << box.text.toStdString();
    EXPECT_EQ(CurrentJob->PrintedCount, printed + 2);
    EXPECT_EQ(title, Text(89716));
    ASSERT_EQ(previews.size(), 2);
    for (const QImage &p : previews)
        EXPECT_FALSE(p.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The PDF documents a raw queue received, one after the other.
QList<QByteArray> PdfDocuments(const QByteArray &all)
{
    QList<QByteArray> out;
    for (qsizetype i = all.indexOf("%PDF-"); i >= 0; i = all.indexOf("%PDF-", i + 1)) {
        const qsizetype next = all.indexOf("%PDF-", i + 1);
        out << all.mid(i, next < 0 ? -1 : next - i);
    }
    return out;
}

// The two-colour print to a raw queue chosen in the panel's printer set-up,
// driven as a user drives it: the queue, a text drawn with the text tool,
// the range typed into the "Mark" tab and its own Print button.
class MarkerQueuePrint : public MarkerSetupView {
protected:
    PrivateCupsd cupsd;
    QString queueFile;

    void SetUp() override
    {
        MarkerSetupView::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        if (PrivateCupsd::CupsdProgram().isEmpty())
            GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
        QString error;
        ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
        const QString queue = QStringLiteral("marker");
        queueFile = cupsd.AddRawQueue(queue, &error);
        ASSERT_FALSE(queueFile.isEmpty()) << error.toStdString();
        printers.names << queue;
        // The queue chosen as the printer, then the two-colour print again.
        Button("LabelprinterButton")->click();
        bool chosen = false;
        OnModal<TLudexPrinterDlg>([&](TLudexPrinterDlg *d) {
            const int i = d->PrinterComboBox->findText(queue);
            chosen = i >= 0;
            d->PrinterComboBox->setCurrentIndex(i);
            d->OKButton->click();
        });
        form->RunCommand(QStringLiteral("PrinterSetup"));
        ASSERT_TRUE(chosen);
        ASSERT_EQ(CurrentJob->PrinterName, queue);
        Button("MarkerButton")->click();
        ASSERT_EQ(CurrentJob->OutputMode, OutputMode::Marker);
        // The step lists stay off: only the labels go to the queue.
        TMarkerGen2 &g = ProgramOptions->MarkerGen2;
        g.USESTEP1 = g.USESTEP2 = g.USESTEP3 = false;
        Marker->SpendMode = 0;
        DrawText(QStringLiteral("LAYOUT A"), 300, 400, 2800, 1600);
        TTextListGrid &list = TextList();
        list.SetSize(2, 4);
        for (int r = 1; r <= 3; ++r)
            list.SetCell(1, r, QStringLiteral("K%1").arg(r));
        TLSaveList() = list;
    }

    void TearDown() override
    {
        if (HasFailure() && !cupsd.Folder().isEmpty())
            std::cerr << "==== log of the private cupsd\n" << cupsd.Log().toStdString() << std::flush;
        MarkerSetupView::TearDown();
    }

    QAbstractButton *Button(const char *name) const
    {
        return qobject_cast<QAbstractButton *>(form->Component(QLatin1String(name)));
    }

    // A text drawn with the text tool from one corner (model units) to the other.
    void DrawText(const QString &text, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::FixedText, false);
        QTimer::singleShot(0, [text] {
            TTexteingabe &dialog = TexteingabeDialog();
            dialog.TextEingabeMemo->setPlainText(text);
            dialog.OKButton->click();
        });
        const auto px = [](std::int32_t x, std::int32_t y) {
            return QPoint(ModelToPixels(x) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY);
        };
        const QPoint from = px(x1, y1), to = px(x2, y2);
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, from.x(), from.y());
        tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, to.x(), to.y());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, to.x(), to.y());
        tools.ChooseTool(Tool::Mark, false);
    }

    // The range typed into the "Mark" tab and its Print button clicked; the
    // PDF documents the queue received for it.
    QList<QByteArray> PrintRange(int first, int last)
    {
        form->show();
        // The text list's pages, where the print panel lives, shown as the user shows them.
        if (auto *pages = qobject_cast<QWidget *>(form->Component(QStringLiteral("ListPageControl")));
            pages && !pages->isVisible())
            form->RunCommand(QStringLiteral("TextContents"));
        // Every tab on the way to the panel's Print button brought to the front.
        for (QWidget *w = Button("PrintOutputButton"); w && w->parentWidget(); w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget());
                tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        Button("PrintAreaButton")->click();
        for (const auto &[name, value] : {std::pair{"StartPrintValueEdit", first}, {"LastPrintValueEdit", last}}) {
            auto *edit = qobject_cast<QLineEdit *>(form->Component(QLatin1String(name)));
            if (!edit) {
                ADD_FAILURE() << name;
                return {};
            }
            edit->setFocus(Qt::MouseFocusReason);
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(value));
        }
        const qsizetype before = PrivateCupsd::ReadAllOutput(queueFile).size();
        auto *print = Button("PrintOutputButton");
        if (!print || !print->isVisible() || !print->isEnabled()) {
            ADD_FAILURE() << "no Print button to press";
            return {};
        }
        QTest::mouseClick(print, Qt::LeftButton);
        EXPECT_TRUE(cupsd.WaitUntilIdle());
        return PdfDocuments(PrivateCupsd::ReadAllOutput(queueFile).mid(before));
    }
};

// Output device "two-colour print", the job's printer a raw queue chosen
// in the panel's printer set-up, the range 1 to 3 typed into the "Mark"
// tab: its own Print button prints a label for each row, as the toolbar's
// Print does.
TEST_F(MarkerQueuePrint, ThePanelsPrintButtonPrintsEachRowsLabelOnTheQueue)
{
    const std::int32_t printed = CurrentJob->PrintedCount;
    notifier.clear();
    const QList<QByteArray> pages = PrintRange(1, 3);
    // Only the output's end is reported.
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_EQ(box.caption, Text(27702)) << box.text.toStdString();
    EXPECT_EQ(CurrentJob->PrintedCount, printed + 3);
    EXPECT_EQ(pages.size(), 3) << "a label a row";
    EXPECT_FALSE(PaintFlags.OutputRunning);
    EXPECT_TRUE(form->isEnabled());
}

// Dark pixels of a rendered page within a rectangle of millimetres.
int InkIn(const QImage &page, double pxPerMm, QRectF mm)
{
    const QRect r = QRectF(mm.x() * pxPerMm, mm.y() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm)
                        .toAlignedRect()
                        .intersected(page.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

// Each spooled page is the label, 60 mm across, with the base frame round
// its edge and the text inside it where the drawing surface shows it,
// wherever the label sits under the heads and however long the base is.
TEST_F(MarkerQueuePrint, EachSpooledPageIsTheLabelWithItsTextInsideTheFrame)
{
    struct Case {
        std::uint8_t posLabel;
        std::uint8_t baseMode;
        std::int32_t diameter;
        double lengthMm; // of the page
    };
    const Case cases[] = {
        {0, 1, 600, 20.0},
        {1, 1, 600, 20.0},
        {2, 1, 600, 20.0},
        // The base wrapped round a 10 mm cable: pi x 10 mm long.
        {1, 2, 1000, 31.42},
    };
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    constexpr double dpi = 254.0, pxPerMm = dpi / 25.4;
    for (const Case &c : cases) {
        const std::string name = "label place " + std::to_string(c.posLabel) + ", base " + std::to_string(c.baseMode);
        Marker->PosLabel = c.posLabel;
        Marker->BaseMode = c.baseMode;
        Marker->Diameter = c.diameter;
        Marker->DiameterControlMode = 0;
        const QList<QByteArray> pages = PrintRange(1, 3);
        ASSERT_EQ(pages.size(), 3) << name;
        for (int i = 0; i < pages.size(); ++i) {
            QString error;
            const QImage page = RenderPdfBytes(pages[i], 1, dpi, 0, &error);
            ASSERT_FALSE(page.isNull()) << name << ' ' << error.toStdString();
            if (!shots.isEmpty())
                page.save(QDir(shots).filePath(
                    QStringLiteral("marker-page-%1-%2-%3.png").arg(c.posLabel).arg(c.baseMode).arg(i + 1)));
            EXPECT_NEAR(page.width() / pxPerMm, 60.0, 0.2) << name;
            EXPECT_NEAR(page.height() / pxPerMm, c.lengthMm, 0.2) << name;
            const double w = page.width() / pxPerMm, h = page.height() / pxPerMm;
            // The frame: ink along every edge of the page.
            EXPECT_GT(InkIn(page, pxPerMm, {0, 0, 0.6, h}), 0) << name << " left edge";
            EXPECT_GT(InkIn(page, pxPerMm, {w - 0.6, 0, 0.6, h}), 0) << name << " right edge";
            EXPECT_GT(InkIn(page, pxPerMm, {0, 0, w, 0.6}), 0) << name << " top edge";
            EXPECT_GT(InkIn(page, pxPerMm, {0, h - 0.6, w, 0.6}), 0) << name << " bottom edge";
            // The text: ink where it was drawn (3..28 mm across, 4..16 mm
            // down), none elsewhere inside the frame.
            const QRectF inside(1.0, 1.0, w - 2.0, h - 2.0), text(2.0, 3.0, 27.0, 14.0);
            EXPECT_GT(InkIn(page, pxPerMm, text), 500) << name << " the text";
            EXPECT_EQ(InkIn(page, pxPerMm, inside) - InkIn(page, pxPerMm, text), 0) << name << " ink off the text";
        }
    }
}

} // namespace
} // namespace lx::test
