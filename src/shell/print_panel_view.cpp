/*
 * Keeps the print panel in step with the current job and the program options, and connects the
 * output commands to the main window. A value typed into a number field is checked, stored in the
 * options, the job or the panel, and then a refresh works out the totals again from what is
 * stored. While the panel writes to its own controls m_updating is set, so that the signals this
 * causes do not start another update. InstallOutputCommands creates the one installed panel and
 * hands it to the output services and job file hooks; the form's destruction takes those hooks
 * back before the panel goes.
 */
#include "shell/print_panel_view.h"

#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>

#include "printers/marker_console_dialog.h"
#include "printers/marker_heads.h"
#include "printers/marker_print.h"
#include "printers/marker_setup_dialog.h"
#include "printers/matrix_preview.h"
#include "printers/print_run.h"
#include "printers/printer_output_dialog.h"
#include "printers/raw_print.h"
#include "printers/control_printer_dialog.h"
#include "printers/print_area_offset_dialog.h"
#include "printers/printer_info_window.h"
#include "printers/progress_dialog.h"
#include "printers/print_progress.h"
#include "printers/rv2_test_dialog.h"
#include "printers/valentin_convert.h"
#include "printers/valentin_property_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "machines/engraver_setup_dialog.h"
#include "machines/engraving_output.h"
#include "machines/laser_control_window.h"
#include "machines/laser_send.h"
#include "machines/machine_send.h"
#include "machines/run_time_window.h"
#include "machines/send_form_dialog.h"
#include "machines/serial_send_window.h"
#include "machines/split_plate.h"
#include "machines/split_plate_dialog.h"
#include "machines/usb_machine_link.h"
#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/print_panel_counts.h"
#include "files/job_file.h"
#include "platform/notifier.h"
#include "settings/number_field_check.h"
#include "render/screen_factors.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_fill.h"
#include "output/output_state.h"
#include "pdf/pdf_options_dialog.h"
#include "pdf/pdf_output.h"
#include "pdf/print_output_button.h"
#include "production/calc_memo_dialog.h"
#include "production/calc_tools.h"
#include "shell/later_services.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "shell/file_dialog_service.h"
#include "shell/main_window.h"
#include "shell/matrix_preview_view.h"
#include "shell/extra_print_runs_view.h"

namespace lx {

namespace {

// Ties a print range to the object name of its button. Range, SetRange and ConnectControls walk
// the same table, so a new range needs just a row here.
struct TRangeButton {
    PrintRange range;
    const char *name;
};
constexpr TRangeButton kRangeButtons[] = {{PrintRange::All, "PrintAllButton"},
                                          {PrintRange::Selection, "PrintSelectionButton"},
                                          {PrintRange::Pages, "PrintPagesButton"},
                                          {PrintRange::Area, "PrintAreaButton"}};

// Ties an output mode to its button. The table serves both directions: ShowOutputMode ticks the
// button of a mode, and a click selects the mode of a button.
struct TDeviceButton {
    std::uint8_t mode;
    const char *name;
};
constexpr TDeviceButton kDeviceButtons[] = {{OutputMode::Printers, "LabelprinterButton"},
                                            {OutputMode::Engraving, "EngraverButton"},
                                            {OutputMode::Laser, "LaserButton"},
                                            {OutputMode::PrinterScript, "PrintValentinButton"},
                                            {OutputMode::Marker, "MarkerButton"},
                                            {OutputMode::Pdf, "LudexPDFRadioButton"}};

// Null when the form has no component of this name or it is not a button, so callers test the
// result before using it.
QAbstractButton *Button(const TForm1 &form, const char *name)
{
    return qobject_cast<QAbstractButton *>(form.Component(QLatin1String(name)));
}

QString EditTextOf(const TForm1 &form, const char *name)
{
    auto *edit = qobject_cast<QLineEdit *>(form.Component(QLatin1String(name)));
    return edit ? edit->text() : QString();
}

} // namespace

TPrintPanelView::TPrintPanelView(TForm1 &form)
    : m_form(form), m_translation(LanguagePropertyDialog(), TranslationSlot::MainWindow, [this] { UpdatePrintPanel(); })
{
    // Single shot with interval 0 runs once from the event loop after the current event is done.
    // Several starts before that end in one refresh.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    QObject::connect(&m_refresh, &QTimer::timeout, [this] { RefreshNow(); });
}

TPrintPanelView::~TPrintPanelView() = default;

PrintRange TPrintPanelView::Range() const
{
    // The first ticked button in table order decides. With none ticked, or no such buttons on the
    // form, the range is all.
    for (const TRangeButton &b : kRangeButtons)
        if (QAbstractButton *button = Button(m_form, b.name); button && button->isChecked())
            return b.range;
    return PrintRange::All;
}

void TPrintPanelView::SetRange(PrintRange range)
{
    // setChecked does not send clicked, so the click handler from ConnectControls stays quiet here
    // and the totals have to be refreshed below.
    for (const TRangeButton &b : kRangeButtons)
        if (b.range == range)
            if (QAbstractButton *button = Button(m_form, b.name))
                button->setChecked(true);
    // The totals follow the range (and, for a selection, the rows marked now).
    if (!m_updating && !PaintFlags.OutputRunning)
        UpdatePrintPanel();
}

QString TPrintPanelView::EditText(const char *name) const
{
    auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QLatin1String(name)));
    return edit ? edit->text() : QString();
}

// Writes without looking at what is being typed. Use ShowFieldValue for refreshes, which must
// leave an unfinished edit alone.
void TPrintPanelView::SetEditText(const char *name, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QLatin1String(name))))
        edit->setText(text);
}

