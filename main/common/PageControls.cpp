#include "main/common/PageControls.h"

#include "main/common/Twips.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>

namespace PageControls {

QComboBox *HistoryCombo(QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A typed name stays as typed: completing it from the history could change its
    // extension or letter case behind the user's back.
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(21);
    return box;
}

QLabel *Caption(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void DesignMinimum(QWidget *widget, int widthTwips, int heightTwips) {
    const QSize hint = widget->sizeHint();
    widget->setMinimumSize(std::max(hint.width(), Twips::ToPixelsX(widthTwips)),
                           std::max(hint.height(), Twips::ToPixelsY(heightTwips)));
}

} // namespace PageControls
