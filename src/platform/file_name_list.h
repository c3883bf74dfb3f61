#pragma once
// A list of file names in order, kept as runs of numbered names: "Job -
// 001.pdf" to "Job - 999.pdf" in one folder are one entry, whatever their
// count, so a run of a million labels keeps a few strings instead of one
// path per sheet. Reads like a QStringList (names come back exactly as
// added, in their order).
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace lx {

class TFileNameList {
    // Head + number + Tail for First .. First + Count - 1; the number at
    // least Width digits, zero-padded. Width 0: Head alone, once.
    struct Run {
        QString Head;
        QString Tail;
        std::int64_t First = 0;
        qsizetype Count = 0;
        int Width = 0;
        QString At(qsizetype k) const;
    };

public:
    TFileNameList() = default;
    TFileNameList(const QStringList &names); // NOLINT: reads as the list it holds
    TFileNameList(std::initializer_list<QString> names);

    void append(const QString &name);
    TFileNameList &operator<<(const QString &name)
    {
        append(name);
        return *this;
    }
    TFileNameList &operator<<(const QStringList &names);
    TFileNameList &operator<<(const TFileNameList &names)
    {
        for (const QString &name : names)
            append(name);
        return *this;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QString at(qsizetype i) const;
    QString first() const { return at(0); }
    QString front() const { return at(0); }
    QString last() const { return at(m_size - 1); }
    bool contains(const QString &name) const;
    qsizetype removeAll(const QString &name);
    void clear();
    QStringList ToList() const;
    // How many entries the names take (tests: numbered names stay one).
    std::size_t Runs() const { return m_runs.size(); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QString;
        using difference_type = std::ptrdiff_t;
        using pointer = const QString *;
        using reference = QString;
        const_iterator() = default;
        QString operator*() const { return m_list->m_runs[m_run].At(m_k); }
        const_iterator &operator++()
        {
            if (++m_k == m_list->m_runs[m_run].Count) {
                ++m_run;
                m_k = 0;
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator &o) const { return m_run == o.m_run && m_k == o.m_k; }

    private:
        friend class TFileNameList;
        const_iterator(const TFileNameList *list, std::size_t run) : m_list(list), m_run(run) {}
        const TFileNameList *m_list = nullptr;
        std::size_t m_run = 0;
        qsizetype m_k = 0;
    };
    using iterator = const_iterator;
    using value_type = QString;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_runs.size()); }

    friend bool operator==(const TFileNameList &a, const TFileNameList &b);

private:
    std::vector<Run> m_runs;
    qsizetype m_size = 0;
};

} // namespace lx
