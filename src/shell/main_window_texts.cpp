/*
 * Turns the component table of the main window into a flat list of text assignments, and holds the
 * few list box fillings beside it. The table is walked once, in its own order, and each entry with
 * text numbers yields a caption-like assignment, a hint, or both. Both lists are built on first
 * use and then handed out unchanged. The mnemonic stripper works separately on finished strings.
 */
#include "shell/main_window_texts.h"

#include "shell/main_window_layout.h"

namespace lx {

namespace {

std::vector<TTextAssignment> BuildAssignments()
{
    std::vector<TTextAssignment> out;
    for (const TComponentSpec &c : MainWindowComponents()) {
        if (c.kind == ComponentKind::SharedItem)
            continue;
        if (c.captionText != 0) {
            // The number goes to the property that carries the visible text: an edit has contents
            // and a file dialog a title, while other kinds take a caption.
            TextProperty property = TextProperty::Caption;
            if (c.kind == ComponentKind::Edit)
                property = TextProperty::Text;
            else if (c.kind == ComponentKind::FileDialog)
                property = TextProperty::Title;
            out.push_back({c.name, property, c.captionText});
        } else if (c.hintText != 0 && c.caption
                   && (c.kind == ComponentKind::Item || c.kind == ComponentKind::CheckItem
                       || c.kind == ComponentKind::Menu)) {
            // A toolbar button without a caption text of its own is named
            // by its hint (the notice of a later window quotes the name).
            out.push_back({c.name, TextProperty::Caption, c.hintText, true});
        }
        if (c.hintText != 0)
            out.push_back({c.name, TextProperty::Hint, c.hintText, true});
    }
    return out;
}

} // namespace

QString WithoutMnemonics(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        // An "&" at the very end has no next character, so it falls through and is kept.
        if (c == u'&' && i + 1 < caption.size()) {
            const QChar next = caption.at(i + 1);
            if (next == u'&') {
                out += next;
                ++i;
                continue;
            }
            // Dropping just the "&" leaves the letter for the next round: "A&&B &Cut & D" becomes
            // "A&B Cut & D".
            if (next.isLetterOrNumber())
                continue;
        }
        out += c;
    }
    return out;
}

std::span<const TTextAssignment> MainWindowTextAssignments()
{
    // The returned span points into this static vector, which must not be changed after it is
    // built or callers would hold stale pointers.
    static const std::vector<TTextAssignment> assignments = BuildAssignments();
    return assignments;
}

const std::vector<TListAssignment> &MainWindowListAssignments()
{
    // Three blanks between the groups of the sort entries.
    static const std::vector<TListAssignment> lists = {
        {"DrillTypeComboBox", false, {690, 691, 692}, {}},
        {"ErrorListVariablePrintComboBox", true, {20728}, {}},
        {"SortPrintOutputComboBox", true, {},
         {QStringLiteral("1,2,3   1,2,3   1,2,3"), QStringLiteral("1,1,1   2,2,2   3,3,3")}},
    };
    return lists;
}

} // namespace lx
