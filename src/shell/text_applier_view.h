#pragma once
// The one applier of translation tables: puts each text into the named
// component's property, whatever kind of widget or action it is.
#include <QString>
#include <functional>
#include <span>
#include <vector>

#include "shell/main_window_texts.h"

class QObject;

namespace lx {

class TLanguagePropertyDialog;

using ComponentLookup = std::function<QObject *(const QString &name)>;

// Actions (menu and toolbar items; a submenu by its menu action), toolbars,
// menu bars, labels, buttons, edit fields, pages of a tab widget and file
// dialog stand-ins (properties "title" and "filter").
void SetComponentText(QObject *component, TextProperty property, const QString &text);
QString ComponentText(const QObject *component, TextProperty property);

// Each assignment fetches its text anew; a component that cannot be found
// is skipped.
void ApplyTextAssignments(std::span<const TTextAssignment> assignments, const std::vector<TListAssignment> &lists,
                          const ComponentLookup &lookup, const TLanguagePropertyDialog &store);

} // namespace lx
