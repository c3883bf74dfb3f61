/*
 * Runs the serial conversion window: four tab pages for receiving, port settings, sending and
 * printer records, all working on one conversion object and its port. The constructor builds the
 * pages and hooks the conversion's callbacks to the memos, the waiting label and the messages.
 * LoadFromOptions then brings the stored settings into the boxes and may open the port at once.
 * Opening uses the stored settings, so a change in the boxes reaches the port only after it has
 * been saved and the port opened again. Confirmations of a send wait in m_afterSend until the last
 * byte is out.
 */
#include "autojob/serial_conversion_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "autojob/serial_job_receiver.h"
#include "import/cab_import.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// What the boxes store, by entry.
const char *const kPorts[] = {"COM1", "COM2", "COM3", "COM4"};
const char *const kBauds[] = {"9600", "19200"};
// LoadFromOptions falls back to index 4, "8", so a new entry must not shift it.
const char *const kDataBits[] = {"4", "5", "6", "7", "8"};
// "1,5" can be chosen and stored, but TSerialConversion::Open refuses it with a message.
const char *const kStopBits[] = {"1", "1,5", "2"};
// The box shows translated texts instead of these words, so the two are linked by index alone: the
// order must match texts 38445 to 38447, and index 2 is the default in Translate and
// LoadFromOptions.
const char *const kHandshakes[] = {"Hardware", "XON/XOFF", "NONE"};

// The count is passed by hand, and the constructor gives 4, 2, 5 and 3; an entry added to an array
// stays out of its box until that number is raised.
QStringList Items(const char *const *items, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QLatin1String(items[i]);
    return l;
}

// The comparison is exact, including case. "1,5" in kStopBits gives 1, while a stored value that
// is not in the list gives the fallback, so the box never ends up without a choice.
template <std::size_t N> int IndexOf(const char *const (&items)[N], const QString &value, int fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (value == QLatin1String(items[i]))
            return int(i);
    return fallback;
}

QStringList MemoLines(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    // Splitting an empty text would give one empty line, which would then be framed or converted
    // as if it had been typed.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QPlainTextEdit *Memo(const char *name)
{
    auto *m = Named(new QPlainTextEdit, name);
    // Without wrapping, each line on the screen is one line of data.
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return m;
}

} // namespace

