/*
 * Keeps an ordered list of names compactly, storing neighbours that differ only in a number
 * counting up by one as a single run. Appending either lengthens the last run or starts a new one,
 * so order and duplicates are kept. Reading builds each name again from its run's head, number and
 * tail.
 */
#include "platform/file_name_list.h"

namespace lx {

namespace {

// Where the last digits of a name start and end; start == end: none.
struct NumberPart {
    qsizetype Start = 0;
    qsizetype End = 0;
};

// For "scan12b.txt" this gives 4 and 6, the digits "12". A digit run longer than 15 counts as no
// number, so the value always fits in 64 bits.
NumberPart LastNumberOf(const QString &name)
{
    qsizetype end = name.size();
    while (end > 0 && !name.at(end - 1).isDigit())
        --end;
    qsizetype start = end;
    // Latin digits only, and few enough to count with.
    while (start > 0 && name.at(start - 1) >= QLatin1Char('0') && name.at(start - 1) <= QLatin1Char('9')
           && end - start < 15)
        --start;
    if (start > 0 && name.at(start - 1).isDigit())
        return {end, end}; // longer or other digits: kept as it is
    return {start, end};
}

QString NumberText(std::int64_t n, int width) { return QString::number(n).rightJustified(width, QLatin1Char('0')); }

} // namespace

QString TFileNameList::Run::At(qsizetype k) const
{
    // Width 0 marks a name without a usable number, held whole in Head.
    return Width == 0 ? Head : Head + NumberText(First + k, Width) + Tail;
}

TFileNameList::TFileNameList(const QStringList &names)
{
    for (const QString &n : names)
        append(n);
}

TFileNameList::TFileNameList(std::initializer_list<QString> names)
{
    for (const QString &n : names)
        append(n);
}

TFileNameList &TFileNameList::operator<<(const QStringList &names)
{
    for (const QString &n : names)
        append(n);
    return *this;
}

void TFileNameList::append(const QString &name)
{
    ++m_size;
    const NumberPart p = LastNumberOf(name);
    if (p.Start == p.End) {
        m_runs.push_back(Run{name, QString(), 0, 1, 0});
        return;
    }
    const QStringView digits = QStringView(name).mid(p.Start, p.End - p.Start);
    const std::int64_t number = digits.toLongLong();
    if (!m_runs.empty()) {
        Run &last = m_runs.back();
        // The number is written out again and compared because its padding must survive: after
        // "a09", "a10" joins the run (First 9, Count 2, Width 2), but "a010" starts a new one, as
        // 10 at width 2 gives "10".
        if (last.Width > 0 && last.First + last.Count == number && QStringView(name).left(p.Start) == last.Head
            && QStringView(name).mid(p.End) == last.Tail && NumberText(number, last.Width) == digits) {
            ++last.Count;
            return;
        }
    }
    m_runs.push_back(Run{name.left(p.Start), name.mid(p.End), number, 1, int(digits.size())});
}

QString TFileNameList::at(qsizetype i) const
{
    for (const Run &r : m_runs) {
        if (i < r.Count)
            return r.At(i);
        // From here i counts from the start of the next run; an index past the last run ends in a
        // null string.
        i -= r.Count;
    }
    return QString();
}

bool TFileNameList::contains(const QString &name) const
{
    for (const QString &n : *this)
        if (n == name)
            return true;
    return false;
}

qsizetype TFileNameList::removeAll(const QString &name)
{
    TFileNameList kept;
    // Appending the kept names anew also rebuilds the runs: without "a02", "a01" and "a03" fall
    // into two.
    for (const QString &n : *this)
        if (n != name)
            kept.append(n);
    const qsizetype removed = m_size - kept.m_size;
    if (removed > 0)
        *this = std::move(kept);
    return removed;
}

void TFileNameList::clear()
{
    m_runs.clear();
    m_runs.shrink_to_fit();
    m_size = 0;
}

QStringList TFileNameList::ToList() const
{
    QStringList r;
    r.reserve(m_size);
    for (const QString &n : *this)
        r << n;
    return r;
}

bool operator==(const TFileNameList &a, const TFileNameList &b)
{
    if (a.m_size != b.m_size)
        return false;
    // The sizes are equal here, so j needs no end check of its own.
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j)
        if (*i != *j)
            return false;
    return true;
}

} // namespace lx
