#pragma once

// Pieces the batch search tests share: a recording error handler and shell, and one
// DomainSearch wired to them over a table given as text. Header only; tests that use
// it link tarnlook_engines.

#include "main/batch/BatchSearch.h"
#include "main/batch/DomainSearch.h"
#include "main/batch/SearchList.h"
#include "main/common/ServerSettings.h"
#include "main/common/SharedState.h"
#include "main/lookup/ExtensionTable.h"
#include "main/status/GeneralError.h"
#include "main/status/StatusLog.h"
#include "platform/ScriptedPrompter.h"
#include "platform/Shell.h"

#include <QStringList>
#include <QUrl>

class RecordingErrors final : public GeneralErrorHandler {
public:
    struct Call {
        ProgramError error;
        QString procName;
        QString extraInfo;
    };
    void GeneralError(const ProgramError &error, const QString &procName, const QString &extraInfo) override {
        calls.append({error, procName, extraInfo});
    }
    QList<Call> calls;
};

// Records the addresses handed to the desktop instead of opening them.
class RecordingShell final : public platform::Shell {
public:
    explicit RecordingShell(QString programFolder = QString()) : platform::Shell(std::move(programFolder)) {}
    QStringList opened;

protected:
    bool Launch(const QUrl &url) override {
        opened.append(url.toString(QUrl::FullyEncoded));
        return true;
    }
};

// Engine options whose pauses between retries are short, for tests whose servers
// refuse or drop every try: the row still ends as it would, without the waits.
inline BatchSearch::Options QuickRetries(BatchSearch::Options options = {}) {
    options.limits.firstPause = std::chrono::milliseconds(20);
    options.limits.maxPause = std::chrono::milliseconds(80);
    return options;
}

struct BatchKit {
    explicit BatchKit(const QByteArray &tableText) {
        table.LoadText(tableText);
        search.FillExtensionChoices();
    }

    // The status log's texts without their time stamps.
    QStringList LogTexts() const {
        QStringList texts;
        for (const QString &line : log.Lines())
            texts.append(line.section(QLatin1Char('\t'), 1));
        return texts;
    }

    // Adds rows as the Add button does, with Check1 checked and the choice given.
    void Add(const QString &typed, int choice = 1) {
        search.State().nameText = typed;
        search.State().extensionIndex = choice;
        search.State().extensionText = search.State().extensionChoices.value(choice);
        search.List().AddTypedName();
    }

    QStringList Names() {
        QStringList names;
        for (qint32 i = 0; i < search.Model().Count(); ++i)
            names.append(search.Model().Row(i).text);
        return names;
    }
    QStringList Results() {
        QStringList results;
        for (qint32 i = 0; i < search.Model().Count(); ++i)
            results.append(search.Model().Row(i).available);
        return results;
    }

    SharedState shared;
    StatusLog log;
    RecordingErrors errors;
    platform::ScriptedPrompter prompter;
    RecordingShell shell;
    ExtensionTable table;
    ServerSettings servers;
    int beeps = 0;
    QList<QPair<QString, QString>> lookups;
    DomainSearch search{{shared, log, errors, prompter, shell, table, servers, [this] { ++beeps; },
                         [this](const QString &name, const QString &extension) {
                             lookups.append({name, extension});
                         }}};
};
