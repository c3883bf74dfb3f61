#pragma once
// The material database of the production articles: the material workbook
// (materials, resources, parameter sets and the links between them) and
// the article workbook, both in the resource folder. The workbooks are held
// as read; changes go into that copy and are noted cell by cell, so a save
// rewrites only those cells and keeps every other sheet, style and cell.
#include <QString>
#include <QStringList>

#include "platform/workbook_reader.h"
#include "platform/workbook_writer.h"

namespace lx {

// Header texts by which the columns are found, and the sheet numbers.
class TLudexFADefaults {
public:
    TLudexFADefaults();

    QString MaterialListFileName;
    QString ArticleListFileName;
    int MaterialSheet = 0;
    int ResourceSheet = 1;
    int ParameterSheet = 2;

    // Material sheet.
    QString HMaterialCode, HColour, HDescription, HWidth, HLength, HThickness, HType, HUnitL, HUnitF, HCost,
        HCostUnit;
    // Resource sheet.
    QString HResourceId, HResourceName;
    // Parameter sheet.
    QString HParameterId, HParameterType, HParameterName, HParameterUnit, HMaxDepth, HTimePerOrder, HTimePerPiece,
        HSpeed, HSpeedZ, HConsumptionCost;
    // The material sheet's column linking a parameter set.
    QString HParameterLink;

    // Names and header rows a workbook made anew gets (the material sheet
    // then has a column per resource besides).
    QString MaterialSheetName, ResourceSheetName, ParameterSheetName, ArticleSheetName;
    QStringList MaterialHeaders() const;
    QStringList ResourceHeaders() const;
    QStringList ParameterHeaders() const;
    // Number, name, the texts that find the article.
    QStringList ArticleHeaders;
};

struct TResourcePara {
    double ConsumptionCost = 0;
    double MaxDepth = 0;
    double TimePerOrder = 0; // minutes
    double TimePerPiece = 0; // minutes
    double Speed = 0;        // mm/s
    double SpeedZ = 0;       // mm/s
    QString TypeCode;        // "V", "FX", "FY", "T" or "S"
    QString Name;
    QString Unit;
    QString ParameterId;
    QString ResourceId;
    QString MaterialCode;
};

class TLudexFADataBase {
public:
    // Both workbooks are read from folder (the resource folder unless
    // given) when they exist; a workbook that exists but cannot be read is
    // held empty and its message kept in ReadError.
    explicit TLudexFADataBase(const QString &folder = QString());

    TLudexFADefaults Defaults;
    QString MaterialFile;
    QString ArticleFile;
    TWorkbook MaterialWorkbook;
    TWorkbook ArticleWorkbook;
    QString ReadError;

    QStringList ResourceIds;
    QStringList ResourceLines;       // id TAB name
    QStringList MaterialCodeList;    // "M " removed
    QStringList MaterialLines;       // code TAB description TAB colour TAB thickness
    QStringList LinkedResources;
    QStringList LinkedResourceLines; // id TAB name
    QStringList LinkedParameterIds;  // parallel to LinkedResources
    QStringList ParameterSetLines;   // id TAB name
    TResourcePara ResourcePara;

    double MaterialWidth = 0;
    double MaterialLength = 0;
    double MaterialThickness = 0;
    double MaterialCostValue = 0;
    QString LoadedCode;
    QString MaterialCostUnit;
    QString SelectedResource;
    QString UnitF;
    QString UnitL;
    QString PreferredResource;
    QString MaterialDescription;
    QString MaterialColour;
    QString MaterialUnitType;

    // False with a message naming the file when it cannot be read; the
    // copy in memory is then unchanged.
    bool ReloadMaterialList(QString *error = nullptr);
    int FindColumn(int sheet, const QString &header) const;
    void LoadMaterialCodes();
    void LoadResources();
    void LoadParameterSets();
    QString ResourceName(const QString &id) const;
    bool LoadMaterial(const QString &code);
    // Into the copy of the material workbook, noted for SaveMaterialList.
    // Refused with a message when the material or the resource column is
    // missing; nothing changes then.
    bool StoreResourceLinks(QString *error = nullptr);
    bool LoadParameterSet(const QString &parameterId, const QString &resourceId);
    bool LinkResource(const QString &resourceId, const QString &materialCode, QString *error = nullptr);
    // Writes the noted cells; refused with a message naming the file when
    // it cannot be written (it is unchanged then). A workbook deleted since
    // it was read is written anew from the copy in memory.
    bool SaveMaterialList(QString *error = nullptr);
    bool HasUnsavedChanges() const { return !m_changes.Empty(); }

    bool ListArticles(QStringList &list, bool withNames, QString *error = nullptr);
    // An article workbook that is not there is made, with its header row,
    // before the article goes in.
    bool StoreArticle(const QString &number, const QString &name, const QStringList &lines,
                      QString *error = nullptr);
    // number is empty when no row lists text as one of its entries.
    bool FindArticle(const QString &text, QString &number, QString *error = nullptr);

private:
    const TWorkbookSheet &Sheet(int index) const;
    TWorkbookSheet *MutableSheet(int index);
    QString MaterialCell(int row, const QString &header) const;
    int MaterialRow(const QString &code) const;
    bool ReloadArticles(QString *error);

    TWorkbookChanges m_changes;
};

// The code as the material list holds it: "M1234", "M 1234" and "1234"
// all give "1234" (a leading "M" is dropped; "ET-WM" stays as it is).
QString BareMaterialCode(const QString &code);

} // namespace lx
