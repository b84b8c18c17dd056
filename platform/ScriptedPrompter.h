#pragma once

#include "platform/Prompter.h"

#include <QList>

namespace platform {

// Prompter for tests: records every message and answers from a script. With the
// script used up it answers with the message's default button.
class ScriptedPrompter final : public Prompter {
public:
    Answer Show(const Message &message) override;

    void Script(QList<Answer> answers) { m_script = std::move(answers); }
    const QList<Message> &Messages() const { return m_messages; }
    QStringList Texts() const;
    void Clear() { m_messages.clear(); }

private:
    QList<Answer> m_script;
    QList<Message> m_messages;
};

} // namespace platform
