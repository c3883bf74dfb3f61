#pragma once
// Small text routines shared by dialogs and the job model: numbers typed in
// the user's notation, part-list position names ("12", "12#3"), "#"-separated
// field lines, replacing in wide strings, sorting lists, and a few helpers
// around the desktop (trash, waiting while the window stays responsive).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace lx {

// The text with digits, "+" and "-" kept and every other character replaced
// by the decimal separator, ready to be read as a number.
QString NormalizeNumberText(const QString &text, const QString &decimalSeparator);
// The same with the decimal separator of the user's locale.
QString NormalizeNumberText(const QString &text);

// Modes of CompareHashNumbers.
enum HashCompareMode : std::uint8_t {
    HashEqual = 0,   // number and sub-number equal
    HashGreater = 1, // a after b
    HashLess = 2,    // a before b
};

// Compares position names of the form number or number#sub-number (sub-number
// 0 when there is no "#"). False when either name is not of that form, in
// every mode, and for an unknown mode.
bool CompareHashNumbers(const QString &a, const QString &b, std::uint8_t mode);

// Number and sub-number (0 without "#") of a position name as
// CompareHashNumbers reads them; false when either is no integer.
bool SplitHashNumbers(const QString &text, std::int32_t &number, std::int32_t &sub);

// number := -1; then reads the part before the first "#" (the whole text
// without one) as an integer. True when that succeeds; number holds it then.
bool ParseHashNumber(const QString &text, std::int32_t &number);

// The field lines of job work steps and production articles have seven fields.
inline constexpr int kHashFieldCount = 7;

// Splits text at separator into exactly fieldCount fields; missing fields are
// empty. A text with more separators than fields keeps the surplus in the
// last field, unsplit, so joining the fields with the separator gives the
// text back and nothing is lost.
std::vector<QString> SplitHashFields(const QString &text, QChar separator = u'#',
                                     int fieldCount = kHashFieldCount);

// Flags of WideStringReplace.
enum WideReplaceFlags : std::uint8_t {
    ReplaceAll = 1,        // every occurrence, not only the first
    ReplaceIgnoreCase = 2, // search without regard to letter case
};

// source with search replaced by replacement; an empty search replaces nothing.
QString WideStringReplace(const QString &source, const QString &search, const QString &replacement,
                          std::uint8_t flags);

// Sorts ascending by the bytes of the ANSI form (case-sensitive, ordinal).
// Nothing happens for a missing list or one of fewer than two lines.
void SortStringList(QStringList *list);
// Sorts list[first..last] (bounds are clipped to the list) with the program's
// quicksort. Lines with equal ANSI forms may change their order.
void QuickSortStrings(QStringList &list, int first, int last);

// Moves one file to the desktop's trash; false, with the file where it was,
// when it cannot (no trash folder can be made for the user, the move fails,
// or no info file the desktop can restore it from can be written). Every
// trashing of the program goes through here. inTrash gets the file's place
// in the trash.
bool MoveToTrash(const QString &path, QString *inTrash = nullptr);
// Puts a file moved to the trash back under path, only where nothing stands
// under that name now; its info file goes. False when it could not.
bool PutBackFromTrash(const QString &inTrash, const QString &path);
// Moves the file to the desktop's trash. The file name may hold the wildcards
// "*" and "?" (matched without regard to case); every matching file is moved
// then, and a mask that matches nothing is no failure. False when a file
// cannot be moved or a plain path does not exist.
bool ShellDeleteFile(const QString &path);

// The ANSI form of text, cut to 255 characters, for C interfaces.
QByteArray StringToStaticPChar(const QString &text);

// Keeps the application responsive for ms milliseconds (processes its events,
// sleeps while there are none); returns early when the application quits.
void WaitWithMessages(std::int32_t ms);

// Sets the page number and count that the page-count field prints.
void SetPageNumbers(std::int32_t pageNumber, std::int32_t pageCount);

} // namespace lx
