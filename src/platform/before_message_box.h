#pragma once
// Windows that must not stay up behind a message box (the progress windows
// of long operations, whose Cancel the box would cover) are told before
// every box that ShowMessage shows; a window hidden so shows itself again
// when the work reports on (the box was a question in the middle of it).
#include <functional>

namespace lx {

// Registers step for its lifetime; the steps run on the main thread only.
class BeforeMessageBox {
public:
    explicit BeforeMessageBox(std::function<void()> step);
    ~BeforeMessageBox();
    BeforeMessageBox(const BeforeMessageBox &) = delete;
    BeforeMessageBox &operator=(const BeforeMessageBox &) = delete;

private:
    std::function<void()> m_step;
};

// Runs the registered steps (ShowMessage calls it).
void RunBeforeMessageBox();

} // namespace lx
