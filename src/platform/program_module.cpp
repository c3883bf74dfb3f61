/*
 * Loads a shared library and hands back the address of one named function in it. The handle is
 * dropped once the entry is found: the library stays loaded and the address stays valid.
 */
#include "platform/program_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace lx {

void *OpenModuleEntry(const QString &file, const char *moduleName, const char *entry, const char *what,
                      QString *error)
{
    // RTLD_NOW resolves the symbols here, so a missing one is a load error and not a failure at a
    // later call.
    void *handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    const char *why = handle ? nullptr : dlerror();
    void *function = handle ? dlsym(handle, entry) : nullptr;
    if (handle && !function) {
        why = "no entry point";
        dlclose(handle);
    }
    if (!function && error)
        *error = QStringLiteral("The %1 %2 cannot be loaded: %3")
                     .arg(QLatin1String(what), QLatin1String(moduleName),
                          QString::fromLocal8Bit(why ? why : "unknown error"));
    return function;
}

void *OpenProgramModuleEntry(const char *moduleName, const char *entry, const char *what, QString *error)
{
    const QString beside =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).dir().filePath(QLatin1String(moduleName));
    void *function = OpenModuleEntry(beside, moduleName, entry, what, error);
    if (!function) {
        // *error keeps the first attempt's text even when this one succeeds: only the returned
        // pointer tells success.
        QString fromPath;
        function = OpenModuleEntry(QLatin1String(moduleName), moduleName, entry, what, &fromPath);
    }
    return function;
}

} // namespace lx
