#include "editor/edit_commands.h"

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/undo_steps.h"
#include "render/text_group_layout.h"
#include "model/bm_object.h"
#include "model/bm_job.h"
#include "model/group_lookup.h"
#include "i18n/language_text_store.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"

#include <algorithm>
#include <memory>

namespace lx {

namespace {

bool Ready()
{
    return ObjectSelection && CurrentJob && CurrentJob->Count() > 0 && !PaintFlags.OutputRunning;
}

void RefreshObjectSettings(bool loadSelection)
{
    if (EditorHooks.RefreshObjectSettings)
        EditorHooks.RefreshObjectSettings(loadSelection);
}

// Kind 2 with flag element 1: a fixed text's header.
bool IsFixedHeader(const TBMObject &o) { return o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(1); }
bool IsPart(const TBMObject &o) { return o.Kind == ObjectKind::Character || o.Kind == ObjectKind::Outline; }

// Only texts and their parts are marked; else the message and false.
bool OnlyTextsMarked(int message)
{
    const TBMJob &job = *CurrentJob;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Marked && !IsFixedHeader(o) && !IsPart(o)) {
            ShowMessage({MessageText(message), MessageText(51), MessageIcon::Error, MessageButton::Ok});
            return false;
        }
    }
    return true;
}

// A text grouped with other objects: its letters carry the outer group
// and name the text's header in their links. Splitting or merging would
// take the header and leave the letters naming nothing; ungrouping comes
// first, so such a selection gets the message and false. Otherwise a
// header marked alone brings its letters: the whole text is worked on.
bool WholeUngroupedTextsMarked(TBMJob &job)
{
    const TGroupIndex groups(job);
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Marked && (!o.Links.empty() || (!IsPart(o) && groups.IsNested(o.Group)))) {
            ShowMessage({LanguagePropertyDialog().GetText(99951), MessageText(51), MessageIcon::Error,
                         MessageButton::Ok});
            return false;
        }
    }
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked || !IsFixedHeader(o))
            continue;
        for (const int k : groups.Members(o.Group))
            if (IsPart(job.Items(k)))
                job.Items(k).Marked = 1;
    }
    return true;
}

int FirstMarked(const TBMJob &job, bool (*which)(const TBMObject &))
{
    for (int i = 1; i < job.Count(); ++i) {
        if (job.Items(i).Marked && which(job.Items(i)))
            return i;
    }
    return -1;
}

} // namespace

void DeleteSelection()
{
    if (!Ready())
        return;
    // A step that Undo takes back; with nothing marked there is none.
    if (ObjectSelection->CountMarked() > 0)
        ObjectSelection->DeleteMarked(true);
    CurrentJob->LayoutWizardUsed = 0;
}

