/*
 * Shows a print run's progress in a window that does not block and takes in the user's wish to
 * stop. The run calls it as it works, and the calls that start it, move the bar or ask for a
 * cancel process events themselves, so that a click arrives while the run is busy. Cancelling only
 * sets m_cancel; the run has to ask CancelRequested and stop on its own. m_hiddenForMessage tells
 * a window hidden by a message box, which comes back, from a closed one.
 */
#include "printers/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lx {

TProgressDlg::TProgressDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , HeadLineLabel(new QLabel)
    , ActionLabel(new QLabel)
    , ProgressBar(new QProgressBar)
    , CancelButton(new QPushButton)
    , m_store(store)
    , m_translation(store, TranslationSlot::SendProgressWin, [this] { Translate(); })
    , m_beforeMessage([this] {
        // A window that is closed already is not marked, so no later call brings it back.
        if (isVisible()) {
            hide();
            m_hiddenForMessage = true;
        }
    })
{
    setObjectName(QStringLiteral("ProgressDlg"));
    setModal(false);
    HeadLineLabel->setObjectName(QStringLiteral("HeadLineLabel"));
    ActionLabel->setObjectName(QStringLiteral("ActionLabel"));
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    QFont bold = HeadLineLabel->font();
    bold.setBold(true);
    HeadLineLabel->setFont(bold);
    for (QLabel *label : {HeadLineLabel, ActionLabel}) {
        label->setMinimumWidth(340);
        // With the width ignored, a long text is cut instead of asking for a wider window.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    ProgressBar->setRange(0, 0);
    ProgressBar->setTextVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HeadLineLabel);
    layout->addWidget(ActionLabel);
    layout->addWidget(ProgressBar);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CancelButton);
    row->addStretch(1);
    layout->addLayout(row);
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
    connect(CancelButton, &QPushButton::clicked, this, [this] { m_cancel = true; });
    Translate();
}

void TProgressDlg::Translate() { CancelButton->setText(m_store.GetText(179)); }

void TProgressDlg::Start(int position, int maximum, const QString &headline, const QString &caption)
{
    // Up already, the window belongs to the output under way (the Print
    // button starts it, then each print run): a Cancel pressed meanwhile
    // stands. Closed, it starts afresh.
    if (!isVisible() && !m_hiddenForMessage)
        m_cancel = false;
    setWindowTitle(caption);
    ActionLabel->clear();
    HeadLineLabel->setText(headline);
    // A bar of 0..0 would run as a busy indicator; 0 pages shows it empty.
    ProgressBar->setRange(0, std::max(1, maximum));
    ProgressBar->setValue(std::clamp(position, 0, std::max(1, maximum)));
    // With maximum 0 the range is 0..1, and a position of 3 was clamped to 1, a full bar; this
    // puts it back to empty.
    if (maximum <= 0)
        ProgressBar->setValue(0);
    ShowProgress();
    ProgressBar->repaint();
    QCoreApplication::processEvents();
}

void TProgressDlg::SetPosition(int position)
{
    ShowAgainAfterMessage();
    ProgressBar->setValue(std::clamp(position, ProgressBar->minimum(), ProgressBar->maximum()));
    ProgressBar->repaint();
    QCoreApplication::processEvents();
}

int TProgressDlg::GetPosition() const { return ProgressBar->value(); }
void TProgressDlg::SetAction(const QString &text) { ActionLabel->setText(text); }
void TProgressDlg::SetHeadline(const QString &text) { HeadLineLabel->setText(text); }

void TProgressDlg::ShowProgress()
{
    m_hiddenForMessage = false;
    show();
    raise();
}

void TProgressDlg::ShowAgainAfterMessage()
{
    if (m_hiddenForMessage)
        ShowProgress();
}

// The cancel wish is dropped here, so the run must ask CancelRequested before it closes.
void TProgressDlg::CloseProgress()
{
    hide();
    m_cancel = false;
    m_hiddenForMessage = false;
}

bool TProgressDlg::CancelRequested()
{
    ShowAgainAfterMessage();
    // Waiting clicks are delivered before the flag is read, so a Cancel pressed a moment ago
    // already counts.
    QCoreApplication::processEvents();
    return m_cancel;
}

// Escape ends up here. The base reject() would hide the window; this keeps it up until the run
// closes it.
void TProgressDlg::reject() { m_cancel = true; }

void TProgressDlg::closeEvent(QCloseEvent *event)
{
    // The user closing the window asks to stop; the run hides it itself.
    if (event->spontaneous()) {
        m_cancel = true;
        event->ignore();
        return;
    }
    // QDialog's own closeEvent would call reject(), which here records a cancel; accepting
    // directly closes without one.
    event->accept();
}

} // namespace lx
