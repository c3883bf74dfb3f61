#pragma once
// The program's own clipboard for drawing objects: copies made by Copy and
// Cut, held until the next Copy or Cut. It owns its objects.
#include <memory>
#include <vector>

#include "model/bm_object.h"

namespace lx {

class TInternalClipboard {
public:
    TInternalClipboard() = default;
    ~TInternalClipboard();
    TInternalClipboard(const TInternalClipboard &) = delete;
    TInternalClipboard &operator=(const TInternalClipboard &) = delete;

    void Add(std::unique_ptr<TBMObject> object);
    int Count() const { return int(m_objects.size()); }
    // 0-based; a bad index throws std::out_of_range.
    TBMObject &Items(int i);
    const TBMObject &Items(int i) const;
    bool Empty() const { return m_objects.empty(); }
    // Frees every object held, from the last to the first.
    void Clear();

private:
    std::vector<std::unique_ptr<TBMObject>> m_objects;
};

} // namespace lx
