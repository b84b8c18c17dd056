#include "main/lookup/DomainLookup.h"

#include "main/common/HostName.h"
#include "main/common/IdnName.h"
#include "main/common/InCombo.h"
#include "main/common/SharedState.h"
#include "main/lookup/AnswerJudge.h"
#include "main/lookup/AnswerText.h"
#include "main/lookup/ExtensionTable.h"
#include "main/lookup/RegistrableName.h"
#include "main/status/StatusLog.h"
#include "platform/Prompter.h"

#include <QNetworkAccessManager>

using platform::Prompter;
using platform::Winsock;

namespace {

constexpr qsizetype kHistoryKeep = 20; // entries kept before the newest is inserted

bool isBlank(const QString &text) {
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

const QByteArray kInvalidAnswerText = DomainLookup::InvalidAnswerText();

} // namespace

QString LookupVerdict::Text() const {
    switch (verdict) {
    case AnswerVerdict::NotRegistered:
        return QStringLiteral("not registered");
    case AnswerVerdict::Registered:
        return QStringLiteral("registered");
    case AnswerVerdict::NoVerdict:
        break;
    }
    return QString();
}

DomainLookup::DomainLookup(const ExtensionTable &table, const ServerSettings &servers, SharedState &shared,
                           StatusLog &log, Prompter &prompter, std::function<void()> beep, QObject *parent)
    : QObject(parent), m_table(table), m_servers(servers), m_shared(shared), m_log(log), m_prompter(prompter),
      m_beep(std::move(beep)), m_network(new QNetworkAccessManager(this)), m_rdap(*m_network) {
    m_state.boxes.extensions = LookupChooserItems(table);

    connect(&sckWhois, &Winsock::Connected, this, &DomainLookup::sckWhois_Connect);
    connect(&sckWhois, &Winsock::DataArrival, this, &DomainLookup::sckWhois_DataArrival);
    connect(&sckWhois, &Winsock::Closed, this, &DomainLookup::sckWhois_Close);
    connect(&sckWhois, &Winsock::Error, this, &DomainLookup::sckWhois_Error);
    connect(&sckIntlWhois, &Winsock::Connected, this, &DomainLookup::sckIntlWhois_Connect);
    connect(&sckIntlWhois, &Winsock::DataArrival, this, &DomainLookup::sckIntlWhois_DataArrival);
    connect(&sckIntlWhois, &Winsock::Closed, this, &DomainLookup::sckIntlWhois_Close);
    connect(&sckIntlWhois, &Winsock::Error, this, &DomainLookup::sckIntlWhois_Error);

    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &DomainLookup::idleTimeout);
    connect(&m_rdap, &RdapDomainLookup::Done, this, &DomainLookup::rdapDone);
    connect(&m_rdap, &RdapDomainLookup::FollowingRegistrar, this, [this](const QUrl &url) {
        this->log(QStringLiteral("Following the registrar's RDAP link %1.").arg(url.toString()));
    });
}

DomainLookup::~DomainLookup() {
    m_idleTimer.stop();
    sckWhois.disconnect(this);
    sckIntlWhois.disconnect(this);
    m_rdap.disconnect(this);
    m_rdap.Abort();
}

void DomainLookup::Start(const LookupBoxes &query) {
    m_state.boxes = query;
    search();
}

void DomainLookup::Stop() {
    if (m_inProgress)
        stop();
}

// ---- Stop -------------------------------------------------------------------------

void DomainLookup::stop() {
    m_idleTimer.stop();
    sckWhois.Close();
    log(QStringLiteral("Stopped Whois search."));
    sckIntlWhois.Close();
    m_rdap.Abort();
    setBoxesEnabled(true);
    ReferralPhase = false;
    restorePointerUnlessBusy(true);
    giveFocus();
    endLookup(RunOutcome::Stopped);
    emit StateChanged();
}

// ---- Search -----------------------------------------------------------------------

