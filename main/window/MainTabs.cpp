#include "main/window/MainTabs.h"

#include "main/common/Twips.h"
#include "main/lookup/AnswerTextView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>

namespace {

QComboBox *editableCombo(QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert); // the histories decide what the lists hold
    // A typed name stays as typed: completing it from the history could change its
    // extension or letter case behind the user's back. The history stays in the list.
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(21);
    return box;
}

AnswerTextView *resultBox(QWidget *parent) {
    auto *box = new AnswerTextView(parent); // read-only, both scroll bars, no wrapping
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(8.25);
    box->setFont(font);
    return box;
}

QLabel *label(QWidget *parent, const char *text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto *result = new QLabel(QString::fromLatin1(text), parent);
    result->setAlignment(alignment | Qt::AlignVCenter);
    return result;
}

// Places a control whose design gives its size.
void place(QWidget *w, int left, int top, int width, int height, int offsetX, int offsetY) {
    const QRect r = Twips::ToPixels(left, top, width, height);
    w->setGeometry(r.translated(-offsetX, -offsetY));
}

// Places a label sized to its text; right-aligned labels keep their right edge.
void placeAutoSized(QLabel *w, int left, int top, int offsetX, int offsetY) {
    w->adjustSize();
    w->move(Twips::ToPixelsX(left) - offsetX, Twips::ToPixelsY(top) - offsetY);
}

// A caption drawn wider by the font than the design allowed takes the width it
// needs, growing to the left so that its right edge stays where it was designed.
void widenToCaption(QWidget *w) {
    const int needed = w->sizeHint().width();
    if (needed <= w->width())
        return;
    const int right = w->geometry().right();
    const int left = std::max(0, right + 1 - needed);
    w->setGeometry(left, w->y(), right + 1 - left, w->height());
}

void keepLeftOf(QLabel *label, const QWidget *next) {
    const int overlap = label->geometry().right() + 2 - next->x();
    if (overlap > 0)
        label->move(std::max(0, label->x() - overlap), label->y());
}

} // namespace

void MainTabs::Build(QWidget *parent) {
    SSTab1 = new QTabWidget(parent);
    auto *page0 = new QWidget;
    auto *page1 = new QWidget;
    auto *page2 = new QWidget;
    SSTab1->addTab(page0, QStringLiteral("&Domain Search"));
    SSTab1->addTab(page1, QStringLiteral("&Whois Lookup"));
    SSTab1->addTab(page2, QStringLiteral("IP &Lookup"));

    Label1 = label(page0, "Domain(s) to Search:");
    Label2 = label(page0, "www.");
    Text1 = editableCombo(page0);
    Combo1 = new QComboBox(page0);
    Combo1->setMaxVisibleItems(20);
    Check1 = new QCheckBox(QStringLiteral("Do not append extension to domain name if one is typed"), page0);
    Check1->setChecked(true);
    Command3 = new QPushButton(QStringLiteral("&Add"), page0);
    Command1 = new QPushButton(QStringLiteral("&Search"), page0);
    Command1->setToolTip(QStringLiteral("Starts the search for the domain names on the list."));
    Command2 = new QPushButton(QStringLiteral("&Register..."), page0);
    Command2->setEnabled(false);
    Command4 = new QPushButton(QStringLiteral("&Launch Site..."), page0);
    Command4->setEnabled(false);
    ListView1 = new QTreeView(page0);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Image1 = new QLabel(page0);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QStringLiteral("Tarnlook Homepage"));

    lblDom = label(page1, "Domain: www.", Qt::AlignRight);
    txtIn = editableCombo(page1);
    Combo2 = new QComboBox(page1);
    Combo2->setMaxVisibleItems(20);
    cmdSearch = new QPushButton(QStringLiteral("Search"), page1);
    txtResult = resultBox(page1);

    lblDom2 = label(page2, "Query:", Qt::AlignRight);
    txtIn2 = editableCombo(page2);
    cmdSearch2 = new QPushButton(QStringLiteral("Search"), page2);
    Combo3 = new QComboBox(page2);
    Combo3->setVisible(false);
    txtResult2 = resultBox(page2);
}

void MainTabs::Place() {
    SSTab1->setGeometry(Twips::ToPixels(0, 0, WidthTwips, HeightTwips));
    // Controls are designed relative to the whole tab control, tab strip included;
    // the pages start below the strip.
    const QPoint offset = SSTab1->widget(0)->mapTo(SSTab1, QPoint(0, 0));
    const int offsetX = offset.x();
    const int offsetY = offset.y();

    placeAutoSized(Label1, 135, 480, offsetX, offsetY);
    placeAutoSized(Label2, 120, 783, offsetX, offsetY);
    place(Text1, 520, 720, 4935, 315, offsetX, offsetY);
    place(Combo1, 5520, 723, 1815, 315, offsetX, offsetY);
    place(Check1, 4440, 390, 4335, 255, offsetX, offsetY);
    widenToCaption(Check1);
    place(Command3, 7440, 720, 1335, 320, offsetX, offsetY);
    place(Command1, 7440, 1200, 1335, 375, offsetX, offsetY);
    place(Command2, 7440, 1575, 1335, 375, offsetX, offsetY);
    place(Command4, 7440, 1950, 1335, 375, offsetX, offsetY);
    place(ListView1, 105, 1080, 7230, 4490, offsetX, offsetY);
    place(Image1, 7590, 2830, 1020, 1020, offsetX, offsetY);

    placeAutoSized(lblDom, 240, 550, offsetX, offsetY);
    place(txtIn, 1275, 490, 2895, 315, offsetX, offsetY);
    place(Combo2, 4250, 490, 1095, 315, offsetX, offsetY);
    place(cmdSearch, 5520, 460, 1335, 375, offsetX, offsetY);
    place(txtResult, 90, 960, 8785, 4615, offsetX, offsetY);

    placeAutoSized(lblDom2, 810, 555, offsetX, offsetY);
    place(txtIn2, 1275, 490, 3375, 315, offsetX, offsetY);
    // The labels were drawn for a narrower font; one that grows past its box moves
    // left rather than under it.
    keepLeftOf(lblDom, txtIn);
    keepLeftOf(lblDom2, txtIn2);
    keepLeftOf(Label2, Text1);
    place(cmdSearch2, 5520, 465, 1335, 375, offsetX, offsetY);
    place(Combo3, 7200, 495, 1095, 315, offsetX, offsetY);
    place(txtResult2, 90, 960, 8785, 4615, offsetX, offsetY);
}
