#pragma once
// Variable objects before a paint: a variable text becomes a generated data
// header with one character per letter, filled with the text of the current
// text-list record; a picture-list object becomes a picture; a PDF object
// whose file comes from the text list gets the record's file; and each
// barcode gets the exact text it encodes. Everything made here carries
// Temporary, Generated and DrawnFlag, so the painter deletes it at the end
// of the same paint.
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

namespace lx {

class TBMJob;
class TBMObject;

// The copy text of an object for a record: empty when the object's lines
// give fewer copies than the record number, else the expanded line that
// serves that copy.
QString CopyTextOf(TBMObject &object, std::int32_t record);

// Pass 1 of the paint over the job's objects from index first on.
void ExpandVariableData(TBMJob &job, int first);

// The text the barcode object encodes for the current record; also left in
// its BarcodeData. Each barcode fetches its own copy text.
QString BuildBarcodeText(TBMObject &object);

// Loads the picture into the temporary target and sizes it to the source.
void LoadVariablePicture(const QString &fileName, TBMObject &target, const TBMObject &source);

// What the pass takes from the sheet composer and the PDF tools. The
// program installs them; an empty one gives no copy text, no picture, no
// list file (every name refused) or no page fitting.
struct TVariableObjectServices {
    // Copies the object's lines provide; the expanded line serving copy n.
    std::function<std::int64_t(const TBMObject &object)> CopyCountOfText;
    std::function<QString(TBMObject &object, std::int32_t n)> TextForCopy;
    // Loads a picture (falls back to the error picture itself).
    std::function<bool(const QString &fileName, QImage &bitmap)> LoadVariableFieldPicture;
    // A file name from a text-list cell resolved by the composer's rule;
    // empty when refused.
    std::function<QString(const QString &name)> ResolveListFileName;
    // The PDF tools' page fitting of a PDF object.
    std::function<void(TBMObject &object)> ApplyPdfPageSize;
};
extern TVariableObjectServices VariableObjectServices;

// Sets the painter's ExpandVariableData and BuildBarcodeText hooks.
void InstallVariableObjectHooks();

} // namespace lx
