#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// What the Domain Search tab shows, as the batch search sees it. The tab copies its
// widgets into this before each handler and shows it again after every change.
struct DomainSearchState {
    // Text1: the name typed to add, and its list, the add history (most recent first).
    QString nameText;
    QStringList addHistory;
    // Combo1: the extension choices (shown when the search fills them), the chosen
    // item's position and its text.
    QStringList extensionChoices;
    int extensionIndex = -1;
    QString extensionText;
    // Check1 "Do not append extension to domain name if one is typed".
    bool noAppendWhenTyped = true;

    // Command2 "&Register..." / "Wh&ois..." and Command4 "&Launch Site...".
    QString command2Caption = QStringLiteral("&Register...");
    bool command2Enabled = false;
    bool command4Enabled = false;

    // ListView1: the selected row (0-based position, -1 for none), the list's Tag (the
    // name selected when the list last lost the focus), and whether the selection is
    // hidden while the list lacks the focus.
    qint32 selectedRow = -1;
    QString listTag;
    bool hideSelection = true;

    // The Edit menu: "&Rename Current", "&Delete Current" and the Sort check marks.
    bool renameEnabled = true;
    bool deleteEnabled = true;
    bool sortByNameChecked = false;
    bool sortByAddChecked = true;
    bool sortAscendingChecked = true;
    bool sortDescendingChecked = false;

    // The parts the user edits too are shown only when the search itself changed
    // them: each is bumped by the setter below that the search uses. What the tab
    // copies from its widgets, and what a caller fills in as typed input, is written
    // to the fields directly and bumps nothing. The search never changes Check1 itself;
    // its serial lets the tab's first show set the box like the others.
    struct Serials {
        quint64 nameText = 0, addHistory = 0, extensionChoices = 0, extensionIndex = 0, noAppendWhenTyped = 0,
                hideSelection = 0;
    } serials;

    void setNameText(QString text) {
        nameText = std::move(text);
        ++serials.nameText;
    }
    void setAddHistory(QStringList history) {
        addHistory = std::move(history);
        ++serials.addHistory;
    }
    // New choices with the one at `index` chosen.
    void setExtensionChoices(QStringList choices, int index) {
        extensionChoices = std::move(choices);
        extensionIndex = index;
        extensionText = extensionChoices.value(index);
        ++serials.extensionChoices;
        ++serials.extensionIndex;
    }
    void setHideSelection(bool hide) {
        hideSelection = hide;
        ++serials.hideSelection;
    }
};