void TPrintPanelView::ShowFieldValue(const char *name, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QLatin1String(name)));
    // What the user is typing stays until the field is left; an unchanged
    // text is not set again (that would reset the cursor and the undo steps).
    if (!edit || edit->isModified() || edit->text() == text)
        return;
    // setText also clears the field's modified mark, so later refreshes can go on updating it.
    edit->setText(text);
}

QString TPrintPanelView::StartValueText() const
{
    return EditText("StartPrintValueEdit");
}

void TPrintPanelView::SetStartValueText(const QString &text)
{
    // The text is shown as given, number or not, but the option follows just a whole number: " 12
    // " stores 12, while "12a" or an empty text leaves the old value in place.
    SetEditText("StartPrintValueEdit", text);
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok && ProgramOptions)
        ProgramOptions->FirstPrintValue = v;
}

QString TPrintPanelView::LastValueText() const
{
    return EditText("LastPrintValueEdit");
}

void TPrintPanelView::SetLastValueText(const QString &text)
{
    SetEditText("LastPrintValueEdit", text);
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok && ProgramOptions)
        ProgramOptions->LastPrintValue = v;
}

QString TPrintPanelView::StartLabelText() const
{
    return EditText("StartWithLabelEdit");
}

void TPrintPanelView::SetStartLabelText(const QString &text)
{
    SetEditText("StartWithLabelEdit", text);
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Labels count from 1. A text of "0" is shown in the field, but m_startLabel keeps its last
    // good value and the totals go on using that.
    if (ok && v >= 1)
        m_startLabel = v;
}

// A form without the check box counts as switched off.
bool TPrintPanelView::RefreshStartLabel() const
{
    QAbstractButton *box = Button(m_form, "RefreshStartWithCheckBox");
    return box && box->isChecked();
}

// Display only: the job's own counter is not changed here. A count typed by the user takes the
// other way, through NumberFieldLeft to MovePrintedCount.
void TPrintPanelView::ShowPrintedCount(const QString &text)
{
    SetEditText("PrintedEdit", text);
    ShowCounterLabel(text);
}

void TPrintPanelView::ShowCounterLabel(const QString &count)
{
    // The counter tab's orders begin after this value: the user sees it
    // beside the caption.
    if (auto *label = qobject_cast<QLabel *>(m_form.Component(QStringLiteral("CurrentCounterLabel"))))
        label->setText(LanguagePropertyDialog().GetText(20711) + QLatin1Char(' ') + count);
}

void TPrintPanelView::RepaintTextList()
{
    if (auto *list = qobject_cast<QWidget *>(m_form.BuiltComponent(QStringLiteral("TextList"))))
        list->update();
}

void TPrintPanelView::OutputModeChanged()
{
    UpdatePrintPanel();
    FillColumnNameCombo(m_form);
}

void TPrintPanelView::ShowMaterialLayoutView()
{
    if (!CurrentJob || !Marker)
        return;
    // The lx:: is needed: without it the name would find this member, which takes no arguments,
    // and not the free function.
    lx::ShowMaterialLayoutView(*CurrentJob, *Marker, MainMaterialLayoutView(), ObjectSelection.get());
    m_form.RepaintSurface();
}

void TPrintPanelView::ShowSingleLabelView()
{
    // Does nothing unless the sheet layout is on screen, so a caller such as SetupPrinterAndMarker
    // can ask for the single label without checking the view first.
    if (!CurrentJob || !Marker || !MainMaterialLayoutView().Shown)
        return;
    lx::ShowSingleLabelView(*CurrentJob, *Marker, MainMaterialLayoutView(), ObjectSelection.get());
    m_form.RepaintSurface();
}

void TPrintPanelView::ShowSignNumber(std::int32_t number)
{
    // The sheet preview counts pages, the single sign the signs.
    if (auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QStringLiteral("PresentSignNoEdit"))))
        edit->setText(QString::number(PaintFlags.MatrixPreviewShown
                                          ? MatrixPageOfSign(number, MatrixLabelsPerSheet())
                                          : number));
    m_form.RepaintSurface();
}

namespace {

void SetLabel(const TForm1 &form, const char *name, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(form.Component(QLatin1String(name))))
        label->setText(text);
}

// 1/100 mm as millimetres.
QString Mm(std::int32_t value)
{
    // The divisor is a double so that the decimals survive: 10550 gives "105.50".
    return QString::number(value / 100.0, 'f', 2);
}

QString SizeText(std::int32_t width, std::int32_t length)
{
    return Mm(width) + QStringLiteral(" mm x ") + Mm(length) + QStringLiteral(" mm");
}

struct TModeCaption {
    std::uint8_t mode;
    int text; // 0: the PDF caption
};
constexpr TModeCaption kModeCaptions[] = {{OutputMode::Engraving, 31501}, {OutputMode::Laser, 31502},
                                          {OutputMode::Printers, 31503},  {OutputMode::PrinterScript, 31505},
                                          {OutputMode::Marker, 31504},    {OutputMode::Pdf, 89402}};

} // namespace

TPrintPanelCountInput TPrintPanelView::CountInput() const
{
    // Without a job the input keeps its default values. Otherwise it mixes three sources: the
    // ticked range button, the stored options and the panel's own start label. Texts still being
    // typed are not read.
    TPrintPanelCountInput in;
    if (!CurrentJob)
        return in;
    const TBMJob &job = *CurrentJob;
    in.Range = Range();
    in.Rows = TextListRecordCount();
    in.MarkedRows = CountMarkedTextListRows();
    if (ProgramOptions) {
        in.Start = ProgramOptions->FirstPrintValue;
        in.Last = ProgramOptions->LastPrintValue;
        in.Copies = ProgramOptions->CopyCount;
    }
    in.StartLabel = m_startLabel;
    in.Across = CountPlatesAcross(job);
    in.Down = CountPlatesDown(job);
    return in;
}

