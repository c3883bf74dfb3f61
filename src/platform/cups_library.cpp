/*
 * Hands out one table of the print library's functions: a replacement if one is set, else the
 * library opened on the first call that needs it.
 */
#include "platform/cups_library.h"

#include <atomic>

namespace lx {

namespace {

std::atomic<const CupsLibrary *> gReplacement{nullptr};

} // namespace

const CupsLibrary &Cups()
{
    // Asked on every call and before the static below, so a call made while a replacement is set
    // does not open the library.
    if (const CupsLibrary *replacement = gReplacement.load())
        return *replacement;
    static const CupsLibrary library =
        OpenLibraryOnFirstUse<CupsLibrary>(LX_CUPS_SONAME, [](CupsLibrary &lib, auto symbol) {
            bool all = true;
            LX_CUPS_FUNCTIONS(LX_LIBRARY_RESOLVE)
            return all;
        });
    return library;
}

QString CupsLibraryName()
{
    return QStringLiteral(LX_CUPS_SONAME);
}

QString NoCupsLibrary()
{
    return QStringLiteral("%1 (the print system's client library) is not installed").arg(QLatin1String(LX_CUPS_SONAME));
}

const CupsLibrary *SetCupsLibrary(const CupsLibrary *library)
{
    return gReplacement.exchange(library);
}

} // namespace lx
