// "2 - Farben Druck / Rolam" opened as the output set-up opens it: the
// marker's values in, the dialog run with a picture of the job, the values
// back on OK and nothing on "Abbrechen"; the test console against a server
// of the test. With LUDEX_SHOT_DIR set, each tab is saved there as a picture.
#include "printers/marker_setup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "settings/dialog_controls_widget.h"
#include "settings/marker_settings.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "support/hostile_files.h"
#include "support/scripted_notifier.h"
#include "loopback_flood.h"

namespace lx::test {
namespace {

// Fixture for the dialog tests. The parameter is the program language, so a test added here runs
// once per language in the suite at the end. Tests set options and marker first, then call Run
// with the work to do on the open dialog. Lengths in the records are hundredths of a millimetre,
// while the fields show millimetres: 65 typed becomes 6500 stored.
class MarkerSetupDialogTest : public ::testing::TestWithParam<int> {
protected:
    TLanguagePropertyDialog store;
    QTemporaryDir root;
    std::unique_ptr<TProgramOption> options;
    // Collects the message boxes the dialog raises, so a test can count them and read the last
    // text instead of being blocked by a window.
    ScriptedNotifier boxes;
    // The caller's marker. It lives across several Run calls in one test, so what one OK stored is
    // what the next opening loads.
    TMarker marker;
    // The caller's copy of the settings record. Run refreshes it from the options, so changes made
    // to the options between two runs reach the dialog.
    TMarkerGen2 local;
    std::unique_ptr<TMarkerSetup2Dlg> dialog;
    QImage picture;

