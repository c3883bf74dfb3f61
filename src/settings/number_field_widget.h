#pragma once
// Number fields of dialogs checked with the program's standard messages
// (number_field_check.h). The leave check is the usual way: it runs when the
// user leaves the field, and the dialog base keeps a refused field from
// sending the focus back and forth with other checked fields.
#include <QString>

#include "platform/base_dialog.h"

class QLineEdit;

namespace lx {

// True when the field holds a number within [min, max]; its text is then
// unchanged. Otherwise: the box, the field reset to def in format, the focus
// back in the field (text selected), false.
bool ValidateFloatEdit(QLineEdit *edit, const QString &format, double def, double min, double max);

// False without a box for an empty field; true for a number. A malformed
// number shows message text 1, puts restoreText into the field, gives it
// the focus and returns false.
bool CheckFloatEdit(QLineEdit *edit, const QString &restoreText);

// The leave check of ValidateFloatEdit, for SetLeaveCheck.
LeaveCheck FloatRangeCheck(const QString &format, double def, double min, double max);
void SetFloatLeaveCheck(QLineEdit *edit, const QString &format, double def, double min, double max);

} // namespace lx
