// Pasted objects keep their group records: a grouped text comes back whole
// when its pasted group is dissolved, and copies of a named field keep
// their own Auto-Job values through saves and loads.
#include <gtest/gtest.h>

#include "editor/clipboard_commands.h"
#include "editor/editor_state.h"
#include "editor/group_invariants.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/internal_clipboard.h"
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/program_state.h"

namespace lx {
namespace {

class ClipboardLinks : public ::testing::Test {
protected:
    void SetUp() override { test::NewEditor(20000, 10000); }
    void TearDown() override { test::ResetEditor(); }

    // Sets the marks directly on the objects, without going through ObjectSelection. Item 0 is
    // left out, as in the other loops over the job.
    static void MarkAll(bool on = true)
    {
        for (int i = 1; i < test::Job().Count(); ++i)
            test::Job().Items(i).Marked = on ? 1 : 0;
    }
};

TEST_F(ClipboardLinks, APastedGroupedTextUngroupsIntoAWholeText)
{
    test::AddFixedText(1, 0, 0, 3000, 1000, 3);
    test::AddRect(4000, 0, 5000, 1000);
    MarkAll();
    // The text already holds group 1, so the new group gets number 2, which the check of the
    // original letters at the end relies on.
    ObjectSelection->GroupMarked(test::Job().NextFreeGroup(), 1);
    ASSERT_TRUE(GroupInvariantViolations(test::Job()).isEmpty());

    MarkAll();
    TInternalClipboard clipboard;
    CopyMarkedObjects(test::Job(), clipboard);
    // Pasted objects are appended, so this old count is also the index of the first pasted one;
    // the loops below split original and copy there.
    const int before = test::Job().Count();
    PasteClipboardObjects(test::Job(), clipboard);
    EXPECT_TRUE(GroupInvariantViolations(test::Job()).isEmpty())
        << GroupInvariantViolations(test::Job()).join('\n').toStdString();

    // Only the pasted objects are marked: Groups > Ungroup on them.
    ObjectSelection->Ungroup();
    EXPECT_TRUE(GroupInvariantViolations(test::Job()).isEmpty())
        << GroupInvariantViolations(test::Job()).join('\n').toStdString();
    std::int32_t textGroup = 0;
    int letters = 0;
    for (int i = before; i < test::Job().Count(); ++i) {
        const TBMObject &o = test::Job().Items(i);
        // The kind alone does not settle it: a DataHeader without flag 1 is passed over, so only a
        // text's own header supplies the number.
        if (o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(1))
            textGroup = o.Group;
    }
    // Stops the test here, because comparing the letters with a group of 0 would say nothing about
    // which text they belong to.
    ASSERT_NE(textGroup, 0) << "the pasted text's header is there";
    EXPECT_NE(textGroup, 1) << "with a number of its own";
    for (int i = before; i < test::Job().Count(); ++i) {
        const TBMObject &o = test::Job().Items(i);
        if (o.Kind != ObjectKind::Character)
            continue;
        ++letters;
        EXPECT_EQ(o.Group, textGroup) << "letter " << i << " belongs to its text";
        // A link is the record of membership in an outer group, so none may remain once that group
        // is dissolved.
        EXPECT_TRUE(o.Links.empty());
    }
    EXPECT_EQ(letters, 3);
    // The original is untouched.
    for (int i = 1; i < before; ++i) {
        // Ungrouping the copy must leave the original letters in the outer group, number 2.
        if (test::Job().Items(i).Kind == ObjectKind::Character) {
            EXPECT_EQ(test::Job().Items(i).Group, 2) << i;
        }
    }
}

TEST_F(ClipboardLinks, PastedCopiesOfANamedFieldKeepTheirKindThroughSaves)
{
    TBMObject &field = test::AddFixedText(1, 0, 0, 3000, 1000, 2);
    field.Name = QStringLiteral("Scan");
    field.FieldKind = 3;
    field.Placeholder = QStringLiteral("#scan#");
    MarkAll();
    TInternalClipboard clipboard;
    CopyMarkedObjects(test::Job(), clipboard);
    PasteClipboardObjects(test::Job(), clipboard);

    std::unique_ptr<TJobFileContent> read;
    const TBMJob *job = &test::Job();
    const TBMObject defaults;
    TJobFileSources sources;
    sources.Header.MarkerBlock1 = QByteArray(MarkerBlock1Size, '\0');
    sources.Trailing.MarkerBlock2 = QByteArray(MarkerBlock2Size, '\0');
    // The second round saves what the first one loaded, so a value that is read but not written
    // back would show up too.
    for (int round = 0; round < 2; ++round) {
        // The old content is still alive while WriteJobFile reads through job, and is freed only
        // when the new one is assigned; job has to be pointed at the new content straight after.
        read = ReadJobFile(WriteJobFile(*job, sources, JobVersion::Current, true), test::Job(), defaults, {});
        job = &read->Job;
    }
    int fields = 0;
    for (int i = 1; i < job->Count(); ++i) {
        const TBMObject &o = job->Items(i);
        if (o.Name != QLatin1String("Scan"))
            continue;
        ++fields;
        EXPECT_EQ(o.FieldKind, 3) << i;
        EXPECT_EQ(o.Placeholder, QStringLiteral("#scan#")) << i;
    }
    // The original and its copy. Without this count, a field that lost its name would be skipped
    // by the loop and the test would still pass.
    EXPECT_EQ(fields, 2);
}

// Kept as it was before the links came along: a grouped barcode copied on
// its own is pasted as a barcode of its own, not as a member of no group.
TEST_F(ClipboardLinks, AGroupedBarcodeCopiedAlonePastesAsItsOwn)
{
    TBMObject &code = test::AddRect(0, 0, 2000, 1000);
    code.Kind = ObjectKind::DataHeader;
    code.FontType = FontKind::Barcode;
    code.TextFlags.Include(1);
    code.AddLine(QStringLiteral("12345"));
    code.Group = 1;
    test::AddRect(3000, 0, 4000, 1000);
    MarkAll();
    ObjectSelection->GroupMarked(test::Job().NextFreeGroup(), 1);
    ASSERT_FALSE(code.Links.empty()) << "the barcode joined as a member";

    // Only the barcode stays marked, so it is copied without the rectangle it is grouped with.
    MarkAll(false);
    code.Marked = 1;
    TInternalClipboard clipboard;
    CopyMarkedObjects(test::Job(), clipboard);
    const int before = test::Job().Count();
    EXPECT_EQ(PasteClipboardObjects(test::Job(), clipboard), 1);
    ASSERT_EQ(test::Job().Count(), before + 1);
    const TBMObject &pasted = test::Job().Items(before);
    EXPECT_EQ(pasted.Kind, ObjectKind::DataHeader);
    EXPECT_TRUE(pasted.Links.empty());
    EXPECT_NE(pasted.Group, 0);
    // After grouping, code.Group is no longer certain to be the 1 assigned above, so the copy is
    // checked against both numbers.
    EXPECT_NE(pasted.Group, code.Group);
    EXPECT_NE(pasted.Group, 1);
    EXPECT_TRUE(GroupInvariantViolations(test::Job()).isEmpty())
        << GroupInvariantViolations(test::Job()).join('\n').toStdString();
}

} // namespace
} // namespace lx
