#pragma once
// The folders of the folder dialog, the move of the global counters with
// the counter folder, and the factory reset of the settings and of the
// material folder.
#include <QString>
#include <array>
#include <functional>

#include "platform/user_file_read.h"

namespace lx {

struct TProgramOptionValues;
class TProgramOption;

// Rows of the folder dialog: DIR PROGRAM, QUVIAN, JOBS, LAYOUTS, TEXT,
// GRAPHICS, SEND, SYMBOL, TEMPLATE, AUTOJOB, GLOBALCOUNTER, TEMP.
inline constexpr int FolderRowCount = 12;
enum FolderRow { FolderAutoJob = 9, FolderGlobalCounter = 10, FolderTemp = 11 };
using TFolderList = std::array<QString, FolderRowCount>;

TFolderList LoadFolders(const TProgramOptionValues &options);
// The options take the folders of rows 0..9. Counters that lived in the old
// counter folder (or had none) follow the new one; their files are copied
// there when the new folder has none of that name, so no count is lost.
// Counters kept in folders of their own stay. Every counter is read again
// from its file and counter 0 is made current; then DIR GLOBALCOUNTER and
// DIR TEMP take their new values. False, with nothing changed, when a
// counter file to be copied, or anything in a counter file's place in the
// new folder (a link that leads nowhere included), is refused by the reader
// (a pipe, a device, a folder, a file too large, a file that cannot be
// read): refusal then says which and why; or when a copy cannot be written
// into the new folder: copyFailure then says which and why, and the copies
// already made there are removed again.
struct TCounterCopyFailure {
    QString File;   // the counter file in the new folder
    QString Reason; // the system's reason
};
bool StoreFolders(TProgramOptionValues &options, const TFolderList &folders, TUserFileRefusal *refusal = nullptr,
                  TCounterCopyFailure *copyFailure = nullptr);

// Two folder paths name the same folder (separators, a trailing slash and
// "." parts do not count).
bool SameFolder(const QString &a, const QString &b);

// Replaces the options by the factory settings of "LudexSettings.ini" in
// programDir, keeping the folders and the two main colour lists, and saves
// them into the main settings file; the factory file is read from a copy
// and never written. Throws IniWriteError when the main file cannot be
// written. False (nothing changed) when the factory file is missing.
bool ResetSettingsToFactory(TProgramOption &options, const QString &programDir);

// The material folder (programDir/Material) back to the factory material
// files of programDir/Default/Material: its material definition files
// (".lqt") go to the trash, or are deleted where there is no trash, then
// the factory files are copied in without overwriting. Other files stay.
// False and nothing done when programDir is empty or missing. discard
// removes one file (empty: to the trash, else deleted).
bool ResetMaterialFolder(const QString &programDir, const std::function<bool(const QString &file)> &discard = {});

} // namespace lx
