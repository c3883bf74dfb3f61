#pragma once
// The variable-field language: tokens such as "@#CNT0_001_3_1#@" inside
// text lines, barcode texts and text-list cells that become a counter
// value, a date, a text-list cell and so on for a given row or copy number.
//
// A field opens with "@#" (a cell counter with "@+") and closes with "#@";
// its kind is found by searching the keyword anywhere inside it. A line
// that carries fields is built from fields only: literal words in front of
// a field are dropped, words after the last field stay. Literal text is
// written as "@#TEXT0_" text "#@".
//
// Everything the expansion reads from outside comes through one
// TFieldContext: the clock, the job, the options (copies count and order,
// global counters), the output's counter locks, the label count, the scan
// value and the page numbers. The switches around an output live in
// PaintFlags (render/paint_flags.h). All of it runs on the main thread.
//
// Around an output: set PaintFlags.OutputJobActive (and PrinterOutputActive or
// PdfOutputActive), give FieldContext() the output's GlobalCounterOutput,
// label count and scan value, run CollectCellCounters (cell_counters.h),
// expand every line per copy with ExpandVariableFields, then
// RestoreCellCounters and commit or abort the global counters; clear the
// flags and the context's output values again. The flags the expansion
// sets (CopiesCounterUsed, GlobalCounterRestorePending, ...) are for the
// output to read and clear.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace lx {

class TBMJob;
class TLanguagePropertyDialog;
class GlobalCounterOutput;
struct TPaintFlags;
struct TProgramOptionValues;

// A number inside a field (counter start, end or step, a date or time part
// or format, a column or row number, a copy count) that is no whole number.
// The expansion is abandoned; the text-list cell readers catch it and show
// the stored text.
class FieldNumberError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A global counter that an output cannot use: its file is damaged or
// unwritable, or the user gave up waiting for another workstation. The
// output must be abandoned.
class FieldCounterError : public std::runtime_error {
public:
    FieldCounterError(const std::string &what, bool cancelled) : std::runtime_error(what), Cancelled(cancelled) {}
    bool Cancelled;
};

// Reads a whole number as the fields write it: optional leading blanks,
// an optional sign, decimal digits, within 32 bits. Throws FieldNumberError.
std::int32_t ParseFieldNumber(const QString &text);

// What the expansion reads from outside. Pointers left empty mean the
// program's own objects; tests and outputs set what they need.
struct TFieldContext {
    // The current local date and time; empty: the system clock.
    std::function<QDateTime()> Clock;
    TBMJob *Job = nullptr;                    // empty: CurrentJob (none: printed count 0, no rewrite)
    TProgramOptionValues *Options = nullptr;  // empty: ProgramOptions (none: one copy, no global counters)
    // While an output runs: the locks of its global counters. Without it a
    // global counter is read from its file without a lock.
    GlobalCounterOutput *CounterOutput = nullptr;
    // The values of kind 0, 3 and 4 counters while
    // Flags->CounterValueListActive is set; entry i for row number i + 1.
    QStringList CounterValueList;
    QString ScanValue;                  // the Auto-Job scan value
    std::int32_t OutputLabelCount = 1;  // labels the current output covers
    // The text-list rows the labels take (ApplyTextListToJob): a column
    // field reads the row of its label from the first. Last below first:
    // rows from row 1.
    std::int32_t ListFirstRow = 1;
    std::int32_t ListLastRow = 0;
    // Empty: FieldPageNumber and FieldPageCount (model/program_state.h).
    std::optional<std::int32_t> PageNumber;
    std::optional<std::int32_t> PageCount;

    // The resolved values.
    QDateTime Now() const;
    TPaintFlags &PaintFlagsRef() const; // PaintFlags
    TBMJob *JobPtr() const;
    TProgramOptionValues *OptionsPtr() const;
    std::int32_t PrintedLabelCount() const;  // the job's printed-label count
    std::int32_t CopiesCount() const;        // at least 1
    std::uint8_t CopyOrder() const;          // 0 "1,2,3 1,2,3", 1 "1,1,1 2,2,2"
    std::int32_t CurrentPageNumber() const;
    std::int32_t PageCountValue() const;
};

