#pragma once

#include "finder/FinderProgram.h"
#include "finder/IpReportFetch.h"

#include <QMainWindow>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class frmFindOwner;

// The finder window: the machine's local address and its Internet address as the
// vendor web server sees it, a short list of what the pair means, and the way to an
// owner lookup. The same window serves the main program (opened from its Tools menu)
// and the standalone finder (its main window); FinderProgram holds the differences.
class frmAddrscope final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmAddrscope(FinderProgram program, QWidget *parent = nullptr);

    QMenu *const mnuFile;
    QAction *const mnuFileExit;
    QMenu *const mnuIP;
    QAction *const mnuIPRefresh;
    QAction *const mnuIPOwner;
    QAction *const mnuIPSB1;
    QAction *const mnuIPCopyLocal;
    QAction *const mnuIPCopyInternet;

    QGroupBox *const famInformation;
    QLabel *const Label1;
    QLineEdit *const txtLocalIP;
    QLabel *const Label2;
    QLineEdit *const txtRemoteIP;
    QGroupBox *const famResults;
    QListWidget *const lstResults;
    QPushButton *const cmdLookupIP;
    QPushButton *const cmdLookupOwner;

    // The area below the menu bar that the layout is designed for, in twips.
    static constexpr int WidthTwips = 6345;
    static constexpr int HeightTwips = 2850;

    void EnableLookupButtons(bool bState);
    void EnableIPFunctions();
    void SummarizeResults();
    static bool IsLocalNetworkIP(const QString &sIP);

    void mnuIPRefresh_Click();
    void mnuIPOwner_Click();
    void mnuIPCopyLocal_Click();
    void mnuIPCopyInternet_Click();
    void mnuFileExit_Click();
    void cmdLookupIP_Click();
    void cmdLookupOwner_Click();

    IpReportFetch &Fetch() { return m_fetch; }
    const FinderProgram &Program() const { return m_program; }

    // The dialog the owner lookup opens modally; tests reach it while it runs.
    frmFindOwner *FindOwnerDialog() const { return m_findOwner; }

signals:
    // A lookup ended, whatever its outcome; the Lookup IP commands are enabled again.
    void LookupEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void txtLocalIP_Change();
    void txtRemoteIP_Change();
    void IpReportEnded();
    QString ConnectFailureMessage() const;

    FinderProgram m_program;
    IpReportFetch m_fetch;
    frmFindOwner *m_findOwner = nullptr;
    bool m_centred = false;
};