void DomainLookup::search() {
    if (isBlank(m_state.boxes.name)) {
        m_prompter.Tell(QStringLiteral("You did not enter a domain to be searched."),
                        Prompter::Icon::Exclamation);
        return;
    }
    // Asked as the registry holds it: without "www." and the labels below the
    // registrable domain; the box shows what is asked.
    const QString withoutWww = WithAsciiFullStops(NameToAsk(m_state.boxes.name, m_table));
    // A name no host name can be, or an international name without an ASCII form, is
    // never sent; the boxes stay as typed.
    const QString full = FullNameOf(withoutWww, m_state.boxes.Chosen());
    if (const QueryName query = ToQueryName(full); !query.Ok()) {
        if (query.check.fault == NameFault::NoAsciiForm)
            log(NoAsciiFormLogLine(full, query.check));
        m_prompter.Tell(InvalidDomainNameMessage(query.check), Prompter::Icon::Information);
        return;
    }
    if (withoutWww != m_state.boxes.name) {
        m_state.boxes.name = withoutWww;
        ++m_state.serials.name;
    }
    const QString typed = LookupExtension(m_state.boxes.name, m_state.boxes.Chosen(), m_table);

    if (IsRegistryLabel(typed)) {
        const ServerChoice route = routeFor(FullNameOf(withoutWww, m_state.boxes.Chosen()));
        const QString rdapBase = m_options.rdapOnly ? route.rdapService : route.rdapBase;
        startAfresh();
        const LookupBoxes before = m_state.boxes;
        MoveRegistryExtension(m_state.boxes, typed);
        if (m_state.boxes.name != before.name)
            ++m_state.serials.name;
        if (m_state.boxes.chosen != before.chosen)
            ++m_state.serials.chosen;
        // One lookup at a time: a per-extension lookup still running ends here.
        sckIntlWhois.Close();
        m_rdap.Abort();
        if (sckWhois.State() != Winsock::sckClosed)
            sckWhois.Close();
        m_route = route;
        if (!rdapBase.isEmpty()) {
            startRdap(rdapBase);
            emit StateChanged();
            return;
        }
        m_fullName = queryLine(m_state.boxes.FullName());
        m_referral.Start(m_fullName);
        m_serversAsked = {m_route.host};
        m_answers = {ServerAnswer{m_route.host, {}, {}}};
        sckWhois.Connect(m_route.host, m_options.port);
        finishStart(Path::Registry);
    } else {
        startPerExtension(typed);
    }
    emit StateChanged();
}

void DomainLookup::startPerExtension(const QString &typed) {
    LookupBoxes boxes = m_state.boxes;
    const std::optional<QString> key = ResolvePerExtension(boxes, typed, m_table);
    const ServerChoice route = routeFor(FullNameOf(boxes.name, boxes.Chosen()));
    if (!key || !m_table.Contains(*key) || route.failed || route.noEntry) {
        // Nothing is closed or sent: a lookup still running goes on undisturbed.
        emit StateChanged();
        m_prompter.Tell(QStringLiteral("You have entered an invalid extension. The search will now end."),
                        Prompter::Icon::Information);
        return;
    }

    // An extension without a port-43 server, or any extension when UseRdap says
    // always, is asked of its RDAP service.
    const QString rdapBase = m_options.rdapOnly ? route.rdapService : route.rdapBase;
    const bool viaRdap = !rdapBase.isEmpty();
    if (m_options.rdapOnly && rdapBase.isEmpty()) {
        emit StateChanged();
        m_prompter.Tell(NoRdapMessage(), Prompter::Icon::Information);
        return;
    }
    if (!viaRdap && route.host.trimmed().isEmpty()) {
        emit StateChanged();
        m_prompter.Tell(
            route.rdapService.isEmpty()
                ? QStringLiteral(
                      "The extension has no WHOIS server and no RDAP service. The search will now end.")
                : QStringLiteral("The extension has no WHOIS server on port 43, and RDAP is switched off. "
                                 "The search will now end."),
            Prompter::Icon::Information);
        return;
    }

    if (sckIntlWhois.State() != Winsock::sckClosed) {
        sckIntlWhois.Close();
        log(QStringLiteral("Closed international TLD socket."));
    }
    // One lookup at a time: a registry lookup still running ends here.
    sckWhois.Close();
    m_rdap.Abort();
    startAfresh();

    if (boxes.name != m_state.boxes.name)
        ++m_state.serials.name;
    if (boxes.chosen != m_state.boxes.chosen)
        ++m_state.serials.chosen;
    m_state.boxes = boxes;

    // The answer is judged by the marker and rule of the entry whose server is asked,
    // kept now because the table may be replaced while the lookup runs.
    m_route = route;
    if (viaRdap) {
        startRdap(rdapBase);
        return;
    }
    const QString server = m_route.host;
    m_fullName = queryLine(m_state.boxes.FullName());
    m_serversAsked = {server};
    m_answers = {ServerAnswer{server, {}, {}}};
    sckIntlWhois.Connect(server, m_options.port);
    finishStart(Path::PerExtension);
}

