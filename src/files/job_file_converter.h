#pragma once
// The file converter: job files rewritten in an older or the current
// version in one go, into an output folder beside the source folder. Each
// file goes through a job of its own (ConvertJobFile): the job open in the
// program stays as it is.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lx {

// The converter's targets in the order of its drop-down list.
enum class ConvertTarget { Version186 = 0, Version260 = 1, Version270 = 2 };

// "LUDEX/BM3.0/BUILD-403", "LUDEX/BM3.0/BUILD-405", or empty (the current version).
QString ConvertTargetTag(ConvertTarget target);
// The source folder's path followed by "-186", "-260" or "-270": a folder
// beside it. A trailing separator of the source folder is dropped first.
QString ConvertOutputFolder(const QString &sourceFolder, ConvertTarget target);

struct TConvertRequest {
    QString Folder;           // the source folder
    QString FileName;         // one file of it, used when ConvertAllFiles is off
    bool ConvertAllFiles = false;
    bool IncludeSubfolders = false; // only with ConvertAllFiles
    ConvertTarget Target = ConvertTarget::Version186;
    QString OutputFolder;     // empty: ConvertOutputFolder of Folder and Target
};

struct TConvertedFile {
    QString Source;
    QString Target;
};

struct TConvertFailure {
    QString Source;
    QString Reason;
};

struct TConvertResult {
    QString OutputFolder;
    std::vector<TConvertedFile> Converted;
    // Files that could not be read as job files: skipped, nothing written.
    std::vector<TConvertFailure> Skipped;
    // Converted files whose name an earlier file of this run had taken:
    // written under a name of their own.
    std::vector<TConvertedFile> Renamed;
    // What ended the conversion early (an output folder or file that could
    // not be written); empty when it ran to its end.
    QString Error;
};

// Called before each file with its path and its running number (from 1).
using ConvertProgress = std::function<void(const QString &path, int runningNumber)>;

// Converts one file (ConvertAllFiles off), every job file (".qxf", any case)
// of the folder, or, with IncludeSubfolders, of the folder and its
// subfolders depth first (subfolders before the folder's own files), all
// into the one output folder. The output folder itself is never walked.
TConvertResult ConvertFiles(const TConvertRequest &request, const ConvertProgress &progress = {});

} // namespace lx
