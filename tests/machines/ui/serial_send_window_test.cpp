// The send window of a serial delivery over a pseudo-terminal: the whole
// file, and Cancel part-way; the main window is locked meanwhile and free
// again afterwards. Texts from the shipped language table.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "i18n/language_table.h"
#include "i18n/language_text_store.h"
#include "machines/machine_send.h"
#include "machines/pty_far_end.h"
#include "machines/serial_send_window.h"
#include "output/output_services.h"
#include "settings/progress_window.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

// Position of German among the shipped languages; it also picks the picture's file name.
constexpr int GermanLanguage = 1;

// Sends a 10,000 byte file to a pseudo-terminal whose other end is held by the test itself. Sender
// and receiver share one thread, so the far end is emptied from the message pump while the send is
// running.
class SerialSendWindowTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::PtyFarEnd far;
    QMainWindow main;
    // Collects what arrives at the far end; it grows until a test clears it.
    QByteArray received;
    MachineSendSettings settings;
    QString file;
    test::ScriptedNotifier notifier;
    int languageBefore = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Without a pseudo-terminal there is nothing to send to, so the test stops here.
        ASSERT_FALSE(far.name.isEmpty());
        // The shipped language files beside the program.
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        store.PlainOptions().programFolder = QCoreApplication::applicationDirPath();
        languageBefore = store.PlainOptions().languageIndex;
        file = dir.filePath(QStringLiteral("out.dat"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The letters A to Z over and over, so a lost, doubled or misplaced byte shows when the
        // received data is compared.
        QByteArray data(10000, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char('A' + i % 26);
        f.write(data);
        f.close();
        settings.Protocol = ProtocolHpgl; // no RTS pause before the data
        settings.Port = 1;
        // The list is indexed by port number: entry 0 is unused and Port 1 finds the
        // pseudo-terminal.
        settings.SerialDevices = {QString(), far.name};
        // Reads the line while the send is under way. The lambda uses this fixture, so TearDown
        // resets the services before the fixture goes.
        OutputServices().PumpMessages = [this] { far.Drain(received); };
        main.resize(300, 200);
        main.show();
        InstallSerialSendWindow(&main);
    }
    void TearDown() override
    {
        UninstallSerialSendWindow();
        MachineSendHooksRef() = MachineSendHooks();
        ResetOutputServices();
        LanguagePropertyDialog().PlainOptions().languageIndex = languageBefore;
        LanguagePropertyDialog().ApplyLanguage();
    }
    void UseLanguage(int index)
    {
        LanguagePropertyDialog().PlainOptions().languageIndex = index;
        LanguagePropertyDialog().ApplyLanguage();
    }
};

TEST_F(SerialSendWindowTest, WholeFileWithTheWindowUp)
{
    UseLanguage(EnglishLanguage);
    int maximum = -1;
    bool locked = false;
    QString caption, action;
    MachineSendHooks &h = MachineSendHooksRef();
    // Keeps the installed hook so the wrapper can pass each count on. It is called first, so the
    // window is up to date when it is looked at.
    const auto progress = h.SerialProgress;
    h.SerialProgress = [&](qint64 sent) {
        progress(sent);
        // The first byte is early enough to show that the window is up and the main window locked
        // from the start of the data.
        if (sent == 1) {
            TSendProgressWin *w = SerialSendWindow();
            maximum = w->ProgressBar->maximum();
            // The send window itself must stay enabled while the main window is locked, or Cancel
            // could not be pressed.
            locked = !main.isEnabled() && w->isVisible() && w->isEnabled();
            caption = w->windowTitle();
            action = w->Label1->text();
        }
    };
    ASSERT_EQ(SendOutputFile(settings, file), OutputResult::Done);
    // Bytes may still be waiting in the line when the send returns, so the rest is read before
    // counting.
    far.DrainUntil(received, 10000);
    EXPECT_EQ(received.size(), 10000);
    EXPECT_EQ(maximum, 10000);
    EXPECT_TRUE(locked);
    EXPECT_EQ(caption, LanguagePropertyDialog().GetText(152));
    // The window says where the data goes.
    EXPECT_EQ(action, LanguagePropertyDialog().GetText(88251).arg(SerialPortLabel(settings.Port, settings.SerialDevices)));
    EXPECT_TRUE(action.contains(far.name)) << action.toStdString();
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(SerialSendWindow()->isVisible());
}

TEST_F(SerialSendWindowTest, CancelAfter3000BytesSendsThemAndASemicolon)
{
    const QByteArray shots = qgetenv("LUDEX_SHOT_DIR");
    for (const int language : {GermanLanguage, EnglishLanguage}) {
        UseLanguage(language);
        // Both rounds use the same buffer, and the size check counts one round only.
        received.clear();
        MachineSendHooks &h = MachineSendHooksRef();
        // Installing again sets the progress hook afresh. Otherwise this round would wrap the
        // previous round's lambda, whose references to local variables are no longer valid.
        InstallSerialSendWindow(&main);
        const auto progress = h.SerialProgress;
        int position = -1;
        h.SerialProgress = [&](qint64 sent) {
            progress(sent);
            if (sent == 3000) {
                TSendProgressWin *w = SerialSendWindow();
                position = w->ProgressBar->value();
                if (!shots.isEmpty())
                    w->grab().save(QString::fromLocal8Bit(shots)
                                   + (language == GermanLanguage ? "/serial_send_de.png" : "/serial_send_en.png"));
                // Pressed from within the progress report for byte 3000, so the send stops there:
                // 3,000 bytes of data and the closing semicolon make the 3,001 expected below.
                w->CancelButton->click();
            }
        };
        ASSERT_EQ(SendOutputFile(settings, file), OutputResult::Cancelled);
        far.DrainUntil(received, 3001);
        EXPECT_EQ(position, 3000);
        EXPECT_EQ(received.size(), 3001) << language;
        EXPECT_TRUE(received.endsWith(';'));
        // 200 alphabets are 5,200 letters, cut to the first 3,000: the data before the semicolon
        // is the unchanged start of the file.
        EXPECT_EQ(received.left(3000), QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ").repeated(200).left(3000));
        EXPECT_TRUE(main.isEnabled());
        EXPECT_FALSE(SerialSendWindow()->isVisible());
    }
}

TEST_F(SerialSendWindowTest, AFailingLineStillFreesTheProgram)
{
    // A path inside the temporary folder where nothing was created, so opening the line fails.
    settings.SerialDevices = {QString(), dir.filePath(QStringLiteral("no-such-line"))};
    EXPECT_EQ(SendOutputFile(settings, file), OutputResult::Failed);
    EXPECT_TRUE(main.isEnabled());
    // One failure gives one message, not a second one from a later stage.
    EXPECT_EQ(notifier.boxes().size(), 1u);
}

} // namespace
} // namespace lx