// Writes the job's and options' values into the controls and then the totals computed from them.
// It can be called at any time, since fields under edit are left alone and a missing control is
// skipped.
void TPrintPanelView::UpdatePrintPanel()
{
    // Before the language texts are read there is nothing to show.
    if (m_frozen || !CurrentJob || LanguagePropertyDialog().GetText(89404).isEmpty())
        return;
    // The old value is kept and put back at the end. A nested call, such as ShowOutputMode below,
    // would otherwise clear the mark while the outer update is still writing.
    const bool updating = m_updating;
    m_updating = true;
    const TBMJob &job = *CurrentJob;
    const TPrinterLayout &l = job.PrinterLayout;
    const TLanguagePropertyDialog &t = LanguagePropertyDialog();
    const TPrintPanelCountInput in = CountInput();
    // Widened before the multiplication so that large counts cannot overflow 32 bits. A negative
    // count is taken as 0: 3 across and 4 down give 12, -1 across and 4 down give 0.
    const std::int64_t perSheet = std::int64_t(std::max(0, in.Across)) * std::max(0, in.Down);

    const QString device = GetOutputDeviceName(job);
    SetLabel(m_form, "PrinterNameLabel", device);
    SetLabel(m_form, "PrinterNameLabel2", t.GetText(27036) + QLatin1Char(' ') + device);

    if (ProgramOptions) {
        ShowFieldValue("StartPrintValueEdit", QString::number(ProgramOptions->FirstPrintValue));
        ShowFieldValue("LastPrintValueEdit", QString::number(ProgramOptions->LastPrintValue));
        ShowFieldValue("NoOfCopiesEdit", QString::number(ProgramOptions->CopyCount));
        // Setting the index can fire the handler from InstallOutputCommands. It stores the same
        // order again and, seeing Updating(), does not call back into this method.
        if (auto *order = qobject_cast<QComboBox *>(m_form.Component(QStringLiteral("SortPrintOutputComboBox"))))
            order->setCurrentIndex(ProgramOptions->PrintSortMode == 1 ? 1 : 0);
        // The toggled handler ignores this change because m_updating is set.
        if (QAbstractButton *reverse = Button(m_form, "ChangePrintOrderCheckBox"))
            reverse->setChecked(ProgramOptions->ChangePrintOrder);
    }
    ShowFieldValue("PrintedEdit", QString::number(job.PrintedCount));
    ShowCounterLabel(QString::number(job.PrintedCount));

    // The counts come from the input gathered above, before the range in the options is rewritten
    // below.
    const TPrintPanelCounts counts = CountPrintPanel(in);
    if (counts.LastIsLabels) {
        // All of the list: the range shows it from its first label.
        ShowFieldValue("StartPrintValueEdit", QStringLiteral("1"));
        ShowFieldValue("LastPrintValueEdit", QString::number(counts.Labels));
        if (ProgramOptions) {
            ProgramOptions->FirstPrintValue = 1;
            // The field shows the full count while the option holds 32 bits: 3000000000 labels are
            // stored as 2147483647.
            ProgramOptions->LastPrintValue = std::int32_t(std::min<std::int64_t>(counts.Labels, INT32_MAX));
        }
    }
    // Here just the fields change. The options keep their range, so it comes back once the counts
    // no longer ask for a range of one.
    if (counts.RangeIsOne) {
        ShowFieldValue("StartPrintValueEdit", QStringLiteral("1"));
        ShowFieldValue("LastPrintValueEdit", QStringLiteral("1"));
    }

    const QString inXY = t.GetText(787) + QString::number(in.Across) + QStringLiteral(" / ") + t.GetText(788)
                         + QString::number(in.Down);
    const QString matMax = t.GetText(789) + QString::number(perSheet);
    SetLabel(m_form, "MaterialInXInYLabel", inXY);
    SetLabel(m_form, "MatMaxLabel", matMax);
    const bool multi = MultiMatrixSwitch(l);
    // Sheets per page times labels per sheet. With 12 labels on a sheet, an automatic grid of 2 by
    // 3 gives 72, and 4 set positions without the grid give 48. With the multi matrix off a page
    // is one sheet, so 12.
    const std::int64_t perPage =
        !multi ? perSheet
               : (AutoGridSwitch(l) ? std::int64_t(l.MatrixPerPageX) * l.MatrixPerPageY : std::int64_t(l.MultiMatrixPos))
                     * perSheet;
    SetLabel(m_form, "PageInXInYLabel", inXY);
    SetLabel(m_form, "PageMaxLabel", t.GetText(789) + QString::number(perPage));
    SetLabel(m_form, "PageSizeOutputLabel",
             t.GetText(89404).arg(Mm(l.MaterialWidth), Mm(l.MaterialLength), QString::number(perSheet)));
    SetLabel(m_form, "POCLabelSizeLabel", SizeText(job.Plate().Width, job.Plate().Height));
    SetLabel(m_form, "POCMaterialSizeLabel", SizeText(l.MaterialWidth, l.MaterialLength));
    SetLabel(m_form, "POCMaterialMaxLabel", t.GetText(89403).arg(perSheet));
    SetLabel(m_form, "POCMaterialInXYLabel", t.GetText(787) + QString::number(in.Across)
                                                 + QStringLiteral(" / ") + t.GetText(788) + QString::number(in.Down));
    SetLabel(m_form, "POCPageSizeLabel",
             multi ? SizeText(l.MultiMatrixWidth, l.MultiMatrixLength) : SizeText(l.MaterialWidth, l.MaterialLength));
    SetLabel(m_form, "POCPageMaxLabel", multi ? t.GetText(789) + QString::number(perPage) : t.GetText(89403).arg(perSheet));
    SetLabel(m_form, "MaxNoLabel",
             QString::number(counts.Labels) + t.GetText(759) + QString::number(counts.Sheets) + t.GetText(89401)
                 + QString::number(counts.SheetsToPrint));

    ShowOutputMode(job.OutputMode);
    // The tab is looked up through its page, not by a fixed index, and its caption is written only
    // when it differs from the one wanted.
    if (auto *tabs = qobject_cast<QTabWidget *>(m_form.Component(QStringLiteral("PrintOutputControl"))))
        if (auto *page = qobject_cast<QWidget *>(m_form.Component(QStringLiteral("PrintTabSheet"))))
            for (const TModeCaption &c : kModeCaptions)
                if (c.mode == job.OutputMode && tabs->tabText(tabs->indexOf(page)) != t.GetText(c.text))
                    tabs->setTabText(tabs->indexOf(page), t.GetText(c.text));
    m_updating = updating;
}

