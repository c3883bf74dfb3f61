#pragma once
// C libraries that only some features use are opened on first use rather
// than at every start of the program. A user lists the functions in an
// X-macro, declares a struct of their pointers with LX_LIBRARY_POINTER plus
// `bool loaded = false;`, and fills it once with OpenLibraryOnFirstUse,
// resolving each with LX_LIBRARY_RESOLVE.
#include <dlfcn.h>

namespace lx {

#define LX_LIBRARY_POINTER(f) decltype(&::f) f = nullptr;
// Inside the resolver below: lib, symbol and all are its parameters and result.
#define LX_LIBRARY_RESOLVE(f) all = (lib.f = reinterpret_cast<decltype(&::f)>(symbol(#f))) != nullptr && all;

// The library's functions, all or none: loaded is true only when soname
// opened and resolve (lib, symbol) found every function.
template <class Library, class Resolve> Library OpenLibraryOnFirstUse(const char *soname, Resolve resolve)
{
    Library lib;
    void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle)
        lib.loaded = resolve(lib, [handle](const char *name) { return dlsym(handle, name); });
    return lib;
}

} // namespace lx
