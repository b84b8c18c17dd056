#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class AnswerTextView;
class QPushButton;
class QTabWidget;
class QTreeView;
class QWidget;

// The tab control of the main window and every control on its three tabs, each at
// its designed place and size in twips.
struct MainTabs {
    QTabWidget *SSTab1 = nullptr;

    // Tab 0, "&Domain Search"
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *Text1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command4 = nullptr;
    QTreeView *ListView1 = nullptr;
    QLabel *Image1 = nullptr;

    // Tab 1, "&Whois Lookup"
    QLabel *lblDom = nullptr;
    QComboBox *txtIn = nullptr;
    QComboBox *Combo2 = nullptr;
    QPushButton *cmdSearch = nullptr;
    AnswerTextView *txtResult = nullptr;

    // Tab 2, "IP &Lookup"
    QLabel *lblDom2 = nullptr;
    QComboBox *txtIn2 = nullptr;
    QPushButton *cmdSearch2 = nullptr;
    QComboBox *Combo3 = nullptr;
    AnswerTextView *txtResult2 = nullptr;

    static constexpr int DomainSearchTab = 0;
    static constexpr int WhoisLookupTab = 1;
    static constexpr int IpLookupTab = 2;
    static constexpr int WidthTwips = 9000;
    static constexpr int HeightTwips = 5700;

    void Build(QWidget *parent);
    // Places every control at its twips position within the tab control; call once
    // the tab control has laid out its pages.
    void Place();
};