// One row for each number field that shares the check in NumberFieldLeft. fieldText is the text id
// of the name used in the error message. get supplies the value put back after a bad input, and
// set is called with numbers from min upwards.
struct TPrintPanelView::TNumberField {
    const char *edit;
    int fieldText;
    std::int32_t min;
    std::function<std::int32_t()> get;
    std::function<void(std::int32_t)> set;
};

// Runs when an edit ends by Enter or by leaving the field. A good number is stored through the
// row's set and followed by a refresh; a bad one is replaced by the stored value and reported.
void TPrintPanelView::NumberFieldLeft(const TNumberField &field)
{
    bool ok = false;
    const QString text = EditText(field.edit).trimmed();
    // Left: the refresh may show the stored value in it again.
    if (auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QLatin1String(field.edit))))
        edit->setModified(false);
    const int v = text.toInt(&ok);
    // toInt also fails for a number too big for an int. In the copies field "abc" gives text 89400
    // and "0", below the minimum of 1, gives text 89407.
    if (!ok || v < field.min) {
        // Put back before the message opens. If the message takes the focus and the edit ends once
        // more, the rejected text is no longer in the field.
        SetEditText(field.edit, QString::number(field.get()));
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        ShowError(t.GetText(ok ? 89407 : 89400).arg(t.GetText(field.fieldText)));
        return;
    }
    field.set(v);
    // Enter keeps the focus here and shows the totals at once; a field left
    // for another control refreshes after that control had its event.
    auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QLatin1String(field.edit)));
    if (edit && edit->hasFocus())
        RefreshNow();
    else
        RefreshAfterEdit();
}

void TPrintPanelView::RefreshAfterEdit()
{
    // Queued, never run here: a field's edit ends when a click takes the
    // focus away, and pumping events inside that would hand the click's
    // release to its button before the press.
    m_refresh.start();
}

void TPrintPanelView::RunPendingRefresh()
{
    // Brings a queued refresh forward for a command that needs the new totals now. Without a
    // queued one there is nothing to do.
    if (!m_refresh.isActive())
        return;
    // Stopped first, or the timer would run the same refresh a second time from the event loop.
    m_refresh.stop();
    RefreshNow();
}

void TPrintPanelView::RefreshNow()
{
    // A request during an output is dropped, not kept for later.
    if (PaintFlags.OutputRunning)
        return;
    UpdatePrintPanel();
    m_form.RepaintSurface();
}

// Meant to run once for each panel, after the form has its controls. A second call would connect
// the handlers again, and one edit would be checked and reported twice.
void TPrintPanelView::ConnectControls()
{
    // Reads ProgramOptions at the time of each call, so the handlers see options that are set or
    // replaced after the connection. Being static, it can be used in the lambdas below without a
    // capture.
    static const auto options = [] { return ProgramOptions; };
    const std::vector<TNumberField> fields = {
        {"StartPrintValueEdit", 97003, INT32_MIN, [] { return options() ? options()->FirstPrintValue : 1; },
         [](std::int32_t v) {
             if (options())
                 options()->FirstPrintValue = v;
         }},
        {"LastPrintValueEdit", 97004, INT32_MIN, [] { return options() ? options()->LastPrintValue : 1; },
         [](std::int32_t v) {
             if (options())
                 options()->LastPrintValue = v;
         }},
        {"NoOfCopiesEdit", 89405, 1, [] { return options() ? options()->CopyCount : 1; },
         [](std::int32_t v) {
             if (options())
                 options()->CopyCount = v;
         }},
        {"PrintedEdit", 89406, INT32_MIN, [] { return CurrentJob ? CurrentJob->PrintedCount : 0; },
         [](std::int32_t v) {
             // The job file keeps the counter: a typed one is a change to save.
             if (CurrentJob)
                 CurrentJob->MovePrintedCount(v);
         }},
        {"StartWithLabelEdit", 97002, 1, [this] { return m_startLabel; }, [this](std::int32_t v) { m_startLabel = v; }},
    };
    // The table is a local, so every connection takes its own copy of the row. The edit is the
    // context object, which ends the connection together with the control.
    for (const TNumberField &field : fields)
        if (auto *edit = qobject_cast<QLineEdit *>(m_form.Component(QLatin1String(field.edit))))
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, field] { NumberFieldLeft(field); });
    // The range the output reads without a choice is all rows: show it so.
    bool chosen = false;
    for (const TRangeButton &b : kRangeButtons)
        if (QAbstractButton *button = Button(m_form, b.name))
            chosen = chosen || button->isChecked();
    if (!chosen)
        SetRange(PrintRange::All);
    // Qt sends clicked after the button's state has changed, so the refresh already reads the new
    // range.
    for (const TRangeButton &b : kRangeButtons)
        if (QAbstractButton *button = Button(m_form, b.name))
            QObject::connect(button, &QAbstractButton::clicked, button, [this] {
                if (!m_updating)
                    RefreshNow();
            });
    // Unlike clicked, toggled is also sent when UpdatePrintPanel sets the box. The m_updating test
    // keeps such a change from being taken as the user's.
    if (QAbstractButton *reverse = Button(m_form, "ChangePrintOrderCheckBox"))
        QObject::connect(reverse, &QAbstractButton::toggled, reverse, [this](bool on) {
            if (ProgramOptions && !m_updating)
                ProgramOptions->ChangePrintOrder = on;
        });
}

