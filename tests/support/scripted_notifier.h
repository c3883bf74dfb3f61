#pragma once
// Test double of the notifier: installs itself for its lifetime, records
// every box and answers from a queue of scripted answers; with the queue
// empty it answers the box's default button. An answer that is not one of
// the box's buttons fails the test.
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>

#include "platform/notifier.h"

namespace lx::test {

class ScriptedNotifier : public Notifier {
public:
    ScriptedNotifier() : m_previous(SetNotifier(this)) {}
    ~ScriptedNotifier() override { SetNotifier(m_previous); }
    ScriptedNotifier(const ScriptedNotifier &) = delete;
    ScriptedNotifier &operator=(const ScriptedNotifier &) = delete;

    // The next box is answered with button.
    void answer(MessageButton button) { m_answers.push_back(button); }

    MessageButton show(const MessageBoxRequest &request) override
    {
        m_boxes.push_back(request);
        MessageButton button = DefaultButton(request);
        if (!m_answers.empty()) {
            button = m_answers.front();
            m_answers.pop_front();
        }
        EXPECT_TRUE(request.buttons.contains(button))
            << "scripted answer " << ButtonName(button) << " is not a button of the box \""
            << request.text.toStdString() << "\"";
        return button;
    }

    const std::vector<MessageBoxRequest> &boxes() const { return m_boxes; }
    std::size_t count() const { return m_boxes.size(); }
    const MessageBoxRequest &last() const { return m_boxes.back(); }
    std::size_t unusedAnswers() const { return m_answers.size(); }
    void clear()
    {
        m_boxes.clear();
        m_answers.clear();
    }
    // Exactly one box came, and it names the file at path.
    void expectOneNaming(const QString &path) const
    {
        EXPECT_EQ(count(), 1u);
        if (m_boxes.empty())
            return;
        EXPECT_TRUE(last().text.contains(QDir::toNativeSeparators(path))) << last().text.toStdString();
    }

private:
    Notifier *m_previous;
    std::deque<MessageButton> m_answers;
    std::vector<MessageBoxRequest> m_boxes;
};

} // namespace lx::test
