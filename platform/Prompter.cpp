/*
 * Packs the arguments of both helpers into a Message for the virtual Show(), which does the
 * displaying.
 */
#include "platform/Prompter.h"

namespace platform {

void Prompter::Tell(const QString &text, Icon icon, const QString &title) {
    // The answer is dropped, as OK is the only button.
    Show({text, title, icon, Buttons::OK, Answer::OK});
}

Prompter::Answer Prompter::Ask(const QString &text, Icon icon, Buttons buttons, Answer defaultAnswer,
                               const QString &title) {
    return Show({text, title, icon, buttons, defaultAnswer});
}

} // namespace platform
