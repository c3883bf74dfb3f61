#pragma once
// A barcode object of the current barcode engine carries this in its
// SpareText; one without it is converted when its job is opened.
namespace lx {

inline constexpr const char *ConvertDoneMarker = "ZConvertDone";

} // namespace lx
