#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class AnswerTextView;
class DomainLookup;
class QComboBox;
class QLabel;
class QPushButton;
class WhoisLookupTab;

// The Whois Lookup tab: the name, its extension and the answer box, which takes the
// room the window grows by, bound to the domain lookup.
class WhoisLookupPage final : public QWidget {
    Q_OBJECT
public:
    // setCancelButton gives a button the cancel role (Esc presses it), nullptr none.
    WhoisLookupPage(DomainLookup &engine, std::function<void(QPushButton *)> setCancelButton,
                    QWidget *parent = nullptr);
    ~WhoisLookupPage() override;

    // The window shows (true) or leaves (false) this page.
    void setActive(bool active);
    // Starts a lookup of txtIn and Combo2, in place of a running one; the command line
    // and the search list's lookup call it after filling them.
    void StartLookup();

    DomainLookup &Engine() { return m_engine; }
    WhoisLookupTab &Binding() { return *m_binding; }

    QLabel *const lblDom;
    QComboBox *const txtIn;
    QComboBox *const Combo2;
    QPushButton *const cmdSearch;
    // Which server the running lookup asks and since when.
    QLabel *const lblProgress;
    AnswerTextView *const txtResult;

private:
    DomainLookup &m_engine;
    std::unique_ptr<WhoisLookupTab> m_binding;
};
