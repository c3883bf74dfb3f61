/*
 * Switches the drawing surface between a single sign and the sheet page holding it, and keeps the
 * number edit in the toolbar in step. Both views share PaintFlags.MatrixPreviewShown, which
 * selects the view, and OutputState().PresentSignNo, which holds a sign number even while the edit
 * shows a page. The button handlers set this state, refresh the toolbar and then repaint; leaving
 * the edit converts the typed number back to a sign. Installation must come first, since it
 * creates the label and edit that the handlers look up by name.
 */
#include "shell/matrix_preview_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>

#include <memory>

#include "editor/drawing_surface_widget.h"
#include "editor/surface_repaint.h"
#include "i18n/language_text_store.h"
#include "machines/raster_output_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_services.h"
#include "output/output_state.h"
#include "printers/matrix_preview.h"
#include "render/paint_flags.h"
#include "shell/main_window.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_fill.h"

namespace lx {
namespace {

constexpr const char *LabelName = "PresentSignNoLabel";
constexpr const char *EditName = "PresentSignNoEdit";

void SetChecked(const TForm1 &form, bool matrix)
{
    if (QAction *single = form.Action(QStringLiteral("OnScreenSingleSignPreviewButton")))
        single->setChecked(!matrix);
    if (QAction *sheet = form.Action(QStringLiteral("OnScreenMatrixPreviewButton")))
        sheet->setChecked(matrix);
}

void EnableSelectionButtons(const TForm1 &form, bool on)
{
    for (const char *name : {"TBShowSelectedTextButton", "SelectallTBXItem", "DeSelectAllTBXItem"})
        if (QAction *a = form.Action(QLatin1String(name)))
            a->setEnabled(on);
}

// Either widget may be missing, for instance when the toolbar was not found, and is then skipped.
// Setting the text from code does not emit editingFinished, so this never leads back into
// PresentSignNoEditExit.
void ShowNumber(const TForm1 &form, int label, std::int32_t value)
{
    if (QLabel *l = PresentSignNoLabel(form))
        l->setText(LanguagePropertyDialog().GetText(label));
    if (QLineEdit *e = PresentSignNoEdit(form))
        e->setText(QString::number(value));
}

// Enter in the edit takes the number like leaving it.
class EnterFilter : public QObject {
public:
    EnterFilter(TForm1 &form, QObject *parent) : QObject(parent), m_form(form) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                PresentSignNoEditExit(m_form);
        }
        // The event is passed on, so the edit still handles the key itself. Enter also raises
        // editingFinished; a second run of the handler reads the same text and arrives at the same
        // sign.
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1 &m_form;
};

} // namespace

QLabel *PresentSignNoLabel(const TForm1 &form)
{
    return qobject_cast<QLabel *>(form.Component(QLatin1String(LabelName)));
}

QLineEdit *PresentSignNoEdit(const TForm1 &form)
{
    return qobject_cast<QLineEdit *>(form.Component(QLatin1String(EditName)));
}

void OnScreenSingleSignPreviewButtonClick(TForm1 &form)
{
    // Pending events are handled before the flag is tested, so an output started or ended by one
    // of them is already taken into account.
    QCoreApplication::processEvents();
    if (PaintFlags.OutputRunning)
        return;
    OutputServices().PanelRef().ShowSingleLabelView();
    PaintFlags.MatrixPreviewShown = false;
    SetChecked(form, false);
    ShowNumber(form, 30571, OutputState().PresentSignNo);
    // With the range "Auswahl" the whole text list comes back.
    if (SelectionViewActive && OutputServices().PanelRef().Range() == PrintRange::Selection) {
        SetTextListSelectionView(false);
        if (QAction *shown = form.Action(QStringLiteral("TBShowSelectedTextButton")))
            shown->setChecked(false);
    }
    // Comes after the selection view has been switched off, and before the repaint, so that the
    // surface is drawn from the job with the whole list applied.
    ApplyWholeTextListToJob();
    form.RepaintSurface();
    EnableSelectionButtons(form, true);
}