    void SetUp() override
    {
        // The language is chosen before the dialog is built from the same store, because tests
        // compare the dialog's captions with texts of that store.
        UseProgramLanguage(store, GetParam());
        options = std::make_unique<TProgramOption>();
        options->MarkerGen2 = DefaultMarkerGen2();
        // The global points at the fixture's own options. It is set before LoadFromOptions, which
        // takes no argument and so depends on what is already in place.
        ProgramOptions = options.get();
        CurrentJob = std::make_unique<TBMJob>();
        CurrentJob->PrinterName = QStringLiteral("Etiketten");
        // Starts as false so that the cancel test can tell that the dialog itself set it.
        OutputState().OutputCancelled = false;
        marker.LoadFromOptions();
        // A label of 50 mm by 10 mm. The length of 10 mm is what the copy counts in the tests are
        // worked out from.
        marker.LabelWidth = 5000;
        marker.LabelLength = 1000;
        marker.Diameter = 1000; // pi x 10 mm: 3142 with base mode 2
        marker.BaseMode = 2;
        marker.TextCopies = 1;
        marker.CoverFactor = 1;
        // Plain blue, with no red in it, so red pixels found later in the preview must have been
        // drawn by the dialog.
        picture = QImage(100, 40, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        dialog = std::make_unique<TMarkerSetup2Dlg>(store);
    }
    void TearDown() override
    {
        // The dialog goes first, while the job and the options still exist. The options object
        // itself outlives this method as a fixture member, but the global is cleared here so that
        // it does not dangle once the fixture is gone.
        dialog.reset();
        CurrentJob.reset();
        ProgramOptions = nullptr;
        OutputState().OutputCancelled = false;
    }
    // A transport on this machine that the set-up points at; peer is its end
    // of the console's connection once that comes.
    void ListenAsTransport(QTcpServer &server, QTcpSocket *&peer)
    {
        // No port is given, so the system picks a free one, which is read back below. A failed
        // ASSERT leaves just this helper, so callers check HasFatalFailure afterwards.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        // Both arguments are captured by reference and must outlive the connection. The accepted
        // socket is a child of the server and is deleted with it, so peer must not be used after
        // that.
        QObject::connect(&server, &QTcpServer::newConnection, [&server, &peer] { peer = server.nextPendingConnection(); });
        options->MarkerGen2.LANROLAMIP = QStringLiteral("127.0.0.1");
        options->MarkerGen2.LANROLAMPORT = server.serverPort();
    }
    // The output set-up's order: the record and the marker in, Execute; act
    // works on the open dialog and closes it.
    bool Run(std::function<void()> act)
    {
        // A copy, not a reference: what OK stores lands in local, and options->MarkerGen2 stays as
        // the test set it, which lets the tests prove that the dialog leaves it alone.
        local = options->MarkerGen2;
        dialog->LoadMarkerGen2(local);
        dialog->LoadFromMarker(marker);
        // Queued before Execute blocks. The timer can fire once Execute runs its event loop, so
        // act finds the dialog open.
        QTimer::singleShot(0, dialog.get(), [this, act] {
            act();
            // An ASSERT that fails inside act returns from the lambda alone and skips the closing
            // click. Without the reject here Execute would go on waiting and the test run would
            // hang.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->reject();
            }
        });
        const bool ok = dialog->Execute(picture);
        if (ok) {
            // The values are fetched after OK only. After a cancel marker and local keep what they
            // had before the dialog opened.
            dialog->StoreToMarker(marker);
            dialog->StoreMarkerGen2(local);
        }
        return ok;
    }
    // Does nothing unless LUDEX_SHOT_DIR is set. The language is part of the name, as in
    // marker-setup-options-de.png, so the runs of one test do not overwrite each other's pictures.
    void Shot(const char *name) const
    {
        const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!shots.isEmpty())
            dialog->grab().save(QDir(shots).filePath(
                QStringLiteral("marker-setup-%1-%2.png").arg(QLatin1String(name), GetParam() == GermanLanguage ? "de" : "en")));
    }
};

TEST_P(MarkerSetupDialogTest, RolamIsOffForALabelLongerThanItTakes)
{
    // The limit is 25 mm and the label below 30 mm, so the box must be disabled and unchecked
    // although the marker comes in with UseRolam set.
    options->MarkerGen2.MAXLABELENGTH = 2500;
    marker.BaseMode = 1;
    marker.LabelLength = 3000;
    marker.UseRolam = true;
    const bool ok = Run([this] {
        EXPECT_FALSE(dialog->UseRolamCheckBox->isEnabled());
        EXPECT_FALSE(dialog->UseRolamCheckBox->isChecked());
        dialog->OKButton->click();
    });
    ASSERT_TRUE(ok);
    // The forced-off box is read back like a user's choice: OK clears the flag in the marker and
    // in the settings record.
    EXPECT_FALSE(marker.UseRolam);
    EXPECT_FALSE(local.USEROLAM);

    options->MarkerGen2.MAXLABELENGTH = 3000; // exactly as long: allowed
    // Has to be set again, because the OK of the first run wrote false into the marker.
    marker.UseRolam = true;
    Run([this] {
        EXPECT_TRUE(dialog->UseRolamCheckBox->isEnabled());
        EXPECT_TRUE(dialog->UseRolamCheckBox->isChecked());
        dialog->OKButton->click();
    });
    EXPECT_TRUE(marker.UseRolam);
}

TEST_P(MarkerSetupDialogTest, CopiesAreLoweredToWhatFitsAndTheCoverFactorStaysUntilReadBack)
{
    marker.CoverFactor = 1.25; // only a file holds this
    // The circumference is 9.42 mm against a label of 10 mm, so by division no copy would fit. The
    // dialog still offers one.
    marker.Diameter = 300;     // pi x 3 mm is shorter than the label: one copy fits
    Run([this] {
        // The list has no entry for 1.25 and shows its first one. The private marker keeps the
        // loaded value, because the list is not read until ReadControls runs.
        EXPECT_EQ(dialog->PrivateMarker().CoverFactor, 1.25);
        EXPECT_EQ(dialog->CoverFactorComboBox->currentIndex(), 0);
        EXPECT_TRUE(dialog->MaxCopiesLabel->text().endsWith(QStringLiteral(" 1 )"))) << dialog->MaxCopiesLabel->text().toStdString();
        // 10 mm: pi x 10 mm = 31.42 mm take three labels of 10 mm.
        dialog->DiameterComboBox->setCurrentIndex(10);
        // Five is more than the sleeve takes. ReadControls lowers it to the whole labels in 31.42
        // mm, which is 3, and writes that back into the field.
        dialog->NoOfTextCopiesEdit->setText(QStringLiteral("5"));
        // Entry 2 stands for the factor 1.5. From the next ReadControls on it replaces the 1.25 of
        // the private marker.
        dialog->CoverFactorComboBox->setCurrentIndex(2);
        EXPECT_TRUE(dialog->ReadControls(true));
        EXPECT_EQ(dialog->NoOfTextCopiesEdit->text(), QStringLiteral("3"));
        EXPECT_TRUE(dialog->MaxCopiesLabel->text().endsWith(QStringLiteral(" 3 )")));
        EXPECT_EQ(dialog->PrivateMarker().CoverFactor, 1.5);
        dialog->OKButton->click();
    });
    EXPECT_EQ(marker.TextCopies, 3);
    EXPECT_EQ(marker.Diameter, 1000);
    EXPECT_EQ(marker.CoverFactor, 1.5);
    // The settings record gets the lowered count as well, not the 5 that was typed.
    EXPECT_EQ(local.NOOFTEXCOPIES, 3);
    EXPECT_EQ(local.COVERLENGTHFACTOR, 1.5);
}

TEST_P(MarkerSetupDialogTest, FeedAndReturnValuesOnlyFromTheirCommandLines)
{
    // The digits differ in scale between the two lists: 0006450 in the feed line is 64.50 mm, in
    // hundredths, while 267 in the return line is 26.7 mm, in tenths. The second case has lines
    // without such values, the third has no lines at all.
    const struct {
        QStringList ls2, ls3;
        double feed, back; // 0: none shown
    } cases[] = {
        {{"FCCL--r0006450-", "FE----r--------"}, {"FCCGAAr267-----"}, 64.5, 26.7},
        {{"FE----r--------"}, {"BM[1]"}, 0, 0},
        {{}, {}, 0, 0},
    };
    // An empty field counts as 0, matching the table. Text that is there but cannot be read gives
    // -1, which no case expects, so it fails instead of passing as empty.
    const auto shown = [](const QLineEdit *e) { return e->text().isEmpty() ? 0.0 : ReadFloatText(e->text()).value_or(-1); };
    for (const auto &c : cases) {
        options->MarkerGen2.LS2 = c.ls2;
        options->MarkerGen2.LS3 = c.ls3;
        Run([&] {
            EXPECT_DOUBLE_EQ(shown(dialog->RolamPrinterSpendOffsetEdit), c.feed);
            EXPECT_DOUBLE_EQ(shown(dialog->RolamPrinterRetreatEdit), c.back);
            // The memo shows the step lines unchanged, one per row, whether or not a feed value
            // was found in them.
            EXPECT_EQ(dialog->Step2Memo->toPlainText(), c.ls2.join(u'\n'));
            dialog->reject();
        });
    }
}

TEST_P(MarkerSetupDialogTest, OkGivesTheValuesBackAndCancelChangesNothing)
{
    // This test does not edit the port on the dialog. The value has to come through loading and
    // storing untouched.
    options->MarkerGen2.COMPORT = 3;
    options->MarkerGen2.DiameterSets[0].SPENDOFFSET = 111; // set 1: not the dialog's
    const bool ok = Run([this] {
        dialog->PrinterHeadSizeEdit->setText(QStringLiteral("65"));
        dialog->PosLabelComboBox->setCurrentIndex(2);
        dialog->IPEdit->setText(QStringLiteral("10.0.0.7"));
        // Each line of the memo becomes one entry of the list, so this text must come back as two
        // strings.
        dialog->Step1Memo->setPlainText(QStringLiteral("FBAA--r1\nFBC---r"));
        // The grid's rows start at 3 mm, so 10 mm is row 7, while DiameterSets starts at 1 mm and
        // holds it at index 9. The 70 typed here is therefore expected as 7000 in DiameterSets[9].
        dialog->RolamDiameterOptionsGrid->item(10 - 3, 1)->setText(QStringLiteral("70"));
        dialog->OKButton->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_FALSE(OutputState().OutputCancelled);
    EXPECT_EQ(marker.HeadSize, 6500);
    EXPECT_EQ(marker.PosLabel, 2);
    EXPECT_EQ(local.HEADSIZE, 6500);
    EXPECT_EQ(local.POSLABEL, 2);
    EXPECT_EQ(local.LANROLAMIP, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(local.LS1, (QStringList{QStringLiteral("FBAA--r1"), QStringLiteral("FBC---r")}));
    EXPECT_EQ(local.DiameterSets[9].SPENDOFFSET, 7000);
    // Index 0 is below the grid's first row, so storing the grid must leave it as it was.
    EXPECT_EQ(local.DiameterSets[0].SPENDOFFSET, 111);
    EXPECT_EQ(local.COMPORT, 3);

    // Taken after the successful OK, so the cancelled run is compared with the values that OK
    // stored and not with the ones from SetUp.
    const TMarker before = marker;
    const TMarkerGen2 optionsBefore = options->MarkerGen2;
    const bool cancelledOk = Run([this] {
        dialog->PrinterHeadSizeEdit->setText(QStringLiteral("20"));
        // Moves the 20 into the dialog's private marker before the cancel. Otherwise the test
        // would show merely that unread text is dropped, not that values already taken are.
        dialog->ReadControls(true);
        dialog->CancelButton->click();
    });
    EXPECT_FALSE(cancelledOk);
    EXPECT_TRUE(OutputState().OutputCancelled);
    // Compares the encoded block, so a change in any field that goes into it would show, not just
    // one in the head size.
    EXPECT_EQ(marker.EncodeBlock2(), before.EncodeBlock2());
    EXPECT_EQ(options->MarkerGen2, optionsBefore);
}

TEST_P(MarkerSetupDialogTest, AFieldWithoutANumberIsNamedAndNothingIsTaken)
{
    const bool ok = Run([this] {
        // A valid entry next to the bad one. It must not be taken either: the private head size is
        // compared further down and has to be the old one.
        dialog->PrinterHeadSizeEdit->setText(QStringLiteral("65"));
        dialog->DistanceYPrinterHeadsEdit->setText(QStringLiteral("zwölf"));
        dialog->OKButton->click();
        EXPECT_TRUE(dialog->isVisible());
        // An ASSERT because the next lines read the last box, which needs one to be there.
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_TRUE(boxes.last().text.contains(FieldNameOf(dialog->DistanceYPrinterHeadsEdit)))
            << boxes.last().text.toStdString();
        // Gives the check above its worth: every text contains an empty string, so a field without
        // a name would pass there.
        EXPECT_FALSE(FieldNameOf(dialog->DistanceYPrinterHeadsEdit).isEmpty());
        EXPECT_EQ(dialog->PrivateMarker().HeadSize, marker.HeadSize);
        dialog->CancelButton->click();
    });
    EXPECT_FALSE(ok);
}

TEST_P(MarkerSetupDialogTest, BaseModesAboveTwoShowAsOneAndTwoOnlyForMarkers)
{
    // Pairs of stored mode and list index shown. A stored 7 shows as entry 1, while 2 and 0 show
    // as themselves.
    for (const auto &[stored, shown] : {std::pair{7, 1}, {2, 2}, {0, 0}}) {
        marker.BaseMode = std::uint8_t(stored);
        Run([&] {
            EXPECT_EQ(dialog->PrintRolamBaseModeComboBox->currentIndex(), shown) << stored;
            // Qt gives -1 when nothing is selected, so this asks that the label list has some
            // entry chosen for every stored mode.
            EXPECT_GE(dialog->PrintLabelBaseModeComboBox->currentIndex(), 0);
            dialog->reject();
        });
    }
}

TEST_P(MarkerSetupDialogTest, AConfigurationThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    // A folder already stands under the name to be written, so opening it as a file fails on any
    // platform and without touching access rights.
    const QString folder = root.filePath(QStringLiteral("ist-ein-ordner.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const TMarkerGen2 optionsBefore = options->MarkerGen2;
    // Replaces the file dialog. The path is captured by reference, so the variable has to live
    // until Run returns.
    dialog->AskSaveFile = [&](const QString &) { return folder; };
    Run([this] {
        dialog->PrinterHeadSizeEdit->setText(QStringLiteral("65"));
        dialog->SaveConfigButtonClick();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_TRUE(boxes.last().text.startsWith(store.GetText(88626)));
        dialog->reject();
    });
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Saving to a file is separate from OK: neither the failed attempt nor the edit before it may
    // reach the options.
    EXPECT_EQ(options->MarkerGen2, optionsBefore);

    // A file that can be written holds the values and reads back.
    const QString file = root.filePath(QStringLiteral("konfig.ini"));
    dialog->AskSaveFile = [&](const QString &) { return file; };
    Run([this] {
        dialog->PrinterHeadSizeEdit->setText(QStringLiteral("66"));
        dialog->SaveConfigButtonClick();
        // Rejected on purpose. The file must hold the 66 typed into the field even though the
        // dialog is cancelled afterwards.
        dialog->reject();
    });
    // Reading starts from the defaults and not from a dialog's record, so the 6600 checked below
    // has to come from the file.
    TMarkerGen2 read = DefaultMarkerGen2();
    ReadMarkerGen2Settings(file, read);
    EXPECT_EQ(read.HEADSIZE, 6600);
}

TEST_P(MarkerSetupDialogTest, TheConsoleTalksToTheTransport)
{
    QTcpServer server;
    QTcpSocket *peer = nullptr;
    ListenAsTransport(server, peer);
    ASSERT_FALSE(HasFatalFailure());
    dialog->ExpertMode = true;
    Run([&] {
        const QString log0 = dialog->Memo1->toPlainText();
        dialog->ConnectButton->click();
        // Client and server live in the same thread. qWaitFor keeps the event loop turning, and
        // without that neither side would see the connection.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Memo1->toPlainText().contains(QStringLiteral("CLIENT CONNECTED!")); }, kWaitMs));
        // An ASSERT, since peer is dereferenced from here on. It is set by the newConnection
        // handler, which may run later than the client's own notice.
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer != nullptr; }, kWaitMs));
        dialog->SendCMDEdit->setText(QStringLiteral("$01HAST--r$17"));
        dialog->SendButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer->canReadLine(); }, kWaitMs));
        // The console sends the text as typed, with $01 and $17 as plain characters, and adds CR
        // LF. readLine keeps the line end, so it is part of the comparison.
        EXPECT_EQ(peer->readLine(), QByteArray("$01HAST--r$17\r\n"));
        peer->write("READY\r\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Memo1->toPlainText().contains(QStringLiteral("SERVER READY")); }, kWaitMs));
        dialog->DisconnectButton->click();
        // The log must end right after the exclamation mark. A hang-up by the other side adds a
        // reason behind the same words, as the next test shows.
        EXPECT_TRUE(dialog->Memo1->toPlainText().endsWith(QStringLiteral("CLIENT DISCONNECTED!")))
            << "closed by the console, not by the transport";
        EXPECT_FALSE(dialog->SendButton->isEnabled());

        // A port nobody listens on.
        const quint16 port = server.serverPort();
        server.close();
        // The port goes into the field, not into the options, so this also shows that the console
        // connects to what the dialog currently displays.
        dialog->PortEdit->setText(QString::number(port));
        dialog->ConnectButton->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return dialog->Memo1->toPlainText().contains(QStringLiteral("CLIENT CONNECTION ERROR! ")); }, kWaitMs));
        dialog->reject();
    });
}

