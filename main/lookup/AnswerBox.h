#pragma once

#include "main/lookup/AnswerTextView.h"

#include <QFont>

// The read-only answer box of the lookup pages, in the fixed-pitch font the answers
// are laid out for.
inline AnswerTextView *MakeAnswerBox(QWidget *parent) {
    auto *box = new AnswerTextView(parent);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(8.25);
    box->setFont(font);
    return box;
}
