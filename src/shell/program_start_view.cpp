#include "shell/program_start_view.h"

#include <QApplication>
#include <QStringList>

#include "editor/properties/engraving_font_files.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "render/engraving_font_preview.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/progress_window.h"
#include "shell/edition.h"
#include "shell/file_commands_view.h"
#include "shell/layout_windows_view.h"
#include "shell/job_pages_view.h"
#include "shell/part_list_panel_view.h"
#include "shell/matrix_preview_view.h"
#include "shell/printing_windows_view.h"
#include "shell/production_windows_view.h"
#include "shell/print_panel_view.h"
#include "shell/text_list_panel_view.h"
#include "shell/machine_menu_view.h"
#include "shell/main_window.h"
#include "shell/editing_commands_view.h"
#include "shell/object_properties_view.h"
#include "shell/material_import_view.h"
#include "shell/fa_windows_view.h"
#include "shell/first_paint_threads.h"
#include "shell/pdf_windows_view.h"
#include "shell/picture_commands_view.h"
#include "shell/text_entry_view.h"
#include "shell/text_table_view.h"
#include "shell/variable_text_view.h"
#include "shell/start_splash_window.h"

namespace lx {

std::unique_ptr<TForm1> StartProgram(const QStringList &arguments)
{
    // 1. and 2.
    // The application's title of the edition names the tray icon; a
    // display name would be appended to every window's caption here.
    EditionState = EditionFromArguments(arguments);

    // 3. The main window first; the other windows are made when first needed.
    auto form = std::make_unique<TForm1>();
    new FirstPaintThreads(form.get());
    form->CommandLine = arguments;
    if (!form->FormCreate())
        return nullptr;
    // Nothing of the program is written outside its own folders.
    KeepToolkitSettingsIn(SettingsDir.isEmpty() ? UserConfigDir() : SettingsDir);
    InstallFileCommands(*form);
    // Imports, vectorising, hatching and welding show their progress there.
    InstallProgressWindow();
    QObject::connect(form.get(), &QObject::destroyed, [] { UninstallProgressWindow(); });
    InstallOutputCommands(*form);
    InstallSendCommands(*form);
    InstallTextListPanel(*form);
    InstallLayoutWindows(*form);
    InstallPrintingWindows(*form);
    InstallProductionWindows(*form);
    InstallMatrixPreview(*form);
    InstallJobPages(*form);
    InstallPartListPanel(*form);

    // 4. The first job was named with the built-in (German) untitled name
    // before the texts were read. Named as untitled in the chosen language,
    // it counts as untouched for the language applied below, which gives it
    // that language's info lines too.
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    const QString builtInUntitledName = MessageText(90);
    store.OpenLanguageFiles();
    store.LoadMessageTexts();
    if (CurrentJob && CurrentJob->FileName == builtInUntitledName)
        CurrentJob->FileName = MessageText(90);

    // 5. to 7.
    auto splash = new TSplashWin(EditionState);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    store.TranslateStartWindow();
    form->ApplyEdition(EditionState);
    splash->show();
    QCoreApplication::processEvents();

    // 8.
    if (ProgramOptions && !ProgramOptions->DirQuvian.isEmpty()) {
        const QString fonts = ProgramOptions->DirQuvian;
        // Listed once: the object-properties window takes the same list.
        ReadEngravingFontFiles(fonts);
        CreateMissingFontPreviews({fonts, DefaultFontPreviewCacheFolder(), !IsInProgramFolder(fonts)},
                                  EngravingFontFiles());
    }
    form->FinishStartup();
    form->show();
    InstallObjectPropertyWindows(*form);
    InstallEditingCommands(*form);
    InstallPictureCommands(*form);
    InstallMaterialImport(*form);
    InstallTextEntryWindow(*form);
    InstallVariableTextWindows(*form);
    InstallTextTableEditor(*form);
    InstallPdfWindows(*form);
    InstallFAWindows(*form);
    return form;
}

int RunProgram(const QStringList &arguments)
{
    std::unique_ptr<TForm1> form = StartProgram(arguments);
    if (!form)
        return 0;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    return QApplication::exec();
}

} // namespace lx
