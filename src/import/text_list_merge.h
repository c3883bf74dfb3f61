#pragma once
// Texts of many files of one folder collected into one table: the text
// tables of job files, the lines of Word documents or the first sheets of
// workbooks. The collection is a grid of its own; the current job and the
// text lists are not touched.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include "texts/text_list_grid.h"

namespace lx {

enum class MergeFileType { Jobs = 0, Word = 1, Excel = 2 };

struct TMergeOptions {
    MergeFileType Type = MergeFileType::Jobs;
    bool Subfolders = false;
    bool ColumnMode = false;          // Word: one row per document; Excel: one row per sheet
    bool Trim = false;                // "Leerzeichen/Tab bereinigen"
    bool LastEntryAsHeadline = false; // Word only
    int ColumnWidth = DefaultTextListColumnWidth;
};

// The files to read, in order: depth first, in each folder first its
// subfolders and then its files, each sorted by name; the extension
// without regard to case; symbolic links are not followed.
QStringList MergeSourceFiles(const QString &folder, MergeFileType type, bool subfolders);

// Reads the files one by one into grid, which starts empty (2 x 2). Stops
// at the first file that cannot be read with the message naming it in
// problem; grid keeps what was read before. status sees each file first.
bool CollectTexts(const QStringList &files, const TMergeOptions &options, TTextListGrid &grid, QString *problem,
                  const std::function<void(const QString &file)> &status = {});

// The collection as text: every data row's data cells joined by separator,
// each row ended by CR LF, UTF-16 LE without a byte-order mark (the form
// other programs read these files in).
QByteArray CollectedTextsBytes(const TTextListGrid &grid, const QString &separator);
// Written through a temporary file and a rename into folder; the name must
// be a plain file name. False with the message.
bool SaveCollectedTexts(const QString &folder, const QString &fileName, const TTextListGrid &grid,
                        const QString &separator, QString *problem);

} // namespace lx
