#pragma once

#include "platform/Prompter.h"

class QWidget;

namespace platform {

// Shows each message in a modal QMessageBox over the given parent window.
class QtPrompter final : public Prompter {
public:
    explicit QtPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget *parent) { m_parent = parent; }
    Answer Show(const Message &message) override;

private:
    QWidget *m_parent;
};

} // namespace platform