// The name as it goes on the query line: its ASCII form, logged when it differs from
// the name as written (the boxes and the answer keep that).
QByteArray DomainLookup::queryLine(const QString &fullName) {
    const QueryName query = ToQueryName(fullName);
    if (!query.Ok()) // checked before the lookup started; sent as written would be wrong
        return fullName.toUtf8();
    if (const QString line = AsciiFormLogLine(fullName, query); !line.isEmpty())
        log(line);
    for (const QString &notice : query.notices)
        log(notice);
    return query.ascii.toLatin1();
}

// Every lookup starts in the registry phase with an empty answer. This waits until the
// lookup is sure to start, so that a rejected search leaves a running lookup intact.
void DomainLookup::startAfresh() {
    WhoisAnswer.clear();
    ReferralPhase = false;
    m_secondOpinion = false;
    m_unjudgedAnswer.clear();
    m_verdict = LookupVerdict();
    m_serversAsked.clear();
    m_answers.clear();
    m_referralHost.clear();
    m_registrarConnected = false;
    setRdapJson({});
}

QString DomainLookup::FirstServerFailure() const {
    for (const ServerAnswer &asked : m_answers)
        if (!asked.failure.isEmpty())
            return asked.failure;
    return QString();
}

// The route of the name as it goes on the query line (its ASCII form).
ServerChoice DomainLookup::routeFor(const QString &fullName) const {
    const QueryName query = ToQueryName(WithAsciiFullStops(fullName));
    return ChooseServer(m_table, m_servers, query.Ok() ? query.ascii : WithAsciiFullStops(fullName));
}

// ---- RDAP ---------------------------------------------------------------------------

void DomainLookup::startRdap(const QString &base) {
    m_fullName = queryLine(m_state.boxes.FullName());
    const QString name = QString::fromLatin1(m_fullName);
    m_answers = {ServerAnswer{base, {}, {}}};
    m_rdap.Start(base, name, true);
    log(QStringLiteral("Sent RDAP query %1.").arg(RdapDomainQuery(base, name).toString()));
    finishStart(Path::Rdap);
    // The RDAP request keeps a time limit of its own.
    m_idleTimer.stop();
}

