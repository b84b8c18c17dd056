#pragma once

#include "main/batch/BatchSearchPacing.h"
#include "main/batch/MarkerScan.h"
#include "main/rdap/RdapClient.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class DomainSearch;
class QNetworkAccessManager;
class RdapDomainLookup;
struct RdapOutcome;

namespace platform {
class HostResolver;
class Winsock;
} // namespace platform

// The batch availability search: checks the rows of the search list that have not
// been searched on five sockets, Winsock1(0) to Winsock1(4), each asking the WHOIS
// server (RFC 3912) of its row's extension and writing "Yes", "No" or "Invalid" when
// the server closes. An answer that is no verdict (blank, a refusal, cut by a
// reset, or a server silent too long) makes the row "Error" and leaves it
// unsearched, so the next run asks again. Rows are addressed by 1-based position;
// positions do not change while ListBusy is set. While a run goes on, Timer1
// animates Image1. A row whose extension the UseRdap setting sends to RDAP takes
// its socket's place in the five with an RDAP query instead (404 "Yes", 200 "No",
// anything else "Error").
class BatchSearch final : public QObject {
    Q_OBJECT
public:
    static constexpr int kSockets = 5;
    static constexpr int kRestFrame = 101;
    static constexpr int kLastFrame = 113;

    struct Options {
        // A server silent this long (connecting or answering) gives its row "Error";
        // 0 waits for ever.
        int idleTimeoutMs = 60000;
        // Time and size limits of each RDAP query.
        RdapClient::Options rdap = {};
    };

    // addTypedName is the Add button's action: a run started while the name box holds
    // a name offers to add it first.
    BatchSearch(DomainSearch &search, std::function<void()> addTypedName);
    ~BatchSearch() override;

    void SetOptions(const Options &options);
    const Options &GetOptions() const { return m_options; }

    // "&Search" starts a run, "&Stop" stops it; any other caption does nothing.
    void Command1_Click();
    // One step of the animation.
    void Timer1_Timer();

    // Between Start and the run's end (the caption reads "&Stop").
    bool Running() const { return m_running; }
    qint16 ActiveSockets() const { return m_activeSockets; }
    qint32 NextRow() const { return m_nextRow; }
    int AnimFrame() const { return m_animFrame; }
    bool Timer1Enabled() const { return m_timer1.isActive(); }
    int Timer1Interval() const { return m_timer1.interval(); }

private:
    void start();
    void stop();
    void endRun(bool hideSelection);
    bool dispatch(int index, qint32 position);
    qint32 judgeDotless(qint32 position);
    void markInvalid(qint32 position);
    void serverChoiceFailed(qint32 position);
    void resetSockets();
    void watchSilence(int index);
    void endWithoutVerdict(int index, const QString &reason);
    void writeVerdict(int index, const QString &available, const QString &errorReason);
    void refill(int index, int &step);
    void finishWithoutQuery(int index, const QString &available, const QString &errorReason);
    void rdapDone(int index, const RdapOutcome &outcome);

    void Winsock1_Connect(int index);
    void Winsock1_DataArrival(int index);
    void Winsock1_Close(int index);
    void Winsock1_Error(int index, int number, const QString &description);
    void SockActive(qint16 count);

    void showFrame(int frame);
    void guarded(const QString &procName, const std::function<void()> &work);

    DomainSearch &m_search;
    const std::function<void()> m_addTypedName;
    std::array<platform::Winsock *, kSockets> m_winsock{};
    std::array<QTimer, kSockets> m_silence; // per socket: the server's silence limit
    QNetworkAccessManager *m_network = nullptr;
    std::array<RdapDomainLookup *, kSockets> m_rdap{};
    std::array<quint64, kSockets> m_ticket{}; // bumped whenever a socket's work is given or taken away
    Options m_options;
    QTimer m_timer1;
    std::shared_ptr<platform::HostResolver> m_hosts; // each server resolved once per run
    BatchSearchPacing m_pacing;

    bool m_running = false;
    bool m_ending = false; // a message that ends the run is open: socket events are ignored
    qint32 m_nextRow = 0;
    qint16 m_activeSockets = 0;
    std::array<qint32, kSockets> m_socketRow{};
    std::array<MarkerScan, kSockets> m_socketReply{};
    std::array<bool, kSockets> m_socketNoEntry{};

    int m_animFrame = 0;
    bool m_animBackward = false;
};
