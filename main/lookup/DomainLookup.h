#pragma once

#include "main/batch/DomainNames.h"
#include "main/common/EnginePhase.h"
#include "main/common/ExchangeWatch.h"
#include "main/common/ServerSettings.h"
#include "main/lookup/AnswerJudge.h"
#include "main/lookup/LookupInput.h"
#include "main/lookup/ReferralScanner.h"
#include "main/lookup/VerdictWay.h"
#include "main/rdap/RdapDomainLookup.h"
#include "platform/Winsock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QNetworkAccessManager;

class ExtensionTable;
class StatusLog;
struct SharedState;
namespace platform {
class Prompter;
}

// What the Whois Lookup tab shows, as the lookup engine reads and writes it. A binding
// copies its widgets into the input fields before calling a handler and writes back
// what the engine changed, which the serials tell.
struct DomainLookupState {
    LookupBoxes boxes;        // txtIn's text, Combo2's items and choice
    QStringList history;      // txtIn's list, newest first
    QByteArray result;        // txtResult: answer bytes with their CR LF line ends
    bool boxesEnabled = true; // txtIn and Combo2
    // The raw JSON of the last RDAP answer (the registry's, then the registrar's
    // when one was asked), shown in place of the readable text on request; empty
    // after a WHOIS answer.
    QByteArray rdapJson;

    // Each is bumped when the engine changes that part itself; the focus serial
    // when it gives the focus to txtIn.
    struct Serials {
        quint64 name = 0, chosen = 0, history = 0, result = 0, focus = 0, rdapJson = 0;
    } serials;
};

// How a lookup ended for the name, and which way the verdict came.
struct LookupVerdict {
    using Way = VerdictWay;
    AnswerVerdict verdict = AnswerVerdict::NoVerdict;
    Way way = Way::None;
    QString reason; // for NoVerdict: why

    // "not registered", "registered", or empty for no verdict.
    QString Text() const;
    // "port 43", "RDAP", or empty.
    QString WayText() const { return VerdictWayText(way); }
};

// One server a lookup asked: what it sent back and, when it gave no answer, what it
// did instead.
struct ServerAnswer {
    QString server;
    QByteArray answer; // as received, line ends expanded
    QString failure;   // empty: the server answered and closed; else a sentence saying what it did
};

// The single-domain lookup. Where a name is asked and how its answer is read comes
// from the one route (ChooseServer). com and net names are asked of the registry's
// server for the exact name ("=" and the name); the registrar's WHOIS server named in
// its answer is asked for the plain name once the registry's answer has ended, and
// both answers are shown, each under a line naming its server. The registry's
// answer is kept whatever the registrar does: one that refuses, fails, closes
// without a byte or stays silent leaves it shown with a notice, and the verdict
// stays the registry's. Every other
// extension is asked of the server its table entry names. An answer reads "not
// registered" by the no-match marker and registered by the registered rule; any
// other answer (none at all, a refusal, a wording no rule knows, one cut by a reset,
// the size limit or the silence limit) is no verdict and is shown with a notice,
// after a second opinion from the extension's RDAP service where it has one and
// UseRdap is not 0. One lookup runs at a time; a new one takes the place of a
// running one. An extension that the UseRdap setting sends to RDAP is asked of its
// RDAP service instead: the answer is shown as "Field: value" lines, the registrar's
// own RDAP record that the registry links to is asked once more, and a 404 reads as
// not registered.
class DomainLookup final : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 port = ServerSettings::WhoisPort; // tests outside a network namespace use another
        // An answer larger than this ends the lookup with a message.
        qsizetype maxAnswerBytes = 4 * 1024 * 1024;
        // A server silent this long (connecting or answering) ends the lookup with the
        // socket error message for a timed-out connection; 0 waits for ever.
        int idleTimeoutMs = 60000;
        // A registrar's server that has taken the connection and stays silent this
        // long is given up: the registry's answer is already at hand.
        int registrarSilenceMs = 15000;
        // No exchange lasts longer than this, however slowly its server drips; 0: no limit.
        int exchangeLimitMs = ExchangeWatch::DefaultWholeMs;
        // Time and size limits of each RDAP request.
        RdapClient::Options rdap = {};
        // Only RDAP: an extension without an RDAP service ends the search with a
        // message instead of being asked on port 43 (tarnlook-cli whois --rdap).
        bool rdapOnly = false;
    };

    // The table is read on every search and may be reloaded in place between events.
    // beep sounds the system beep at the end of a lookup (may be empty).
    DomainLookup(const ExtensionTable &table, const ServerSettings &servers, SharedState &shared,
                 StatusLog &log, platform::Prompter &prompter, std::function<void()> beep,
                 QObject *parent = nullptr);
    ~DomainLookup() override;

    void SetOptions(const Options &options) {
        m_options = options;
        m_rdap.SetOptions(options.rdap);
    }
    const Options &GetOptions() const { return m_options; }

    DomainLookupState &State() { return m_state; }
    const DomainLookupState &State() const { return m_state; }

    // Starts a lookup of the name and extension in the boxes, in place of a running one.
    void Start(const LookupBoxes &query);
    // Stops the running lookup; nothing when none runs.
    void Stop();
    EnginePhase Phase() const { return m_inProgress ? EnginePhase::Running : EnginePhase::Idle; }

    bool LookupInProgress() const { return m_inProgress; }
    // The last RDAP lookup's outcome, with the answers' bodies as received.
    const RdapOutcome &LastRdapOutcome() const { return m_lastRdap; }
    // The verdict of the last lookup that ended with an answer; no verdict after a
    // message or Stop. Reset when a lookup starts.
    const LookupVerdict &Verdict() const { return m_verdict; }

    // The servers the last lookup connected to, in order (registry, then registrar),
    // and the name it sent (the ASCII form). Kept until the next lookup starts.
    const QStringList &ServersAsked() const { return m_serversAsked; }
    QString QuerySent() const { return QString::fromLatin1(m_fullName); }
    // What each server asked sent back, in the order asked (an RDAP service by its
    // base address, its answer as shown); kept until the next lookup starts.
    const QList<ServerAnswer> &Answers() const { return m_answers; }
    // The first server that gave no answer: what it did, or empty when none failed.
    QString FirstServerFailure() const;

    // The line that names the server whose answer follows, when a lookup shows the
    // answers of two servers.
    static QByteArray AnswerHeading(const QString &server) { return "# " + server.toLatin1() + "\r\n\r\n"; }
    // The notice shown in place of (or after) a registrar's answer that did not come.
    static QString RegistrarNotice(const QString &server, const QString &whatItDid) {
        return QStringLiteral("The registrar's server %1 %2. The registry's answer above stands.")
            .arg(server, whatItDid);
    }

    // What the RDAP service asked for a second opinion did when it gave no verdict
    // either; reason is a sentence.
    static QString RdapNoVerdictNotice(const QString &base, const QString &reason) {
        return QStringLiteral("The RDAP service %1 gave no verdict either: %2").arg(base, reason);
    }

    static QString NotRegisteredText() { return QStringLiteral("The domain is not registered."); }
    // Shown before an answer without a verdict: a refusal, or a wording that neither
    // the marker nor the registered rule reads.
    static QByteArray InvalidAnswerText() {
        return "Error searching domain. Whois information is invalid. Here is what the server did "
               "return:\r\n";
    }
    static QString NoRdapMessage() {
        return QStringLiteral(
            "The extension has no RDAP service in the extension table. The search will now end.");
    }
    // A server that closed the connection without a byte (or only blank lines)
    // gave no answer to judge.
    static QString NoAnswerMessage() {
        return QStringLiteral("The server closed the connection without an answer. The search has ended.");
    }