// Ticks the button and nothing more. As setChecked sends no clicked, the output device is not
// selected again. A mode without a row in the table leaves the buttons as they are.
void TPrintPanelView::ShowOutputMode(std::uint8_t outputMode)
{
    const bool updating = m_updating;
    m_updating = true;
    for (const TDeviceButton &b : kDeviceButtons)
        if (b.mode == outputMode)
            if (QAbstractButton *button = Button(m_form, b.name))
                button->setChecked(true);
    m_updating = updating;
}

namespace {

std::unique_ptr<TPrintPanelView> &InstalledPanel()
{
    // Empty until InstallOutputCommands has run and again after the uninstall, so code that looks
    // the panel up must expect null.
    static std::unique_ptr<TPrintPanelView> panel;
    return panel;
}

// The progress window, made on its first use: a start shows none, and
// making it was a millisecond of every start.
class TProgressOnFirstUse final : public TPrintProgress {
public:
    explicit TProgressOnFirstUse(QWidget *parent) : m_parent(parent) {}

    QWidget *Parent() const { return m_parent; }
    TProgressDlg &Window()
    {
        // The window is a child of the form and is deleted with it by Qt. The QPointer then turns
        // null instead of dangling, and the next use would make a new window.
        if (!m_window)
            m_window = new TProgressDlg(LanguagePropertyDialog(), m_parent);
        return *m_window;
    }

    void Start(int position, int maximum, const QString &headline, const QString &caption) override
    {
        Window().Start(position, maximum, headline, caption);
    }
    void SetPosition(int position) override { Window().SetPosition(position); }
    // Asking for the position, asking for a cancel and closing do not create the window. Before
    // the first use they answer 0, answer false and do nothing.
    int GetPosition() const override { return m_window ? m_window->GetPosition() : 0; }
    void SetAction(const QString &text) override { Window().SetAction(text); }
    void SetHeadline(const QString &text) override { Window().SetHeadline(text); }
    void ShowProgress() override { Window().ShowProgress(); }
    void CloseProgress() override
    {
        if (m_window)
            m_window->CloseProgress();
    }
    bool CancelRequested() override { return m_window && m_window->CancelRequested(); }

private:
    QPointer<QWidget> m_parent;
    QPointer<TProgressDlg> m_window;
};

std::unique_ptr<TProgressOnFirstUse> &InstalledProgress()
{
    static std::unique_ptr<TProgressOnFirstUse> progress;
    return progress;
}

// Takes back what InstallOutputCommands handed out. The order matters at the end: the job file
// hooks hold a plain pointer to the panel, so they are cleared before the panel is deleted.
void UninstallOutputCommands()
{
    MarkerRunHooks() = TMarkerRunHooks();
    // Withdrawn only while it is still the registered one, so a progress display set by someone
    // else stays in place. The same holds for the panel below.
    if (InstalledProgress() && &ProgressDlg() == InstalledProgress().get())
        SetProgressDlg(nullptr);
    TOutputServices &services = OutputServices();
    if (services.Panel == InstalledPanel().get())
        services.Panel = nullptr;
    services.ChooseSaveFile = nullptr;
    services.RawSink = nullptr;
    MachineSendHooksRef().SplitPlateDialog = nullptr;
    MachineSendHooksRef().SendDialog = nullptr;
    UninstallSerialSendWindow();
    UninstallLaserWindows();
    MachineSendHooksRef().NetworkTarget = nullptr;
    NbfOutputHooks = NbfHooks();
    JobFileHooks.CounterField = nullptr;
    JobFileHooks.SetCounterField = nullptr;
    UsageCalcHooks() = TUsageCalcHooks();
    InstalledPanel().reset();
}

// Declared ahead because InstallOutputCommands calls it above its definition.
void InstallMarkerPrinting(TForm1 &form);

} // namespace

// Does nothing while no panel is installed, so callers need not check for one.
void RefreshPrintPanel()
{
    if (TPrintPanelView *panel = InstalledPanel().get())
        panel->UpdatePrintPanel();
}

TProgressDlg *OutputProgressWindow()
{
    // Null without an installed progress or once its form is gone. Otherwise the call creates the
    // window if it was not used yet.
    return InstalledProgress() && InstalledProgress()->Parent() ? &InstalledProgress()->Window() : nullptr;
}

