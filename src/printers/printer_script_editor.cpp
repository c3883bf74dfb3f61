/*
 * Reads a command catalogue and a demo list from ini files, and turns a command template plus the
 * entered values into a line of printer script. The letters in a template steer the work:
 * PanelForTemplate picks the input panel from them and ComposeCommand tests similar letters to
 * build the line, so the two have to be changed together. Font and counter lines take their own
 * way through ComposeFontLine and ComposeCounterLine, which fill a set's template from option
 * rows. ProduceScript comes last: it collects lines from the editor or the text list, frames them,
 * and saves or prints them.
 */
#include "printers/printer_script_editor.h"

#include <QDir>
#include <QFileInfo>

#include "i18n/language_text_store.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "printers/printer_script.h"
#include "texts/text_list_grid.h"

namespace lx {

namespace {

// The result is only a path. Callers test it with isFile before they open it.
QString CatalogueFile(const QString &programDir, const char *name)
{
    return FindFileIgnoringCase(QDir(programDir).filePath(QString::fromLatin1(name)));
}

// The part of s up to and including the first "]", with every "n" replaced.
QString IndexedHead(const QString &command, const QString &index)
{
    // The search for "n" is case-sensitive, so the capital letters of a command stay as they are:
    // "AM[n]a;z" with index 3 gives "AM[3]". A template without "]" is taken whole.
    const qsizetype close = command.indexOf(QLatin1Char(']'));
    QString head = close < 0 ? command : command.left(close + 1);
    return head.replace(QLatin1Char('n'), index);
}

// The first row with the code wins. The pointer leads into rows and is valid only as long as that
// vector is not changed.
const TScriptOption *Row(const std::vector<TScriptOption> &rows, const QString &code)
{
    for (const TScriptOption &r : rows)
        if (r.Code == code)
            return &r;
    return nullptr;
}

// A missing row and a row with an empty value look the same to the caller: both give an empty
// string.
QString RowValue(const std::vector<TScriptOption> &rows, const QString &code)
{
    const TScriptOption *r = Row(rows, code);
    return r ? r->Value : QString();
}

// Cuts a choice down to its code: "M=15%" gives "M" and "-1=Auto" gives "-1". Text without "="
// comes back unchanged.
QString BeforeEquals(const QString &s)
{
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? s : s.left(eq);
}

} // namespace

TScriptOption ParseScriptOption(const QString &row)
{
    // A full row ends in ";" and so splits into five parts, the last one empty and not read.
    // QStringList::value gives an empty string for a part that is not there, so a short row leaves
    // blank fields. The code is trimmed because it is later compared for equality.
    const QStringList parts = row.split(QLatin1Char(';'));
    TScriptOption o;
    o.Title = parts.value(0);
    o.Value = parts.value(1);
    o.Unit = parts.value(2);
    o.Code = parts.value(3).trimmed();
    return o;
}

// Constructor and destructor are defined here because the header only declares IniFile, and the
// unique_ptr needs the complete type to delete it.
TScriptCatalogue::TScriptCatalogue() = default;
TScriptCatalogue::~TScriptCatalogue() = default;

bool TScriptCatalogue::Open(const QString &programDir)
{
    // The old file is dropped before the check, so a failed Open leaves the catalogue closed and
    // not still reading the previous folder.
    m_ini.reset();
    const QString file = CatalogueFile(programDir, ScriptCatalogueFile);
    if (!QFileInfo(file).isFile())
        return false;
    m_ini = std::make_unique<IniFile>(file);
    return true;
}

void TScriptCatalogue::Close() { m_ini.reset(); }

int TScriptCatalogue::SectionCount() const
{
    // Negative counts read as 0. Sections are numbered from 1, so the count is also the number of
    // the last section.
    return m_ini ? std::max(0, m_ini->ReadInteger(QStringLiteral("GENERAL"), QStringLiteral("NoOfSections"), 0)) : 0;
}

QString TScriptCatalogue::SectionTitle(int section) const
{
    return m_ini ? m_ini->ReadString(QString::number(section), QStringLiteral("Section"), QStringLiteral("---"))
                 : QStringLiteral("---");
}

int TScriptCatalogue::CommandCount(int section) const
{
    return m_ini ? std::max(0, m_ini->ReadInteger(QString::number(section), QStringLiteral("NoOfCMD"), 0)) : 0;
}

QString TScriptCatalogue::Value(int section, int command, const QString &suffix, const QString &defaultValue) const
{
    // The key is the command number followed by the suffix: command 3 with "_CMD" reads "3_CMD" in
    // the section named by the section number.
    return m_ini ? m_ini->ReadString(QString::number(section), QString::number(command) + suffix, defaultValue)
                 : defaultValue;
}

bool TScriptCatalogue::Find(const QString &sectionTitle, const QString &commandTitle, int *section,
                            int *command) const
{
    // Only the first section with a matching title is searched; the search ends there even if the
    // command is not in it. On false, *section and *command are left untouched, so the caller has
    // to reset them itself.
    for (int s = 1; s <= SectionCount(); ++s) {
        if (SectionTitle(s) != sectionTitle)
            continue;
        for (int j = 1; j <= CommandCount(s); ++j) {
            if (Value(s, j, QStringLiteral("_CMD_Title")) == commandTitle) {
                *section = s;
                *command = j;
                return true;
            }
        }
        return false;
    }
    return false;
}

QString TScriptCatalogue::NumberOfName(const QString &name)
{
    // Empty parts are skipped, so a double blank does not shift the words: "Schriftsatz 0
    // Standard" gives "0". A name of one word gives an empty string.
    return name.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(1);
}

QStringList TScriptCatalogue::FontSetNames() const
{
    QStringList names;
    if (!m_ini)
        return names;
    const QString s = QStringLiteral("Fonttypes");
    // An entry without a name stays in the list as an empty string. List position i therefore
    // always means set i + 1, which is how the dialog asks for it.
    for (int k = 1; k <= m_ini->ReadInteger(s, QStringLiteral("No_Of_Fonttypes"), 0); ++k)
        names << m_ini->ReadString(s, QString::number(k), QString());
    return names;
}

QStringList TScriptCatalogue::CounterSetNames() const
{
    QStringList names;
    if (!m_ini)
        return names;
    const QString s = QStringLiteral("Countertypes");
    for (int k = 1; k <= m_ini->ReadInteger(s, QStringLiteral("No_Of_CounterTypes"), 0); ++k)
        names << m_ini->ReadString(s, QString::number(k), QString());
    return names;
}

TScriptSet TScriptCatalogue::ReadSet(const QString &listSection, const QString &prefix, int k) const
{
    TScriptSet set;
    if (!m_ini)
        return set;
    // k is the place in the list, not the number of the set. Entry 1 may be called "Schriftsatz
    // 0", and then the number is "0" and the section "FontSet_0".
    set.Number = NumberOfName(m_ini->ReadString(listSection, QString::number(k), QString()));
    // The set's own section carries its number ("FontSet_0" for "Schriftsatz 0 ...").
    QString section = prefix + set.Number;
    // Without a section for the number in the name, the place in the list is tried instead.
    // set.Number keeps the number from the name either way.
    if (!m_ini->SectionExists(section))
        section = prefix + QString::number(k);
    for (int f = 1; f <= m_ini->ReadInteger(section, QStringLiteral("No_Of_Fonts"), 0); ++f)
        set.Fonts << m_ini->ReadString(section, QString::number(f), QString());
    for (int r = 1; r <= m_ini->ReadInteger(section, QStringLiteral("No_Of_Options"), 0); ++r)
        set.Options.push_back(ParseScriptOption(m_ini->ReadString(section, QStringLiteral("Option_%1").arg(r), QString())));
    // These defaults are the same as those in TScriptSet, so a set reads alike whether the
    // catalogue is closed or the keys are missing.
    set.IndexDefault = m_ini->ReadString(section, QStringLiteral("Index_Default"), QStringLiteral("1"));
    set.IndexDim = m_ini->ReadString(section, QStringLiteral("Index_Dim"), QStringLiteral("1,2,3, ..."));
    set.Command = m_ini->ReadString(section, QStringLiteral("CMD"), QString());
    return set;
}

TScriptSet TScriptCatalogue::FontSet(int k) const
{
    return ReadSet(QStringLiteral("Fonttypes"), QStringLiteral("FontSet_"), k);
}

TScriptSet TScriptCatalogue::CounterSet(int k) const
{
    return ReadSet(QStringLiteral("Countertypes"), QStringLiteral("CounterSet_"), k);
}

std::vector<TScriptDemo> TScriptCatalogue::Demos(const QString &programDir)
{
    std::vector<TScriptDemo> demos;
    const QString file = CatalogueFile(programDir, ScriptDemoListFile);
    if (!QFileInfo(file).isFile())
        return demos;
    const IniFile ini(file);
    const QString folder = QFileInfo(file).absolutePath();
    // The demo sections are numbered from 1 without a gap in the count, but refused or nameless
    // entries are skipped. The position in the result can therefore differ from the DEMO number.
    for (int d = 1; d <= ini.ReadInteger(QStringLiteral("GENERAL"), QStringLiteral("NoOfDemos"), 0); ++d) {
        const QString section = QStringLiteral("DEMO%1").arg(d);
        const QString name = ini.ReadString(section, QStringLiteral("name"), QString());
        // Demo files sit in the SYSTEM folder; a name may not leave it.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || name.contains(QStringLiteral("..")))
            continue;
        // A demo without a title is listed under its file name.
        demos.push_back({ini.ReadString(section, QStringLiteral("title"), name),
                         FindFileIgnoringCase(QDir(folder).filePath(name))});
    }
    return demos;
}

// Decides by the letters in the template, and the order of the tests matters, since a template can
// match more than one of them. The tests are case-sensitive: "N" and "n" lead to different panels.
ScriptPanel PanelForTemplate(const QString &t)
{
    if (t.contains(QStringLiteral("AM")))
        return ScriptPanel::FontSet;
    if (t.contains(QStringLiteral("BV")) || t.contains(QStringLiteral("BM")) || t.contains(QStringLiteral("BF"))
        || t.contains(QStringLiteral("text")) || t.contains(QStringLiteral("AC"))) {
        // "=SC" and "=CN" are looked for first, as such a template also carries one of the letters
        // tested above and would otherwise end up in the two-value panel.
        if (t.contains(QStringLiteral("=SC")))
            return ScriptPanel::Chain;
        if (t.contains(QStringLiteral("=CN")))
            return ScriptPanel::Counter;
        return t.contains(QStringLiteral("BT")) ? ScriptPanel::OptionValue : ScriptPanel::TwoValues;
    }
    if (t.contains(QLatin1Char('F'))) {
        // Only the part from the first "-" on is searched for parameter letters, so letters of the
        // command name do not count. "FX--NNN" has the data "--NNN" and asks for a number.
        const qsizetype dash = t.indexOf(QLatin1Char('-'));
        const QString data = dash < 0 ? QString() : t.mid(dash);
        if (data.contains(QLatin1Char('N')))
            return ScriptPanel::Number;
        if (data.contains(QLatin1Char('n')))
            return ScriptPanel::NumberComment;
        if (data.contains(QLatin1Char('S')))
            return ScriptPanel::OptionList;
        // In this one template the P is a fixed part of the command and not a place for ports.
        // ComposeFCommand makes the same exception, and both have to agree.
        if (data.contains(QLatin1Char('P')) && t != QStringLiteral("FCMDF-rP-------"))
            return ScriptPanel::Port;
    }
    return ScriptPanel::None;
}

// Splits the template at its first "-" into a head, which is kept, and data, in which parameter
// letters are replaced. For example "FX--VNNNN" with the number "-12" becomes "FX---0012": the V
// turns into the sign and the four N into the padded digits.
std::optional<QString> ComposeFCommand(const QString &t, const TScriptEntry &e, const TLanguagePropertyDialog &language,
                                       QString *error)
{
    const qsizetype dash = t.indexOf(QLatin1Char('-'));
    // A command without "-" has no parameters and is inserted as it stands.
    if (dash < 0)
        return t;
    const QString head = t.left(dash);
    const QString data = t.mid(dash);
    QString line = t;
    if (data.contains(QLatin1Char('N'))) {
        QString number = e.Number.trimmed();
        QString d = data;
        // The sign has to be read before it is taken out of the number below. A number without "-"
        // gets "+".
        if (d.contains(QLatin1Char('V')))
            d[d.indexOf(QLatin1Char('V'))] = number.contains(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char('+');
        // One "-" and one "+" are removed at most, so "--5" still holds a sign afterwards and is
        // refused by the digit check.
        if (const qsizetype minus = number.indexOf(QLatin1Char('-')); minus >= 0)
            number.remove(minus, 1);
        if (const qsizetype plus = number.indexOf(QLatin1Char('+')); plus >= 0)
            number.remove(plus, 1);
        // The mask is the first unbroken run of N; its length is the number of digits the command
        // has room for.
        const qsizetype first = d.indexOf(QLatin1Char('N'));
        qsizetype end = first;
        while (end < d.size() && d[end] == QLatin1Char('N'))
            ++end;
        const QString mask = d.mid(first, end - first);
        // QChar::isDigit also accepts the digits of other scripts, hence the limit to ASCII. An
        // empty number, or one that was only a sign, is refused too.
        bool digits = !number.isEmpty();
        for (QChar c : number)
            digits = digits && c.isDigit() && c.unicode() < 128;
        if (!digits) {
            if (error)
                *error = language.GetText(1);
            return std::nullopt;
        }
        // A number that is too long is refused rather than cut, since cutting would send a
        // different value: "1234" does not fit "NNN", while "5" becomes "005".
        if (number.size() > mask.size()) {
            if (error)
                *error = language.GetText(38294).arg(mask);
            return std::nullopt;
        }
        line = head + d.replace(mask, number.rightJustified(mask.size(), QLatin1Char('0')));
    }
    // Here the entry is free text: it replaces the "n" as typed, without a check or padding.
    if (data.contains(QLatin1Char('n')))
        line = head + QString(data).replace(QLatin1Char('n'), e.Number);
    if (data.contains(QLatin1Char('S'))) {
        // An index outside the code list, such as -1 from an empty box, gives an empty string, and
        // the S simply disappears.
        line = head + QString(data).replace(QLatin1Char('S'), e.OptionCodes.value(e.OptionIndex));
    }
    if (data.contains(QLatin1Char('P')) && t != QStringLiteral("FCMDF-rP-------")) {
        // The single P grows to eight places, one for each port, and the code goes to the place of
        // the chosen one. Port 3 with code "1" gives "--1-----". Only the first character of the
        // code is used, so the length stays eight.
        QString ports = QStringLiteral("--------");
        if (e.Port >= 1 && e.Port <= 8 && !e.PortCode.isEmpty())
            ports[e.Port - 1] = e.PortCode.front();
        line = head + QString(data).replace(QLatin1Char('P'), ports);
    }
    return line;
}

// An empty optional means refused input and can only come from ComposeFCommand. An empty string
// means that there is nothing to insert from here, as with font and counter templates, which the
// dialog sends to their own functions.
std::optional<QString> ComposeCommand(const QString &t, const TScriptEntry &e, const TLanguagePropertyDialog &language,
                                      QString *error)
{
    if (t.contains(QStringLiteral("AM")))
        return QString(); // the font-set line, ComposeFontLine
    if (t.contains(QStringLiteral("AC"))) {
        QString line;
        // Passing both values to one arg call fills the places in a single pass, so a "%2" typed
        // into the first value stays as typed. Values "2" and "LOGO" give AC[2]NAME="LOGO".
        if (t.contains(QStringLiteral("name")))
            line = QStringLiteral("AC[%1]NAME=\"%2\"").arg(e.Value1, e.Value2);
        if (t.contains(QStringLiteral("fn")))
            line = QStringLiteral("AC[%1]FN=%2").arg(e.Value1, e.Value2);
        if (t.contains(QStringLiteral("QZ")))
            line = QStringLiteral("AC[%1]QZ=%2").arg(e.Value1, e.Value2);
        if (t.contains(QStringLiteral("BT")))
            line = QStringLiteral("AC[%1]BT=%2").arg(e.OptionValue).arg(e.OptionIndex);
        return line;
    }
    for (const char *letters : {"BM", "BV", "BF"}) {
        if (!t.contains(QLatin1String(letters)))
            continue;
        if (t.contains(QStringLiteral("=SC")))
            return QStringLiteral("BM[%1]=SC(%2)").arg(e.ChainIndex, e.Chain);
        if (t.contains(QStringLiteral("=CN")))
            return QString(); // the counter line, ComposeCounterLine
        // The second value supplies whatever follows the bracket: "BM" with "3" and "ABC" gives
        // "BM[3]ABC".
        return QLatin1String(letters) + QStringLiteral("[%1]%2").arg(e.Value1, e.Value2);
    }
    // FMB and FMAO have to be tested before the general F test, which they would match as well.
    if (t.contains(QStringLiteral("FMB")))
        return QStringLiteral("FMB---r") + e.Value1;
    if (t.contains(QStringLiteral("FMAO")))
        return QStringLiteral("FMAO--r") + e.Value1;
    if (t.contains(QLatin1Char('F')))
        return ComposeFCommand(t, e, language, error);
    return QString();
}

// Walks through the codes after "]" and puts one value in the place of each. "AM[n]a;z;d" with
// field index 1, set number 0, font number 3 and a rotation cell of "90" gives "AM[1]0;3;1".
QString ComposeFontLine(const TScriptSet &set, const QString &fieldIndex, const QString &fontNumber,
                        const std::vector<TScriptOption> &rows)
{
    const qsizetype close = set.Command.indexOf(QLatin1Char(']'));
    QStringList values;
    for (const QString &code : set.Command.mid(close + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString c = code.trimmed();
        if (c == QLatin1String("a"))
            values << set.Number;
        else if (c == QLatin1String("z"))
            values << fontNumber;
        else
            values << OptionValueForLine(c, RowValue(rows, c));
    }
    return IndexedHead(set.Command, fieldIndex) + values.join(QLatin1Char(';'));
}

// The rows are taken by value because the "c" row is overwritten here. "BM[n]=CN(t;m;c)" with
// index 4, subtype 0, mode 0, "A" in row "p" and "001" in row "l" gives "BM[4]=CN(0;0;2)A;001".
QString ComposeCounterLine(const TScriptSet &set, const QString &counterIndex, int subtype, int mode,
                           std::vector<TScriptOption> rows)
{
    const QString p = RowValue(rows, QStringLiteral("p"));
    // Whatever the grid shows for "c" is replaced: it follows from whether "p" is empty, and has
    // to be set before the values are collected.
    for (TScriptOption &r : rows)
        if (r.Code == QLatin1String("c"))
            r.Value = p.isEmpty() ? QStringLiteral("1") : QStringLiteral("2");
    const qsizetype open = set.Command.indexOf(QLatin1Char('('));
    const qsizetype close = set.Command.indexOf(QLatin1Char(')'), open + 1);
    QStringList values;
    // Without "(" the value list stays empty; without ")" it runs to the end of the template.
    if (open >= 0)
        for (const QString &code : set.Command.mid(open + 1, close < 0 ? -1 : close - open - 1)
                                       .split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString c = code.trimmed();
            if (c == QLatin1String("t"))
                values << QString::number(subtype);
            else if (c == QLatin1String("m"))
                values << QString::number(mode);
            else
                values << RowValue(rows, c);
        }
    QString line = IndexedHead(set.Command, counterIndex) + QStringLiteral("=CN(") + values.join(QLatin1Char(';'))
                   + QLatin1Char(')');
    // The "p" part brings its own ";" and is left out together with it, while the "b" part further
    // down puts its ";" in front.
    if (!p.isEmpty())
        line += p + QLatin1Char(';');
    line += RowValue(rows, QStringLiteral("l"));
    if (const QString b = RowValue(rows, QStringLiteral("b")); !b.isEmpty())
        line += QLatin1Char(';') + b;
    return line;
}

// Each element ends in ";", so elements can be appended without looking at what is there. Index 3
// and then the text AB give 3;"AB";
QString ChainWithIndex(const QString &chain, const QString &index) { return chain + index + QLatin1Char(';'); }

QString ChainWithText(const QString &chain, const QString &text)
{
    return chain + QLatin1Char('"') + text + QStringLiteral("\";");
}

// An empty list means that the cell is edited by hand. OptionCellFromChoice and OptionValueForLine
// compare with some of these texts literally, so a changed wording has to be changed there too.
QStringList OptionChoices(const QString &code)
{
    if (code == QLatin1String("dp"))
        return {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (code == QLatin1String("d"))
        return {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")};
    if (code == QLatin1String("p") || code == QLatin1String("kz"))
        return {QStringLiteral("ja"), QStringLiteral("nein")};
    if (code == QLatin1String("pz"))
        return {QStringLiteral("keine Prüfzifferberechnung"), QStringLiteral("Prüfzifferberechnung"),
                QStringLiteral("invers - keine Prüfzifferberechnung"), QStringLiteral("invers - Prüfzifferberechnung")};
    if (code == QLatin1String("awah")) {
        QStringList c{QStringLiteral("automatisch")};
        for (int n : {10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40, 44, 48, 52, 64, 72, 80, 88})
            c << QStringLiteral("%1:%1").arg(n);
        return c;
    }
    if (code == QLatin1String("mo"))
        return {QStringLiteral("1"), QStringLiteral("2")};
    if (code == QLatin1String("cs"))
        return {QStringLiteral("N=Numerisch"), QStringLiteral("A=Alphanumerisch"), QStringLiteral("B=8-bit Byte"),
                QStringLiteral("K=Kanji")};
    if (code == QLatin1String("ms")) {
        QStringList c{QStringLiteral("-1=Auto")};
        for (int m = 0; m < 8; ++m)
            c << QStringLiteral("%1=Mask %1").arg(m);
        c << QStringLiteral("8=Kein Masking");
        return c;
    }
    if (code == QLatin1String("ec2"))
        return {QStringLiteral("L=7%"), QStringLiteral("M=15%"), QStringLiteral("Q=25%"), QStringLiteral("H=30%")};
    return {};
}

// For "t" and "m" the dialog passes on the position of the chosen text, so the order of the
// entries matters: "1 = nur Buchstaben" is entry 1.
QStringList CounterOptionChoices(const QString &code)
{
    if (code == QLatin1String("t"))
        return {QStringLiteral("0 = numerisch"), QStringLiteral("1 = nur Buchstaben"),
                QStringLiteral("2-36 = Radix, Basis des Numerators")};
    if (code == QLatin1String("m"))
        return {QStringLiteral("0 = Standard")};
    if (code == QLatin1String("v"))
        return {QStringLiteral("addierend"), QStringLiteral("subtrahierend")};
    return {};
}

QString OptionCellFromChoice(const QString &code, const QString &choice)
{
    if (code == QLatin1String("d"))
        return QString(choice).remove(QStringLiteral("°"));
    if (code == QLatin1String("pz")) {
        // Runs parallel to the "pz" list in OptionChoices: the third choice gives "4". A choice
        // added there needs an entry here, or the index runs past the end.
        static const char *const cells[] = {"0", "1", "4", "5"};
        const qsizetype i = OptionChoices(code).indexOf(choice);
        return i >= 0 ? QString::fromLatin1(cells[i]) : choice;
    }
    return choice;
}

// Turns what the cell shows into what the line needs. Codes not named here pass through unchanged.
QString OptionValueForLine(const QString &code, const QString &cell)
{
    if (code == QLatin1String("d")) {
        if (cell == QLatin1String("0"))
            return QStringLiteral("0");
        if (cell == QLatin1String("90"))
            return QStringLiteral("1");
        if (cell == QLatin1String("180"))
            return QStringLiteral("2");
        return QStringLiteral("3");
    }
    // "p" and "kz" offer the same two words but count the opposite way: "ja" gives 0 for "p" and 1
    // for "kz".
    if (code == QLatin1String("p"))
        return cell == QLatin1String("ja") ? QStringLiteral("0") : QStringLiteral("1");
    if (code == QLatin1String("kz"))
        return cell == QLatin1String("nein") ? QStringLiteral("0") : QStringLiteral("1");
    // One cell supplies two values of the line: "16:16" becomes "16;16".
    if (code == QLatin1String("awah"))
        return cell == QLatin1String("automatisch") ? QStringLiteral("0;0") : QString(cell).replace(QLatin1Char(':'), QLatin1Char(';'));
    if (code == QLatin1String("cs") || code == QLatin1String("ms") || code == QLatin1String("ec2"))
        return BeforeEquals(cell);
    return cell;
}

std::optional<QStringList> SingleJobFileNames(const QString &folder, const QString &name, int count)
{
    // The name is checked before the row number is put in front of it. With a count of 0 the
    // result is an empty list, which is not the same as the refusal without a value.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QStringLiteral("..")))
        return std::nullopt;
    QStringList files;
    for (int row = 1; row <= count; ++row)
        files << QDir(folder).filePath(QStringLiteral("%1_%2").arg(row).arg(name));
    return files;
}

// Fills script.Lines from the chosen source and hands them to output, once in all or once per row.
// SingleJobs and KeepEditorLayout have an effect only with the text list, as the editor source
// returns early.
bool ProduceScript(TPrinterScript &script, const TScriptProduction &p, const TLanguagePropertyDialog &language,
                   QString *error)
{
    auto output = [&](const QString &fileName) {
        script.FrameLines(p.Framing);
        // A failed print returns false without setting *error; the caller takes the empty message
        // as a sign to show nothing more.
        if (!p.ToFile)
            return script.PrintRaw(p.PrinterName);
        QString reason;
        if (script.SaveToFile(fileName, &reason))
            return true;
        if (error)
            *error = language.GetText(38297).arg(fileName, reason);
        return false;
    };
    script.Lines.clear();
    if (!p.FromTextList) {
        script.Lines = p.EditorLines;
        return output(p.FileName);
    }
    // Row 0 is not counted; the rows read below are 1 to rows.
    const int rows = TextList().RowCount() - 1;
    QStringList singleFiles;
    // The names are made before any output, so a refused name ends the work before the first file
    // is written. Printing needs no names.
    if (p.SingleJobs && p.ToFile) {
        const QFileInfo chosen(p.FileName);
        const std::optional<QStringList> names = SingleJobFileNames(chosen.absolutePath(), chosen.fileName(), rows);
        if (!names) {
            if (error)
                *error = language.GetText(38296).arg(chosen.fileName());
            return false;
        }
        singleFiles = *names;
    }
    // The editor lines come before the first row. In single jobs they are put in front again for
    // each row; in one joint script they stand once at the top.
    if (p.KeepEditorLayout)
        script.Lines = p.EditorLines;
    for (int row = 1; row <= rows; ++row) {
        script.Lines << TextListRowLines(row);
        if (!p.SingleJobs)
            continue;
        if (!output(p.ToFile ? singleFiles[row - 1] : QString()))
            return false;
        script.Lines.clear();
        if (p.KeepEditorLayout)
            script.Lines = p.EditorLines;
    }
    // Single jobs have already gone out in the loop. Otherwise the collected rows go out here as
    // one script, even if there were no rows.
    return p.SingleJobs || output(p.FileName);
}

// Ten bytes give two rows, one with eight hex values and one with two. Empty data gives no rows.
std::vector<THexRow> HexRows(const QByteArray &data)
{
    std::vector<THexRow> rows;
    for (qsizetype at = 0; at < data.size(); at += 8) {
        const QByteArray part = data.mid(at, 8);
        THexRow row;
        QByteArray shown;
        for (char b : part) {
            // The cast to uchar comes first because char may be signed: the byte E4 would
            // otherwise widen to FFFFFFE4.
            row.Hex << QStringLiteral("%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
            // Control characters would not show in a cell.
            shown += uchar(b) < 0x20 || uchar(b) == 0x7F ? '.' : b;
        }
        row.Text = FromAnsi(shown);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace lx
