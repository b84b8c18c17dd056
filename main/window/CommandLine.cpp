#include "main/window/CommandLine.h"

#include "main/lookup/ExtensionTable.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kFilePrefix = QStringLiteral("file:\\\\");

// A label reads as its own numeric value only when it is that value's plain decimal
// text: no leading zeros, blanks, signs other than "-", or exponent forms. Values of
// more than 15 digits would be written in exponent form, so they never qualify.
bool IsPlainDecimal(const QString &label) {
    static const QRegularExpression plain(QStringLiteral("^(0|-?[1-9][0-9]{0,14})$"));
    return plain.match(label).hasMatch();
}

qsizetype ItemIndex(const QStringList &items, const QString &item) {
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).compare(item, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QString HostOfCommandLine(const QString &commandLine) {
    const qsizetype scheme = commandLine.indexOf(QStringLiteral("://"), 0, Qt::CaseInsensitive);
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    const qsizetype slash = commandLine.indexOf(QLatin1Char('/'), start);
    return commandLine.mid(start, slash < 0 ? -1 : slash - start);
}

bool IsAddressHost(const QString &host) {
    const QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() != 4)
        return false;
    for (const QString &label : labels)
        if (!IsPlainDecimal(label))
            return false;
    return true;
}

CommandLineAction ParseCommandLine(const QString &commandLine, const ExtensionTable &table,
                                   const QStringList &chooserItems) {
    CommandLineAction action;
    if (commandLine.isEmpty())
        return action;
    if (commandLine.startsWith(kFilePrefix, Qt::CaseSensitive)) {
        action.kind = CommandLineAction::Kind::ImportSearch;
        action.path = commandLine.mid(kFilePrefix.size());
        return action;
    }
    // What a desktop hands over when a search file is opened from it: a file: URL or
    // an absolute path. No host name starts with "/", and "file:" names no web page.
    if (commandLine.startsWith(QLatin1Char('/'))) {
        action.kind = CommandLineAction::Kind::ImportSearch;
        action.path = commandLine;
        return action;
    }
    if (commandLine.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(commandLine);
        const bool thisMachine = url.host().isEmpty() || url.host() == QLatin1String("localhost");
        if (url.isLocalFile() && thisMachine && url.path().startsWith(QLatin1Char('/'))) {
            action.kind = CommandLineAction::Kind::ImportSearch;
            action.path = url.toLocalFile();
        }
        return action;
    }

    const QString host = HostOfCommandLine(commandLine);
    if (host.contains(QLatin1Char(':')))
        return action;
    if (IsAddressHost(host)) {
        action.kind = CommandLineAction::Kind::IpLookup;
        action.text = host;
        return action;
    }

    const QStringList labels = host.split(QLatin1Char('.'));
    const qsizetype n = labels.size();
    // A single label names no domain; neither does an extension on its own.
    if (n < 2 || labels.at(n - 1).isEmpty() || labels.at(n - 2).isEmpty())
        return action;
    const QString last = labels.at(n - 1);
    const QString secondToLast = labels.at(n - 2);

    action.kind = CommandLineAction::Kind::DomainLookup;
    if (const ExtensionEntry *entry = table.Find(secondToLast + QLatin1Char('.') + last)) {
        if (n < 3 || labels.at(n - 3).isEmpty())
            return CommandLineAction();
        action.text = labels.at(n - 3);
        action.extension = QLatin1Char('.') + entry->Extension();
    } else if (last != QLatin1String("com") && last != QLatin1String("net")) {
        const qsizetype item = ItemIndex(chooserItems, QLatin1Char('.') + last);
        if (item < 0) {
            action.text = host;
        } else {
            action.text = secondToLast;
            action.extension = chooserItems.at(item);
        }
    } else {
        action.text = secondToLast;
        action.extension = QLatin1Char('.') + last;
    }
    return action;
}
