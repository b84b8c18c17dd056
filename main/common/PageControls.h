#pragma once

class QComboBox;
class QString;
class QLabel;
class QWidget;

// The controls the tab pages share, made the same way on each page.
namespace PageControls {
// An editable box whose list is a history the program keeps: Enter adds nothing to
// it and a typed name is never completed from it.
QComboBox *HistoryCombo(QWidget *parent);
QLabel *Caption(const QString &text, QWidget *parent);
// The design's size in twips is the smallest the control takes; a caption drawn
// wider by the font gets the room it needs.
void DesignMinimum(QWidget *widget, int widthTwips, int heightTwips);
} // namespace PageControls
