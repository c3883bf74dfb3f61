/*
 * Shows a column of buttons that each call one command of the shared Valentin converter. The
 * constructor creates the buttons, lays them out and connects them from one table, then fills the
 * captions through Translate, which runs again whenever LoadFromOptions is called.
 */
#include "printers/rv2_test_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "printers/valentin_convert.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

TRV2TestDlg::TRV2TestDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , PrintTestDefaultPageButton(Named(new QPushButton, "PrintTestDefaultPageButton"))
    , CutLabelButton(Named(new QPushButton, "CutLabelButton"))
    , FormFeedButton(Named(new QPushButton, "FormFeedButton"))
    , SingleFeedCutButton(Named(new QPushButton, "SingleFeedCutButton"))
    , MultipleFeedCutButton(Named(new QPushButton, "MultipleFeedCutButton"))
    , MeasureLabelButton(Named(new QPushButton, "MeasureLabelButton"))
    , WarmStartButton(Named(new QPushButton, "WarmStartButton"))
    , m_store(store)
{
    setObjectName(QStringLiteral("RV2TestDlg"));
    auto *column = new QVBoxLayout(contentArea());
    const struct {
        QPushButton *button;
        // One signature for member functions and lambdas alike: a pointer to member takes the
        // converter as its first argument, and the lambdas fix the number of feed and cut pairs.
        std::function<bool(TValentinConvert &)> send;
    } buttons[] = {
        {PrintTestDefaultPageButton, &TValentinConvert::PrintTestPage},
        {CutLabelButton, &TValentinConvert::CutLabel},
        {FormFeedButton, &TValentinConvert::FormFeed},
        {SingleFeedCutButton, [](TValentinConvert &c) { return c.FeedAndCut(1); }},
        {MultipleFeedCutButton, [](TValentinConvert &c) { return c.FeedAndCut(5); }},
        {MeasureLabelButton, &TValentinConvert::MeasureLabel},
        {WarmStartButton, &TValentinConvert::WarmStart},
    };
    // The table is gone when the constructor returns, so each click handler keeps its own copy of
    // send; the converter is looked up at the click.
    for (const auto &b : buttons) {
        column->addWidget(b.button);
        // Push buttons in a QDialog are auto-default; left so, Enter could send a command to the
        // printer.
        b.button->setAutoDefault(false);
        // The raw output tells the user when the printer cannot be reached.
        connect(b.button, &QPushButton::clicked, this, [send = b.send] { send(ValentinConverterRef()); });
    }
    column->addStretch(1);
    // Only OK closes it; nothing is stored.
    CancelButton->hide();
    Translate();
}

void TRV2TestDlg::Translate()
{
    setWindowTitle(m_store.GetText(96864));
    PrintTestDefaultPageButton->setText(m_store.GetText(96865));
    CutLabelButton->setText(m_store.GetText(96866));
    FormFeedButton->setText(m_store.GetText(96867));
    SingleFeedCutButton->setText(m_store.GetText(96868));
    MultipleFeedCutButton->setText(m_store.GetText(96869));
    MeasureLabelButton->setText(m_store.GetText(96870));
    WarmStartButton->setText(m_store.GetText(96871));
    OKButton->setText(m_store.GetText(96872));
}

} // namespace lx