signals:
    void StateChanged();
    // A lookup ended: its close (Completed), its error (Failed), or Stop (Stopped).
    void Finished(RunOutcome outcome);

private:
    enum class Path { None, Registry, PerExtension, Rdap };

    void search();
    void stop();
    void startPerExtension(const QString &typed);
    void startAfresh();
    void finishStart(Path path);

    void sckWhois_Connect();
    void sckWhois_DataArrival();
    void sckWhois_Close();
    void sckWhois_Error(int number, const QString &description);
    void sckIntlWhois_Connect();
    void sckIntlWhois_DataArrival();
    void sckIntlWhois_Close();
    void sckIntlWhois_Error(int number, const QString &description);

    void startRdap(const QString &base);
    void rdapDone(const RdapOutcome &outcome);
    void showWhoisVerdict(platform::Winsock &socket, const QString &logLine, bool checkIPLookup);
    void showNoVerdict(const QByteArray &answer, const QString &reason);
    void setVerdict(AnswerVerdict verdict, LookupVerdict::Way way, const QString &reason = QString());
    void setRdapJson(const QByteArray &json);
    void followReferral(const QString &host);
    void registrarFailed(const QString &whatItDid);
    void finishRegistrar();
    bool answerTooLarge(platform::Winsock &socket);
    void idleTimeout();
    void watchSilence();
    int currentSilenceLimit() const;
    void endWithMessage(platform::Winsock &socket, const QString &message);
    void endLookup(RunOutcome outcome);
    void beginAnsweredClose(platform::Winsock &socket, const QString &logLine, bool checkIPLookup);
    ServerChoice routeFor(const QString &fullName) const;
    void finishAnsweredClose();

    void setResult(const QByteArray &text);
    void setBoxesEnabled(bool enabled);
    void giveFocus();
    void restorePointerUnlessBusy(bool checkIPLookup);
    void log(const QString &text);
    QByteArray queryLine(const QString &fullName);

    const ExtensionTable &m_table;
    const ServerSettings &m_servers;
    SharedState &m_shared;
    StatusLog &m_log;
    platform::Prompter &m_prompter;
    std::function<void()> m_beep;
    Options m_options;

    DomainLookupState m_state;
    platform::Winsock sckWhois;
    platform::Winsock sckIntlWhois;
    QTimer m_idleTimer;
    ExchangeWatch m_watch;
    QNetworkAccessManager *m_network = nullptr;
    RdapDomainLookup m_rdap;
    RdapOutcome m_lastRdap;

    QByteArray WhoisAnswer; // the answer of the server being asked
    QList<ServerAnswer> m_answers;
    QString m_referralHost; // the registrar's server, found in the registry's answer
    bool m_registrarConnected = false;
    bool ReferralPhase = false; // asking the registrar's server
    ReferralScanner m_referral;
    Path m_path = Path::None;
    QByteArray m_fullName; // the name asked for, fixed when the lookup starts
    QStringList m_serversAsked;
    ServerChoice m_route; // where the running lookup asks and how its answer is read
    // The WHOIS answer that gave no verdict while RDAP is asked for a second opinion.
    QByteArray m_unjudgedAnswer;
    bool m_secondOpinion = false;
    LookupVerdict m_verdict;
    bool m_inProgress = false;
};