TAutoJobSerialDlg::TAutoJobSerialDlg(TProgramOption &options, TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , PageControl(Named(new QTabWidget, "PageControl"))
    , SerialStatusMemo(Memo("SerialStatusMemo"))
    , ResponseMemo(Memo("ResponseMemo"))
    , WaitingLabel(Named(new QLabel, "WaitingLabel"))
    , ClearButton(Named(new QPushButton, "ClearButton"))
    , SimulateButton(Named(new QPushButton, "SimulateButton"))
    , SimulatePrintButton(Named(new QPushButton, "SimulatePrintButton"))
    , StartButton(Named(new QPushButton, "StartButton"))
    , StopButton(Named(new QPushButton, "StopButton"))
    , OpenPortButton(Named(new QPushButton, "OpenPortButton"))
    , PortComboBox(Named(new QComboBox, "PortComboBox"))
    , BaudComboBox(Named(new QComboBox, "BaudComboBox"))
    , DataBitsComboBox(Named(new QComboBox, "DataBitsComboBox"))
    , StopBitsComboBox(Named(new QComboBox, "StopBitsComboBox"))
    , ParityComboBox(Named(new QComboBox, "ParityComboBox"))
    , HandShakeComboBox(Named(new QComboBox, "HandShakeComboBox"))
    , AutoStartCheckBox(Named(new QCheckBox, "AutoStartCheckBox"))
    , SaveSettingsButton(Named(new QPushButton, "SaveSettingsButton"))
    , TextMemo(Memo("TextMemo"))
    , OutputMemo(Memo("OutputMemo"))
    , TestLabelButton(Named(new QPushButton, "TestLabelButton"))
    , TextDataButton(Named(new QPushButton, "TextDataButton"))
    , SaveOutputButton(Named(new QPushButton, "SaveOutputButton"))
    , ConvertButton(Named(new QPushButton, "ConvertButton"))
    , TestLabelButton2(Named(new QPushButton, "TestLabelButton2"))
    , InquiryButton(Named(new QPushButton, "InquiryButton"))
    , ShowContentButton(Named(new QPushButton, "ShowContentButton"))
    , ExternalStartOffCheckBox(Named(new QCheckBox, "ExternalStartOffCheckBox"))
    , BarcodeValue1Edit(Named(new QLineEdit(QStringLiteral("10")), "BarcodeValue1Edit"))
    , BarcodeValue2Edit(Named(new QLineEdit(QStringLiteral("4")), "BarcodeValue2Edit"))
    , SendConfigButton(Named(new QPushButton, "SendConfigButton"))
    , DownloadButton(Named(new QPushButton, "DownloadButton"))
    , ExitButton(Named(new QPushButton, "ExitButton"))
    , m_options(options)
    , m_store(store)
    , m_conversion(store)
    , m_translation(store, TranslationSlot::AutoJobSerialDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("AutoJobSerialDlg"));
    OKButton->hide();
    CancelButton->hide();
    buttonRow()->addWidget(ExitButton);
    auto *layout = new QVBoxLayout(contentArea());
    layout->addWidget(PageControl);
    // The page order is tied to Translate, which gives tab t the text 38401 + t.
    PageControl->addTab(ReceivePage(), QString());
    PageControl->addTab(SettingsPage(), QString());
    PageControl->addTab(SendPage(), QString());
    PageControl->addTab(PrinterPage(), QString());
    // Buttons in a QDialog are auto-default, so Enter in a field could otherwise press one and
    // start a send or open the port. This must come after the pages are built, since findChildren
    // sees only buttons that already have a parent here.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // Parity and handshake are missing here because their entries are translated texts, which
    // Translate fills in.
    PortComboBox->addItems(Items(kPorts, 4));
    BaudComboBox->addItems(Items(kBauds, 2));
    DataBitsComboBox->addItems(Items(kDataBits, 5));
    StopBitsComboBox->addItems(Items(kStopBits, 3));
    BarcodeValue1Edit->setValidator(new QIntValidator(0, 9999, BarcodeValue1Edit));
    BarcodeValue2Edit->setValidator(new QIntValidator(0, 9999, BarcodeValue2Edit));

    // The dialogs and the device lookup are replaceable functions, so a caller can answer them
    // without a window or a real port.
    AskSaveFileName = [this] { return QFileDialog::getSaveFileName(this, windowTitle()); };
    AskOpenFileName = [this] { return QFileDialog::getOpenFileName(this, windowTitle()); };
    DeviceForPort = [](const QString &port) { return SerialDeviceForPortName(port); };

    // Runs before the reception is processed, so the received lines are visible even when the
    // import then rejects one of them. They stay in the memo, from where the two simulate buttons
    // can run them again.
    m_conversion.LinesReceived = [this](const QStringList &lines) {
        SerialStatusMemo->clear();
        ResponseMemo->clear();
        SerialStatusMemo->setPlainText(lines.join(QLatin1Char('\n')));
    };
    // After a lost port the conversion has closed it before calling this, and the label that says
    // it is waiting must go. A bad line or failed send on an open port leaves the label as it is.
    m_conversion.Message = [this](const QString &message) {
        if (!m_conversion.IsOpen())
            WaitingLabel->hide();
        ShowError(message, windowTitle());
    };
    m_conversion.SendDone = [this] {
        // Taking the action out before running it makes it run once, and lets the action queue
        // another send without its new confirmation being wiped afterwards.
        if (auto done = std::exchange(m_afterSend, nullptr))
            done();
    };

    connect(ClearButton, &QPushButton::clicked, SerialStatusMemo, &QPlainTextEdit::clear);
    // The memo's text takes the same way into the job as received data, but nothing is output; the
    // window is redrawn even if a line was rejected. The print variant below redraws only after
    // success.
    connect(SimulateButton, &QPushButton::clicked, this, [this] {
        m_conversion.ProcessLines(MemoLines(SerialStatusMemo), false);
        if (Redraw)
            Redraw();
    });
    connect(SimulatePrintButton, &QPushButton::clicked, this, [this] {
        if (m_conversion.ProcessLines(MemoLines(SerialStatusMemo), true) && Redraw)
            Redraw();
    });
    connect(StartButton, &QPushButton::clicked, this, [this] { OpenSerialPort(true); });
    connect(OpenPortButton, &QPushButton::clicked, this, [this] { OpenSerialPort(false); });
    connect(StopButton, &QPushButton::clicked, this, [this] {
        m_conversion.Close();
        WaitingLabel->hide();
    });
    connect(SaveSettingsButton, &QPushButton::clicked, this, [this] { SaveSettings(); });
    for (QPushButton *b : {TestLabelButton, TestLabelButton2})
        connect(b, &QPushButton::clicked, this, [this] { SendWithMessage(SerialRecords::TestLabel(), 45082, 45083); });
    connect(TextDataButton, &QPushButton::clicked, this, [this] {
        const QByteArray framed = SerialRecords::FramedLines(MemoLines(TextMemo));
        // FromLatin1 gives one character for each byte, so the memo shows the framed records as
        // they go out, control bytes included.
        OutputMemo->setPlainText(QString::fromLatin1(framed));
        SendWithMessage(framed, 45084, 45085);
    });
    connect(SaveOutputButton, &QPushButton::clicked, this, [this] { SaveOutput(); });
    connect(ConvertButton, &QPushButton::clicked, this, [this] { Convert(); });
    connect(InquiryButton, &QPushButton::clicked, this, [this] { SendWithMessage(SerialRecords::Inquiry(), 45088, 45089); });
    connect(ShowContentButton, &QPushButton::clicked, this,
            [this] { SendWithMessage(SerialRecords::ShowContent(), 45088, 45089); });
    connect(SendConfigButton, &QPushButton::clicked, this, [this] {
        // The record describes the choices in the boxes, saved or not, unlike OpenSerialPort,
        // which takes the stored settings. An empty barcode field counts as 0, and no confirmation
        // follows this send.
        const TAutoJobSerialPort s = ChosenSettings();
        m_conversion.Send(SerialRecords::Configuration(s.BAUD, s.DATABITS, s.STOPBITS, BarcodeValue1Edit->text().toInt(),
                                                       BarcodeValue2Edit->text().toInt(),
                                                       ExternalStartOffCheckBox->isChecked()));
    });
    connect(DownloadButton, &QPushButton::clicked, this, [this] {
        const QString file = AskOpenFileName();
        if (file.isEmpty())
            return;
        // The whole file is read into memory before anything is sent, so a file that cannot be
        // read sends no partial record.
        QString error;
        if (const std::optional<QByteArray> bytes = SerialRecords::FileDownload(file, m_store, &error))
            m_conversion.Send(*bytes);
        else
            ShowError(error, windowTitle());
    });
    connect(ExitButton, &QPushButton::clicked, this, [this] {
        // Finished is called while the port is still open; the port is closed before the dialog is
        // left.
        if (Finished)
            Finished();
        m_conversion.Close();
        WaitingLabel->hide();
        reject();
    });
    resize(760, 520);
    Translate();
}

