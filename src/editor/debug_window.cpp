/*
 * Shows a tool window with two tabs, a table of the current job's objects and a read-only
 * protocol. The constructor loads the protocol lines recorded so far and registers a listener for
 * later ones, which the destructor takes away again. FormShow rebuilds the whole table from
 * CurrentJob and the selection; it runs on show and on each resize while the window is visible.
 */
#include "editor/debug_window.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "editor/debug_table.h"
#include "editor/editor_state.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/debug_aids.h"

namespace lx {

TDebugFenster::TDebugFenster(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("DebugFenster"));
    setWindowTitle(QStringLiteral("Debug-Informationen zur Laufzeit"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DebugTab = new QTableWidget(2, DebugTableColumns);
    DebugTab->setObjectName(QStringLiteral("DebugTab"));
    DebugTab->horizontalHeader()->hide();
    DebugTab->verticalHeader()->hide();
    DebugTab->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageControl1->addTab(DebugTab, QStringLiteral("Debug Table"));
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The listener set below delivers only new lines, so those already recorded have to be loaded
    // here.
    Memo1->setPlainText(DebugProtocolLines().join(u'\n'));
    PageControl1->addTab(Memo1, QStringLiteral("EPS Protocol"));
    layout->addWidget(PageControl1);
    SetDebugProtocolListener([this](const QString &line) {
        // A null string is the signal to clear the memo. An empty but non-null string is an
        // ordinary line and is appended as a blank one.
        if (line.isNull())
            Memo1->clear();
        else
            Memo1->appendPlainText(line);
    });
    resize(900, 400);
}

TDebugFenster::~TDebugFenster()
{
    // The listener captures this window and would otherwise be called after Memo1 is gone.
    SetDebugProtocolListener(nullptr);
}

void TDebugFenster::FormShow()
{
    TRectL selection;
    if (ObjectSelection)
        selection = ObjectSelection->Rect();
    const std::vector<QStringList> rows =
        CurrentJob ? DebugTableRows(*CurrentJob, selection) : DebugTableRows(TBMJob(), selection);
    // Painting is held back until the cells are replaced and the columns sized, so the half-filled
    // table is not shown.
    DebugTab->setUpdatesEnabled(false);
    DebugTab->clearContents();
    DebugTab->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < DebugTableColumns; ++c)
            if (!rows[std::size_t(r)][c].isEmpty())
                DebugTab->setItem(r, c, new QTableWidgetItem(rows[std::size_t(r)][c]));
    // Row 0 holds the headers, as a fixed row.
    if (DebugTab->item(0, 0)) {
        // Empty cells get no item, so this is reached only when row 0 holds titles and not the
        // blank rows of a job without objects.
        QFont bold = DebugTab->font();
        bold.setBold(true);
        for (int c = 0; c < DebugTableColumns; ++c)
            if (QTableWidgetItem *item = DebugTab->item(0, c))
                item->setFont(bold);
    }
    DebugTab->resizeColumnsToContents();
    DebugTab->setUpdatesEnabled(true);
}

void TDebugFenster::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TDebugFenster::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize that comes before the window is visible needs no refill, because showEvent fills
    // the table.
    if (isVisible())
        FormShow();
}

void TDebugFenster::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit Closed();
}

} // namespace lx
