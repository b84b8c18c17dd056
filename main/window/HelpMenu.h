#pragma once

#include "main/common/ServerSettings.h"

#include <QObject>
#include <QPointer>

#include <functional>

class GeneralErrorHandler;
class QLabel;
class QWidget;
class frmRegistrars;
struct MainMenu;

namespace platform {
class Prompter;
class Shell;
} // namespace platform

// The Help menu's documents and About box, the registrar list of the Tools menu, and
// the picture on the Domain Search tab that links to the home page.
class HelpMenu final : public QObject {
    Q_OBJECT
public:
    struct Context {
        QWidget *owner = nullptr;
        MainMenu *menu = nullptr;
        QLabel *image1 = nullptr;
        QString programFolder;
        const ServerSettings *servers = nullptr;
        platform::Prompter *prompter = nullptr;
        platform::Shell *shell = nullptr;
        GeneralErrorHandler *errors = nullptr;
        // Gives a window the place it was left at last time, and keeps its place
        // when it closes (may be empty).
        std::function<void(QWidget *, const QString &name)> placeWindow;
    };

    static const QString EasterEggText;

    explicit HelpMenu(Context context, QObject *parent = nullptr);

    void mnuHelpContents_Click();
    void mnuHelpLicense_Click();
    void mnuHelpAbout_Click();
    void mnuFileRegistrars_Click();
    void Image1_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift);

    frmRegistrars *RegistrarWindow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Context m_context;
    QPointer<frmRegistrars> m_registrars;
};