TAutoJobSerialDlg::~TAutoJobSerialDlg() = default;

// Remembers the widget with its text number for Translate and hands it back, so it can be created
// and placed in one expression. The text itself appears only when Translate runs. Callers cast
// back to the real type because the list holds plain widgets.
QWidget *TAutoJobSerialDlg::Caption(QWidget *w, int text)
{
    m_captions.emplace_back(w, text);
    return w;
}

QWidget *TAutoJobSerialDlg::ReceivePage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *status = qobject_cast<QGroupBox *>(Caption(new QGroupBox, 38420));
    (new QVBoxLayout(status))->addWidget(SerialStatusMemo);
    auto *response = qobject_cast<QGroupBox *>(Caption(new QGroupBox, 38421));
    (new QVBoxLayout(response))->addWidget(ResponseMemo);
    grid->addWidget(status, 0, 0);
    grid->addWidget(response, 1, 0);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(1, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {StartButton, StopButton, OpenPortButton, ClearButton, SimulateButton, SimulatePrintButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    WaitingLabel->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    WaitingLabel->hide();
    buttons->addWidget(WaitingLabel);
    // The buttons span both rows, beside the two memos.
    grid->addLayout(buttons, 0, 1, 2, 1);
    return page;
}

QWidget *TAutoJobSerialDlg::SettingsPage()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *box = qobject_cast<QGroupBox *>(Caption(new QGroupBox, 38422));
    auto *form = new QFormLayout(box);
    // The numbers belong to the captions in front of the boxes, not to their entries.
    const std::pair<QComboBox *, int> rows[] = {{PortComboBox, 38430},     {BaudComboBox, 38431},
                                                {DataBitsComboBox, 38432}, {StopBitsComboBox, 38433},
                                                {ParityComboBox, 38434},   {HandShakeComboBox, 38435}};
    for (const auto &[combo, text] : rows)
        form->addRow(Caption(new QLabel, text), combo);
    outer->addWidget(box);
    outer->addWidget(Caption(AutoStartCheckBox, 38436));
    outer->addWidget(SaveSettingsButton, 0, Qt::AlignLeft);
    outer->addStretch(1);
    return page;
}