void OnScreenMatrixPreviewButtonClick(TForm1 &form)
{
    QCoreApplication::processEvents();
    if (PaintFlags.OutputRunning || !CurrentJob)
        return;
    if (CurrentJob->OutputMode == OutputMode::Marker)
        OutputServices().PanelRef().ShowMaterialLayoutView();
    // Starts at 1, so item 0 keeps its mark; with a count of 4, items 1, 2 and 3 are cleared. The
    // object info is refreshed afterwards because it would otherwise still reflect the old marks.
    for (int i = 1; i < CurrentJob->Count(); ++i)
        CurrentJob->Items(i).Marked = 0;
    form.UpdateObjectInfo();
    PaintFlags.MatrixPreviewShown = true;
    SetChecked(form, true);
    // A reference, so the assignment below changes the shared sign number. With marked rows the
    // preview restarts at sign 1 on page 1; without them the sign stays as it is and just its page
    // number is shown.
    std::int32_t &sign = OutputState().PresentSignNo;
    if (AnyTextListRowMarked()) {
        sign = 1;
        ShowNumber(form, 30572, 1);
    } else {
        ShowNumber(form, 30572, MatrixPageOfSign(sign, MatrixLabelsPerSheet()));
    }
    form.RepaintSurface();
    // The selection buttons stay disabled for as long as the sheet is shown; the single sign
    // handler enables them again.
    EnableSelectionButtons(form, false);
}

void PresentSignNoEditExit(TForm1 &form)
{
    QLineEdit *edit = PresentSignNoEdit(form);
    if (!edit)
        return;
    bool ok = false;
    // The whole trimmed text must be a number: "12" is taken, while "12a" or an empty edit leaves
    // the sign and the surface untouched.
    const int n = edit->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    // The same edit means a page in the sheet view and a sign in the single view, so the flag
    // decides the conversion. In the single view 0 and negative numbers become 1.
    OutputState().PresentSignNo = PaintFlags.MatrixPreviewShown
                                      ? FirstSignOfMatrixPage(n, MatrixLabelsPerSheet())
                                      : std::max(n, 1);
    form.RepaintSurface();
}

void InstallMatrixPreview(TForm1 &form)
{
    if (TDrawingSurfaceWidget *surface = form.Zeichenflaeche())
        surface->Renderer().Hooks.PaintMatrixPreview = [](TPaintCanvas &canvas) { PaintMatrixPreview(canvas); };

    // The actions must be checkable before SetChecked runs, or they would not show which view is
    // active.
    for (const char *name : {"OnScreenSingleSignPreviewButton", "OnScreenMatrixPreviewButton"})
        if (QAction *a = form.Action(QLatin1String(name)))
            a->setCheckable(true);
    SetChecked(form, PaintFlags.MatrixPreviewShown);

    if (QToolBar *toolbar = form.Toolbar(QStringLiteral("MatrixToolbar"))) {
        auto *label = new QLabel(toolbar);
        label->setObjectName(QLatin1String(LabelName));
        auto *edit = new QLineEdit(toolbar);
        edit->setObjectName(QLatin1String(EditName));
        edit->setMaximumWidth(60);
        toolbar->addWidget(label);
        toolbar->addWidget(edit);
        // Registering the widgets makes them findable for PresentSignNoLabel and
        // PresentSignNoEdit, so it has to precede the ShowNumber call below. The toolbar owns both
        // widgets.
        form.AddComponent(QLatin1String(LabelName), label);
        form.AddComponent(QLatin1String(EditName), edit);
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [&form] { PresentSignNoEditExit(form); });
        // The edit is the filter's parent and deletes it along with itself.
        edit->installEventFilter(new EnterFilter(form, edit));
        ShowNumber(form, PaintFlags.MatrixPreviewShown ? 30572 : 30571, OutputState().PresentSignNo);
        // The label follows the language.
        auto translation = std::make_shared<TranslationStepRegistration>(
            LanguagePropertyDialog(), TranslationSlot::MainWindow, [label] {
                label->setText(LanguagePropertyDialog().GetText(PaintFlags.MatrixPreviewShown ? 30572 : 30571));
            });
        // Once this function returns, the connection holds the last reference to the registration.
        // Releasing it when the label is destroyed keeps a later language change from calling the
        // step with a dangling label pointer.
        QObject::connect(label, &QObject::destroyed, label, [translation]() mutable { translation.reset(); });
    }

    form.SetCommandHandler(QStringLiteral("PreviewSingleSign"), [&form] { OnScreenSingleSignPreviewButtonClick(form); });
    form.SetCommandHandler(QStringLiteral("PreviewMatrix"), [&form] { OnScreenMatrixPreviewButtonClick(form); });
    form.SetCommandHandler(QStringLiteral("PrintHpglGrid"), [&form] {
        // One window is reused across calls. The QPointer turns null if the window is destroyed,
        // and the next call then builds a new one and sets its OutputDone again, which returns the
        // surface to the single sign view.
        static QPointer<TRasterOutputDlg> dialog;
        if (!dialog) {
            dialog = new TRasterOutputDlg(&form);
            dialog->OutputDone = [&form] { OnScreenSingleSignPreviewButtonClick(form); };
        }
        dialog->show();
        dialog->raise();
    });
}

} // namespace lx
