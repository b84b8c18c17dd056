/*
 * Lists the status log in a window that is hidden rather than destroyed. The constructor lays out
 * the list and button, copies the lines logged so far and then follows LineAdded. Both the button
 * and Escape end in cmdClose_Click, which leaves that connection in place.
 */
#include "main/status/frmStatus.h"

#include "main/common/Twips.h"
#include "main/status/StatusLog.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmStatus::frmStatus(StatusLog &log, const QIcon &icon, QWidget *parent)
    : QWidget(parent, Qt::Window), lstStatus(new QListWidget(this)), cmdClose(new QPushButton(this)) {
    setWindowTitle(QStringLiteral("Tarnlook Status"));
    if (!icon.isNull())
        setWindowIcon(icon);

    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setAccessibleName(QStringLiteral("Status log"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setText(QStringLiteral("Close"));
    cmdClose->setFixedSize(
        QSize(Twips::ToPixelsX(1455), Twips::ToPixelsY(375)).expandedTo(cmdClose->sizeHint()));

    // The list takes the room the window grows by; Close stays centred below it.
    auto *column = new QVBoxLayout(this);
    // In twips the gap is 520 - 375 - 90 = 55. Each part is converted to pixels by itself, so that
    // a button of the converted height, the gap and this margin add up to the converted 520.
    column->setContentsMargins(0, 0, 0, Twips::ToPixelsY(90));
    // The list ends 520 twips above the bottom, the button 90 twips above it.
    column->setSpacing(Twips::ToPixelsY(520) - Twips::ToPixelsY(375) - Twips::ToPixelsY(90));
    column->addWidget(lstStatus, 1);
    column->addWidget(cmdClose, 0, Qt::AlignHCenter);
    setMinimumSize(QSize(Twips::ToPixelsX(3000), Twips::ToPixelsY(2000)).expandedTo(minimumSizeHint()));
    resize(Twips::ToPixelsX(6360), Twips::ToPixelsY(4680));

    lstStatus->addItems(log.Lines());
    // While this connection exists the log formats every new line at once, even with the window
    // hidden, as AddLogEntry builds the text only for a connected signal.
    connect(&log, &StatusLog::LineAdded, lstStatus,
            [this](const QString &line) { lstStatus->addItem(line); });
    connect(cmdClose, &QPushButton::clicked, this, &frmStatus::cmdClose_Click);
}

void frmStatus::cmdClose_Click() {
    hide();
}

void frmStatus::keyPressEvent(QKeyEvent *event) {
    // Escape closes the window as Close does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdClose_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
