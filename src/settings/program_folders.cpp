#include "settings/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

#include <sys/stat.h>

#include "model/number_text.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/user_file_read.h"
#include "settings/global_counters.h"
#include "settings/program_option.h"

namespace lx {

namespace {

using FolderMember = QString TProgramOptionValues::*;
constexpr std::array<FolderMember, FolderRowCount> kFolderOptions = {
    &TProgramOptionValues::DirProgram,  &TProgramOptionValues::DirQuvian,  &TProgramOptionValues::DirJobs,
    &TProgramOptionValues::DirLayouts,  &TProgramOptionValues::DirText,    &TProgramOptionValues::DirGraphics,
    &TProgramOptionValues::DirSend,     &TProgramOptionValues::DirSymbol,  &TProgramOptionValues::DirTemplate,
    &TProgramOptionValues::DirAutoJob,  &TProgramOptionValues::DirGlobalCounter, &TProgramOptionValues::DirTemp,
};

// The folders the factory reset keeps.
constexpr FolderMember kKeptFolders[] = {
    &TProgramOptionValues::DirProgram,   &TProgramOptionValues::DirQuvian,    &TProgramOptionValues::DirJobs,
    &TProgramOptionValues::DirSend,      &TProgramOptionValues::DirLayouts,   &TProgramOptionValues::DirText,
    &TProgramOptionValues::DirGraphics,  &TProgramOptionValues::DirSymbol,    &TProgramOptionValues::DirTemplate,
    &TProgramOptionValues::DirAutoJob,   &TProgramOptionValues::DirGlobalCounter,
    &TProgramOptionValues::DirProjects,  &TProgramOptionValues::DirProjectsTemplate, &TProgramOptionValues::DirTemp,
    &TProgramOptionValues::DirCommon,
};

QString CleanFolder(const QString &folder)
{
    QString f = QDir::cleanPath(QDir::fromNativeSeparators(folder.trimmed()));
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f;
}

// An entry of folder named name without regard to case; name itself when none.
QString FindEntry(const QDir &folder, const QString &name)
{
    for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return folder.filePath(name);
}

// Anything under the name as lstat sees it: a link that leads nowhere or
// round in a circle is there too.
bool SomethingAt(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

bool SameFolder(const QString &a, const QString &b)
{
    return CleanFolder(a) == CleanFolder(b);
}

TFolderList LoadFolders(const TProgramOptionValues &options)
{
    TFolderList folders;
    for (int i = 0; i < FolderRowCount; ++i)
        folders[std::size_t(i)] = options.*kFolderOptions[std::size_t(i)];
    return folders;
}

bool StoreFolders(TProgramOptionValues &options, const TFolderList &folders, TUserFileRefusal *refusal,
                  TCounterCopyFailure *copyFailure)
{
    const QString oldCounters = options.DirGlobalCounter;
    const QString newCounters = folders[FolderGlobalCounter];
    const bool moving = !SameFolder(oldCounters, newCounters);
    const auto followsDefault = [&](const TGlobalCounterValues &counter) {
        return counter.Folder.trimmed().isEmpty() || SameFolder(counter.Folder, oldCounters);
    };
    // The counts that go along are read before anything changes: the old
    // folder may be shared, and a pipe or a device link in it (whose copy
    // would wait for good or never end) stops the change with its name.
    const auto refuse = [&](const QString &file, const TUserFileRead &read) {
        if (refusal)
            *refusal = {file, read.Problem, read.Reason, MaxCounterFileBytes};
        return false;
    };
    std::vector<std::pair<QString, QByteArray>> copies; // new file, old count
    for (const TGlobalCounterValues &counter : options.GlobalCounters) {
        if (!moving || !followsDefault(counter))
            continue;
        TGlobalCounterValues moved = counter;
        moved.Folder = newCounters;
        QString newFile;
        try {
            newFile = GlobalCounterFileName(moved);
        } catch (const CounterFileError &) {
            continue;
        }
        // A file already in the new folder wins, so it is read first: a pipe,
        // a device link, a folder or a link that leads nowhere in the
        // counter's place there would take the count's place unseen, and the
        // counter would start again at 1 or fail at the next counter print.
        if (SomethingAt(newFile)) {
            if (const TUserFileRead read = ReadUserFile(newFile, MaxCounterFileBytes); !read)
                return refuse(newFile, read);
            continue;
        }
        if (counter.Folder.trimmed().isEmpty() && oldCounters.trimmed().isEmpty())
            continue;
        TGlobalCounterValues old = counter;
        old.Folder = oldCounters;
        QString oldFile;
        try {
            oldFile = GlobalCounterFileName(old);
        } catch (const CounterFileError &) {
            continue;
        }
        // The count goes along.
        if (!SomethingAt(oldFile))
            continue;
        TUserFileRead read = ReadUserFile(oldFile, MaxCounterFileBytes);
        if (!read)
            return refuse(oldFile, read);
        copies.emplace_back(newFile, std::move(read.Bytes));
    }
    // A count that does not arrive would start the counter again at 1 there:
    // the change stops, and the copies made so far go again (a later change
    // to this folder would take them for newer counts).
    std::vector<QString> made;
    const auto undoCopies = [&made] {
        for (const QString &file : made)
            QFile::remove(file);
    };
    for (const auto &[file, bytes] : copies) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QString why;
        switch (WriteNewFileAtomically(file, bytes, &why)) {
        case NewFileResult::Written:
            made.push_back(file);
            break;
        case NewFileResult::Exists:
            // Made there meanwhile: it wins as one found above would.
            if (const TUserFileRead read = ReadUserFile(file, MaxCounterFileBytes); !read) {
                undoCopies();
                return refuse(file, read);
            }
            break;
        case NewFileResult::Failed:
            undoCopies();
            if (copyFailure)
                *copyFailure = {file, why};
            return false;
        }
    }

    for (int i = 0; i <= FolderAutoJob; ++i)
        options.*kFolderOptions[std::size_t(i)] = folders[std::size_t(i)];
    for (TGlobalCounterValues &counter : options.GlobalCounters) {
        if (followsDefault(counter))
            counter.Folder = newCounters;
        try {
            ReadGlobalCounterFile(counter, false);
        } catch (const CounterFileError &) {
            // A damaged counter file keeps the counter as it was.
        }
    }
    options.CurrentCounter = 0;
    options.DirGlobalCounter = newCounters;
    options.DirTemp = folders[FolderTemp];
    return true;
}

bool ResetSettingsToFactory(TProgramOption &options, const QString &programDir)
{
    const QString factory = FindEntry(QDir(programDir), QStringLiteral("LudexSettings.ini"));
    if (programDir.isEmpty() || !QFileInfo(factory).isFile())
        return false;
    const QString mainFile = options.Settings().fileName();
    // The factory file is read from a copy beside the main file: loading
    // may write its markers back, and the factory file stays as shipped.
    const QString copy = mainFile + QStringLiteral(".factory");
    QFile::remove(copy);
    if (!QFile::copy(factory, copy))
        return false;
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    std::vector<QString> kept;
    for (FolderMember m : kKeptFolders)
        kept.push_back(options.*m);
    const QString colors2 = options.Settings().ReadString(QStringLiteral("COLOR"), QStringLiteral("MAINCOLORS2"), {});
    const QString colors3 = options.Settings().ReadString(QStringLiteral("COLOR"), QStringLiteral("MAINCOLORS3"), {});

    options.ReopenSettingsIni(copy);
    try {
        options.LoadSettings();
    } catch (const IniWriteError &) {
        // Only the copy's marker could not be written.
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
        options.*kKeptFolders[i] = kept[i];
    options.ReopenSettingsIni(mainFile);
    QFile::remove(copy);

    options.SaveSettings();
    IniFile &ini = options.Settings();
    if (!colors2.isEmpty())
        ini.WriteString(QStringLiteral("COLOR"), QStringLiteral("MAINCOLORS2"), colors2);
    if (!colors3.isEmpty())
        ini.WriteString(QStringLiteral("COLOR"), QStringLiteral("MAINCOLORS3"), colors3);
    ini.WriteBool(QStringLiteral("PROGRAM"), QStringLiteral("FINI.OBJ"), true);
    ini.WriteBool(QStringLiteral("PROGRAM"), QStringLiteral("WHTRAB.OBJ"), false);
    options.ResetToolbarDock();
    return true;
}

bool ResetMaterialFolder(const QString &programDir, const std::function<bool(const QString &file)> &discard)
{
    if (programDir.trimmed().isEmpty() || !QFileInfo(programDir).isDir())
        return false;
    const QDir program(programDir);
    const QString materialPath = FindEntry(program, QStringLiteral("Material"));
    QDir material(materialPath);
    if (material.exists()) {
        for (const QFileInfo &file : material.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (file.suffix().compare(QStringLiteral("lqt"), Qt::CaseInsensitive) != 0)
                continue;
            if (discard) {
                discard(file.absoluteFilePath());
                continue;
            }
            if (!MoveToTrash(file.absoluteFilePath()))
                QFile::remove(file.absoluteFilePath()); // a file that cannot go is skipped
        }
    }
    const QDir factory(FindEntry(QDir(FindEntry(program, QStringLiteral("Default"))), QStringLiteral("Material")));
    if (!factory.exists())
        return true;
    program.mkpath(materialPath);
    for (const QFileInfo &file : factory.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString target = FindEntry(material, file.fileName());
        if (!QFileInfo::exists(target))
            QFile::copy(file.absoluteFilePath(), target);
    }
    return true;
}

} // namespace lx