// A transport that answers and hangs up: the answer, then the hang-up in
// the log, and the buttons that need a connection are off again.
TEST_P(MarkerSetupDialogTest, TheConsoleSaysWhenTheTransportHangsUp)
{
    QTcpServer server;
    QTcpSocket *peer = nullptr;
    ListenAsTransport(server, peer);
    ASSERT_FALSE(HasFatalFailure());
    // The whole line expected in the log: the fixed words, then the language's text with the
    // address and port filled in.
    const QString hangUp = QStringLiteral("CLIENT DISCONNECTED! ")
                           + store.GetText(99840).arg(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
    dialog->ExpertMode = true;
    Run([&] {
        EXPECT_FALSE(dialog->SendButton->isEnabled());
        EXPECT_FALSE(dialog->DisconnectButton->isEnabled());
        dialog->ConnectButton->click();
        // Two separate events: the server accepting, and the client learning that it is connected.
        // The buttons are checked after both.
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer != nullptr && dialog->SendButton->isEnabled(); }, kWaitMs));
        EXPECT_TRUE(dialog->DisconnectButton->isEnabled());
        dialog->SendButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer->canReadLine(); }, kWaitMs));
        // The answer, and an unfinished line, just before the close.
        peer->write("RY\r\nPART");
        peer->flush();
        // Closes once the pending bytes are written, so the unfinished PART still arrives before
        // the end of the connection.
        peer->disconnectFromHost();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Memo1->toPlainText().contains(hangUp); }, kWaitMs))
            << dialog->Memo1->toPlainText().toStdString();
        // Checks the order as well: the rest without a line end is logged as its own line, and
        // before the hang-up, not lost or put behind it.
        EXPECT_TRUE(dialog->Memo1->toPlainText().endsWith(QStringLiteral("SERVER RY\nSERVER PART\n") + hangUp))
            << dialog->Memo1->toPlainText().toStdString();
        EXPECT_FALSE(dialog->SendButton->isEnabled());
        EXPECT_FALSE(dialog->DisconnectButton->isEnabled());
        EXPECT_TRUE(dialog->ConnectButton->isEnabled());
        dialog->reject();
    });
}