QWidget *TAutoJobSerialDlg::SendPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *text = qobject_cast<QGroupBox *>(Caption(new QGroupBox, 38423));
    (new QVBoxLayout(text))->addWidget(TextMemo);
    auto *output = qobject_cast<QGroupBox *>(Caption(new QGroupBox, 38424));
    (new QVBoxLayout(output))->addWidget(OutputMemo);
    // This memo shows what was framed; input goes into TextMemo.
    OutputMemo->setReadOnly(true);
    grid->addWidget(text, 0, 0);
    grid->addWidget(output, 1, 0);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {TestLabelButton, TextDataButton, SaveOutputButton, ConvertButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 1, 2, 1);
    return page;
}

QWidget *TAutoJobSerialDlg::PrinterPage()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    // A widget can sit in one layout only, so the test label has a second button here; both are
    // connected to the same action.
    for (QPushButton *b : {TestLabelButton2, InquiryButton, ShowContentButton})
        outer->addWidget(b, 0, Qt::AlignLeft);
    auto *config = qobject_cast<QGroupBox *>(Caption(new QGroupBox, 38425));
    auto *form = new QFormLayout(config);
    form->addRow(Caption(new QLabel, 38438), BarcodeValue1Edit);
    form->addRow(Caption(new QLabel, 38439), BarcodeValue2Edit);
    form->addRow(Caption(ExternalStartOffCheckBox, 38437));
    form->addRow(SendConfigButton);
    outer->addWidget(config);
    outer->addWidget(DownloadButton, 0, Qt::AlignLeft);
    outer->addStretch(1);
    return page;
}

// Sets every text again and can run at any time, also after the language changes. It must run
// before the parity and handshake boxes are given a choice, because it is what fills them.
void TAutoJobSerialDlg::Translate()
{
    setWindowTitle(m_store.GetText(38400));
    for (int t = 0; t < 4; ++t)
        PageControl->setTabText(t, m_store.GetText(38401 + t));
    const std::pair<QPushButton *, int> buttons[] = {
        {ClearButton, 38410},     {SimulateButton, 38411},      {SimulatePrintButton, 38412},
        {StartButton, 38413},     {StopButton, 38414},          {OpenPortButton, 38415},
        {SaveSettingsButton, 38416}, {TestLabelButton, 38417},  {TestLabelButton2, 38417},
        {TextDataButton, 38455},  {SaveOutputButton, 38456},    {ConvertButton, 38457},
        {InquiryButton, 38458},   {ShowContentButton, 38459},   {SendConfigButton, 38460},
        {DownloadButton, 38461},  {ExitButton, 563}};
    for (const auto &[b, text] : buttons)
        b->setText(m_store.GetText(text));
    WaitingLabel->setText(m_store.GetText(38462));
    // Only these three types are handled; a widget of another kind passed to Caption would keep
    // its old text.
    for (const auto &[w, text] : m_captions) {
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(m_store.GetText(text));
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(m_store.GetText(text));
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setText(m_store.GetText(text));
    }
    // Clearing the box loses its choice, so the index is saved and put back. On the first run the
    // box is empty and its index is -1, which becomes 0 here and 2 for the handshake.
    const int parity = std::max(0, ParityComboBox->currentIndex());
    ParityComboBox->clear();
    for (int t = 38440; t <= 38444; ++t)
        ParityComboBox->addItem(m_store.GetText(t));
    ParityComboBox->setCurrentIndex(parity);
    const int handshake = HandShakeComboBox->currentIndex() < 0 ? 2 : HandShakeComboBox->currentIndex();
    HandShakeComboBox->clear();
    for (int t = 38445; t <= 38447; ++t)
        HandShakeComboBox->addItem(m_store.GetText(t));
    HandShakeComboBox->setCurrentIndex(handshake);
}

void TAutoJobSerialDlg::LoadFromOptions()
{
    // Fills the translated boxes first; setting an index in an empty box would have no effect.
    Translate();
    const TAutoJobSerialPort &s = m_options.AutoJobSerialPort;
    PortComboBox->setCurrentIndex(IndexOf(kPorts, s.PORT, 0));
    BaudComboBox->setCurrentIndex(IndexOf(kBauds, s.BAUD, 0));
    // Unknown stored values fall back to a fixed entry: data bits "9" would select index 4, "8".
    DataBitsComboBox->setCurrentIndex(IndexOf(kDataBits, s.DATABITS, 4));
    StopBitsComboBox->setCurrentIndex(IndexOf(kStopBits, s.STOPBITS, 0));
    ParityComboBox->setCurrentIndex(0);
    HandShakeComboBox->setCurrentIndex(IndexOf(kHandshakes, s.HANDSHAKE, 2));
    AutoStartCheckBox->setChecked(m_options.AutoJobAutoStart);
    m_conversion.Processing = true;
    // A port that is already open is left alone, so loading the settings again does not cut off a
    // running reception.
    if (m_options.AutoJobAutoStart && !m_conversion.IsOpen())
        OpenSerialPort(true);
}