bool GroupSelection()
{
    if (!Ready())
        return false;
    const int marked = ObjectSelection->CountMarked();
    if (marked < 2) {
        ShowMessage({MessageText(marked == 0 ? 7 : 8), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        return false;
    }
    // A step of its own: its header is no object made by the next one.
    BeginStepMakingObjects();
    ObjectSelection->GroupMarked(CurrentJob->NextFreeGroup(), 1);
    EndStepMakingObjects();
    RefreshObjectSettings(true);
    return true;
}

void UngroupSelection()
{
    if (!Ready())
        return;
    // A step: the undo brings the headers back and the members into them.
    if (ObjectSelection->CountMarked() > 0)
        ObjectSelection->SaveUndo();
    ObjectSelection->Ungroup();
    ObjectSelection->UnmarkAll();
}

void UndoLastStep()
{
    if (!ObjectSelection || !CurrentJob)
        return;
    if (ObjectSelection->CountMarkedObjects() > 0)
        ObjectSelection->UnmarkAll();
    ObjectSelection->Undo();
    // The copies carry the marks they had when they were taken: what comes
    // back marked is the selection, with its count, frame and handles.
    TMarkObj &selection = *ObjectSelection;
    selection.MarkCounter = selection.CountMarked();
    if (selection.MarkCounter > 0)
        selection.RecalcBounds();
    RefreshObjectSettings(true);
}

void SelectAllObjects()
{
    if (!ObjectSelection || !CurrentJob || CurrentJob->PasswordProtected)
        return;
    ObjectSelection->MarkAll();
    ObjectSelection->PlaceHandles();
    // As a frame around everything: counted, and shown in the object-properties window.
    ObjectSelection->MarkCounter = ObjectSelection->CountMarked();
    RefreshObjectSettings(true);
}

bool SplitMarkedTexts()
{
    if (!Ready() || !OnlyTextsMarked(208))
        return false;
    TBMJob &job = *CurrentJob;
    if (!WholeUngroupedTextsMarked(job))
        return false;
    // One step: the new headers go again, the text comes back whole.
    BeginStepMakingObjects();
    for (int i = FirstMarked(job, IsPart); i > 0; i = FirstMarked(job, IsPart)) {
        TBMObject &part = job.Items(i);
        part.Group = job.NextFreeGroup();
        part.GroupIndex = 1;
        part.Marked = 0;
        part.Width = part.XR - part.XL;
        part.Height = part.YR - part.YL;
        auto header = std::make_unique<TBMObject>();
        TBMJob::CopyObject(part, *header);
        header->Kind = ObjectKind::DataHeader;
        header->GroupIndex = 0;
        header->GroupOption = 0;
        header->ScaleX = 1.0;
        header->ScaleY = 1.0;
        header->TextFlags.Include(part.Kind == ObjectKind::Character ? 1 : 0);
        header->UpdateAnchorPoint();
        job.InsertObject(i, std::move(header));
    }
    const auto markedHeader = [](const TBMObject &o) {
        return o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(0) || o.TextFlags.Has(1));
    };
    for (int i = FirstMarked(job, markedHeader); i > 0; i = FirstMarked(job, markedHeader))
        job.DeleteObject(i);
    job.Saved = 0;
    EndStepMakingObjects();
    return true;
}

bool MergeMarkedTexts()
{
    if (!Ready() || !OnlyTextsMarked(209))
        return false;
    TBMJob &job = *CurrentJob;
    if (!WholeUngroupedTextsMarked(job))
        return false;
    // One step: the new header goes again, the texts come back whole.
    BeginStepMakingObjects();
    const auto markedHeader = [](const TBMObject &o) { return o.Kind == ObjectKind::DataHeader; };
    for (int i = FirstMarked(job, markedHeader); i > 0; i = FirstMarked(job, markedHeader))
        job.DeleteObject(i);
    if (FirstMarked(job, IsPart) < 0) {
        EndStepMakingObjects();
        return true;
    }

    auto header = std::make_unique<TBMObject>();
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *header);
    header->Kind = ObjectKind::DataHeader;
    header->Group = job.NextFreeGroup();
    header->GroupIndex = 0;
    header->GroupOption = 0;
    header->TextFlags.Include(1);
    header->ClearLines();
    header->AddLine(QString());
    int n = 0;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &part = job.Items(i);
        if (!part.Marked || !IsPart(part))
            continue;
        ++n;
        if (n == 1) {
            header->XL = part.XL;
            header->YL = part.YL;
            header->XR = part.XR;
            header->YR = part.YR;
        } else {
            header->XL = std::min(header->XL, part.XL);
            header->XR = std::max(header->XR, part.XR);
            // Raised and lowered characters do not make the text taller.
            if (!part.TextFlags.Has(15) && !part.TextFlags.Has(16)) {
                header->YL = std::min(header->YL, part.YL);
                header->YR = std::max(header->YR, part.YR);
            }
        }
        if (part.LineCount() > 0)
            header->SetLine(1, header->GetLine(1) + part.GetLine(1));
        part.Group = header->Group;
        part.GroupIndex = n;
        part.ClearPoints();
    }
    header->Width = header->XR - header->XL;
    header->Height = header->YR - header->YL;
    const std::int32_t group = header->Group;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Group == group) {
            o.Width = header->Width;
            o.Height = header->Height;
        }
    }
    job.InsertObject(1, std::move(header));
    job.Saved = 0;
    RecalcGroupGeometry(job, group);
    EndStepMakingObjects();
    return true;
}

} // namespace lx
