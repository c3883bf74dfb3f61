#include "platform/base_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/notifier.h"

namespace lx {

namespace {

constexpr const char *kSkipProperty = "lxSkipLeaveChecks";

// Leave checks running now (GUI thread only). While one runs, focus changes
// caused by its box or by putting the focus back start no further check.
int gRunningLeaveChecks = 0;

class RunningCheck {
public:
    RunningCheck() { ++gRunningLeaveChecks; }
    ~RunningCheck() { --gRunningLeaveChecks; }
    RunningCheck(const RunningCheck &) = delete;
    RunningCheck &operator=(const RunningCheck &) = delete;
};

// Drops the mouse press that took the focus from a refused field, and its
// release, so the button that was clicked does not fire. Qt hands the focus
// over before it delivers the press; the press follows in the same event, so
// the filter is gone by the next pass of the event loop.
class ClickEater : public QObject {
public:
    explicit ClickEater(QWidget *target) : QObject(target), m_target(target)
    {
        target->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { finish(); });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            finish();
            return true;
        default:
            return false;
        }
    }

private:
    void finish()
    {
        m_target->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_target;
};

class LeaveCheckFilter : public QObject {
public:
    LeaveCheckFilter(QLineEdit *edit, LeaveCheck check)
        : QObject(edit), m_edit(edit), m_check(std::move(check))
    {
        edit->installEventFilter(this);
    }

    // Runs the check; a refused text gets the focus back.
    bool run()
    {
        const QPointer<QLineEdit> edit(m_edit);
        bool ok = true;
        {
            RunningCheck running;
            QString text = edit->text();
            ok = m_check(text);
            if (!edit)
                return ok; // the window went away while the box was open
            if (text != edit->text())
                edit->setText(text);
            if (!ok) {
                edit->setFocus(Qt::OtherFocusReason);
                edit->selectAll();
            }
        }
        return ok;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit || event->type() != QEvent::FocusOut)
            return false;
        // The field finishes losing the focus first (cursor, selection,
        // editingFinished); only then may the check give the focus back.
        const QPointer<QObject> self(this);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        static_cast<QObject *>(m_edit)->event(event);
        if (self)
            focusLeft(reason);
        return true;
    }

private:
    void focusLeft(Qt::FocusReason reason)
    {
        if (gRunningLeaveChecks > 0)
            return;
        switch (reason) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
        case Qt::NoFocusReason:
            return;
        default:
            break;
        }
        // Qt names the new focus widget before it tells the old one.
        QWidget *next = QApplication::focusWidget();
        QWidget *window = m_edit->window();
        if (!next || next->window() != window || window->isHidden())
            return;
        if (next->property(kSkipProperty).toBool())
            return;
        const QPointer<QWidget> taker(next);
        if (!run() && reason == Qt::MouseFocusReason && taker && taker != m_edit)
            new ClickEater(taker);
    }

    QLineEdit *m_edit;
    LeaveCheck m_check;
};

LeaveCheckFilter *FilterOf(QLineEdit *edit)
{
    for (QObject *child : edit->children())
        if (auto *filter = dynamic_cast<LeaveCheckFilter *>(child))
            return filter;
    return nullptr;
}

} // namespace

void SetLeaveCheck(QLineEdit *edit, LeaveCheck check)
{
    delete FilterOf(edit);
    if (check)
        new LeaveCheckFilter(edit, std::move(check));
}

void SetLeaveCheck(QLineEdit *edit, LeaveMessageCheck check)
{
    if (!check) {
        SetLeaveCheck(edit, LeaveCheck());
        return;
    }
    SetLeaveCheck(edit, LeaveCheck([check = std::move(check)](QString &text) {
        const QString message = check(text);
        if (message.isEmpty())
            return true;
        ShowError(message);
        return false;
    }));
}

bool RunLeaveCheck(QLineEdit *edit)
{
    LeaveCheckFilter *filter = edit ? FilterOf(edit) : nullptr;
    return !filter || filter->run();
}

void SkipLeaveChecks(QWidget *widget)
{
    widget->setProperty(kSkipProperty, true);
}

BaseDialog::BaseDialog(QWidget *parent)
    : QDialog(parent),
      OKButton(new QPushButton(tr("OK"))),
      CancelButton(new QPushButton(tr("Cancel"))),
      m_content(new QWidget),
      m_buttonRow(new QHBoxLayout)
{
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OKButton->setDefault(true);
    SkipLeaveChecks(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_content, 1);
    m_buttonRow->addStretch(1);
    m_buttonRow->addWidget(OKButton);
    m_buttonRow->addWidget(CancelButton);
    layout->addLayout(m_buttonRow);

    connect(OKButton, &QPushButton::clicked, this, &BaseDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &BaseDialog::reject);
}

void BaseDialog::setVisible(bool visible)
{
    if (visible && !isVisible())
        LoadFromOptions();
    QDialog::setVisible(visible);
}

void BaseDialog::accept()
{
    // Enter in a field leaves nothing, so its check has not run yet.
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        edit && isAncestorOf(edit) && !RunLeaveCheck(edit))
        return;
    if (!StoreToOptions())
        return;
    QDialog::accept();
}

int WindowTitleWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    // The frame's icon and its three buttons.
    constexpr int frame = 130;
    return QFontMetrics(font).horizontalAdvance(title) + frame;
}

void FitWidthToTitle(QWidget *window)
{
    const int content = window->layout() ? window->layout()->totalMinimumSize().width() : 0;
    window->setMinimumWidth(std::max(WindowTitleWidth(window->windowTitle()), content));
}

} // namespace lx
