/*
 * Decides whether the current user may run a command, by looking its name up in a table of rights.
 * RightsOfCommand does the lookup and CheckCommandRights tests the result against UserData, with a
 * message on refusal.
 */
#include "shell/command_rights.h"

#include <initializer_list>

namespace lx {

namespace {

// Each right is a pointer to a member of TUserRights, read through UserData. The lists do not own
// their elements; they stay valid because the table is static.
struct TCommandRights {
    const char *command;
    std::initializer_list<UserRight> rights;
};

// A command not listed here runs without any check, so a new command that needs a right must get a
// row. Names must match exactly, and the first match counts.
const TCommandRights kGated[] = {
    {"Import", {&TUserRights::Import}},
    {"Save", {&TUserRights::Save}},
    {"SaveToolbar", {&TUserRights::Save}},
    {"SaveAsJob", {&TUserRights::Save}},
    {"SaveAsLayout", {&TUserRights::Save}},
    {"SaveAsText", {&TUserRights::Save}},
    {"SaveSymbol", {&TUserRights::Save}},
    {"Export", {&TUserRights::Save}},
    {"TextEditor",
     {&TUserRights::TextTabPage1, &TUserRights::TextTabPage2, &TUserRights::TextTabPage3,
      &TUserRights::TextTabPage4}},
    {"ExtendedTextEditor",
     {&TUserRights::TextTabPage1, &TUserRights::TextTabPage2, &TUserRights::TextTabPage3,
      &TUserRights::TextTabPage4}},
    {"Align", {&TUserRights::Align}},
    {"AlignLeft", {&TUserRights::Align}},
    {"AlignRight", {&TUserRights::Align}},
    {"AlignTop", {&TUserRights::Align}},
    {"AlignBottom", {&TUserRights::Align}},
    {"AlignMiddle", {&TUserRights::Align}},
    {"AlignCenter", {&TUserRights::Align}},
    {"EditMarkedText",
     {&TUserRights::TextTabPage1, &TUserRights::TextTabPage2, &TUserRights::TextTabPage3,
      &TUserRights::TextTabPage4}},
    {"Condensing", {&TUserRights::Condensing}},
    {"Kerning", {&TUserRights::Kerning}},
    {"UndoKerning", {&TUserRights::Kerning}},
    {"EngraveProperties", {&TUserRights::EngraveProperties}},
    {"Hatch", {&TUserRights::Fill}},
    {"EngraveDepth", {&TUserRights::MultiPass}},
    {"LayoutWizard", {&TUserRights::LayoutWizard}},
    {"LayoutLines", {&TUserRights::LayoutWizard}},
    {"LayoutColumns", {&TUserRights::LayoutWizard}},
    {"DrillWizard", {&TUserRights::DrillWizard}},
    {"ScaleWizard", {&TUserRights::ScaleWizard}},
    {"PlateSettings", {&TUserRights::PlateOptions}},
    {"PlateSize", {&TUserRights::PlateOptions}},
    {"ObjectDefaults", {&TUserRights::Objects}},
    {"EditorOptions", {&TUserRights::Editor}},
};

} // namespace

std::vector<UserRight> RightsOfCommand(const QString &command)
{
    for (const TCommandRights &g : kGated)
        if (command == QLatin1String(g.command))
            return std::vector<UserRight>(g.rights);
    return {};
}

bool CheckCommandRights(const QString &command)
{
    const std::vector<UserRight> rights = RightsOfCommand(command);
    if (rights.empty())
        return true;
    if (rights.size() == 1)
        return CheckUserRight(rights.front());
    // Rights are tested silently and the message comes once, after all have failed. A user with
    // only TextTabPage3 passes the TextEditor check at the third right. Without UserData every
    // test fails and the command is refused.
    for (UserRight right : rights)
        if (UserData && UserData->*right)
            return true;
    ShowNoRightMessage();
    return false;
}

} // namespace lx
