#pragma once
// What the material and article windows show and store, without windows:
// the parameter rows of a usable resource and the line built back from
// them, the material row's fields read from their texts, the work-step
// lines of a production article and their grid rows, the production
// article's files, and the material sections of MaterialCalc.ini.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lx {

class IniFile;
class TBMJob;
class TCalcTools;
class TMaterialParameter;

// "Die Materialdaten Datei … konnte nicht im Verzeichnis … gefunden werden."
QString MissingMaterialListMessage(const TMaterialParameter &m);

// One row of a resource's parameter grids: the parameter's name (kept
// with the row, never shown), its label, the value as written in the
// line and the note beside it.
struct TResourceValueRow {
    QString Name;
    QString Label;
    QString Value;
    QString Note;
};
struct TResourceValueRows {
    std::vector<TResourceValueRow> Properties; // ResTyp, ResBearb, VUnit
    std::vector<TResourceValueRow> Values;     // the calculation values
};
// The known pairs of a usable-resource line ("id#name:value;…"), in line
// order; other names are skipped.
TResourceValueRows ResourceValueRows(const QString &line);
// The pairs of the rows, properties first: "name:value;" each.
QString ResourceParamsFromRows(const TResourceValueRows &rows);
// The note of a value as the grid shows it ("pro Auftrag" for a
// ResZeitEinheit of "2").
QString ResourceValueNote(const QString &name, const QString &value);

// The texts of the material row as typed; lengths and the price in
// millimetres and currency units.
struct TMaterialFieldTexts {
    QString Width, Length, Thickness, Colour, Cost;
    int TypeIndex = 0;     // 0 plate, 1 roll
    int CostUnitIndex = 0; // 0 per piece, 1 per m²
};
// The texts of the loaded material, lengths with two decimals; "---" for a
// length that is not set (-1).
TMaterialFieldTexts MaterialFieldTexts(const TMaterialParameter &m);
// Width " x " length and the unit, as the material list holds them.
QString MaterialSizeText(const TMaterialParameter &m);
// Stores every field into m; a number that does not parse leaves m as it
// was and gives the message naming that field (labels: the fields' captions).
bool StoreMaterialFields(TMaterialParameter &m, const TMaterialFieldTexts &t, QString *error);

// ---- production article ----
// The job's production data as the article form edits it.
struct TArticleData {
    QString MaterialCode, MaterialDescription, CustomerName, CustomerID, ResourceId, ArticleNo, ArticleVersion,
        ResourceName;
    QStringList Worksteps;
};
TArticleData ArticleDataOf(const TBMJob &job);
// Back into the job: the texts cut to 255 characters, the steps replaced.
void StoreArticleData(TBMJob &job, const TArticleData &data);

// A work-step line: material code, resource id, material description,
// resource description, hint, version joined by "#".
QString WorkStepLine(const QString &materialCode, const QString &resourceId, const QString &materialDescription,
                     const QString &resourceDescription, const QString &hint, const QString &version);
// The six fields of a line, missing ones empty.
QStringList WorkStepFields(const QString &line);
// resource id + " " + article number + " - " + version (+ " " + code).
QString WorkStepCode(const QString &resourceId, const QString &articleNo, const QString &version,
                     const QString &materialCode);
// The rows of the article form's step grid: row 0 the article itself
// ("1"), then one row per step numbered from 2: Pos, Arbeitsgang,
// Bezeichnung, Hinweis.
std::vector<QStringList> ArticleWorkStepRows(const TArticleData &a);
// The rows of the order form's step grid, numbered from 2.
std::vector<QStringList> OrderFormWorkStepRows(const QStringList &steps);

// "<resource id> <article no> - <version> <material code>"; none with a
// message when a part would leave the folder ("/", "\", "..") or the name
// is empty.
std::optional<QString> ProductionArticleBaseName(const TBMJob &job, QString *error);
// Saves the job as base name + ".qxf" in ProductionArticleDir() (the job
// takes that name) and the production data as base name + ".pa". Nothing
// is written when the name is refused. tools.Job is set to the job.
bool CreateProductionArticle(TCalcTools &tools, TBMJob &job, QString *writtenPa, QString *error);

// ---- MaterialCalc.ini ----
struct TMaterialCalcKey {
    const char *Key;
    const char *Default;
};
// The keys of a material section with the value shown when missing.
inline constexpr TMaterialCalcKey MaterialCalcKeys[] = {
    {"GeschwXY", "10"},          {"GeschwZ", "5"},         {"GeschwXYDB", "3"},       {"GeschwZDB", "1"},
    {"Flughoehe", "3"},          {"Durchlauftiefe", "0,4"}, {"Materialstaerke", "2,0"}, {"Materialkosten", "29,00"},
    {"Stundensatz", "120,00"},   {"KostenWW", "10,00"},    {"KostenZeichen", "0,50"},
};
inline constexpr const char *MaterialCalcFileName = "MaterialCalc.ini";
// The user's MaterialCalc.ini; a missing one starts as the program
// folder's copy.
QString MaterialCalcPath();
// The section names except "Kleber".
QStringList MaterialCalcSections(const IniFile &ini);
// "Kein" and the keys of the section "Kleber".
QStringList MaterialCalcGlues(const IniFile &ini);
// The values of MaterialCalcKeys for the section, defaults for missing keys.
QStringList MaterialCalcValues(const IniFile &ini, const QString &section);

} // namespace lx
