#pragma once
// A user's steps on the drawing surface, in plate coordinates: the text and
// variable-text tools dragged over a rectangle and their windows answered.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <cstdint>
#include <functional>

#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/screen_factors.h"
#include "shell/main_window.h"
#include "shell_fixture.h"
#include "texts/text_entry_dialog.h"
#include "texts/variable_text_dialog.h"

namespace lx::test {

inline QPoint OnSurface(std::int32_t x, std::int32_t y)
{
    return {ModelToPixels(x) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY};
}

inline void DragOnSurface(TSurfaceTools &tools, QPoint from, QPoint to)
{
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, from.x(), from.y());
    tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, to.x(), to.y());
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, to.x(), to.y());
}

inline TBMObject *LastTextHeader()
{
    for (int i = CurrentJob->Count() - 1; i >= 1; --i)
        if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
            return &CurrentJob->Items(i);
    return nullptr;
}

// The text tool over a rectangle of the plate; step runs in the text entry
// window before the text is typed and confirmed. Returns the text's group.
inline std::int32_t TextToolOnPlate(TForm1 &form, QRect at, const QString &text,
                                    std::function<void(TTexteingabe &)> step = {})
{
    TSurfaceTools &tools = form.Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::FixedText, false);
    QTimer::singleShot(0, [text, step] {
        TTexteingabe &dialog = TexteingabeDialog();
        if (step)
            step(dialog);
        dialog.TextEingabeMemo->setPlainText(text);
        dialog.OKButton->click();
    });
    DragOnSurface(tools, OnSurface(at.left(), at.top()), OnSurface(at.right(), at.bottom()));
    tools.ChooseTool(Tool::Mark, false);
    TBMObject *h = LastTextHeader();
    return h ? h->Group : -1;
}

// The variable-text tool; the value editor gets one row holding value.
// Returns the variable text's group, -1 when none was made.
inline std::int32_t VariableTextToolOnPlate(TForm1 &form, QRect at, const QString &value)
{
    TSurfaceTools &tools = form.Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::VariableText, false);
    OnModal<TVTextEingabe>([value](TVTextEingabe *d) {
        d->AddRowButton->click();
        d->VarTextGrid->item(0, 1)->setText(value);
        d->OkButton->click();
    });
    DragOnSurface(tools, OnSurface(at.left(), at.top()), OnSurface(at.right(), at.bottom()));
    tools.ChooseTool(Tool::Mark, false);
    TBMObject *h = LastTextHeader();
    return h && h->TextFlags.Has(0) ? h->Group : -1;
}

} // namespace lx::test
