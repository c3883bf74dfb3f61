/*
 * Installs a menu command that lets the user pick a workbook and imports it into the material
 * database of the program folder. The command runs straight through: find the folder, ask for the
 * file, import, then report either the error text or the number of imported entries.
 */
#include "shell/material_import_view.h"

#include "files/material_database.h"
#include "files/material_import.h"
#include "i18n/language_text_store.h"
#include "platform/notifier.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "shell/file_commands.h"
#include "shell/file_dialog_service.h"
#include "shell/main_window.h"

namespace lx {

namespace {

QString Text(int n) { return LanguagePropertyDialog().GetText(n); }

void ImportMaterialDatabase()
{
    // The options may not exist yet; the plain program folder then stands in. The same folder is
    // both the import target and the fallback start folder of the dialog.
    const QString programDir = ProgramOptions ? MaterialProgramDir(*ProgramOptions) : ProgramDir();
    TFileDialogRequest request;
    request.Kind = FileDialogKind::Open;
    request.Name = QStringLiteral("OpenFileDialog");
    request.Filter = Text(1602);
    request.InitialFolder = ProgramOptions && ProgramOptions->UseCurrentDir && FileCommands
                                ? FileCommands->CurrentFolder
                                : programDir;
    const TFileDialogAnswer answer = FileDialogs().Run(request);
    if (!answer.Accepted || answer.FileName.isEmpty())
        return;
    QString message;
    // An empty result means failure, with the reason in message. A count of 0 is still a result
    // and is reported as a success with "0" between the two texts.
    const std::optional<int> count = ImportMaterialWorkbook(TMaterialDatabase(programDir), answer.FileName, &message);
    if (!count) {
        ShowMessage({message, Text(45060), MessageIcon::Error, MessageButton::Ok});
        return;
    }
    ShowMessage({Text(45058) + QString::number(*count) + Text(45059), Text(45060), MessageIcon::None,
                 MessageButton::Ok});
}

} // namespace

void InstallMaterialImport(TForm1 &form)
{
    form.SetCommandHandler(QStringLiteral("ImportMaterialDatabase"), [] { ImportMaterialDatabase(); });
}

} // namespace lx
