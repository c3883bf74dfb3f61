#include "editor/clipboard_commands.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "editor/pdf_placed_count.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/internal_clipboard.h"
#include "model/program_state.h"

namespace lx {

namespace {

bool IsHeader(const TBMObject &o) { return IsGroupHeaderObject(o); }

// The number a group's header carries, or that a grouped barcode, variable
// text or PDF object (a member header) headed itself; 0 for none.
std::int32_t HeadedGroup(const TBMObject &o)
{
    if (IsHeader(o))
        return o.Group;
    return IsMemberHeader(o) ? o.Links.front().LinkGroup : 0;
}

std::unique_ptr<TBMObject> CopyOf(const TBMObject &source)
{
    auto copy = std::make_unique<TBMObject>();
    TBMJob::CopyObject(source, *copy);
    // The links say which text a grouped letter belongs to and that a
    // grouped barcode is a member: without them a pasted group ungroups
    // into loose letters.
    copy->Links = source.Links;
    return copy;
}

// Fresh numbers for the groups whose headers the clipboard holds, in
// clipboard order: each the smallest not used by the job nor given before.
std::map<std::int32_t, std::int32_t> FreshHeadedGroupNumbers(const TBMJob &job, const TInternalClipboard &clipboard)
{
    std::set<std::int32_t> used;
    for (int i = 1; i < job.Count(); ++i) {
        used.insert(job.Items(i).Group);
        for (const TGroupData &link : job.Items(i).Links)
            used.insert(link.LinkGroup);
    }
    std::map<std::int32_t, std::int32_t> fresh;
    std::int32_t next = 1;
    for (int i = 0; i < clipboard.Count(); ++i) {
        const std::int32_t group = HeadedGroup(clipboard.Items(i));
        if (group == 0 || fresh.count(group))
            continue;
        while (used.count(next))
            ++next;
        fresh[group] = next;
        used.insert(next);
    }
    return fresh;
}

// The member's group and the groups its link list names take their new
// numbers; links to groups not pasted are dropped, so no member names a
// group without a header.
void Renumber(TBMObject &o, const std::map<std::int32_t, std::int32_t> &fresh)
{
    const auto own = fresh.find(o.Group);
    if (own != fresh.end())
        o.Group = own->second;
    std::vector<TGroupData> links;
    // A member header keeps its first link, even to group 0 (it was loose):
    // without one it would be taken for its group's header.
    const bool memberHeader = IsMemberHeader(o);
    for (TGroupData link : o.Links) {
        if (memberHeader && link.LinkGroup == 0 && links.empty()) {
            links.push_back(link);
            continue;
        }
        const auto it = fresh.find(link.LinkGroup);
        if (it == fresh.end())
            continue;
        link.LinkGroup = it->second;
        links.push_back(link);
    }
    o.Links = std::move(links);
}

} // namespace

void CopyMarkedObjects(const TBMJob &job, TInternalClipboard &clipboard)
{
    clipboard.Clear();
    for (int i = 1; i < job.Count(); ++i)
        if (job.Items(i).Marked)
            clipboard.Add(CopyOf(job.Items(i)));
}

void CutMarkedObjects(TBMJob &job, TInternalClipboard &clipboard)
{
    CopyMarkedObjects(job, clipboard);
    std::vector<bool> gone(std::size_t(job.Count()), false);
    bool any = false;
    for (int i = job.Count() - 1; i >= 1; --i) {
        const TBMObject &o = job.Items(i);
        if (!o.Marked)
            continue;
        CountPlacedPDFObject(job, o, -1);
        gone[std::size_t(i)] = true;
        any = true;
    }
    if (any)
        job.DeleteObjects(gone);
    job.LayoutWizardUsed = 0;
}

int PasteClipboardObjects(TBMJob &job, const TInternalClipboard &clipboard)
{
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 0;
    if (clipboard.Empty())
        return 0;
    const std::map<std::int32_t, std::int32_t> fresh = FreshHeadedGroupNumbers(job, clipboard);
    int pasted = 0;
    const auto append = [&](const TBMObject &source) {
        std::unique_ptr<TBMObject> o = CopyOf(source);
        Renumber(*o, fresh);
        CountPlacedPDFObject(job, *o, +1);
        job.AddObject(std::move(o));
        ++pasted;
    };
    for (int i = 0; i < clipboard.Count(); ++i)
        if (clipboard.Items(i).Group == 0)
            append(clipboard.Items(i));
    // A grouped barcode, variable text or PDF object copied without its
    // group comes in as it was before it was grouped.
    std::set<std::int32_t> headed;
    for (int i = 0; i < clipboard.Count(); ++i)
        if (IsHeader(clipboard.Items(i)))
            headed.insert(clipboard.Items(i).Group);
    for (int i = 0; i < clipboard.Count(); ++i) {
        const TBMObject &source = clipboard.Items(i);
        if (!IsMemberHeader(source) || source.Group == 0 || headed.contains(source.Group))
            continue;
        std::unique_ptr<TBMObject> o = CopyOf(source);
        const TGroupData own = o->Links.front();
        const auto it = fresh.find(own.LinkGroup);
        o->Group = it != fresh.end() ? it->second : 0;
        o->GroupIndex = own.LinkIndex;
        o->GroupOption = own.LinkOption;
        o->Links.clear();
        CountPlacedPDFObject(job, *o, +1);
        job.AddObject(std::move(o));
        ++pasted;
    }
    std::set<std::int32_t> done;
    for (int i = 0; i < clipboard.Count(); ++i) {
        const TBMObject &header = clipboard.Items(i);
        if (header.Group == 0 || !IsHeader(header) || !done.insert(header.Group).second)
            continue;
        for (int j = 0; j < clipboard.Count(); ++j) {
            const TBMObject &member = clipboard.Items(j);
            if (member.Group == header.Group && !IsHeader(member))
                append(member);
        }
        append(header);
        TBMObject &pastedHeader = job.Items(job.Count() - 1);
        pastedHeader.UXL = pastedHeader.XL;
        pastedHeader.UXR = pastedHeader.XR;
        pastedHeader.UYL = pastedHeader.YL;
        pastedHeader.UYR = pastedHeader.YR;
    }
    return pasted;
}

bool PasteImageObject(TBMJob &job, const QImage &image)
{
    if (image.isNull() || job.Count() == 0)
        return false;
    auto o = std::make_unique<TBMObject>();
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *o);
    o->Kind = ObjectKind::Picture;
    const TBMObject &plate = job.Plate();
    // Five pixels make a millimetre (100 model units).
    o->XL = plate.UXL;
    o->YL = plate.UYL;
    o->XR = o->XL + std::int32_t(std::nearbyint(image.width() / 5.0 * 100.0));
    o->YR = o->YL + std::int32_t(std::nearbyint(image.height() / 5.0 * 100.0));
    o->Width = o->XR - o->XL;
    o->Height = o->YR - o->YL;
    o->Bitmap = image;
    job.AddObject(std::move(o));
    return true;
}

} // namespace lx
