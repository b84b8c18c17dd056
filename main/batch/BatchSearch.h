#pragma once

#include "main/batch/BatchScheduler.h"
#include "main/batch/BatchSearchPacing.h"
#include "main/batch/DomainNames.h"
#include "main/batch/MarkerScan.h"
#include "main/batch/RowResult.h"
#include "main/common/EnginePhase.h"
#include "main/rdap/RdapClient.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class DomainSearch;
class QNetworkAccessManager;
class RdapDomainLookup;
struct RdapOutcome;

namespace platform {
class HostResolver;
class Winsock;
} // namespace platform

// The batch availability search: checks the rows of the search list that have not
// been searched, five exchanges at a time (Winsock1(0) to Winsock1(4)), each asking
// the WHOIS server (RFC 3912) of its row's extension, or its RDAP service, and
// writing "Yes", "No" or "Invalid". Rows are queued per server and a scheduler obeys
// each server's limits: refusals pause the server and the row is asked again,
// resets lower how many exchanges it gets at once, and a server that fails several
// exchanges in a row is given up with its rows, which go to RDAP where the extension
// has it. A failure ends its row as "Error" with the reason, and the run goes on;
// only a machine without network ends the run. Rows are addressed by 1-based
// position; positions do not change while ListBusy is set.
class BatchSearch final : public QObject {
    Q_OBJECT
public:
    static constexpr int kSockets = 5;

    struct Options {
        // A server silent this long (connecting or answering) ends the exchange;
        // 0 waits for ever.
        int idleTimeoutMs = 60000;
        // Time and size limits of each RDAP query.
        RdapClient::Options rdap = {};
        // No exchange lasts longer than this, however slowly the server drips; 0: no limit.
        int exchangeLimitMs = 90000;
        // An answer larger than this ends its row without a verdict.
        qint64 maxAnswerBytes = 4 * 1024 * 1024;
        // How the scheduler paces and retries each server.
        BatchScheduler::Limits limits = {};
    };

    // addTypedName is the Add button's action: a run started while the name box holds
    // a name offers to add it first.
    BatchSearch(DomainSearch &search, std::function<void()> addTypedName);
    ~BatchSearch() override;

    void SetOptions(const Options &options);
    const Options &GetOptions() const { return m_options; }

    // Starts a run when none is going on, else stops it.
    void StartOrStop();
    // Starts a run over the rows not searched yet; nothing while one goes on.
    void StartSearch();
    // Stops the run going on; nothing when none does.
    void StopSearch();

    EnginePhase Phase() const { return m_running ? EnginePhase::Running : EnginePhase::Idle; }
    bool Running() const { return m_running; }
    // Of the rows this run judges, how many are judged and how many there are.
    qint32 RowsJudged() const { return m_judged; }
    qint32 RowsToJudge() const { return m_toJudge; }
    qint16 ActiveSockets() const { return m_activeSockets; }
    // The row handed out last.
    qint32 NextRow() const { return m_nextRow; }

private:
    // One of the five exchanges: a port-43 socket or an RDAP request, its timers, the
    // row it works on and what it has read of the answer.
    struct Slot {
        platform::Winsock *socket = nullptr;
        RdapDomainLookup *rdap = nullptr;
        QTimer silence; // the server has been silent too long
        QTimer overall; // the exchange has lasted too long
        qint32 row = 0; // 1-based position; 0 while the slot is free
        QString server; // the scheduler's name for where the row is asked
        bool viaRdap = false;
        MarkerScan scan;
        QByteArray answerStart; // the first bytes, where refusals name their wait
        quint64 ticket = 0;     // bumped whenever the slot's work is given or taken away
    };
    // How a queued row is asked, decided when it is queued.
    struct Route {
        ServerChoice choice;
        QString server;       // the scheduler's name for its first way
        QString second;       // ... and for its second (RDAP), or empty
        bool noEntry = false; // asked only to keep the design's traffic; the row is "Invalid"
    };

    void start();
    void stop();
    void endRun(bool hideSelection, RunOutcome outcome);
    void complete();
    void queueRow(qint32 position);
    void queueNewRows();
    void pump();
    void dispatch(int index, const BatchScheduler::Ask &ask);
    void markInvalid(qint32 position);
    void serverChoiceFailed(qint32 position);
    void resetSlots();
    void watchSilence(int index);
    // The status log's line for a slot's exchange that timed out: its server and what it did.
    void logTimeout(int index, const QString &what);
    void judgeAnswer(int index);
    void finishExchange(int index, BatchScheduler::Outcome outcome, const RowResult &result,
                        std::optional<BatchScheduler::Duration> namedWait = {}, int errorNumber = 0,
                        const QString &errorDescription = QString());
    // socket: the slot whose exchange gave the result, or -1.
    void writeResult(qint32 position, const RowResult &result, int socket = -1);
    void holdBack(qint32 position, const QString &reason, const BatchScheduler::Report &report);
    void networkDown(int index, int number, const QString &description);
    void logPaceChanges(const QString &server, const BatchScheduler::Report &report, const QString &reason);
    void wakeUp();
    QString displayServer(const QString &server) const;
    void rdapDone(int index, const RdapOutcome &outcome);

    void Winsock1_Connect(int index);
    void Winsock1_DataArrival(int index);
    void Winsock1_Close(int index);
    void Winsock1_Error(int index, int number, const QString &description);
    void SockActive(qint16 count);

    void guarded(const QString &procName, const std::function<void()> &work);

    DomainSearch &m_search;
    const std::function<void()> m_addTypedName;
    std::array<Slot, kSockets> m_slots;
    QNetworkAccessManager *m_network = nullptr;
    Options m_options;
    QTimer m_wake; // a paused server resumes
    std::shared_ptr<platform::HostResolver> m_hosts; // each server resolved once per run
    BatchSearchPacing m_pacing;
    std::unique_ptr<BatchScheduler> m_scheduler;
    // The routes of this run, one per distinct way of asking (rows of one extension
    // share theirs), and each queued row's route by position.
    std::vector<Route> m_routeTable;
    QHash<QString, int> m_routeIndex;
    std::vector<int> m_rowRoute; // by position; -1: not queued
    const Route &routeOf(qint32 position) const { return m_routeTable.at(size_t(m_rowRoute.at(size_t(position)))); }

    bool m_running = false;
    bool m_ending = false; // a message that ends the run is open: socket events are ignored
    qint32 m_nextRow = 0;
    qint32 m_scanned = 0; // rows up to this position were looked at for this run
    qint16 m_activeSockets = 0;

    qint32 m_judged = 0;
    qint32 m_toJudge = 0;
};
