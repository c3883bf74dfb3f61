/*
 * Carries message boxes from the plain helper calls to whichever notifier is installed. The Show
 * and Ask helpers build a request for ShowMessage, which runs the registered steps, fills the gaps
 * in the request and passes it to the current notifier. Wait windows take the same route without
 * the steps. With no notifier installed, a built-in headless one answers from the request alone,
 * by the same button choice that DefaultButton gives.
 */
#include "platform/notifier.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/before_message_box.h"
#include "platform/message_texts.h"

namespace lx {

namespace {

constexpr int kCaptionText = 51;

// An order of preference, not of bit values: a set of Retry and Cancel gives Retry, though Cancel
// has the lower bit.
constexpr MessageButton kButtonOrder[] = {
    MessageButton::Ok,     MessageButton::Yes, MessageButton::Abort,  MessageButton::Retry,
    MessageButton::Ignore, MessageButton::No,  MessageButton::Cancel,
};

// Built at first use, so a box shown during static initialization still finds it.
HeadlessNotifier &Headless()
{
    static HeadlessNotifier notifier;
    return notifier;
}

// Not owned; null stands for the headless notifier.
std::atomic<Notifier *> gNotifier{nullptr};

// Works on its own copy. A default button outside the set is left as it is; DefaultButton deals
// with it.
MessageBoxRequest Complete(MessageBoxRequest request)
{
    if (request.caption.isEmpty())
        request.caption = MessageText(kCaptionText);
    if (request.buttons.empty())
        request.buttons = MessageButton::Ok;
    return request;
}

} // namespace

MessageButton DefaultButton(const MessageBoxRequest &request)
{
    // None is never contained, so a request without a default goes on to the list. Example:
    // default Cancel (2) with Yes and No (4 + 8 = 12) gives 2 & 12 = 0, and the loop answers Yes.
    if (request.buttons.contains(request.defaultButton))
        return request.defaultButton;
    for (MessageButton b : kButtonOrder)
        if (request.buttons.contains(b))
            return b;
    return MessageButton::Ok;
}

const char *ButtonName(MessageButton button)
{
    switch (button) {
    case MessageButton::None: return "none";
    case MessageButton::Ok: return "OK";
    case MessageButton::Cancel: return "Cancel";
    case MessageButton::Yes: return "Yes";
    case MessageButton::No: return "No";
    case MessageButton::Abort: return "Abort";
    case MessageButton::Retry: return "Retry";
    case MessageButton::Ignore: return "Ignore";
    }
    return "?";
}

const char *IconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: return "message";
    case MessageIcon::Information: return "information";
    case MessageIcon::Warning: return "warning";
    case MessageIcon::Error: return "error";
    case MessageIcon::Question: return "question";
    }
    return "?";
}

MessageButton HeadlessNotifier::show(const MessageBoxRequest &request)
{
    const MessageButton answer = DefaultButton(request);
    // The arguments are filled in with one arg() call, so a "%1" inside the caption or text is
    // printed as it stands and not replaced.
    const QByteArray line = QStringLiteral("[%1] %2: %3 -> %4\n")
                                .arg(QLatin1String(IconName(request.icon)), request.caption,
                                     request.text, QLatin1String(ButtonName(answer)))
                                .toUtf8();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    return answer;
}

namespace {

// The box's answer, kept for the whole wait.
class AnsweredWaitWindow final : public WaitWindow {
public:
    explicit AnsweredWaitWindow(bool cancelled) : m_cancelled(cancelled) {}
    bool Cancelled() override { return m_cancelled; }
    void SetText(const QString &) override {}

private:
    bool m_cancelled;
};

} // namespace

std::unique_ptr<WaitWindow> Notifier::openWaitWindow(const MessageBoxRequest &request)
{
    // The box is asked here, before the object exists; later Cancelled() calls just repeat that
    // answer. Headless, a Retry/Cancel request without a default answers Retry, so the wait goes
    // on.
    return std::make_unique<AnsweredWaitWindow>(show(request) == MessageButton::Cancel);
}

Notifier &CurrentNotifier()
{
    // Loaded once, so the test and the use see the same pointer even if another thread installs a
    // notifier in between.
    Notifier *n = gNotifier.load();
    return n ? *n : Headless();
}

Notifier *SetNotifier(Notifier *notifier)
{
    // Returns null when the headless one was in use; passing that null back later restores it.
    return gNotifier.exchange(notifier);
}

namespace {

// Registered and run on the main thread only.
std::vector<std::function<void()> *> &BeforeBoxSteps()
{
    // Created inside the first registration, so it outlives even registering objects with static
    // lifetime, whose destructors still need it.
    static std::vector<std::function<void()> *> steps;
    return steps;
}

bool OnMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // False too while no application object exists, so the steps are skipped then.
    return app && QThread::currentThread() == app->thread();
}

} // namespace

BeforeMessageBox::BeforeMessageBox(std::function<void()> step) : m_step(std::move(step))
{
    // The list keeps the address of the member, so the object must stay where it is until its
    // destructor takes the entry out.
    BeforeBoxSteps().push_back(&m_step);
}

BeforeMessageBox::~BeforeMessageBox()
{
    auto &steps = BeforeBoxSteps();
    steps.erase(std::remove(steps.begin(), steps.end(), &m_step), steps.end());
}

void RunBeforeMessageBox()
{
    // Elsewhere only the steps are skipped; the box itself is still shown.
    if (!OnMainThread())
        return;
    // A step may end a window and with it its registration.
    const std::vector<std::function<void()> *> steps = BeforeBoxSteps();
    // Walks the copy but checks each entry against the live list. With steps A, B and C, if A
    // destroys B's owner, B is passed over and C still runs. A step registered meanwhile waits for
    // the next box.
    for (std::function<void()> *step : steps)
        if (std::find(BeforeBoxSteps().begin(), BeforeBoxSteps().end(), step) != BeforeBoxSteps().end())
            (*step)();
}

MessageButton ShowMessage(MessageBoxRequest request)
{
    RunBeforeMessageBox();
    return CurrentNotifier().show(Complete(std::move(request)));
}

std::unique_ptr<WaitWindow> OpenWaitWindow(MessageBoxRequest request)
{
    return CurrentNotifier().openWaitWindow(Complete(std::move(request)));
}

void ShowError(const QString &text, const QString &caption)
{
    ShowMessage({text, caption, MessageIcon::Error, MessageButton::Ok});
}

void ShowWarning(const QString &text, const QString &caption)
{
    ShowMessage({text, caption, MessageIcon::Warning, MessageButton::Ok});
}

void ShowInfo(const QString &text, const QString &caption)
{
    ShowMessage({text, caption, MessageIcon::Information, MessageButton::Ok});
}

bool AskYesNo(const QString &text, const QString &caption, MessageButton defaultButton)
{
    // Any answer other than Yes counts as false.
    return ShowMessage({text, caption, MessageIcon::Question, MessageButton::Yes | MessageButton::No,
                        defaultButton}) == MessageButton::Yes;
}

MessageButton AskYesNoCancel(const QString &text, const QString &caption, MessageButton defaultButton)
{
    return ShowMessage({text, caption, MessageIcon::Question,
                        {MessageButton::Yes, MessageButton::No, MessageButton::Cancel}, defaultButton});
}

} // namespace lx
