// "2 - Farben Druck / Rolam" opened as the output set-up opens it: the
// marker's values in, the dialog run with a picture of the job, the values
// back on OK and nothing on "Abbrechen"; the test console against a server
// of the test. With LUDEX_SHOT_DIR set, each tab is saved there as a picture.
#include "printers/marker_setup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "settings/dialog_controls_widget.h"
#include "settings/marker_settings.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

class MarkerSetupDialogTest : public ::testing::TestWithParam<int> {
protected:
    TLanguagePropertyDialog store;
    QTemporaryDir root;
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier boxes;
    TMarker marker;
    TMarkerGen2 local;
    std::unique_ptr<TMarkerSetup2Dlg> dialog;
    QImage picture;

    void SetUp() override
    {
        UseProgramLanguage(store, GetParam());
        options = std::make_unique<TProgramOption>();
        options->MarkerGen2 = DefaultMarkerGen2();
        ProgramOptions = options.get();
        CurrentJob = std::make_unique<TBMJob>();
        CurrentJob->PrinterName = QStringLiteral("Etiketten");
        OutputState().OutputCancelled = false;
        marker.LoadFromOptions();
        marker.LabelWidth = 5000;
        marker.LabelLength = 1000;
        marker.Diameter = 1000; // pi x 10 mm: 3142 with base mode 2
        marker.BaseMode = 2;
        marker.TextCopies = 1;
        marker.CoverFactor = 1;
        picture = QImage(100, 40, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        dialog = std::make_unique<TMarkerSetup2Dlg>(store);
    }
    void TearDown() override
    {
        dialog.reset();
        CurrentJob.reset();
        ProgramOptions = nullptr;
        OutputState().OutputCancelled = false;
    }
    // The output set-up's order: the record and the marker in, Execute; act
    // works on the open dialog and closes it.
    bool Run(std::function<void()> act)
    {
        local = options->MarkerGen2;
        dialog->LoadMarkerGen2(local);
        dialog->LoadFromMarker(marker);
        QTimer::singleShot(0, dialog.get(), [this, act] {
            act();
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->reject();
            }
        });
        const bool ok = dialog->Execute(picture);
        if (ok) {
            dialog->StoreToMarker(marker);
            dialog->StoreMarkerGen2(local);
        }
        return ok;
    }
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
    EXPECT_FALSE(marker.UseRolam);
    EXPECT_FALSE(local.USEROLAM);