void DomainLookup::rdapDone(const RdapOutcome &outcome) {
    if (m_path != Path::Rdap)
        return;
    m_lastRdap = outcome;
    QByteArray json = outcome.registryJson;
    if (!outcome.registrarJson.isEmpty())
        json += "\r\n\r\n" + outcome.registrarJson;
    setRdapJson(json);
    if (outcome.reach == RdapReply::Reach::Silent)
        log(QStringLiteral("Timed out on the RDAP query: %1").arg(outcome.reason));
    if (m_secondOpinion && outcome.verdict == RdapOutcome::Verdict::NoVerdict) {
        // Neither way gave a verdict: the WHOIS answer is shown with its notice, and
        // the RDAP service keeps its own entry with what it did.
        log(QStringLiteral("RDAP gave no verdict either: %1").arg(outcome.reason));
        m_answers.append(ServerAnswer{m_route.rdapFallback, outcome.registryJson,
                                      RdapNoVerdictNotice(m_route.rdapFallback, outcome.reason)});
        beginAnsweredClose(sckIntlWhois, QStringLiteral("Closed the RDAP query."), m_route.registry);
        showNoVerdict(m_unjudgedAnswer, NoVerdictReason(m_unjudgedAnswer));
        finishAnsweredClose();
        return;
    }
    if (outcome.verdict == RdapOutcome::Verdict::NoVerdict) {
        log(QStringLiteral("RDAP query ended without an answer about the name."));
        endWithMessage(sckIntlWhois,
                       QStringLiteral("The RDAP server gave no answer about the name. %1 The search "
                                      "has ended.")
                           .arg(outcome.reason));
        return;
    }
    // The registry's lookup minds a running IP lookup for the pointer, as its close does.
    beginAnsweredClose(sckIntlWhois, QStringLiteral("Closed the RDAP query."), m_route.registry);
    const bool free = outcome.verdict == RdapOutcome::Verdict::NotRegistered;
    setVerdict(free ? AnswerVerdict::NotRegistered : AnswerVerdict::Registered, LookupVerdict::Way::Rdap);
    const QByteArray shown = free ? NotRegisteredText().toLatin1() : outcome.ReadableText();
    // The RDAP service's answer as shown: in its own entry after the port-43 answer it
    // judged in place of, else in the entry of the lookup's only service.
    if (m_secondOpinion) {
        log(QStringLiteral("Verdict by RDAP: %1.").arg(m_verdict.Text()));
        m_answers.append(ServerAnswer{m_route.rdapFallback, shown, {}});
    } else if (!m_answers.isEmpty()) {
        m_answers.last().answer = shown;
    }
    setResult(shown);
    finishAnsweredClose();
}

void DomainLookup::setVerdict(AnswerVerdict verdict, LookupVerdict::Way way, const QString &reason) {
    m_verdict.verdict = verdict;
    m_verdict.way = way;
    m_verdict.reason = reason;
}

// A port-43 answer has been read whole: shown with its verdict, or, when it gives
// none and the extension has RDAP, handed to RDAP for a second opinion.
void DomainLookup::showWhoisVerdict(Winsock &socket, const QString &logLine, bool checkIPLookup) {
    if (!m_answers.isEmpty())
        m_answers.last().answer = WhoisAnswer;
    const AnswerVerdict verdict = JudgeAnswer(WhoisAnswer, m_route.marker, m_route.registeredRule);
    if (verdict == AnswerVerdict::NoVerdict && !m_route.rdapFallback.isEmpty()) {
        m_idleTimer.stop();
        socket.Close();
        log(logLine);
        log(QStringLiteral("No verdict from port 43 (%1); asking RDAP.").arg(NoVerdictReason(WhoisAnswer)));
        m_unjudgedAnswer = WhoisAnswer;
        m_secondOpinion = true;
        const QString name = QString::fromLatin1(m_fullName);
        m_rdap.Start(m_route.rdapFallback, name, true);
        log(QStringLiteral("Sent RDAP query %1.")
                .arg(RdapDomainQuery(m_route.rdapFallback, name).toString()));
        m_path = Path::Rdap;
        emit StateChanged();
        return;
    }
    beginAnsweredClose(socket, logLine, checkIPLookup);
    switch (verdict) {
    case AnswerVerdict::NotRegistered:
        setVerdict(verdict, LookupVerdict::Way::Port43);
        setResult(NotRegisteredText().toLatin1());
        break;
    case AnswerVerdict::Registered:
        setVerdict(verdict, LookupVerdict::Way::Port43);
        setResult(WhoisAnswer);
        break;
    case AnswerVerdict::NoVerdict:
        showNoVerdict(WhoisAnswer, NoVerdictReason(WhoisAnswer));
        break;
    }
    finishAnsweredClose();
}

