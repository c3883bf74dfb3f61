#pragma once
// The print system's client library (libcups) is opened on first use, not
// at every start: it brings a score of libraries of its own (TLS, Kerberos,
// service discovery) that the loader would otherwise map before main. Only
// its header is compiled against (platform/CMakeLists.txt names the file).
#include <QString>

#include <cups/cups.h>

#include "platform/library_on_first_use.h"

namespace lx {

#define LX_CUPS_FUNCTIONS(X)                                                                                       \
    X(cupsGetDests) X(cupsGetNamedDest) X(cupsFreeDests) X(cupsGetOption) X(cupsCopyDestInfo)                      \
    X(cupsFindDestDefault) X(cupsFreeDestInfo) X(ippGetValueTag) X(ippGetResolution) X(cupsLastErrorString)       \
    X(cupsServer) X(ippPort) X(cupsEncryption) X(httpConnect2) X(httpClose) X(cupsCreateJob) X(cupsCancelJob2)    \
    X(cupsStartDocument) X(cupsWriteRequestData) X(cupsFinishDocument) X(cupsLastError)

struct CupsLibrary {
    LX_CUPS_FUNCTIONS(LX_LIBRARY_POINTER)
    bool loaded = false;
};

// The library, opened on the first call from any thread; loaded is false
// when it (or one of its functions) is missing.
const CupsLibrary &Cups();

// "libcups.so.2 is not installed": why printing through the print system
// cannot work, in English for when no language texts are loaded.
QString NoCupsLibrary();
// The library's file name, as it is opened ("libcups.so.2").
QString CupsLibraryName();

// Puts library in the place of the opened one (nullptr: the opened one
// again) and returns the one it replaces: tests show what happens when the
// library is missing. The caller keeps ownership.
const CupsLibrary *SetCupsLibrary(const CupsLibrary *library);

} // namespace lx
