// An undo step over 10,000 objects brings every field back.
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/job_file_test_support.h"
#include "model/program_state.h"

#include <gtest/gtest.h>

using namespace lx;
using namespace lx::test;

// The objects stand in a grid of 100 by 100 with a pitch of 300, which just fills the plate.
// Groups, text lines, links and extension values vary with the index, so an object restored from
// the wrong step entry would differ.
TEST(LargeUndoRoundTrip, TenThousandObjectsComeBackFieldForField)
{
    NewEditor(300 * 100, 300 * 100);
    for (int i = 0; i < 10000; ++i) {
        const std::int32_t x = (i % 100) * 300, y = (i / 100) * 300;
        // Every third object is grouped, ten to a group: i = 0, 3 to 27 go to group 1, and the
        // last, 9999, to group 334.
        TBMObject &o = AddRect(x, y, x + 200, y + 200, i % 3 == 0 ? i / 30 + 1 : 0);
        o.Lines = {QStringLiteral("Zeile %1").arg(i)};
        o.Links = {{i % 5, 2, 0}};
        if (i % 7 == 0)
            o.Extension.SetInt32(1, i);
        o.UndoChange = 0;
    }
    TMarkObj &sel = *ObjectSelection;
    // One step and its undo first: what an undo leaves of an unchanged object.
    sel.MarkAll();
    sel.SaveUndo();
    sel.Undo();
    std::vector<QJsonObject> before;
    for (int i = 1; i < Job().Count(); ++i)
        before.push_back(ObjectJson(Job().Items(i)));

    sel.MarkAll();
    sel.SaveUndo();
    for (int i = 1; i < Job().Count(); ++i) {
        TBMObject &o = Job().Items(i);
        o.XL += 50;
        o.UXR += 50;
        o.FontName = QStringLiteral("Anders");
        o.Lines.append(QStringLiteral("neu"));
        o.Links.clear();
        o.Extension.SetEci(26); // the extension value an undo step carries
    }
    sel.Undo();
    ASSERT_EQ(Job().Count() - 1, int(before.size()));
    int differing = 0;
    // Stops after five differences, so that a general failure does not print thousands of objects.
    for (int i = 1; i < Job().Count() && differing < 5; ++i) {
        const QJsonObject now = ObjectJson(Job().Items(i));
        // The stored list leaves out the plate, so object i is compared with entry i - 1.
        if (!SameJson(now, before[std::size_t(i - 1)])) {
            ++differing;
            ADD_FAILURE() << "object " << i << ": " << Show(now) << "\ninstead of " << Show(before[std::size_t(i - 1)]);
        }
    }
    ResetEditor();
}
