#pragma once
// Placeholders on the drawing surface: a new one from a drawn frame and the
// placeholder dialog's data, and the marked one the object menu edits.
#include <cstdint>

#include "model/pdf_data.h"

namespace lx {

class TBMJob;
class TBMObject;
class TPDFTools;

// The first marked PDF object of the job (a data header showing a PDF
// page), or null.
TBMObject *FirstMarkedPdfObject(TBMJob &job);

// A new PDF object on the frame (model units) with data, its page size
// applied. False when the document was to be embedded and could not be read
// (the object is made, without embedding).
bool CreatePlaceholder(TPDFTools &tools, const TPDFData &data, std::int32_t left, std::int32_t top,
                       std::int32_t right, std::int32_t bottom, TBMObject **created = nullptr);

// The edited data back into object, its page size applied; false as above.
bool StorePlaceholderData(TPDFTools &tools, TBMObject &object, const TPDFData &data);

} // namespace lx