TEST_P(MarkerSetupDialogTest, FiveTabsInTheExpertMode)
{
    options->MarkerGen2.LS1 = QStringList{QStringLiteral("FBAA--r1")};
    options->MarkerGen2.LS2 = QStringList{QStringLiteral("FCCL--r0004850-"), QStringLiteral("FE----r--------")};
    options->MarkerGen2.LS3 = QStringList{QStringLiteral("FCCGAAr000-----")};
    // Several copies give the preview several frames, which makes enough red for the count below.
    marker.TextCopies = 3;
    Run([this] {
        const QTabWidget *tabs = dialog->Tabs;
        // ExpertMode is not set here, so the further tabs start hidden. The click on
        // PropertiesButton below is what brings them out.
        EXPECT_FALSE(tabs->isTabVisible(1));
        EXPECT_EQ(dialog->windowTitle(), store.GetText(88550));
        EXPECT_EQ(dialog->CurrentPrinterLabel->text(), store.GetText(88582) + QStringLiteral("Etiketten"));
        // The preview shows the label white with red frames around the copies.
        const QImage preview = dialog->MarkerImage->pixmap().toImage();
        // Counts pure red pixels. The threshold of 50 does not fix the exact drawing, it just
        // rules out a preview without frames.
        int red = 0;
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x)
                red += preview.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        EXPECT_GT(red, 50);
        Shot("options");
        dialog->PropertiesButton->click();
        // Names for the pictures, in tab order. The first tab was saved above already, so the loop
        // starts at 1.
        const char *names[] = {"options", "print-parameters", "parameters", "intern", "rolam-ip"};
        for (int i = 1; i < 5; ++i) {
            EXPECT_TRUE(tabs->isTabVisible(i));
            dialog->Tabs->setCurrentIndex(i);
            EXPECT_FALSE(tabs->tabText(i).isEmpty());
            Shot(names[i]);
        }
        dialog->reject();
    });
}

