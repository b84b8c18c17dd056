#pragma once

#include "main/common/EnginePhase.h"
#include "main/common/ExchangeWatch.h"
#include "main/common/ServerSettings.h"
#include "main/common/SharedState.h"
#include "main/iplookup/IpAnswerRules.h"
#include "main/lookup/ExtensionChoosers.h"
#include "platform/Prompter.h"
#include "platform/Winsock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class StatusLog;

// What the IP Lookup tab shows, as the engine keeps it. A view copies its widgets
// into this before it starts a lookup and copies back what the engine changed,
// which the serials tell.
struct IpLookupState {
    QString query;                                             // txtIn2's text
    QStringList history;                                       // txtIn2's list, newest first
    QStringList registries = ExtensionChoosers::Combo3Items(); // Combo3's items
    int registry = 0;          // Combo3's selected item: the registry being asked
    QByteArray result;         // txtResult2: the answer or a redirect notice, as bytes
    bool inputsEnabled = true; // txtIn2 and Combo3

    // Each is bumped when the engine itself writes that part. A view applies a part
    // only when its serial moved, so it never undoes what the window set meanwhile
    // (a cleared history, the chooser refill).
    struct Serials {
        quint64 query = 0, history = 0, registry = 0, result = 0;
    } serials;
};

// The IP lookup: the query goes to ARIN's WHOIS server (RFC 3912 exchange on port
// 43) and is sent again to APNIC, RIPE, LACNIC or AFRINIC when an answer points
// there (an RWhois pointer is only named on the status log); the last
// server's answer is shown. Each registry is asked at most once per lookup: an
// answer pointing back to a registry already asked is shown, with a notice on the
// status log. A server silent for a minute ends the lookup with a message. Needs no
// widget: the IP Lookup tab and tarnlook-cli drive it.
class IpLookup final : public QObject {
    Q_OBJECT
public:
    enum class Focus { SearchButton, QueryBox };

    // An answer that grows past this (after the LF rule) ends the lookup with a message.
    static constexpr qsizetype AnswerLimit = 8 * 1024 * 1024;

    IpLookup(platform::Prompter &prompter, SharedState &shared, const ServerSettings &servers,
             std::function<void()> beep, QObject *parent = nullptr);
    ~IpLookup() override;

    IpLookupState &State() { return m_state; }
    const IpLookupState &State() const { return m_state; }
    // For a face without widgets: the query box's text.
    void SetQuery(const QString &query);

    // Selects the IP Lookup tab (the window's tab rules then run); used by AddrscopeLookup.
    void SetTabSelector(std::function<void()> selectTab) { m_selectTab = std::move(selectTab); }
    // Tests reach fake servers on another port than 43 through this.
    void SetWhoisPort(quint16 port) { m_port = port; }
    // A server silent this long (connecting or answering) ends the lookup with the
    // socket error message for a timed-out connection; 0 waits for ever.
    void SetIdleTimeout(int milliseconds) { m_idleTimeoutMs = milliseconds; }
    int IdleTimeout() const { return m_idleTimeoutMs; }
    // No exchange lasts longer than this, however slowly its server drips; 0: no limit.
    void SetExchangeLimit(int milliseconds) { m_exchangeLimitMs = milliseconds; }
    // Where the lookup's lines go: connecting, connected, redirected, answered,
    // failed, timed out, and the notices of pointers not followed (may be null).
    void SetStatusLog(StatusLog *log) { m_log = log; }

    // Starts a lookup of the query at ARIN, in place of a running one; a blank query
    // or one with a control character is refused with a message.
    void Start(const QString &query);
    // Stops the running lookup; nothing when none runs.
    void Stop();
    EnginePhase Phase() const { return m_running ? EnginePhase::Running : EnginePhase::Idle; }
    // The owner lookup of the address finder: the address (blanks trimmed) goes into
    // the query box, the tab is selected, then its lookup starts.
    void AddrscopeLookup(const QString &IP);

    // Host name of the server for a registry chooser item index.
    QString ServerFor(int registry) const;

    static QString BlankQueryMessage() { return QStringLiteral("You did not enter a query to be searched."); }
    static QString WinsockErrorMessage(const QString &description) {
        return QStringLiteral("The following Winsock error occurred: ") + description;
    }
    static QString TooLargeMessage() {
        return QStringLiteral("The answer is larger than 8 MB; the lookup was stopped.");
    }
    static QByteArray RedirectNotice(Registry registry);
    static QString PointerBackNotice(const QString &from, const QString &to);
    static QString RwhoisNotice(const QString &from, const QString &pointer);

    // The registries asked by the last lookup, in order, and the answer each gave
    // (after the LF rule; the last one is the one shown). Kept until the next start.
    const QList<Registry> &Asked() const { return m_asked; }
    const QList<QByteArray> &Answers() const { return m_answers; }

signals:
    void StateChanged();
    // A lookup ended: its last answer shown (Completed), Stop (Stopped), or a message (Failed).
    void Finished(RunOutcome outcome);
    // Emitted after StateChanged, so the widget asked for is already enabled.
    void FocusRequested(IpLookup::Focus target);

private:
    void sckIPWhois_Connect();
    void sckIPWhois_DataArrival(qint64 bytesTotal);
    void sckIPWhois_Close();
    void sckIPWhois_Error(int number, const QString &description);

    void stopLookup();
    void startLookup();
    bool acceptQuery();
    void finish(RunOutcome outcome);
    void redirectTo(Registry registry);
    void endWithMessage(const QString &text);
    void showAnswer();
    void watchSilence();
    void idleTimeout();

    void log(const QString &line);
    void setRegistry(int registry);
    void setResult(const QByteArray &result);
    void setIdleInputs();

    platform::Prompter &m_prompter;
    SharedState &m_shared;
    const ServerSettings &m_servers;
    std::function<void()> m_beep;
    std::function<void()> m_selectTab;
    quint16 m_port = ServerSettings::WhoisPort;
    int m_idleTimeoutMs = 60000;
    int m_exchangeLimitMs = ExchangeWatch::DefaultWholeMs;
    ExchangeWatch m_watch;
    StatusLog *m_log = nullptr;
    QTimer m_silence;
    QList<Registry> m_asked;     // the registries asked in this lookup, in order
    QList<QByteArray> m_answers; // the complete answer of each, in the same order

    platform::Winsock sckIPWhois;
    IpLookupState m_state;
    bool m_running = false;
    QByteArray IPAnswer;    // the current server's answer so far, after the LF rule
    QByteArray m_sentQuery; // the query line of this lookup, sent again on a redirect
};
