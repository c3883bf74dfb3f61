/*
 * Keeps owned objects in insertion order; Add drops null, so each slot Items returns can be
 * dereferenced.
 */
#include "model/internal_clipboard.h"

#include <stdexcept>

namespace lx {

TInternalClipboard::~TInternalClipboard()
{
    Clear();
}

void TInternalClipboard::Add(std::unique_ptr<TBMObject> object)
{
    if (object)
        m_objects.push_back(std::move(object));
}

TBMObject &TInternalClipboard::Items(int i)
{
    return *m_objects.at(std::size_t(i));
}

const TBMObject &TInternalClipboard::Items(int i) const
{
    return *m_objects.at(std::size_t(i));
}

void TInternalClipboard::Clear()
{
    // vector::clear() leaves the destruction order open; pop_back fixes it.
    while (!m_objects.empty())
        m_objects.pop_back();
}

} // namespace lx
