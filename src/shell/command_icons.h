#pragma once
// The toolbar pictures: which freedesktop icon a command (or, where one
// command has several buttons, a component) shows. The table is
// data/command_icons.tsv; the build copies it and exactly the icons it names
// into the program folder's "icons" folder, where the program reads both.
#include <QHash>
#include <QString>

namespace lx {

class TCommandIcons {
public:
    // Reads folder/command_icons.tsv; a missing table leaves every button
    // to its drawn glyph.
    void Load(const QString &folder);
    // The icon name for a component or else its command; empty: none.
    QString IconName(const QString &component, const QString &command) const;
    // The icon's file in the folder; empty when the build did not copy it.
    QString IconFile(const QString &component, const QString &command) const;
    int Count() const { return int(m_names.size()); }

private:
    QString m_folder;
    QHash<QString, QString> m_names;
};

// The folder below the program folder that holds the icons.
QString ProgramIconFolder();

} // namespace lx
