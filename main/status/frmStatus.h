#pragma once

#include <QIcon>
#include <QWidget>

class QListWidget;
class QPushButton;
class StatusLog;

// The status window: every line of the status log, those written before the window
// was made included, in call order. "Close" (and the close box) only hides it; it
// keeps collecting lines while hidden; Escape hides it too. The list grows with the
// window.
class frmStatus final : public QWidget {
    Q_OBJECT
public:
    explicit frmStatus(StatusLog &log, const QIcon &icon = QIcon(), QWidget *parent = nullptr);

    QListWidget *const lstStatus;
    QPushButton *const cmdClose;

    void cmdClose_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
