#pragma once

#include "finder/FinderProgram.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

// The find-owner dialog: offers the finder's addresses (the Internet one first when
// they differ) and hands the chosen one to the program's owner lookup.
class frmFindOwner final : public QDialog {
    Q_OBJECT
public:
    frmFindOwner(const FinderProgram &program, const QString &localIP, const QString &internetIP,
                 QWidget *owner);

    static constexpr int WidthTwips = 4530;
    static constexpr int HeightTwips = 2190;
    static QString ExplanationText();

    QLabel *const Image1;
    QLabel *const Label1;
    QRadioButton *const optIP1;
    QRadioButton *const optIP2;
    QPushButton *const cmdFindOwner;
    QPushButton *const cmdCancel;

    // The address an option stands for.
    QString Tag(const QRadioButton *option) const;

    void cmdFindOwner_Click();
    void cmdCancel_Click();

private:
    void Form_Load(const QString &localIP, const QString &internetIP);

    const FinderProgram &m_program;
    QString m_tag1;
    QString m_tag2;
};
