#include "editor/group_invariants.h"

#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"

namespace lx {

QStringList GroupInvariantViolations(const TBMJob &job)
{
    QStringList problems;
    std::map<std::int32_t, int> headers; // group -> number of headers
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Kind != ObjectKind::DataHeader)
            continue;
        // Only the header of a single object (a text, a barcode, a PDF
        // object) is grouped as a member; a plain header with links is damage.
        const bool single = o.TextFlags.Has(0) || o.TextFlags.Has(1) || o.FontType == FontKind::PdfPage;
        if (!o.Links.empty() && !single)
            problems << QStringLiteral("object %1: the header of group %2 has %3 link(s)")
                            .arg(i).arg(o.Group).arg(o.Links.size());
        if (o.Group != 0 && IsGroupHeaderObject(o))
            ++headers[o.Group];
    }
    for (const auto &[group, n] : headers) {
        if (n > 1)
            problems << QStringLiteral("group %1 has %2 headers").arg(group).arg(n);
    }

    // Nesting: each link list, oldest first, then the current group, is a
    // chain from the innermost group outwards.
    std::map<std::int32_t, std::set<std::int32_t>> outer;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (IsGroupHeaderObject(o))
            continue;
        if (o.Group != 0 && !headers.contains(o.Group))
            problems << QStringLiteral("object %1: group %2 has no header").arg(i).arg(o.Group);
        std::set<std::int32_t> seen;
        std::int32_t previous = 0;
        for (const TGroupData &link : o.Links) {
            const std::int32_t g = link.LinkGroup;
            if (g == 0)
                continue;
            // A member header's first link is the number it headed itself.
            const bool ownNumber = IsMemberHeader(o) && &link == &o.Links.front();
            if (!ownNumber && !headers.contains(g))
                problems << QStringLiteral("object %1: linked group %2 has no header").arg(i).arg(g);
            if (!seen.insert(g).second)
                problems << QStringLiteral("object %1: group %2 is twice in its links").arg(i).arg(g);
            if (g == o.Group)
                problems << QStringLiteral("object %1: its own group %2 is in its links").arg(i).arg(g);
            if (previous != 0 && previous != g)
                outer[previous].insert(g);
            previous = g;
        }
        if (previous != 0 && o.Group != 0 && previous != o.Group)
            outer[previous].insert(o.Group);
    }

    // A cycle in the nesting: depth-first search with colours.
    std::unordered_map<std::int32_t, int> state; // 1 on the path, 2 done
    std::set<std::int32_t> inCycle;
    for (const auto &[start, next] : outer) {
        if (state[start] != 0)
            continue;
        std::vector<std::pair<std::int32_t, std::set<std::int32_t>::const_iterator>> path;
        state[start] = 1;
        path.emplace_back(start, outer[start].cbegin());
        while (!path.empty()) {
            auto &[g, it] = path.back();
            if (it == outer[g].cend()) {
                state[g] = 2;
                path.pop_back();
                continue;
            }
            const std::int32_t h = *it++;
            if (state[h] == 1) {
                inCycle.insert(h);
            } else if (state[h] == 0) {
                state[h] = 1;
                path.emplace_back(h, outer[h].cbegin());
            }
        }
    }
    for (std::int32_t g : inCycle)
        problems << QStringLiteral("group %1 is nested in itself through the link lists").arg(g);
    return problems;
}

} // namespace lx
