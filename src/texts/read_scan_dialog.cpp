/*
 * Runs the scan window around one input field: Enter leads to ScanEntered, which acts by ScanMode
 * and passes rows, print jobs and repaints on to the callbacks. ScanMode and the callbacks have to
 * be set before StartScan, which clears what the last scan left and opens the window.
 * PrintingRunning is the lock for mode 3: while it is set, the field's keys, Enter and the print
 * button are refused.
 */
#include "texts/read_scan_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "texts/text_list_marks.h"

namespace lx {

TReadScanDlg::TReadScanDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , ScanEdit(Named(new QLineEdit, "ScanEdit"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , PrintSelectionButton(Named(new QPushButton, "PrintSelectionButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::ReadScanDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ReadScanDlg"));
    auto *layout = new QVBoxLayout(this);
    ScanEdit->setMinimumWidth(300);
    layout->addWidget(ScanEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PrintSelectionButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    // The scanner's Enter belongs to the field, never to a button.
    for (QPushButton *b : {CancelButton, PrintSelectionButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    ScanEdit->installEventFilter(this);
    connect(ScanEdit, &QLineEdit::returnPressed, this, &TReadScanDlg::ScanEntered);
    connect(CancelButton, &QPushButton::clicked, this, &TReadScanDlg::reject);
    connect(PrintSelectionButton, &QPushButton::clicked, this, &TReadScanDlg::PrintSelectionButtonClick);
    PrintSelectionButton->hide();
    Translate();
}

TReadScanDlg::~TReadScanDlg() = default;

void TReadScanDlg::Translate()
{
    setWindowTitle(m_store.GetText(ScanMode == 3 ? 40101 : 40100));
    CancelButton->setText(m_store.GetText(563));
    // An enabled button carries the match count in its caption, and the count is kept nowhere
    // else, so a language change leaves that caption alone.
    if (!PrintSelectionButton->isEnabled() || PrintSelectionButton->text().isEmpty())
        PrintSelectionButton->setText(m_store.GetText(40110));
}

bool TReadScanDlg::StartScan()
{
    PrintingRunning = false;
    // accept() leaves this flag alone and reject() sets it, so after exec() it tells a stopped
    // scan from an entered one.
    ScanStopped = false;
    ScanValue.clear();
    m_busyNoticeShown = false;
    ScanEdit->clear();
    PrintSelectionButton->hide();
    PrintSelectionButton->setEnabled(false);
    PrintSelectionButton->setText(m_store.GetText(40110));
    if (ScanMode == 3) {
        setWindowTitle(m_store.GetText(40101));
        PrintSelectionButton->show();
        setModal(false);
        show();
        raise();
        activateWindow();
        ScanEdit->setFocus();
    } else {
        setWindowTitle(m_store.GetText(40100));
        exec();
    }
    // The result says nothing about the scan: ScanStopped and ScanValue hold the outcome of a
    // modal run, and in mode 3 the window is still open here.
    return false;
}

void TReadScanDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ScanEdit->setFocus();
}

bool TReadScanDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScanEdit && PrintingRunning
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // A scan while the print runs is refused; one notice for it, not
        // one per scanned character.
        if (event->type() == QEvent::KeyRelease && !m_busyNoticeShown) {
            // Set before the message, so that a key released while it is open cannot raise a
            // second one.
            m_busyNoticeShown = true;
            ShowMessage({m_store.GetText(40111), m_store.GetText(40112), MessageIcon::Information, MessageButton::Ok});
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TReadScanDlg::ScanEntered()
{
    if (PrintingRunning)
        return;
    const QString text = ScanEdit->text();
    switch (ScanMode) {
    case 1:
        if (AddScanRow)
            AddScanRow(text, VarTextDiv ? VarTextDiv() : QString());
        ScanEdit->clear();
        ScanEdit->setFocus();
        if (Changed)
            Changed();
        break;
    case 2:
        // Stored before accept(), which ends the exec() in StartScan.
        ScanValue = text;
        accept();
        break;
    case 3: {
        // The number of matches decides about printing: 3 rows enable the button and add " (3)" to
        // its caption, 0 rows disable it.
        const int n = MarkTextListRowsMatching(text);
        PrintSelectionButton->setEnabled(n > 0);
        PrintSelectionButton->setText(n > 0 ? m_store.GetText(40110) + QStringLiteral(" (") + QString::number(n) + u')'
                                            : m_store.GetText(40110));
        if (Changed)
            Changed();
        break;
    }
    default:
        break;
    }
}

void TReadScanDlg::reject()
{
    // Set before the base class ends exec(), so that the flag is valid once StartScan returns.
    ScanStopped = true;
    QDialog::reject();
}

void TReadScanDlg::PrintSelectionButtonClick()
{
    if (PrintingRunning)
        return;
    // The lock comes before processEvents(), which may already deliver further keys and clicks.
    PrintingRunning = true;
    PrintSelectionButton->setEnabled(false);
    // Lets the disabled button be painted before the print call holds up the event loop.
    QCoreApplication::processEvents();
    if (PrintSelection)
        PrintSelection();
    PrintingRunning = false;
    m_busyNoticeShown = false;
    PrintSelectionButton->setEnabled(false);
    PrintSelectionButton->setText(m_store.GetText(40110));
    ScanEdit->clear();
    // The printed rows lose their marks, so the next scan starts from an empty selection.
    UnmarkAllTextListRows();
    if (Changed)
        Changed();
}

} // namespace lx
