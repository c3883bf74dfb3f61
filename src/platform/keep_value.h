#pragma once
// A value set for a scope and put back on every way out.

namespace lx {

template <class T>
class Keep {
public:
    explicit Keep(T &value) : m_ref(value), m_saved(value) {}
    Keep(T &value, const T &now) : m_ref(value), m_saved(value) { m_ref = now; }
    ~Keep() { m_ref = m_saved; }
    Keep(const Keep &) = delete;
    Keep &operator=(const Keep &) = delete;
    const T &Saved() const { return m_saved; }

private:
    T &m_ref;
    T m_saved;
};

} // namespace lx
