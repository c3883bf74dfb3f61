#pragma once
// A clean field context for the text tests: a fixed clock, options and a
// job of their own, the program's flags and text lists back at their start.
#include <QDateTime>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "texts/cell_counters.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

namespace lx::test {

// Rows of data, one string list per row, into both grids (row headers 1..n).
inline void FillTextLists(const std::vector<QStringList> &rows)
{
    int cols = 1;
    for (const QStringList &r : rows)
        cols = std::max(cols, int(r.size()));
    TTextListGrid &g = TextList();
    g.SetSize(cols + 1, int(rows.size()) + 1);
    for (int c = 1; c <= cols; ++c)
        g.SetCell(c, 0, DefaultColumnHeader(c));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        g.SetCell(0, int(r) + 1, QString::number(r + 1));
        for (int c = 0; c < rows[r].size(); ++c)
            g.SetCell(c + 1, int(r) + 1, rows[r].at(c));
    }
    TLSaveList() = g;
}

class TextsTest : public ::testing::Test {
protected:
    QDateTime now{QDate(2024, 2, 5), QTime(10, 0)};
    TProgramOptionValues options;
    TBMJob job;

    void SetUp() override
    {
        PaintFlags = TPaintFlags();
        options.CopyCount = 1;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job.AddObject(std::move(plate));
        TFieldContext &ctx = FieldContext();
        ctx = TFieldContext();
        ctx.Clock = [this] { return now; };
        ctx.Options = &options;
        ctx.Job = &job;
        TextListBackupHeld = false;
        RestoringTextList = false;
        SelectionViewActive = false;
        SelectionRowMap().clear();
        CellCounterData().clear();
        TextListClipboard().clear();
        ResetTextList(TextList(), {});
        ResetTextList(TLSaveList(), {});
    }

    void TearDown() override
    {
        FieldContext() = TFieldContext();
        PaintFlags = TPaintFlags();
    }

    QString Expand(const QString &text, int row = 1)
    {
        QString source = text;
        QString dest;
        ExpandVariableFields(source, dest, row);
        return dest;
    }

    void FillList(const std::vector<QStringList> &rows) { FillTextLists(rows); }

    // Column col of every data row.
    QStringList Column(const TTextListGrid &g, int col) const
    {
        QStringList out;
        for (int r = 1; r < g.RowCount(); ++r)
            out.append(g.Cell(col, r));
        return out;
    }
};

} // namespace lx::test
