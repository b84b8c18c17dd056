#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class AnswerTextView;
class IpLookup;
class IpLookupTab;
class QComboBox;
class QLabel;
class QPushButton;

// The IP Lookup tab: the query and the answer box, which takes the room the window
// grows by, bound to the IP lookup.
class IpLookupPage final : public QWidget {
    Q_OBJECT
public:
    // setCancelButton gives a button the cancel role (Esc presses it), nullptr none.
    IpLookupPage(IpLookup &engine, std::function<void(QPushButton *)> setCancelButton,
                 QWidget *parent = nullptr);
    ~IpLookupPage() override;

    // The window shows (true) or leaves (false) this page.
    void setActive(bool active);
    // Starts a lookup of txtIn2, in place of a running one; the command line calls it
    // after filling the box.
    void StartLookup();
    // The finder's owner lookup: the address goes into txtIn2 and is looked up.
    void AddrscopeLookup(const QString &IP);

    IpLookup &Engine() { return m_engine; }
    IpLookupTab &Binding() { return *m_binding; }

    QLabel *const lblDom2;
    QComboBox *const txtIn2;
    QPushButton *const cmdSearch2;
    QComboBox *const Combo3; // hidden: the registry being asked
    // Which registry the running lookup asks and since when.
    QLabel *const lblProgress;
    AnswerTextView *const txtResult2;

private:
    IpLookup &m_engine;
    std::unique_ptr<IpLookupTab> m_binding;
};
