#pragma once
// The Import dialog's work without the window: one graphics file into the
// current job, with the size, position, scale, rotation and inversion the
// user chooses. Chosen by the last three characters of the file name (case
// ignored): PLT plots are read when the dialog opens and OK only scales and
// moves them; logo fonts (FNT, FT9), BMP, JPG and WMF are measured on
// opening and made on OK.
// The same object carries the metafile vector import that Paste and the
// variable graphic fields use, at its position and scales.
//
// The window (import_filter_dialog.h) binds its edit fields to Fields and
// calls the handler named after the field; the model calls
// Hooks.FieldsChanged when it changed Fields itself.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

class QMimeData;

namespace lx {

class TBMJob;
class TBMObject;

enum class ImportFileKind { Plot, LogoFont, Bitmap, Jpeg, Metafile, Dxf, Eps, Unknown };

// By the last three characters of the name, case ignored.
ImportFileKind ImportKindOf(const QString &fileName);

struct TImportFields {
    QString Width, Height;       // EditBreiteGr, EditHoeheGr (display unit)
    QString ScaleX, ScaleY;      // EditBreiteSkal, EditHoeheSkal (per cent)
    QString PositionX, PositionY;
    QString Angle = QStringLiteral("0"); // DrehwinkelEdit (degrees)
    bool Proportional = false;
    bool Inverted = false;
    // The captions of the group "Original".
    QString FileNameCaption, WidthCaption, HeightCaption;
    QString UnitName;
};

struct TImportFilterHooks {
    std::function<void()> FieldsChanged;
    std::function<void()> Repaint;                // the drawing surface
    std::function<void()> ReloadObjectProperties;
};

class TImportFilter {
public:
    TImportFilter();

    TImportFields Fields;
    TImportFilterHooks Hooks;

    QString ImportFileName;
    QString ImportExtension;        // upper case
    double HpglUnitFactor = 2.54;
    std::int32_t ImportOriginalWidth = 0;  // pixels for BMP and JPG, model units otherwise
    std::int32_t ImportOriginalHeight = 0;
    std::int32_t ImportTargetWidth = 0;
    std::int32_t ImportTargetHeight = 0;
    std::int32_t ImportPositionX = 0;
    std::int32_t ImportPositionY = 0;
    std::int32_t ImportAngle = 0;   // tenths of a degree
    bool ImportInverted = false;
    bool ImportShowProgressTexts = true;
    double ImportScaleX = 1.0;
    double ImportScaleY = 1.0;
    // The drawn extent of a logo font, measured on opening (model units).
    double ImportMinX = 1000000, ImportMinY = 1000000, ImportMaxX = -1000000, ImportMaxY = -1000000;

    // ---- the dialog's exchange ----
    enum class OpenResult { Ready, Cancelled, Failed };
    // Reads or measures the file (FormShow) and fills Fields. Failed: the
    // message was shown and the job is as it was; the dialog is not shown.
    // Cancelled: the progress window's Cancel stopped a plot; nothing was added.
    OpenResult Open(const QString &fileName);
    // OK: makes, scales and moves the objects. False when the file could not
    // be read after all (message shown, nothing added).
    bool Accept();
    // Cancel: a plot's objects leave the job again; the selection is cleared.
    void Cancel();

    // A plot's bytes into the job as one marked group at its own
    // coordinates, as opening a PLT file does (sizes found, Accept and
    // Cancel work on it). Failed: message naming nameForMessages shown, the
    // job as it was.
    OpenResult ImportPlotData(const QByteArray &plot, const QString &nameForMessages);

    // ---- leaving and changing fields ----
    void WidthLeft();
    void HeightLeft();
    void ScaleXLeft();
    void ScaleYLeft();
    void ScaleXChanged();
    void ScaleYChanged();
    void ProportionalClicked();
    void AngleLeft();
    void PositionXLeft();
    void PositionYLeft();

    // The default size of the width and height fields: the found size in
    // the display unit, a raster's pixels counting 0.2 mm each.
    double DefaultWidth() const;
    double DefaultHeight() const;
    double Unit() const;

    // ---- the metafile vectors (Paste, variable graphic fields, WMF with
    // IMPORT IMPORTWMFASBMP off): at ImportPositionX/Y and ImportScaleX/Y
    // into the current job; marked, grouped when there are two or more.
    // False (message shown, job unchanged) for a damaged file; a file
    // without the placeable key imports nothing.
    bool ImportMetafileVectors(const QByteArray &metafile, const QString &nameForMessages);
    bool ImportMetafileVectors(const QString &fileName);
    // The size of a pasted metafile from its placeable header, the position
    // of the plate's margins and scales of 1. False without the key (the
    // size and position stay).
    bool ReadPastedMetafileSize(const QByteArray &metafile);

private:
    ImportFileKind m_kind = ImportFileKind::Unknown;
    QImage m_picture;           // BMP and JPG: decoded on opening
    QByteArray m_metafile;      // WMF: read on opening
    QByteArray m_logoFont;      // FNT, FT9: read on opening
    bool m_plotImported = false;
    std::int32_t m_group = 0;   // the group a plot was gathered in

    bool ReadPlot(const QByteArray &plot); // false: cancelled
    TBMObject &AddPicture(const QImage &image);
    void FillFields();
    void ScaleLeft(bool x, bool withMessages);
    void SizeLeft(bool x);
    void MakeProportional(bool fromX);
    void Changed();
    bool ConvertLogoFont(bool placing); // false: cancelled
};

// The Windows metafile of a clipboard ("image/x-wmf" or
// "application/x-openoffice-wmf"); empty when it holds none.
QByteArray ClipboardMetafile(const QMimeData &mime);

// The one import dialog model of the program (form object ImportFilter).
TImportFilter &ImportFilter();

} // namespace lx
