#pragma once
// The user rights that gate commands of the main window. A command is gated
// by its name, so every route that reaches it (menu, toolbar, popup menu,
// keyboard, a double-click on an information bar) passes the same gate.
#include <QString>
#include <vector>

#include "settings/user_data.h"

namespace lx {

// The rights of a command, any one of which lets it run; empty: not gated.
std::vector<UserRight> RightsOfCommand(const QString &command);

// True when the command needs no right or the logged-in user holds one of
// its rights; otherwise the no-right box and false.
bool CheckCommandRights(const QString &command);

} // namespace lx