// The outputs are registered first, then progress and panel, then the commands and signals that
// use them. The handlers keep plain references to the form and the panel, so the form must outlive
// its commands.
void InstallOutputCommands(TForm1 &form)
{
    InstallPrinterOutput();
    InstallRawPrinterOutput();
    InstallPdfOutput();
    InstallEngravingOutput();
    InstallLaserOutput();
    InstallLaserWindows(&form);
    form.SetCommandHandler(QStringLiteral("LaserSpooler"), [] { ShowLaserSpooler(); });
    InstallScriptPrinterOutput();
    MachineSendHooksRef().SplitPlateDialog = [](TBMJob &job, std::int32_t travelY, SplitPlate &split) {
        TSplitPlateWin window(QApplication::activeWindow());
        return window.Execute(job, travelY, split);
    };
    InstallSerialSendWindow(&form);
    MachineSendHooksRef().SendDialog = [&form](TBMJob &, std::int32_t totalCopies) {
        // Without options the dialog is not opened, and the answer is the false of a refused send.
        if (!ProgramOptions)
            return false;
        TSendForm dialog(&form);
        dialog.OpenConfiguration = [&form] { form.RunCommand(QStringLiteral("Configuration")); };
        return dialog.Execute(*ProgramOptions, totalCopies);
    };
    form.SetCommandHandler(QStringLiteral("RunTime"), [&form] {
        if (!CurrentJob || !ProgramOptions)
            return;
        TRunTimeWin window(&form);
        window.Execute(*CurrentJob, *ProgramOptions);
        form.RepaintSurface();
    });
    InstallUsbMachineLink();
    // Kept when the same form installs again, together with a window it may already have made.
    // Another form needs a new one, since the window's parent is fixed when it is made.
    if (!InstalledProgress() || InstalledProgress()->Parent() != &form)
        InstalledProgress() = std::make_unique<TProgressOnFirstUse>(&form);
    SetProgressDlg(InstalledProgress().get());
    InstalledPanel() = std::make_unique<TPrintPanelView>(form);
    TPrintPanelView *panel = InstalledPanel().get();
    TOutputServices &services = OutputServices();
    services.Panel = panel;
    // An empty optional stands for a cancelled dialog or an empty name. A chosen name passes
    // through WithDefaultExtension with the suffix of the request.
    services.ChooseSaveFile = [](const TSaveFileRequest &request) -> std::optional<QString> {
        TFileDialogRequest dialog;
        dialog.Kind = FileDialogKind::Save;
        dialog.Name = QStringLiteral("SendToFileDialog");
        dialog.Filter = request.Filter;
        dialog.InitialFolder = request.Folder;
        dialog.DefaultExtension = request.DefaultSuffix;
        dialog.OverwritePrompt = true;
        const TFileDialogAnswer answer = FileDialogs().Run(dialog);
        if (!answer.Accepted || answer.FileName.isEmpty())
            return std::nullopt;
        return WithDefaultExtension(answer.FileName, request.DefaultSuffix);
    };
    form.SetCommandHandler(QStringLiteral("Print"), [&form] {
        // A click on Print right after an edit prints what the edit's
        // refresh shows.
        if (TPrintPanelView *shown = InstalledPanel().get())
            shown->RunPendingRefresh();
        // A label Rolam cannot wind is not printed at all.
        if (CurrentJob && CurrentJob->OutputMode == OutputMode::Marker && !CheckMarkerLength())
            return;
        // The hooks let the output code reach the window without knowing the form. They are filled
        // anew for each click and may refer to the form, which outlives the call.
        TPrintOutputHooks hooks;
        // With "show printer settings" the set-up comes first; Cancel there outputs nothing.
        hooks.SetupPrinterAndMarker = [] { return SetupPrinterAndMarker(true); };
        hooks.CutDataPrinterSetup = [] { return ProcessLabelPrinterSetup(2, LudexPrinterDlg()); };
        // The window's parts, not the window: the progress window and its
        // Cancel belong to it.
        hooks.EnableWindow = [&form](bool enabled) {
            if (QWidget *central = form.centralWidget())
                central->setEnabled(enabled);
            if (QMenuBar *menu = form.menuBar())
                menu->setEnabled(enabled);
        };
        hooks.RefreshTextList = [] { OutputServices().PanelRef().RepaintTextList(); };
        hooks.ShowWholeDocument = [&form] { form.RunCommand(QStringLiteral("ZoomFullPage")); };
        hooks.AskAppPassword = [&form] { form.AskAppPassword(); };
        RunPrintOutputButton(hooks);
    });
    form.SetCommandHandler(QStringLiteral("PrinterSetup"), [] { SetupPrinterAndMarker(false); });
    form.SetCommandHandler(QStringLiteral("PrintStatistics"), [&form] {
        if (!ProgramOptions || PaintFlags.OutputRunning)
            return;
        // The copies as typed, left or not; anything else counts as one.
        bool ok = false;
        const int copies = EditTextOf(form, "NoOfCopiesEdit").trimmed().toInt(&ok);
        ProgramOptions->CopyCount = ok && copies >= 1 ? copies : 1;
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        TPrintProgress &progress = ProgressDlg();
        form.setEnabled(false);
        progress.Start(0, 1, t.GetText(89414), t.GetText(89415));
        // Closes the progress and enables the form again however the handler is left, by an
        // exception too. ShowReport may have done both before; doing it twice changes nothing for
        // the form.
        struct Back {
            TForm1 &form;
            TPrintProgress &progress;
            ~Back()
            {
                progress.CloseProgress();
                form.setEnabled(true);
            }
        } back{form, progress};
        CalcUsagePdf();
    });
    // The statistics start empty for each calculation and end in the calculation window.
    UsageCalcHooks().ResetStatistics = [] {
        if (CalcTools)
            CalcTools->ResetStatistics();
    };
    UsageCalcHooks().ShowReport = [&form] {
        // The pass is over: the report window takes input again.
        ProgressDlg().CloseProgress();
        form.setEnabled(true);
        if (CalcTools)
            ShowUsageCalculation(*CalcTools);
    };
    // The copy order: whole sets one after another (0) or each label's copies together (1).
    if (auto *order = qobject_cast<QComboBox *>(form.Component(QStringLiteral("SortPrintOutputComboBox")))) {
        // Set before the signal is connected, so showing the stored order does not count as a
        // choice by the user.
        if (ProgramOptions)
            order->setCurrentIndex(ProgramOptions->PrintSortMode == 1 ? 1 : 0);
        // A combo box without a selection reports index -1, which is not stored. During an update
        // or an output the order is still stored, but no refresh is started from here.
        QObject::connect(order, &QComboBox::currentIndexChanged, order, [panel, &form](int index) {
            if (ProgramOptions && index >= 0)
                ProgramOptions->PrintSortMode = std::uint8_t(index == 1 ? 1 : 0);
            if (!PaintFlags.OutputRunning && !panel->Updating()) {
                panel->UpdatePrintPanel();
                form.RepaintSurface();
            }
        });
    }
    form.SetCommandHandler(QStringLiteral("PrintAreaOffset"), [&form] {
        // Made on the first use and kept for later ones. The form is its parent, and after the
        // form's end the QPointer is null, so a later form gets a dialog of its own.
        static QPointer<TPrinterXYOffsetDlg> dialog;
        if (!dialog)
            dialog = new TPrinterXYOffsetDlg(LanguagePropertyDialog(), &form);
        if (CurrentJob)
            EditPrintAreaOffset(*CurrentJob, *dialog);
    });
    // The RV2 tab: any file raw to the label printer, the printer-script
    // output, the printer's test functions.
    form.SetCommandHandler(QStringLiteral("SendFileToPrinter"), [] {
        if (!CurrentJob)
            return;
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        TFileDialogRequest dialog;
        dialog.Kind = FileDialogKind::Open;
        dialog.Name = QStringLiteral("ExtOpenDialog");
        dialog.Title = t.GetText(96890);
        dialog.Filter = t.GetText(96891) + QStringLiteral("|*");
        const TFileDialogAnswer answer = FileDialogs().Run(dialog);
        if (answer.Accepted && !answer.FileName.isEmpty())
            SendFileToPrinter(answer.FileName);
    });
    form.SetCommandHandler(QStringLiteral("ValentinPrint"), [panel] {
        if (!CurrentJob || PaintFlags.OutputRunning)
            return;
        OutputScriptPrinter();
        // Read after the output, so the field shows the count the job holds now. It replaces even
        // a text still being typed, which a normal refresh would leave.
        panel->ShowPrintedCount(QString::number(CurrentJob->PrintedCount));
    });
    form.SetCommandHandler(QStringLiteral("ValentinTest"), [&form] {
        static QPointer<TRV2TestDlg> dialog;
        if (!dialog)
            dialog = new TRV2TestDlg(LanguagePropertyDialog(), &form);
        dialog->exec();
    });
    form.SetCommandHandler(QStringLiteral("ControlPrinter"), [&form] { ControlPrinterDlg(&form).Execute(); });
    form.SetCommandHandler(QStringLiteral("PrinterInfo"), [&form] {
        TPrinterInfoWin &window = PrinterInfoWin(&form);
        window.show();
        window.raise();
    });
    for (const TDeviceButton &b : kDeviceButtons) {
        QAbstractButton *button = Button(form, b.name);
        if (!button)
            continue;
        const std::uint8_t mode = b.mode;
        // The mode is captured by value from the table row. Clicks are ignored while the panel is
        // updating itself.
        QObject::connect(button, &QAbstractButton::clicked, button, [panel, mode] {
            if (!panel->Updating())
                SelectOutputDevice(mode);
        });
    }
    panel->ConnectControls();
    // The job file keeps the first label position and its refresh switch.
    JobFileHooks.CounterField = [panel, &form] {
        TCounterField field;
        field.StartWith = panel->StartLabelText();
        field.RefreshAfterOutput = panel->RefreshStartLabel();
        return field;
    };
    JobFileHooks.SetCounterField = [panel, &form](const TCounterField &field) {
        // The text goes into the job file and back as typed. The field shows it unchanged, and
        // m_startLabel follows when it is a whole number from 1 upwards.
        panel->SetStartLabelText(field.StartWith);
        if (QAbstractButton *box = Button(form, "RefreshStartWithCheckBox"))
            box->setChecked(field.RefreshAfterOutput);
    };
    InstallSpecialPrintRuns(form);
    InstallMarkerPrinting(form);
    // The first fill comes last, when panel, services and handlers are in place.
    panel->UpdatePrintPanel();
    // destroyed is sent from the QObject destructor, when the TForm1 part no longer exists. The
    // handler therefore gets no form and works on the global hooks.
    QObject::connect(&form, &QObject::destroyed, [] { UninstallOutputCommands(); });
}

