// The job editor's script: what the editor's choices, the open job's
// fields and the text list make of an Auto-Job script.
#include "autojob/auto_job_process.h"

#include <QDir>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "texts/text_list_grid.h"
#include "texts/variable_text_fill.h"

namespace lx {

QString ScriptLayoutName(const QString &jobFileName)
{
    // An absolute name is normalised, "/labels/old/../a" becoming "/labels/a"; a relative one goes
    // into the script unchanged.
    return QDir::isAbsolutePath(jobFileName) ? QDir::cleanPath(jobFileName) : jobFileName;
}

namespace {

// The reader ends a field's name at the first mark that closes it
// (":@name@value", ":$name$file", ":%name%file"): a name holding that
// mark cannot be written. Such is a variable text bound to a column by
// its header ("@Name"), which takes its value from the text list anyway.
bool NameFitsFieldLine(const QString &name, int type)
{
    // Indexed by field kind, in the same order as sections[] in BuildJobScript: 0 text, 1 graphic,
    // 2 symbol. A name such as "50%" passes for kinds 0 and 1 and fails for 2. Kind 3, the scan
    // fields, passes unchecked: its line ends the name with a semicolon, not with one of these
    // marks.
    static const QChar closing[] = {u'@', u'$', u'%'};
    return type < 0 || type > 2 || !name.contains(closing[type]);
}

} // namespace

std::vector<TBMObject *> AutoJobFields(TBMJob &job, int type)
{
    // The pointers refer to the job's own objects, in object order, and are good only as long as
    // those objects exist. Object 0 is passed over.
    std::vector<TBMObject *> fields;
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job[i];
        const bool variable = IsVariableTextObject(o) || !o.Placeholder.isEmpty();
        if (o.Kind == ObjectKind::DataHeader && variable && !o.Name.isEmpty() && o.Name != QLatin1String("-")
            && o.FieldKind == type && NameFitsFieldLine(o.Name, type))
            fields.push_back(&o);
    }
    return fields;
}

void TAutoJobProcess::BuildJobScript()
{
    TAutoJobEdit &e = EditSettings;
    QStringList &out = e.ScriptLines;
    out.clear();
    // StripScriptComments drops these tabs again when removeTabs is set, so the gap aligns the
    // values for the reader without becoming part of them.
    const QString gap = e.UseTabFormat ? QStringLiteral("\t\t\t") : QString();
    // The comment texts are written as "// ... //", which the interpreter
    // drops; one blank line opens each section.
    auto comments = [&](int first, int last) {
        if (!e.UseComments)
            return;
        out.append(QStringLiteral(" "));
        for (int n = first; n <= last; ++n)
            out.append(LanguagePropertyDialog().GetText(n));
    };
    TBMJob &job = RequireCurrentJob();

    if (e.UseLayoutFile) {
        comments(39900, 39902);
        out.append(QStringLiteral(":#layoutfile#") + gap + ScriptLayoutName(job.FileName) + u';');
    }
    if (e.UseCopies) {
        comments(39903, 39903);
        out.append(QStringLiteral(":#copies#") + gap + QString::number(e.Copies) + u';');
    }
    // No gap here: StripScriptComments keeps the tabs of a separator line, so they would become
    // part of the separator. This block must stay ahead of the text data, which joins its cells
    // with e.Separator; without a separator of its own the script takes over the program's
    // DivString first.
    if (e.UseSeparator) {
        comments(39904, 39906);
        out.append(QStringLiteral(":#separator#") + e.Separator + u';');
    } else if (ProgramOptions) {
        e.Separator = ProgramOptions->DivString;
    }
    if (e.UsePrinter) {
        comments(39907, 39909);
        out.append(QStringLiteral(":#printer#") + gap + e.PrinterKey + u';');
    }
    if (e.UseSymbolFile) {
        comments(39910, 39912);
        out.append(QStringLiteral(":#symbolfile#") + gap + e.SymbolFile + u';');
    }
    if (e.UseTextList) {
        comments(39913, 39918);
        if (e.UseComments && e.UseScanColumn)
            for (int n : {39919, 39920})
                out.append(LanguagePropertyDialog().GetText(n));
        out.append(QStringLiteral(":#textdata#;"));
        if (e.UseJobData) {
            const TTextListGrid &grid = TextList();
            const int last = grid.ColCount() - 1;
            // Row 0 and column 0 are left out. With four columns, the separator ";" and the cells
            // A, B and C, a row becomes "A;B;C", or "A;@SCAN;C" when column 2 is the scan column.
            for (int r = 1; r < grid.RowCount(); ++r) {
                QString line;
                for (int c = 1; c <= last; ++c) {
                    if (e.UseScanColumn && c == e.ScanColumn)
                        line += QStringLiteral("@SCAN") + e.Separator;
                    else
                        line += c == last ? grid.Cell(c, r) : grid.Cell(c, r) + e.Separator;
                }
                out.append(line);
            }
        }
        if (e.UsePlaceholder)
            out.append(e.Placeholder);
        out.append(QStringLiteral(":#enddata#;"));
    }
    struct FieldSection {
        bool on;
        int first, last;
        const char *open;
        const char *close;
    };
    const FieldSection sections[] = {
        {e.HasTextFields, 39921, 39923, ":@", "@"},
        {e.HasGraphicFields, 39924, 39928, ":$", "$"},
        {e.HasSymbolFields, 39929, 39933, ":%", "%"},
    };
    // The index serves twice, as the row of sections[] and as the FieldKind asked of
    // AutoJobFields, so the rows must not be reordered.
    for (int type = 0; type < 3; ++type) {
        const FieldSection &s = sections[type];
        if (!s.on)
            continue;
        comments(s.first, s.last);
        for (const TBMObject *f : AutoJobFields(job, type))
            out.append(QLatin1String(s.open) + f->Name + QLatin1String(s.close) + gap + f->Placeholder);
    }
    if (e.HasScanFields) {
        comments(39934, 39938);
        for (const TBMObject *f : AutoJobFields(job, 3)) {
            // A scan field passes its name, not its content; the content only decides between the
            // two commands.
            const bool loop = f->Placeholder.contains(QStringLiteral("scanloop"));
            out.append((loop ? QStringLiteral(":#scanloop#") : QStringLiteral(":#scan#")) + gap + f->Name + u';');
        }
    }
    // The print and end commands close the script whatever was chosen above, after the settings,
    // data and fields they depend on.
    comments(39939, 39939);
    out.append(QStringLiteral(":#print#;"));
    comments(39940, 39940);
    out.append(QStringLiteral(":#eof#;"));
}

} // namespace lx
