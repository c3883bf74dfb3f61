/*
 * Hands out progress through one unowned global pointer, falling back to a shared object while it
 * is null.
 */
#include "printers/print_progress.h"

namespace lx {

namespace {

TPrintProgress *g_installed = nullptr;

TPrintProgress &Quiet()
{
    // Built on first use; its position carries over until the next Start.
    static TQuietPrintProgress quiet;
    return quiet;
}

} // namespace

TPrintProgress &ProgressDlg() { return g_installed ? *g_installed : Quiet(); }

TPrintProgress *SetProgressDlg(TPrintProgress *progress)
{
    TPrintProgress *previous = g_installed;
    g_installed = progress;
    return previous;
}

} // namespace lx