// An answer without a verdict is shown under the notice; the log says why.
void DomainLookup::showNoVerdict(const QByteArray &answer, const QString &reason) {
    setVerdict(AnswerVerdict::NoVerdict, LookupVerdict::Way::None, reason);
    log(QStringLiteral("No verdict: %1").arg(reason));
    setResult(kInvalidAnswerText + answer);
}

void DomainLookup::setRdapJson(const QByteArray &json) {
    if (json == m_state.rdapJson)
        return;
    m_state.rdapJson = json;
    ++m_state.serials.rdapJson;
}

void DomainLookup::finishStart(Path path) {
    m_path = path;
    m_inProgress = true;
    m_watch.Begin(m_options.exchangeLimitMs);
    watchSilence();

    setResult({});
    setBoxesEnabled(false);
    m_shared.SetBusyPointer();

    // The name asked: the box and the chooser, or the box alone when it kept every label.
    const QString entry = m_state.boxes.FullName();
    QStringList &history = m_state.history;
    const qint16 found = In_Combo(history, entry, false);
    if (found >= 0)
        history.removeAt(found);
    if (history.size() > kHistoryKeep)
        history.removeAt(kHistoryKeep);
    history.insert(0, entry);
    ++m_state.serials.history;
}

// ---- Registry and registrar: sckWhois ----------------------------------------------

// A connection is logged once it is made, not when it is asked for.
void DomainLookup::sckWhois_Connect() {
    log((ReferralPhase ? QStringLiteral("Reconnected TLD socket to %1.")
                       : QStringLiteral("Connected TLD socket to %1."))
            .arg(sckWhois.RemoteHost()));
    if (ReferralPhase) {
        m_registrarConnected = true;
        watchSilence();
    }
    sckWhois.SendData(ReferralPhase ? m_fullName : QByteArray("=") + m_fullName);
    sckWhois.SendData("\r\n");
}

void DomainLookup::sckWhois_DataArrival() {
    const QByteArray piece = ExpandLineFeeds(sckWhois.GetData());
    if (ReferralPhase) {
        m_state.result.append(piece);
        ++m_state.serials.result;
    } else if (m_state.result.isEmpty()) {
        setResult("Looking up domain...");
    }
    WhoisAnswer.append(piece);
    if (answerTooLarge(sckWhois))
        return;
    watchSilence();

    // The registrar is asked once the registry's answer has ended, so that all of it
    // is kept.
    if (!ReferralPhase && m_referralHost.isEmpty()) {
        if (const std::optional<QString> host = m_referral.Feed(piece))
            m_referralHost = *host;
    }
    emit StateChanged();
}

// The registry's answer is complete: it is shown under its server's line, with the
// registrar's line below it, while the registrar is asked.
void DomainLookup::followReferral(const QString &host) {
    log(QStringLiteral("Found registrar's Whois server."));
    sckWhois.Close();
    log(QStringLiteral("Closed TLD socket."));
    m_answers.last().answer = WhoisAnswer;
    QByteArray shown = AnswerHeading(m_answers.last().server) + WhoisAnswer;
    if (!shown.endsWith('\n'))
        shown += "\r\n";
    shown += "\r\n" + AnswerHeading(host);
    setResult(shown);
    WhoisAnswer.clear();
    ReferralPhase = true;
    m_registrarConnected = false;
    m_answers.append(ServerAnswer{host, {}, {}});
    m_serversAsked.append(host);
    sckWhois.Connect(host, m_options.port);
    m_watch.Begin(m_options.exchangeLimitMs);
    watchSilence();
}

