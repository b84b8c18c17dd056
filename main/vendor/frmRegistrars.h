#pragma once

#include <QDialog>

class GeneralErrorHandler;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace platform {
class Shell;
}

// The list of accredited registrars with their web sites and prices, read from the
// registrar file in the program folder each time the window opens.
class frmRegistrars final : public QDialog {
    Q_OBJECT
public:
    frmRegistrars(QString programFolder, platform::Shell &shell, GeneralErrorHandler &errors, QWidget *owner);

    QLabel *const Label1;
    QLabel *const Label2;
    QTreeWidget *const ListView1;
    QPushButton *const Command2; // "What is a registrar?"
    QPushButton *const Command1; // "&Close"

    void ListView1_DblClick();
    void Command2_Click();
    void Command1_Click();

private:
    void buildLayout();
    void Form_Load();

    QString m_programFolder;
    platform::Shell &m_shell;
    GeneralErrorHandler &m_errors;
};
