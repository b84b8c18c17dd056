#pragma once

#include <QString>

namespace platform {

// Modal messages: tell the user something or ask a question. Engines talk to the
// user only through this, so they never need a widget.
class Prompter {
public:
    enum class Icon { None, Critical, Question, Exclamation, Information };
    enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel };
    enum class Answer { OK, Cancel, Yes, No, Retry };

    struct Message {
        QString text;
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::OK;
        Answer defaultAnswer = Answer::OK;
    };

    virtual ~Prompter() = default;

    virtual Answer Show(const Message &message) = 0;

    // A message with an OK button, titled "Tarnlook" unless told otherwise.
    void Tell(const QString &text, Icon icon, const QString &title = DefaultTitle());
    Answer Ask(const QString &text, Icon icon, Buttons buttons, Answer defaultAnswer,
               const QString &title = DefaultTitle());

    static QString DefaultTitle() { return QStringLiteral("Tarnlook"); }
};

} // namespace platform