void DomainLookup::sckWhois_Close() {
    if (!ReferralPhase) {
        // The registry's last line has no line end until the answer ends.
        const std::optional<QString> host =
            m_referralHost.isEmpty() ? m_referral.Finish() : std::optional<QString>(m_referralHost);
        if (host) {
            followReferral(*host);
            emit StateChanged();
            return;
        }
        if (AnswerIsBlank(WhoisAnswer)) {
            log(QStringLiteral("Closed TLD socket."));
            endWithMessage(sckWhois, NoAnswerMessage());
            return;
        }
        // The registry's own answer, without a referral, is judged as any other.
        showWhoisVerdict(sckWhois, QStringLiteral("Closed TLD socket."), true);
        return;
    }
    if (AnswerIsBlank(WhoisAnswer)) {
        registrarFailed(QStringLiteral("closed the connection without an answer"));
        return;
    }
    m_answers.last().answer = WhoisAnswer;
    finishRegistrar();
}

// The registrar's exchange ended; the registry holds a record of the name, which is the
// verdict whatever the registrar said or did.
void DomainLookup::finishRegistrar() {
    beginAnsweredClose(sckWhois, QStringLiteral("Closed TLD socket."), true);
    setVerdict(AnswerVerdict::Registered, LookupVerdict::Way::Port43);
    finishAnsweredClose();
}

// The registrar gave no answer (or only the start of one): the registry's answer stays
// shown, and the notice under the registrar's line says what its server did.
void DomainLookup::registrarFailed(const QString &whatItDid) {
    ServerAnswer &registrar = m_answers.last();
    registrar.answer = WhoisAnswer;
    registrar.failure = RegistrarNotice(registrar.server, whatItDid);
    log(registrar.failure);
    QByteArray shown = m_state.result;
    if (!WhoisAnswer.isEmpty() && !shown.endsWith('\n'))
        shown += "\r\n";
    shown += registrar.failure.toUtf8() + "\r\n";
    setResult(shown);
    finishRegistrar();
}

void DomainLookup::sckWhois_Error(int, const QString &description) {
    if (ReferralPhase) {
        registrarFailed(QStringLiteral("failed (%1)").arg(description));
        return;
    }
    endWithMessage(sckWhois, QStringLiteral("The following Winsock error occurred: ") + description);
}

// ---- Per-extension server: sckIntlWhois ---------------------------------------------

void DomainLookup::sckIntlWhois_Connect() {
    log(QStringLiteral("Connected international TLD socket to %1.").arg(sckIntlWhois.RemoteHost()));
    sckIntlWhois.SendData(m_fullName);
    sckIntlWhois.SendData("\r\n");
}

void DomainLookup::sckIntlWhois_DataArrival() {
    WhoisAnswer.append(ExpandLineFeeds(sckIntlWhois.GetData()));
    if (answerTooLarge(sckIntlWhois))
        return;
    watchSilence();
}

void DomainLookup::sckIntlWhois_Close() {
    if (AnswerIsBlank(WhoisAnswer)) {
        log(QStringLiteral("Closed the International TLD socket."));
        endWithMessage(sckIntlWhois, NoAnswerMessage());
        return;
    }
    showWhoisVerdict(sckIntlWhois, QStringLiteral("Closed the International TLD socket."), false);
}

// The server closed the connection: the steps both paths take before and after
// showing the answer.
void DomainLookup::beginAnsweredClose(Winsock &socket, const QString &logLine, bool checkIPLookup) {
    m_idleTimer.stop();
    socket.Close();
    log(logLine);
    if (m_beep)
        m_beep();
    restorePointerUnlessBusy(checkIPLookup);
}

void DomainLookup::finishAnsweredClose() {
    WhoisAnswer.clear();
    ReferralPhase = false;
    setBoxesEnabled(true);
    giveFocus();
    endLookup(RunOutcome::Completed);
    emit StateChanged();
}

void DomainLookup::sckIntlWhois_Error(int, const QString &description) {
    endWithMessage(sckIntlWhois, QStringLiteral("The following Winsock error occurred: ") + description);
}

// ---- Limits and the error path ------------------------------------------------------