// The program's context, used where no context is passed. Outputs set its
// values around a run and put them back afterwards.
TFieldContext &FieldContext();

// One step of the expansion: in text, the first "@" (Prefix: the text in
// front of it) opens a field when "#" or "+" follows; End is the position
// of the first "#@" in text. Start or End is -1 when there is none.
struct TFieldPosition {
    qsizetype Start = -1;
    qsizetype End = -1;
    QString Prefix;
};
TFieldPosition FindNextVariableField(const QString &text);

// Expands every field of source for rowNumber (1-based: the copy number
// during sheet output, the position below the anchor cell in the text
// list, 1 on the drawing surface) into dest. While PaintFlags'
// VariableFieldsEnabled is off, dest is source unchanged. While labels are
// printed or written to PDF a reset counter rewrites its own field inside
// source (and in the job).
// Throws FieldNumberError and FieldCounterError.
void ExpandVariableFields(QString &source, QString &dest, int rowNumber);
void ExpandVariableFields(QString &source, QString &dest, int rowNumber, const TFieldContext &context);
// The same for a text that must not be rewritten (screen, previews).
QString ExpandedText(const QString &source, int rowNumber);

// The evaluators: each takes the whole field text ("@#...#@") and returns
// its value.
QString ExpandCounterField(QString &field, int rowNumber, const TFieldContext &context);
QString ExpandDateField(const QString &field, int dayOffset, const TFieldContext &context);
QString ExpandExtDateField(const QString &field, const TFieldContext &context);
QString ExpandTimeField(const QString &field, const TFieldContext &context);
QString ExpandTextField(const QString &field);
QString ExpandFCntField(const QString &field, int rowNumber, const TFieldContext &context);
QString ExpandTextListColumnField(const QString &field, int rowNumber, const TFieldContext &context);
// The text-list row a column field reads for the label of rowNumber.
int TextListRowOfLabel(int rowNumber, const TFieldContext &context);
QString ExpandTextListFixedRowField(const QString &field);
QString ExpandLetterCounterField(const QString &field, int rowNumber);
QString ExpandGlobalCounterField(const QString &field, int rowNumber, const TFieldContext &context);
QString ExpandScanVarField(const TFieldContext &context);

// Whether a global counter read for this output starts one ahead: copies in
// the grouped order share a number and the next label counts on after them.
// Counter printing counts by the values of its list instead, never ahead.
bool GlobalCountersStartAhead(const TFieldContext &context);

// The global counter a field names ("@#GLOBAL#@" counter 0, "@#GC_name#@"
// the counter of that name); -1 for another field or an unknown name.
int GlobalCounterOfField(const QString &field, const TProgramOptionValues &options);
// The global counters the fields of text name, each once, in order.
std::vector<int> GlobalCountersNamedIn(const QString &text, const TProgramOptionValues &options);
QString ExpandPageCountField(const QString &field, const TFieldContext &context);

// "@#COPY" n "#@" or "@#COPY" n ";1#@" (SortedForm) anywhere in text.
struct TCopyField {
    std::int32_t Count = 0;
    bool SortedForm = false;
};
// Throws FieldNumberError when n is no whole number.
TCopyField ParseCopyField(const QString &text);

// In every object of the job from the first after the plate up to the
// first generated copy: an object whose first line is oldField gets
// newField as its only line; a line that holds oldField among other text
// gets just that field replaced. The number of objects changed.
int RewriteCounterFieldInJob(TBMJob &job, const QString &oldField, const QString &newField);
// Each rewrite of a reset counter's field in the job during an output, as
// (old field, new field) in order: a run that gives the job its texts back
// afterwards applies them again, so the next print goes on counting.
std::vector<std::pair<QString, QString>> &CounterFieldRewrites();

// The names a date field prints, in the store's language: day 1 Monday to
// 7 Sunday, month 1 to 12. Without a language file the German names.
QString WeekdayName(const TLanguagePropertyDialog &store, int day, bool abbreviated);
QString MonthName(const TLanguagePropertyDialog &store, int month, bool abbreviated);

// "%.*d": value with at least width digits, zero-padded, sign in front.
QString PadNumber(std::int64_t value, int width);

} // namespace lx