namespace {

// The plate as the surface shows it, without selection, in screen pixels.
QImage PlatePicture()
{
    TPrintPanelView *panel = InstalledPanel().get();
    TDrawingSurfaceWidget *surface = panel ? panel->Form().Zeichenflaeche() : nullptr;
    if (!surface || !CurrentJob)
        return {};
    // The frame is drawn now and not at the next paint event. Otherwise the copy could still show
    // the marks of a selection just removed.
    surface->RenderFrameNow();
    const TBMObject &plate = CurrentJob->Plate();
    const QRect area(ScreenFactors.OriginX, ScreenFactors.OriginY, ScreenFactors.ModelToPixels(plate.Width),
                     ScreenFactors.ModelToPixels(plate.Height));
    // The copy has the plate's full size in pixels even when the plate reaches beyond the frame;
    // QImage fills the part outside with pixel value 0.
    return surface->Frame().copy(area).convertToFormat(QImage::Format_ARGB32);
}

// The two-colour runs: the job's marker, the console and the surface
// painted again afterwards.
void InstallMarkerPrinting(TForm1 &form)
{
    // A function and not the pointer itself, so the output asks for the marker that is current at
    // that moment, also after Marker was replaced.
    InstallMarkerOutput([] { return Marker.get(); });
    InstallMarkerConsole(new TZavEdeviConsoleDlg(LanguagePropertyDialog(), &form));
    MarkerRunHooks().RepaintSurface = [&form] { form.RepaintSurface(); };
}

// The marker set-up on the job's marker and the options' marker settings;
// only OK takes the values back. False when cancelled.
bool RunMarkerSetup()
{
    // Nothing to set up is not a cancel: true lets the caller go on.
    if (!Marker || !ProgramOptions)
        return true;
    // Only a warning here: the set-up itself switches Rolam off then.
    CheckMarkerLength();
    if (PaintFlags.MatrixPreviewShown)
        if (TPrintPanelView *panel = InstalledPanel().get())
            OnScreenSingleSignPreviewButtonClick(panel->Form());
    // Preview and selection are put away before the picture is taken, because the dialog is to
    // show the bare plate. The selection stays cleared even when the dialog is cancelled.
    if (ObjectSelection)
        ObjectSelection->UnmarkAll();
    if (TPrintPanelView *panel = InstalledPanel().get())
        panel->Form().RepaintSurface();
    const QImage picture = PlatePicture();
    TMarkerSetup2Dlg &dialog = MarkerSetup2Dlg();
    // The dialog is shared and kept between runs, so both sets of values are loaded each time;
    // edits from a cancelled run are overwritten.
    dialog.LoadMarkerGen2(ProgramOptions->MarkerGen2);
    dialog.LoadFromMarker(*Marker);
    if (!dialog.Execute(picture)) {
        OutputState().OutputCancelled = true;
        return false;
    }
    dialog.StoreToMarker(*Marker);
    dialog.StoreMarkerGen2(ProgramOptions->MarkerGen2);
    return true;
}

} // namespace