TAutoJobSerialPort TAutoJobSerialDlg::ChosenSettings() const
{
    TAutoJobSerialPort s;
    s.PORT = PortComboBox->currentText();
    s.BAUD = BaudComboBox->currentText();
    s.DATABITS = DataBitsComboBox->currentText();
    s.STOPBITS = StopBitsComboBox->currentText();
    // Only "keine" is stored.
    s.PARITY = QStringLiteral("N");
    // The stored word is looked up by index, since the box holds its translation. The clamp turns
    // the index -1 of a box without a choice into 0.
    s.HANDSHAKE = QLatin1String(kHandshakes[std::clamp(HandShakeComboBox->currentIndex(), 0, 2)]);
    return s;
}

bool TAutoJobSerialDlg::OpenSerialPort(bool processing)
{
    // These are the stored settings, not ChosenSettings.
    const TAutoJobSerialPort &s = m_options.AutoJobSerialPort;
    QString error;
    // Set before opening, so that data arriving right away is already treated as asked: converted
    // and output, or only shown.
    m_conversion.Processing = processing;
    if (!m_conversion.Open(DeviceForPort(s.PORT), s, &error)) {
        WaitingLabel->hide();
        ShowError(error, windowTitle());
        return false;
    }
    // The label appears only when receptions will be processed; a port opened just for showing
    // data or sending leaves it hidden.
    WaitingLabel->setVisible(processing);
    return true;
}

void TAutoJobSerialDlg::SaveSettings()
{
    // An open port keeps its old settings until it is opened again.
    m_options.AutoJobSerialPort = ChosenSettings();
    m_options.AutoJobAutoStart = AutoStartCheckBox->isChecked();
    m_options.AutoJobJobMode = 3;
    m_options.SaveSettings();
    ShowInfo(m_store.GetText(38463), windowTitle());
}

void TAutoJobSerialDlg::SendWithMessage(const QByteArray &bytes, int text, int caption)
{
    // The confirmation once every byte is out.
    m_afterSend = [this, text, caption] { ShowInfo(m_store.GetText(text), m_store.GetText(caption)); };
    // The action above has to be in place before Send, which reports an empty send as done before
    // it returns. After a failure it is removed, or the next successful send would show this
    // confirmation.
    if (!m_conversion.Send(bytes))
        m_afterSend = nullptr;
}

void TAutoJobSerialDlg::Convert()
{
    TCabLineError error;
    // Converting comes before the file name is asked for, so a bad line is reported without a
    // dialog and no file is touched.
    const std::optional<QByteArray> records = TImportCAB::Convert(MemoLines(TextMemo), &error);
    if (!records) {
        ShowError(TImportCAB::ErrorMessage(error, m_store), windowTitle());
        return;
    }
    const QString file = AskSaveFileName();
    if (file.isEmpty())
        return;
    QString reason;
    // Written atomically, so a failure leaves an existing file of that name as it was.
    if (!WriteFileAtomically(file, *records, &reason)) {
        ShowError(reason, windowTitle());
        return;
    }
    ShowInfo(m_store.GetText(45086), m_store.GetText(45087));
}

void TAutoJobSerialDlg::SaveOutput()
{
    const QString file = AskSaveFileName();
    if (file.isEmpty())
        return;
    QStringList framed;
    // The same records are built twice: framed holds the characters for TextMemo, bytes their
    // encoded form for the file, where each record is also followed by CR LF.
    QByteArray bytes;
    const QStringList output = MemoLines(OutputMemo);
    for (qsizetype i = 1; i < output.size(); ++i) {
        framed << QChar(0x01) + output[i] + QChar(0x17);
        bytes += SohEtbFramed(ToAnsi(output[i])) + "\r\n";
    }
    TextMemo->setPlainText(framed.join(QLatin1Char('\n')));
    QString reason;
    if (!WriteFileAtomically(file, bytes, &reason))
        ShowError(reason, windowTitle());
}

} // namespace lx
