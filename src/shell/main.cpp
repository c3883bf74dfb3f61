/*
 * Starts the program: the process-wide preparations and early font and printer checks come before
 * QApplication, the rest needs it, and the result of RunProgram is the exit code.
 */
#include <QApplication>
#include <QtPlugin>

#include "platform/atomic_file.h"
#include "platform/early_font_setup.h"
#include "platform/early_printer_check.h"
#include "platform/message_box_notifier_widget.h"
#include "platform/session_bus_launch.h"
#include "platform/start_memory.h"
#include "shell/program_start_view.h"

// PCX pictures, linked in (render/pcx_image_plugin.cpp).
Q_IMPORT_PLUGIN(PcxImagePlugin)

int main(int argc, char **argv)
{
    lx::PrepareStartHeap();
    lx::SkipUnreachableSessionBus();
    lx::IgnoreFileSizeLimitSignal();
    lx::EarlyFontSetup fonts;
    lx::EarlyPrinterCheck printers;
    QApplication app(argc, argv);
    fonts.Wait();
    QApplication::setApplicationName(QStringLiteral("Ludex"));
    // Message boxes are widgets, so this has to follow the making of QApplication.
    lx::InstallMessageBoxNotifier();
    return lx::RunProgram(QApplication::arguments());
}
