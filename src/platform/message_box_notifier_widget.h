#pragma once
// The notifier of a session with a screen: each box is a modal QMessageBox
// over the active window.
#include "platform/notifier.h"

namespace lx {

class MessageBoxNotifier : public Notifier {
public:
    MessageButton show(const MessageBoxRequest &request) override;
    // A box with the request's text and a Cancel button alone, shown over
    // the program until the wait ends; the events it needs run in Cancelled().
    std::unique_ptr<WaitWindow> openWaitWindow(const MessageBoxRequest &request) override;
};

// Installs one MessageBoxNotifier for the rest of the program's run; the
// program calls it once its QApplication exists.
void InstallMessageBoxNotifier();

} // namespace lx
