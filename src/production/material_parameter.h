#pragma once
// The material a job is made from and the machine resources that may work
// it. The material list workbook in the resource folder lists the
// materials (first sheet) and the resources with their parameters (second
// sheet); per material a small INI file named after its code (".mc") lists
// the usable resources, each with its own copy of the parameters. Lengths
// are hundredths of the material's unit.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace lx {

struct TResourceData {
    QString ResourceId; // the first two characters identify the resource
    QString Name;
    QString Processing; // "B" engraves standard objects, "S" cut-outs
    QString Parameters; // "header:value;" for every filled cell from "ResTyp" to "RESEND"
};

// A decimal number of a cell or parameter, "." or "," as separator; none
// for anything else.
std::optional<double> DecimalValue(const QString &text);

inline constexpr const char *MaterialListName = "Ludex Materialliste V2.xlsx";

class TMaterialParameter {
public:
    // The files are looked for in folder (the resource folder unless given).
    explicit TMaterialParameter(const QString &folder = QString());

    QString MaterialCode; // set before LoadMaterial
    QString UnitText;
    std::int32_t Width = 0;
    std::int32_t Length = 0;
    std::int32_t Thickness = 0;
    std::int32_t MaterialCost = 0;
    std::int32_t UnitFactor = 0;
    QString CodeText;
    QString Description;
    QString Colour;
    std::int32_t CostUnit = 0;
    std::int32_t UnitCode = 0; // 1 mm, 2 m
    std::int32_t MaterialType = 0; // 1 plates, 2 roll
    QStringList UsableResources;   // "id#parameters"
    QStringList MaterialCodes;
    QStringList MaterialDescriptions;
    static constexpr int ResourceSlots = 41;
    static constexpr int ResourceRowsRead = 37;
    std::array<TResourceData, ResourceSlots> Resources{};

    bool MaterialListExists() const;
    QString MaterialListFileName() const;
    QString McFileName() const;

    // Each returns false with a message naming the file (in the user's
    // language) when the workbook cannot be read; nothing changes then.
    bool LoadMaterialCodes(QString *error = nullptr);
    bool LoadResources(QString *error = nullptr);
    // Does nothing (true) for an empty code or one without a row.
    bool LoadMaterial(QString *error = nullptr);
    // Refused with a message for a code without a row, and when the
    // workbook or the .mc file cannot be written; the files are unchanged then.
    bool SaveMaterial(QString *error = nullptr);

    bool IsMaterialCode(const QString &code) const { return MaterialCodes.contains(code); }
    TResourceData GetResource(int n) const;
    QString ResourceParams(const QString &id) const;
    int UsableResourceCount() const { return int(UsableResources.size()); }
    QString UsableResourceId(int i) const;
    int IndexOfUsableResource(const QString &id) const;
    QString GetUsableResourceEntry(const QString &id) const;
    void AddUsableResource(const QString &id);
    void RemoveUsableResource(const QString &id);
    void SetUsableResourceParams(const QString &id, const QString &params);
    // The value of the parameter named so (the whole name before ":") in
    // the usable resource's list; empty when either is missing.
    QString GetResourceParameter(const QString &id, const QString &name) const;

private:
    QString m_folder;
};

} // namespace lx
