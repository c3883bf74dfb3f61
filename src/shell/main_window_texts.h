#pragma once
// The main window's translation as data: which text number goes into which
// property of which component, and the three list operations. One applier
// (text_applier_view.h) walks it whenever the language is applied.
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

namespace lx {

enum class TextProperty : std::uint8_t {
    Caption, // title of the window, toolbar or menu; text of an item, label or button
    Hint,    // tooltip
    Text,    // contents of an edit field
    Title,   // title of a file dialog
};

struct TTextAssignment {
    const char *component;
    TextProperty property;
    int number;
    // Shown without the mnemonics of a menu caption: hints, and the names
    // of toolbar buttons taken from a hint that is such a caption.
    bool plain = false;
};

// A menu caption as plain text: "&&" gives "&", an "&" before a letter or
// digit goes ("&Kerning" gives "Kerning"); any other "&" stays.
QString WithoutMnemonics(const QString &caption);

// Every caption, hint, text and title assignment, in window order (387).
std::span<const TTextAssignment> MainWindowTextAssignments();

struct TListAssignment {
    const char *component;
    // Rebuilt lists are cleared, filled and set to their first entry; other
    // lists have their first entries replaced in place.
    bool rebuild;
    std::vector<int> numbers;    // entries from language texts
    QStringList fixedEntries;    // entries no language changes (after the numbered ones)
};

// The list operations, in their order; the fixed sort entries come last.
const std::vector<TListAssignment> &MainWindowListAssignments();

} // namespace lx