TMarkerSetup2Dlg &MarkerSetup2Dlg()
{
    // Created on first use with the panel's form as parent, or the active window when no panel is
    // installed. If that parent is deleted the QPointer turns null and the next call makes a new
    // dialog.
    static QPointer<TMarkerSetup2Dlg> dialog;
    if (!dialog) {
        TPrintPanelView *panel = InstalledPanel().get();
        dialog = new TMarkerSetup2Dlg(LanguagePropertyDialog(), panel ? &panel->Form() : QApplication::activeWindow());
        dialog->RunPrinterSetup = [] { ProcessLabelPrinterSetup(1, LudexPrinterDlg()); };
    }
    return *dialog;
}

// True means the label can be wound or that Rolam is not in use, so there is nothing to check. A
// length equal to the limit still passes. The warning is shown from here; the caller just decides
// whether to go on.
bool CheckMarkerLength()
{
    if (!Marker || !Marker->UseRolam)
        return true;
    const std::int32_t longest = CurrentMarkerSettings().MAXLABELENGTH;
    // The length with the base as printed, as the set-up dialog measures it.
    const bool applied = Marker->ApplyBaseMode;
    // Switched on just for the measurement and put back right after it, before either return, so
    // the check leaves the marker's setting as it was.
    Marker->ApplyBaseMode = true;
    const std::int32_t length = Marker->GetLabelLength();
    Marker->ApplyBaseMode = applied;
    if (length <= longest)
        return true;
    // Turns the limit into the unit shown to the user: with a factor of 100 a limit of 12000 reads
    // as 120. Without a job or with a factor of 0 or less, 100 is used, which also avoids a
    // division by zero.
    const double unit = CurrentJob && CurrentJob->UnitFactor > 0 ? CurrentJob->UnitFactor : 100.0;
    const TLanguagePropertyDialog &t = LanguagePropertyDialog();
    ShowWarning(t.GetText(45036) + u' ' + FormatFloat(LengthFormat, longest / unit) + u' ' + t.GetText(45037),
                t.GetText(45038));
    return false;
}

// Opens the set-up that belongs to the job's output mode. The result is true when the user
// cancelled, the reverse of what most of the dialogs' Execute calls return, hence the negations
// below. Without a job or during an output it returns false and opens nothing.
bool SetupPrinterAndMarker(bool fileNameRequired)
{
    if (!CurrentJob || PaintFlags.OutputRunning)
        return false;
    TBMJob &job = *CurrentJob;
    // The sheet layout is left first, so the set-up starts from the single label.
    OutputServices().PanelRef().ShowSingleLabelView();
    bool cancelled = false;
    switch (job.OutputMode) {
    // The laser parameters run as a command without a result, so this mode does not report a
    // cancel.
    case OutputMode::Laser:
        if (TPrintPanelView *panel = InstalledPanel().get())
            panel->Form().RunCommand(QStringLiteral("LaserParameters"));
        break;
    case OutputMode::Engraving:
        if (ProgramOptions) {
            cancelled = !EngraverSetupDialog().Execute(job, *ProgramOptions);
            OutputState().OutputCancelled = cancelled;
        }
        break;
    // This call's result is taken over without a negation, unlike those of the dialogs.
    case OutputMode::Printers: cancelled = ProcessLabelPrinterSetup(1, LudexPrinterDlg()); break;
    case OutputMode::PrinterScript: {
        static QPointer<TValentinPropertyDlg> dialog;
        if (!dialog)
            dialog = new TValentinPropertyDlg(LanguagePropertyDialog(), QApplication::activeWindow());
        cancelled = !dialog->Execute(job);
        break;
    }
    case OutputMode::Marker: cancelled = !RunMarkerSetup(); break;
    case OutputMode::Pdf: {
        TPDFPrintPropDlg &dialog = PDFPrintPropDlg();
        // Holds for this one run: Print passes true and the set-up command false. It goes back to
        // true afterwards because the dialog object is shared with other callers.
        dialog.FileNameRequired = fileNameRequired;
        cancelled = !dialog.Execute();
        dialog.FileNameRequired = true;
        // Done after Cancel as well as after OK.
        UpdateJobOutputArea(job);
        break;
    }
    default: break;
    }
    // Also after a cancel, so the panel shows the job as it is now. The panel may be missing here,
    // which is why the pointer is tested.
    if (auto *panel = OutputServices().Panel)
        panel->OutputModeChanged();
    return cancelled;
}

} // namespace lx
