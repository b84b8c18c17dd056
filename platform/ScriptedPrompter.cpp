/*
 * Each message is recorded before its answer is chosen, so Texts also lists those answered by
 * default, in the order shown.
 */
#include "platform/ScriptedPrompter.h"

#include <QStringList>

namespace platform {

Prompter::Answer ScriptedPrompter::Show(const Message &message) {
    m_messages.append(message);
    if (m_script.isEmpty())
        return message.defaultAnswer;
    return m_script.takeFirst();
}

QStringList ScriptedPrompter::Texts() const {
    QStringList texts;
    for (const auto &message : m_messages)
        texts.append(message.text);
    return texts;
}

} // namespace platform