    options->MarkerGen2.MAXLABELENGTH = 3000; // exactly as long: allowed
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
    marker.Diameter = 300;     // pi x 3 mm is shorter than the label: one copy fits
    Run([this] {
        EXPECT_EQ(dialog->PrivateMarker().CoverFactor, 1.25);
        EXPECT_EQ(dialog->CoverFactorComboBox->currentIndex(), 0);
        EXPECT_TRUE(dialog->MaxCopiesLabel->text().endsWith(QStringLiteral(" 1 )"))) << dialog->MaxCopiesLabel->text().toStdString();
        // 10 mm: pi x 10 mm = 31.42 mm take three labels of 10 mm.
        dialog->DiameterComboBox->setCurrentIndex(10);
        dialog->NoOfTextCopiesEdit->setText(QStringLiteral("5"));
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
    EXPECT_EQ(local.NOOFTEXCOPIES, 3);
    EXPECT_EQ(local.COVERLENGTHFACTOR, 1.5);
}

TEST_P(MarkerSetupDialogTest, FeedAndReturnValuesOnlyFromTheirCommandLines)
{
    const struct {
        QStringList ls2, ls3;
        double feed, back; // 0: none shown
    } cases[] = {
        {{"FCCL--r0006450-", "FE----r--------"}, {"FCCGAAr267-----"}, 64.5, 26.7},
        {{"FE----r--------"}, {"BM[1]"}, 0, 0},
        {{}, {}, 0, 0},
    };
    const auto shown = [](const QLineEdit *e) { return e->text().isEmpty() ? 0.0 : ReadFloatText(e->text()).value_or(-1); };
    for (const auto &c : cases) {
        options->MarkerGen2.LS2 = c.ls2;
        options->MarkerGen2.LS3 = c.ls3;
        Run([&] {
            EXPECT_DOUBLE_EQ(shown(dialog->RolamPrinterSpendOffsetEdit), c.feed);
            EXPECT_DOUBLE_EQ(shown(dialog->RolamPrinterRetreatEdit), c.back);
            EXPECT_EQ(dialog->Step2Memo->toPlainText(), c.ls2.join(u'\n'));
            dialog->reject();
        });
    }
}

TEST_P(MarkerSetupDialogTest, OkGivesTheValuesBackAndCancelChangesNothing)
{
    options->MarkerGen2.COMPORT = 3;
    options->MarkerGen2.DiameterSets[0].SPENDOFFSET = 111; // set 1: not the dialog's
    const bool ok = Run([this] {
        dialog->PrinterHeadSizeEdit->setText(QStringLiteral("65"));
        dialog->PosLabelComboBox->setCurrentIndex(2);
        dialog->IPEdit->setText(QStringLiteral("10.0.0.7"));
        dialog->Step1Memo->setPlainText(QStringLiteral("FBAA--r1\nFBC---r"));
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
    EXPECT_EQ(local.DiameterSets[0].SPENDOFFSET, 111);
    EXPECT_EQ(local.COMPORT, 3);

    const TMarker before = marker;
    const TMarkerGen2 optionsBefore = options->MarkerGen2;
    const bool cancelledOk = Run([this] {
        dialog->PrinterHeadSizeEdit->setText(QStringLiteral("20"));
        dialog->ReadControls(true);
        dialog->CancelButton->click();
    });
    EXPECT_FALSE(cancelledOk);
    EXPECT_TRUE(OutputState().OutputCancelled);
    EXPECT_EQ(marker.EncodeBlock2(), before.EncodeBlock2());
    EXPECT_EQ(options->MarkerGen2, optionsBefore);
}

TEST_P(MarkerSetupDialogTest, AFieldWithoutANumberIsNamedAndNothingIsTaken)
{
    const bool ok = Run([this] {
        dialog->PrinterHeadSizeEdit->setText(QStringLiteral("65"));
        dialog->DistanceYPrinterHeadsEdit->setText(QStringLiteral("zwölf"));
        dialog->OKButton->click();
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_TRUE(boxes.last().text.contains(FieldNameOf(dialog->DistanceYPrinterHeadsEdit)))
            << boxes.last().text.toStdString();
        EXPECT_FALSE(FieldNameOf(dialog->DistanceYPrinterHeadsEdit).isEmpty());
        EXPECT_EQ(dialog->PrivateMarker().HeadSize, marker.HeadSize);
        dialog->CancelButton->click();
    });
    EXPECT_FALSE(ok);
}

TEST_P(MarkerSetupDialogTest, BaseModesAboveTwoShowAsOneAndTwoOnlyForMarkers)
{
    for (const auto &[stored, shown] : {std::pair{7, 1}, {2, 2}, {0, 0}}) {
        marker.BaseMode = std::uint8_t(stored);
        Run([&] {
            EXPECT_EQ(dialog->PrintRolamBaseModeComboBox->currentIndex(), shown) << stored;
            EXPECT_GE(dialog->PrintLabelBaseModeComboBox->currentIndex(), 0);
            dialog->reject();
        });
    }
}

TEST_P(MarkerSetupDialogTest, AConfigurationThatCannotBeWrittenIsReportedAndLeavesNoFile)
{
    const QString folder = root.filePath(QStringLiteral("ist-ein-ordner.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const TMarkerGen2 optionsBefore = options->MarkerGen2;
    dialog->AskSaveFile = [&](const QString &) { return folder; };
    Run([this] {
        dialog->PrinterHeadSizeEdit->setText(QStringLiteral("65"));
        dialog->SaveConfigButtonClick();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_TRUE(boxes.last().text.startsWith(store.GetText(88626)));
        dialog->reject();
    });
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(options->MarkerGen2, optionsBefore);

    // A file that can be written holds the values and reads back.
    const QString file = root.filePath(QStringLiteral("konfig.ini"));
    dialog->AskSaveFile = [&](const QString &) { return file; };
    Run([this] {
        dialog->PrinterHeadSizeEdit->setText(QStringLiteral("66"));
        dialog->SaveConfigButtonClick();
        dialog->reject();
    });
    TMarkerGen2 read = DefaultMarkerGen2();
    ReadMarkerGen2Settings(file, read);
    EXPECT_EQ(read.HEADSIZE, 6600);
}

TEST_P(MarkerSetupDialogTest, TheConsoleTalksToTheTransport)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket *peer = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { peer = server.nextPendingConnection(); });
    options->MarkerGen2.LANROLAMIP = QStringLiteral("127.0.0.1");
    options->MarkerGen2.LANROLAMPORT = server.serverPort();
    dialog->ExpertMode = true;
    Run([&] {
        const QString log0 = dialog->Memo1->toPlainText();
        dialog->ConnectButton->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Memo1->toPlainText().contains(QStringLiteral("CLIENT CONNECTED!")); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer != nullptr; }, 5000));
        dialog->SendCMDEdit->setText(QStringLiteral("$01HAST--r$17"));
        dialog->SendButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer->canReadLine(); }, 5000));
        EXPECT_EQ(peer->readLine(), QByteArray("$01HAST--r$17\r\n"));
        peer->write("READY\r\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Memo1->toPlainText().contains(QStringLiteral("SERVER READY")); }, 5000));
        dialog->DisconnectButton->click();
        EXPECT_TRUE(dialog->Memo1->toPlainText().contains(QStringLiteral("CLIENT DISCONNECTED!")));

        // A port nobody listens on.
        const quint16 port = server.serverPort();
        server.close();
        dialog->PortEdit->setText(QString::number(port));
        dialog->ConnectButton->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return dialog->Memo1->toPlainText().contains(QStringLiteral("CLIENT CONNECTION ERROR! ")); }, 5000));
        dialog->reject();
    });
}

TEST_P(MarkerSetupDialogTest, FiveTabsInTheExpertMode)
{
    options->MarkerGen2.LS1 = QStringList{QStringLiteral("FBAA--r1")};
    options->MarkerGen2.LS2 = QStringList{QStringLiteral("FCCL--r0004850-"), QStringLiteral("FE----r--------")};
    options->MarkerGen2.LS3 = QStringList{QStringLiteral("FCCGAAr000-----")};
    marker.TextCopies = 3;
    Run([this] {
        const QTabWidget *tabs = dialog->Tabs;
        EXPECT_FALSE(tabs->isTabVisible(1));
        EXPECT_EQ(dialog->windowTitle(), store.GetText(88550));
        EXPECT_EQ(dialog->CurrentPrinterLabel->text(), store.GetText(88582) + QStringLiteral("Etiketten"));
        // The preview shows the label white with red frames around the copies.
        const QImage preview = dialog->MarkerImage->pixmap().toImage();
        int red = 0;
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x)
                red += preview.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        EXPECT_GT(red, 50);
        Shot("options");
        dialog->PropertiesButton->click();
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

INSTANTIATE_TEST_SUITE_P(Languages, MarkerSetupDialogTest, ::testing::Values(0, GermanLanguage));

} // namespace
} // namespace lx::test
