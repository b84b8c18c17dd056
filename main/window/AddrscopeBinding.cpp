// The main window's side of the IP address finder: the Tools menu opens it, and its
// owner lookup runs on the IP Lookup tab.
#include "finder/frmAddrscope.h"
#include "main/iplookup/IpLookupPage.h"
#include "main/window/frmNewWhois.h"

#include <QAction>

void frmNewWhois::BindAddrscope() {
    connect(m_menu.mnuFileAddrscope, &QAction::triggered, this, &frmNewWhois::mnuFileAddrscope_Click);
}

frmAddrscope *frmNewWhois::AddrscopeWindow() const {
    return m_addrscope.data();
}

void frmNewWhois::AddrscopeLookup(const QString &IP) {
    m_ipPage->AddrscopeLookup(IP);
}

void frmNewWhois::mnuFileAddrscope_Click() {
    // While the window is open the menu only brings it forward.
    if (!m_addrscope) {
        FinderProgram program;
        program.prompter = m_setup.prompter;
        program.vendorServer = m_setup.servers.VendorServer;
        program.lookUpOwner = [this](const QString &address) {
            if (isMinimized())
                showNormal();
            raise();
            activateWindow();
            AddrscopeLookup(address);
        };
        m_addrscope = new frmAddrscope(std::move(program), this);
        m_addrscope->setAttribute(Qt::WA_DeleteOnClose);
        PlaceWindow(m_addrscope, QStringLiteral("Addrscope"));
    }
    m_addrscope->show();
    m_addrscope->raise();
    m_addrscope->activateWindow();
}
