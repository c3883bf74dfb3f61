/*
 * Reads a table that maps component and command names to icon names, and turns a lookup into the
 * path of an SVG file. Load must run first; before that no icon is found.
 */
#include "shell/command_icons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/program_paths.h"

namespace lx {

void TCommandIcons::Load(const QString &folder)
{
    m_folder = folder;
    // Cleared before opening, so a failed load leaves no names from an earlier folder.
    m_names.clear();
    QFile table(QDir(folder).filePath(QStringLiteral("command_icons.tsv")));
    if (!table.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &raw : table.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Skipping empty parts allows several tabs between the two columns. If a name occurs
        // twice, the later line wins.
        const QStringList cells = line.split(u'\t', Qt::SkipEmptyParts);
        // An icon name is a plain file name; anything else is not looked up.
        if (cells.size() == 2 && !cells[1].contains(u'/') && !cells[1].startsWith(u'.'))
            m_names.insert(cells[0].trimmed(), cells[1].trimmed());
    }
}

// The component's own entry goes first, so one button can differ from others with the same
// command.
QString TCommandIcons::IconName(const QString &component, const QString &command) const
{
    const auto byComponent = m_names.constFind(component);
    if (byComponent != m_names.constEnd())
        return byComponent.value();
    return command.isEmpty() ? QString() : m_names.value(command);
}

QString TCommandIcons::IconFile(const QString &component, const QString &command) const
{
    const QString name = IconName(component, command);
    if (name.isEmpty())
        return {};
    const QString file = QDir(m_folder).filePath(name + QStringLiteral(".svg"));
    return QFileInfo::exists(file) ? file : QString();
}

QString ProgramIconFolder()
{
    return QDir(ProgramDir()).filePath(QStringLiteral("icons"));
}

} // namespace lx