// A field is taken when Tab leaves it, as on Enter: the lengths, the
// preview and what OK stores follow what was typed.
TEST_P(MarkerSetupDialogTest, TabTakesWhatWasTypedIntoAField)
{
    struct Case {
        const char *name;
        // Pointers to members let one table name both the edit field of the dialog and the marker
        // field it feeds. To add a field, add a row with the typed text and the stored hundredths,
        // such as 7.5 and 750.
        QLineEdit *TMarkerSetup2Dlg::*edit;
        QString typed;
        std::int32_t TMarker::*field;
        std::int32_t stored;
    };
    const Case cases[] = {
        {"print start", &TMarkerSetup2Dlg::PrinterOffSetEdit, QStringLiteral("30"), &TMarker::PrinterOffset, 3000},
        {"overlap", &TMarkerSetup2Dlg::ExtraCoverLengthFactorEdit, QStringLiteral("7.5"), &TMarker::ExtraCoverLength, 750},
        {"head size", &TMarkerSetup2Dlg::PrinterHeadSizeEdit, QStringLiteral("65"), &TMarker::HeadSize, 6500},
    };
    dialog->ExpertMode = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = c.typed;
        // Filled inside the dialog but compared after Run, so they are declared outside the
        // lambda.
        QString totalBefore, totalAfter;
        QImage previewBefore, previewAfter;
        std::int32_t privateAfter = 0;
        const bool ok = Run([&] {
            QLineEdit *edit = dialog.get()->*c.edit;
            // A field on a tab that is not showing cannot take the focus, so its tab is brought to
            // the front first. The head size is on a different tab from the other two.
            dialog->Tabs->setCurrentWidget(edit == dialog->PrinterHeadSizeEdit ? dialog->PrintParameterTab
                                                                                : dialog->OptionsTab);
            dialog->activateWindow();
            // Keyboard focus belongs to the active window. Without this wait the Tab key might not
            // move the focus and the field would not be left.
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
            totalBefore = dialog->CompleteLengthLabel->text();
            previewBefore = dialog->MarkerImage->pixmap().toImage();
            edit->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), edit) << "the field is left";
            // Read after Tab and before OK, so a change here is due to leaving the field and not
            // to the reading done by OK.
            totalAfter = dialog->CompleteLengthLabel->text();
            previewAfter = dialog->MarkerImage->pixmap().toImage();
            privateAfter = dialog->PrivateMarker().*c.field;
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        });
        ASSERT_TRUE(ok);
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_EQ(privateAfter, c.stored) << "taken when the field is left";
        EXPECT_EQ(marker.*c.field, c.stored) << "OK stores what was typed";
        // The head size is left out of this comparison of length and preview. The print start and
        // the overlap must change both.
        if (c.field != &TMarker::HeadSize) {
            // The sleeve's length and its schematic follow at once.
            EXPECT_NE(totalAfter, totalBefore);
            EXPECT_NE(previewAfter, previewBefore);
        }
    }
    // Run resets local from the options each time, yet the values of earlier cases are still here:
    // the marker kept them, was loaded again by the later runs and fed them back into the record.
    EXPECT_EQ(local.PRINTEROFFSET, 3000);
    EXPECT_EQ(local.EXTRACOVERLENGTH, 750);
    EXPECT_EQ(local.HEADSIZE, 6500);
}

