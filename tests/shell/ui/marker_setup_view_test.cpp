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
    bool opened = false;
    QTimer::singleShot(200, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    form->RunCommand(QStringLiteral("Print"));
    QTest::qWait(300);
    EXPECT_EQ(LengthMessages(), 1u);
    EXPECT_EQ(notifier.count(), 1u) << "nothing but the message";
    EXPECT_FALSE(opened) << "no window, not even the set-up";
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

// Output device "two-colour print", the job's printer a raw queue chosen
// in the panel's printer set-up, the range 1 to 3 typed into the "Mark"
// tab: its own Print button prints a label for each row, as the toolbar's
// Print does.
TEST_F(MarkerSetupView, ThePanelsPrintButtonPrintsEachRowsLabelOnTheQueue)
{
    PrivateCupsd cupsd;
    if (PrivateCupsd::CupsdProgram().isEmpty())
        GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
    QString error;
    ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
    const QString queue = QStringLiteral("marker");
    const QString queueFile = cupsd.AddRawQueue(queue, &error);
    ASSERT_FALSE(queueFile.isEmpty()) << error.toStdString();
    printers.names << queue;
    const auto button = [this](const char *name) {
        return qobject_cast<QAbstractButton *>(form->Component(QLatin1String(name)));
    };
    // The queue chosen as the printer, then the two-colour print again.
    button("LabelprinterButton")->click();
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
    button("MarkerButton")->click();
    ASSERT_EQ(CurrentJob->OutputMode, OutputMode::Marker);
    // The step lists stay off: only the labels go to the queue.
    TMarkerGen2 &g = ProgramOptions->MarkerGen2;
    g.USESTEP1 = g.USESTEP2 = g.USESTEP3 = false;
    Marker->SpendMode = 0;
    // A text in the label's left half, drawn with the text tool.
    {
        TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::FixedText, false);
        QTimer::singleShot(0, [] {
            TTexteingabe &dialog = TexteingabeDialog();
            dialog.TextEingabeMemo->setPlainText(QStringLiteral("LAYOUT A"));
            dialog.OKButton->click();
        });
        const auto px = [](std::int32_t x, std::int32_t y) {
            return QPoint(ModelToPixels(x) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY);
        };
        const QPoint from = px(300, 400), to = px(2800, 1600);
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, from.x(), from.y());
        tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, to.x(), to.y());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, to.x(), to.y());
        tools.ChooseTool(Tool::Mark, false);
    }
    TTextListGrid &list = TextList();
    list.SetSize(2, 4);
    for (int r = 1; r <= 3; ++r)
        list.SetCell(1, r, QStringLiteral("K%1").arg(r));
    TLSaveList() = list;
    // The "Mark" tab, the range typed into it as a user types it.
    form->show();
    // The text list's pages, where the print panel lives, shown as the user shows them.
    if (auto *pages = qobject_cast<QWidget *>(form->Component(QStringLiteral("ListPageControl"))); pages && !pages->isVisible())
        form->RunCommand(QStringLiteral("TextContents"));
    // Every tab on the way to the panel's Print button brought to the front.
    for (QWidget *w = button("PrintOutputButton"); w && w->parentWidget(); w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()); tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    button("PrintAreaButton")->click();
    for (const auto &[name, value] : {std::pair{"StartPrintValueEdit", "1"}, {"LastPrintValueEdit", "3"}}) {
        auto *edit = qobject_cast<QLineEdit *>(form->Component(QLatin1String(name)));
        ASSERT_TRUE(edit);
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(value));
    }
    const std::int32_t printed = CurrentJob->PrintedCount;
    notifier.clear();
    auto *print = button("PrintOutputButton");
    ASSERT_TRUE(print && print->isVisible() && print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_TRUE(cupsd.WaitUntilIdle());
    // Only the output's end is reported.
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_EQ(box.caption, Text(27702)) << box.text.toStdString();
    EXPECT_EQ(CurrentJob->PrintedCount, printed + 3);
    const QList<QByteArray> pages = PdfDocuments(PrivateCupsd::ReadAllOutput(queueFile));
    EXPECT_EQ(pages.size(), 3) << "a label a row";
    EXPECT_FALSE(PaintFlags.OutputRunning);
    EXPECT_TRUE(form->isEnabled());
}

} // namespace
} // namespace lx::test
