#include "main/status/frmStatus.h"

#include "main/status/StatusLog.h"
#include "main/common/Twips.h"

#include <QListWidget>
#include <QPushButton>

frmStatus::frmStatus(StatusLog &log, const QIcon &icon, QWidget *parent)
    : QWidget(parent, Qt::Window), lstStatus(new QListWidget(this)), cmdClose(new QPushButton(this)) {
    setWindowTitle(QStringLiteral("Tarnlook Status"));
    if (!icon.isNull())
        setWindowIcon(icon);
    resize(Twips::ToPixelsX(6360), Twips::ToPixelsY(4680));

    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setGeometry(Twips::ToPixels(0, 0, 6375, 3570));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setText(QStringLiteral("Close"));
    cmdClose->setGeometry(Twips::ToPixels(2520, 4200, 1455, 375));

    lstStatus->addItems(log.Lines());
    connect(&log, &StatusLog::LineAdded, lstStatus,
            [this](const QString &line) { lstStatus->addItem(line); });
    connect(cmdClose, &QPushButton::clicked, this, &frmStatus::cmdClose_Click);
}

void frmStatus::cmdClose_Click() {
    hide();
}

void frmStatus::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Each step stands alone: one that cannot be carried out (a negative list height when
// the window is made very small) is skipped and the next is still done.
void frmStatus::Form_Resize() {
    const int clientWidth = width();
    const int clientHeight = height();

    lstStatus->resize(clientWidth, lstStatus->height());

    const int listHeight = clientHeight - Twips::ToPixelsY(520);
    if (listHeight >= 0)
        lstStatus->resize(lstStatus->width(), listHeight);

    cmdClose->move((clientWidth - cmdClose->width()) / 2, cmdClose->y());

    cmdClose->move(cmdClose->x(), clientHeight - cmdClose->height() - Twips::ToPixelsY(90));
}