// A print start below 0 or no number at all is refused when the field is
// left, the focus stays in it and OK stores nothing.
TEST_P(MarkerSetupDialogTest, APrintStartBelowZeroOrNoNumberIsRefused)
{
    // A valid 12 mm to start from, so that a refused entry can be told from one stored as 0.
    marker.PrinterOffset = 1200;
    const struct {
        QString typed;
        // The number of the expected text: 97126 for a number outside the bounds, 97125 for text
        // that is no number.
        int message;
    } cases[] = {{QStringLiteral("-50"), 97126}, {QStringLiteral("abc"), 97125}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The box of the previous case would otherwise still be counted, and the check for exactly
        // one would fail.
        boxes.clear();
        const bool ok = Run([&] {
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
            QLineEdit *edit = dialog->PrinterOffSetEdit;
            edit->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClicks(edit, c.typed);
            QTest::keyClick(edit, Qt::Key_Tab);
            ASSERT_EQ(boxes.count(), 1u);
            // The field named, with the bounds from 0 on for a number out of range.
            const QString expected =
                c.message == 97125
                    ? store.GetText(97125).arg(FieldNameOf(edit))
                    : store.GetText(97126).arg(FieldNameOf(edit), FormatFloat(QStringLiteral("0.00"), 0),
                                               FormatFloat(QStringLiteral("0.00"), MaxModelUnits / 100));
            EXPECT_EQ(boxes.last().text, expected);
            EXPECT_EQ(QApplication::focusWidget(), edit) << "the focus stays in the field";
            EXPECT_EQ(dialog->PrivateMarker().PrinterOffset, 1200);
            // The bad text is still in the field, so OK reads it again and has to refuse. The
            // reject afterwards is what ends the dialog.
            QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible()) << "OK is refused as well";
            dialog->reject();
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(marker.PrinterOffset, 1200);
    }
}

// "Konfiguration laden" gives a step list only to the private copy's empty
// ones: a list it holds stays, an empty one takes what its memo shows.
TEST_P(MarkerSetupDialogTest, LoadingAConfigurationFillsOnlyEmptyStepLists)
{
    const QString file = root.filePath(QStringLiteral("geladen.ini"));
    TMarkerGen2 saved = DefaultMarkerGen2();
    // The file has an entry for each list, different from the held and the typed ones, so any list
    // taken from it would show at once.
    saved.LS1 = QStringList{QStringLiteral("F1")};
    saved.LS2 = QStringList{QStringLiteral("F2")};
    saved.LS3 = QStringList{QStringLiteral("F3")};
    saved.HEADSIZE = 4321;
    WriteMarkerGen2Settings(file, saved);
    options->MarkerGen2.LS1 = QStringList{QStringLiteral("A1")};
    options->MarkerGen2.LS2 = QStringList{};
    options->MarkerGen2.LS3 = QStringList{QStringLiteral("C1"), QStringLiteral("C2")};
    dialog->AskOpenFile = [&](const QString &) { return file; };
    dialog->ExpertMode = true;
    Run([this] {
        dialog->Step1Memo->setPlainText(QStringLiteral("typed into 1"));
        dialog->Step2Memo->setPlainText(QStringLiteral("typed into 2"));
        dialog->LoadConfigButton->click();
        const TMarkerGen2 &p = dialog->PrivateSettings();
        EXPECT_EQ(p.LS1, QStringList{QStringLiteral("A1")});
        EXPECT_EQ(p.LS2, QStringList{QStringLiteral("typed into 2")});
        EXPECT_EQ(p.LS3, (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
        // The held list comes back into the memo and the typed text is dropped, while memo 2 keeps
        // its text because list 2 was empty.
        EXPECT_EQ(dialog->Step1Memo->toPlainText(), QStringLiteral("A1"));
        EXPECT_EQ(dialog->Step2Memo->toPlainText(), QStringLiteral("typed into 2"));
        EXPECT_EQ(dialog->PrivateMarker().HeadSize, 4321) << "the marker takes the file's values";
        dialog->reject();
    });
}

// A configuration file that is no file to read (a pipe, a link to
// /dev/zero, a huge sparse file, a folder) is refused within a second with
// a message naming it; the settings and the marker stay as they were.
TEST_P(MarkerSetupDialogTest, LoadingAConfigurationThatIsNoFileChangesNothing)
{
    options->MarkerGen2.HEADSIZE = 4242;
    options->MarkerGen2.LS1 = QStringList{QStringLiteral("A1")};
    dialog->ExpertMode = true;
    // The three hostile kinds, then a folder.
    for (std::size_t i = 0; i <= std::size(kHostileCases); ++i) {
        // The loop runs one past the end of the table, and that extra turn is the folder. The
        // table must not be indexed then, which is why the name below is chosen by this flag.
        const bool folder = i == std::size(kHostileCases);
        const char *name = folder ? "folder" : kHostileCases[i].name;
        SCOPED_TRACE(name);
        const QString file = root.filePath(QStringLiteral("%1.ini").arg(QLatin1String(name)));
        // Keeps the hostile file alive for the whole turn, including the Run below. In the folder
        // turn it stays empty.
        std::optional<HostileFile> hostile;
        if (folder)
            ASSERT_TRUE(QDir().mkpath(file));
        else
            ASSERT_TRUE(hostile.emplace(file, kHostileCases[i].kind).Made());
        dialog->AskOpenFile = [&](const QString &) { return file; };
        boxes.clear();
        Run([&] {
            // Taken from the open dialog just before the load, so the later comparison shows what
            // the load did and nothing else.
            const int shownHead = dialog->PrivateMarker().HeadSize;
            QElapsedTimer clock;
            clock.start();
            dialog->LoadConfigButton->click();
            EXPECT_LT(clock.elapsed(), kAtOnceMs);
            boxes.expectOneNaming(file);
            EXPECT_EQ(dialog->PrivateMarker().HeadSize, shownHead);
            dialog->reject();
        });
        EXPECT_EQ(options->MarkerGen2.HEADSIZE, 4242);
        EXPECT_EQ(options->MarkerGen2.LS1, QStringList{QStringLiteral("A1")});
    }
}

// A transport that floods the test console with short lines, or sends
// bytes without a line end, neither stalls the window nor fills the memory
// or the log; Cancel closes the set-up while it still sends.
TEST_P(MarkerSetupDialogTest, TheConsoleStaysResponsiveAndBoundedAgainstAFloodingPeer)
{
    if (GetParam() != 0)
        GTEST_SKIP() << "one language is enough";
    const struct {
        const char *name;
        QByteArray chunk;
    } cases[] = {
        {"short lines", QByteArrayLiteral("ok 0123\r\n")},
        {"no line end", QByteArray(64 * 1024, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Until the console closes it, FloodPeerMs at most; Cancel ends it
        // long before.
        LoopbackFlood peer(c.chunk);
        ASSERT_NE(peer.Port(), 0);
        options->MarkerGen2.LANROLAMIP = QStringLiteral("127.0.0.1");
        options->MarkerGen2.LANROLAMPORT = peer.Port();
        dialog->ExpertMode = true;
        // Measurements made while the dialog is open. They are kept outside the lambda because the
        // checks run after Run has returned.
        qint64 gap = 0, growth = 0, cancelMs = -1, sentAtCancel = 0, readAtCancel = 0;
        int blocks = 0;
        QString lastLine;
        bool stillSending = false;
        QElapsedTimer clock;
        const bool ok = Run([&] {
            dialog->Tabs->setCurrentWidget(dialog->RolamIpTab);
            // Watches the event loop from here until Stop: its longest gap shows how long the
            // window did not answer, and its growth figure the memory taken meanwhile.
            LoopProbe probe;
            dialog->ConnectButton->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return peer.Connected(); }, kWaitMs));
            // Seconds and MiB of flood.
            QEventLoop flood;
            // Ends the nested loop below once enough has been sent. That loop keeps the dialog and
            // the console working during the flood.
            AfterFlood(peer, [&] { flood.quit(); });
            flood.exec();
            probe.Stop();
            gap = probe.LongestGapMs();
            growth = probe.MostGrowthBytes();
            blocks = dialog->Memo1->document()->blockCount();
            lastLine = dialog->Memo1->document()->lastBlock().text();
            // State of the peer and the log is taken before Cancel, because closing the console
            // ends the sending.
            stillSending = peer.Sending();
            sentAtCancel = peer.Sent();
            readAtCancel = peer.ReadByClient();
            // Started just before the click and read after Run, so the time covers the click, the
            // closing and the return from Execute.
            clock.start();
            QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
        });
        cancelMs = clock.elapsed();
        EXPECT_FALSE(ok);
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.Finished(); }, kWaitMs)) << "the peer sees the console close";
        std::cout << c.name << ": " << sentAtCancel / 1024 << " KiB sent, " << readAtCancel / 1024
                  << " KiB read after settling, longest gap " << gap << " ms, memory +"
                  << growth / (1024 * 1024) << " MB, " << blocks << " log lines" << std::endl;
        // Else the last line is the peer's close, which says nothing of the flood.
        ASSERT_TRUE(stillSending) << "the peer still sends when the test looks";
        EXPECT_GE(readAtCancel, FloodLeastBytes) << "the console reads what comes";
        EXPECT_LT(gap, FloodStallMs()) << "the window keeps answering";
        // A bound of 0 or less switches the memory check off.
        if (FloodMemoryBound() > 0)
            EXPECT_LT(growth, FloodMemoryBound()) << "memory stays bounded";
        EXPECT_LE(blocks, TMarkerSetup2Dlg::ConsoleLogLines + 1);
        EXPECT_LT(cancelMs, kAtOnceMs) << "Cancel closes the set-up at once";
        // The extra 100 characters leave room for the prefix and the note that are logged together
        // with the cut text.
        EXPECT_LE(lastLine.size(), TMarkerSetup2Dlg::ConsoleLongestLine + 100);
        if (c.chunk.contains('\n'))
            EXPECT_EQ(lastLine, QStringLiteral("SERVER ok 0123"));
        else
            EXPECT_TRUE(lastLine.endsWith(store.GetText(99400).arg(TMarkerSetup2Dlg::ConsoleLongestLine)))
                << lastLine.left(80).toStdString();
    }
}

// Parameter 0 has to stay in this list: the flood test skips itself for every other value.
INSTANTIATE_TEST_SUITE_P(Languages, MarkerSetupDialogTest, ::testing::Values(0, GermanLanguage));

} // namespace
} // namespace lx::test