bool DomainLookup::answerTooLarge(Winsock &socket) {
    if (WhoisAnswer.size() <= m_options.maxAnswerBytes)
        return false;
    if (m_path == Path::Registry && ReferralPhase) {
        registrarFailed(QStringLiteral("sent more than %1 bytes; its answer was cut there")
                            .arg(m_options.maxAnswerBytes));
        return true;
    }
    endWithMessage(socket,
                   QStringLiteral("The server's answer is larger than %1 bytes. The search has ended.")
                       .arg(m_options.maxAnswerBytes));
    return true;
}

// The silence limit, bounded by what is left of the exchange's whole limit.
// A registrar that took the connection gets the shorter limit.
int DomainLookup::currentSilenceLimit() const {
    const int idle = m_options.idleTimeoutMs;
    if (ReferralPhase && m_registrarConnected && m_options.registrarSilenceMs > 0 &&
        (idle <= 0 || m_options.registrarSilenceMs < idle))
        return m_options.registrarSilenceMs;
    return idle;
}

void DomainLookup::watchSilence() {
    if (const int wait = m_watch.NextWait(currentSilenceLimit()); wait >= 0)
        m_idleTimer.start(wait);
}

void DomainLookup::idleTimeout() {
    if (m_path == Path::Rdap)
        return;
    Winsock &socket = m_path == Path::PerExtension ? sckIntlWhois : sckWhois;
    if (socket.State() == Winsock::sckClosed)
        return;
    const QString where = m_path == Path::PerExtension ? QStringLiteral("on the international TLD socket")
                                                       : QStringLiteral("on the TLD socket");
    if (m_path == Path::Registry && ReferralPhase) {
        log(m_watch.TimeoutLogLine(where, socket.RemoteHost(), currentSilenceLimit(),
                                   m_options.exchangeLimitMs));
        registrarFailed(m_registrarConnected ? QStringLiteral("stayed silent after taking the connection")
                                             : QStringLiteral("could not be reached (%1)")
                                                   .arg(Winsock::DescriptionOf(Winsock::sckTimedout)));
        return;
    }
    log(m_watch.TimeoutLogLine(where, socket.RemoteHost(), m_options.idleTimeoutMs,
                               m_options.exchangeLimitMs));
    if (m_path == Path::Registry && !m_referralHost.isEmpty()) {
        // The registry named the registrar but keeps the connection open: its answer
        // is taken as it stands.
        followReferral(m_referralHost);
        emit StateChanged();
        return;
    }
    endWithMessage(socket, QStringLiteral("The following Winsock error occurred: ") +
                               Winsock::DescriptionOf(Winsock::sckTimedout));
}

void DomainLookup::endWithMessage(Winsock &socket, const QString &message) {
    if (!m_answers.isEmpty() && m_answers.last().failure.isEmpty()) {
        m_answers.last().answer = WhoisAnswer;
        m_answers.last().failure = message;
    }
    m_idleTimer.stop();
    socket.Close();
    m_shared.RestorePointer();
    m_prompter.Tell(message, Prompter::Icon::Exclamation);
    ReferralPhase = false;
    setBoxesEnabled(true);
    endLookup(RunOutcome::Failed);
    emit StateChanged();
}

void DomainLookup::endLookup(RunOutcome outcome) {
    const bool wasRunning = m_inProgress;
    m_inProgress = false;
    m_path = Path::None;
    if (wasRunning)
        emit Finished(outcome);
}

// ---- State helpers ------------------------------------------------------------------

void DomainLookup::setResult(const QByteArray &text) {
    m_state.result = text;
    ++m_state.serials.result;
}

void DomainLookup::setBoxesEnabled(bool enabled) {
    m_state.boxesEnabled = enabled;
}

void DomainLookup::giveFocus() {
    ++m_state.serials.focus;
}

void DomainLookup::restorePointerUnlessBusy(bool checkIPLookup) {
    if (m_shared.ListBusy || (checkIPLookup && m_shared.IPLookupRunning))
        return;
    m_shared.RestorePointer();
}

void DomainLookup::log(const QString &text) {
    m_log.AddLogEntry(text);
}
