/*
 * Runs WHOIS exchanges one after another over a single socket. Start checks the query and
 * startLookup resets the state and connects; from there the socket's signals drive the work. A
 * connect sends the query, arriving data grows IPAnswer, and the server's close marks the answer
 * as complete. sckIPWhois_Close then goes to redirectTo, which connects again, or to showAnswer.
 * Socket errors, timeouts and oversized answers go to endWithMessage, and all endings pass through
 * finish.
 */
#include "main/iplookup/IpLookup.h"

#include "main/common/HostName.h"
#include "main/lookup/AnswerText.h"
#include "main/status/StatusLog.h"

namespace {


} // namespace

IpLookup::IpLookup(platform::Prompter &prompter, SharedState &shared, const ServerSettings &servers,
                   std::function<void()> beep, QObject *parent)
    : QObject(parent), m_prompter(prompter), m_shared(shared), m_servers(servers), m_beep(std::move(beep)) {
    connect(&sckIPWhois, &platform::Winsock::Connected, this, &IpLookup::sckIPWhois_Connect);
    connect(&sckIPWhois, &platform::Winsock::DataArrival, this, &IpLookup::sckIPWhois_DataArrival);
    connect(&sckIPWhois, &platform::Winsock::Closed, this, &IpLookup::sckIPWhois_Close);
    connect(&sckIPWhois, &platform::Winsock::Error, this, &IpLookup::sckIPWhois_Error);
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &IpLookup::idleTimeout);
}

IpLookup::~IpLookup() {
    // The socket is declared before m_state and IPAnswer and so is destroyed after them. Closing
    // it here happens while everything its handlers use still exists.
    sckIPWhois.Close();
}

void IpLookup::SetQuery(const QString &query) {
    m_state.query = query;
    ++m_state.serials.query;
    emit StateChanged();
}

QString IpLookup::ServerFor(int registry) const {
    switch (registry) {
    case int(Registry::Arin):
        return m_servers.ArinServer;
    case int(Registry::Apnic):
        return m_servers.ApnicServer;
    case int(Registry::Ripe):
        return m_servers.RipeServer;
    case int(Registry::Lacnic):
        return m_servers.LacnicServer;
    case int(Registry::Afrinic):
        return m_servers.AfrinicServer;
    default:
        return QString();
    }
}

QString IpLookup::PointerBackNotice(const QString &from, const QString &to) {
    return QStringLiteral("IP lookup: the answer of %1 points to %2, which was already asked; "
                          "the answer of %1 is shown.")
        .arg(from, to);
}

QByteArray IpLookup::RedirectNotice(Registry registry) {
    const QString name = ExtensionChoosers::Combo3Items().value(int(registry));
    return QByteArrayLiteral("IP resides on ") + name.toLatin1() +
           QByteArrayLiteral(" network, redirecting...");
}

// The pointer is text from the server. Passing both values to one arg call replaces them in a
// single pass, so a "%1" inside the pointer stays as it is.
QString IpLookup::RwhoisNotice(const QString &from, const QString &pointer) {
    return QStringLiteral("IP lookup: the answer of %1 points to %2, an RWhois server, which is not asked; "
                          "the answer of %1 is shown.")
        .arg(from, pointer);
}

bool IpLookup::acceptQuery() {
    if (TrimBlanks(m_state.query).isEmpty()) {
        m_prompter.Tell(BlankQueryMessage(), platform::Prompter::Icon::Exclamation);
        return false;
    }
    // A control character would end the query line early or send a second line.
    if (const NameCheck check = CheckQueryText(m_state.query); !check.Ok()) {
        m_prompter.Tell(InvalidQueryMessage(check), platform::Prompter::Icon::Information);
        return false;
    }
    return true;
}

void IpLookup::Start(const QString &query) {
    if (m_state.query != query)
        SetQuery(query);
    // A refused query leaves a running lookup alone: nothing has been reset yet, and a redirect of
    // that lookup sends m_sentQuery, not the new text in the state.
    if (!acceptQuery())
        return;
    setRegistry(int(Registry::Arin));
    startLookup();
}

void IpLookup::Stop() {
    if (!m_running)
        return;
    // Set before stopLookup, whose StateChanged then carries the chooser's change too.
    setRegistry(int(Registry::Arin)); // the chooser is back at the first registry
    stopLookup();
}

// The flags are cleared before the signal, so a slot of Finished already sees the phase Idle. A
// call while nothing runs emits nothing.
void IpLookup::finish(RunOutcome outcome) {
    const bool wasRunning = m_running;
    m_running = false;
    m_shared.IPLookupRunning = false;
    if (wasRunning)
        emit Finished(outcome);
}

void IpLookup::AddrscopeLookup(const QString &IP) {
    SetQuery(TrimBlanks(IP));
    if (m_selectTab)
        m_selectTab();
    // Start compares the state's query with itself here, so the query serial is not bumped a
    // second time.
    Start(m_state.query);
}

void IpLookup::stopLookup() {
    log(QStringLiteral("Stopped IP search."));
    m_silence.stop();
    // The partial answer is dropped, not added to m_answers. The result box keeps what it had:
    // nothing, or the last redirect notice.
    IPAnswer.clear();
    sckIPWhois.Close();
    setIdleInputs();
    m_shared.RestorePointer();
    finish(RunOutcome::Stopped);
    emit StateChanged();
}

void IpLookup::startLookup() {
    setResult(QByteArray());
    m_state.inputsEnabled = false;
    m_shared.SetBusyPointer();
    m_shared.IPLookupRunning = true;
    m_running = true;
    sckIPWhois.Close();
    // A lookup started in place of a running one (its tab shown again offers
    // "&Search") must not begin with the abandoned lookup's partial answer.
    IPAnswer.clear();
    AddToIpHistory(m_state.history, m_state.query);
    ++m_state.serials.history;
    m_sentQuery = m_state.query.toUtf8() + QByteArrayLiteral("\r\n");
    // This list bounds the chain of redirects. The redirect rules return four registries at most
    // besides ARIN, so a lookup makes no more than five exchanges.
    m_asked = {Registry(m_state.registry)};
    m_answers.clear();
    emit StateChanged();
    emit FocusRequested(Focus::SearchButton);
    // Last: a connect that fails at once reports through sckIPWhois_Error, which
    // ends the lookup; nothing may follow it here.
    watchSilence();
    m_watch.Begin(m_exchangeLimitMs);
    log(QStringLiteral("Connecting IP socket to %1.").arg(ServerFor(m_state.registry)));
    sckIPWhois.Connect(ServerFor(m_state.registry), m_port);
}

void IpLookup::sckIPWhois_Connect() {
    log(QStringLiteral("Connected IP socket to %1.").arg(ServerFor(m_state.registry)));
    // The query line goes out in one write (RFC 3912: the query, then CR LF).
    sckIPWhois.SendData(m_sentQuery);
    watchSilence();
}

void IpLookup::sckIPWhois_DataArrival(qint64) {
    IPAnswer.append(ExpandLineFeeds(sckIPWhois.GetData()));
    // The size is measured after the line feeds are expanded, and exactly 8388608 bytes still
    // pass. The return below keeps the silence timer from being started again for a lookup that
    // has ended.
    if (IPAnswer.size() > AnswerLimit) {
        endWithMessage(TooLargeMessage());
        return;
    }
    watchSilence();
}

void IpLookup::watchSilence() {
    // Starting the single-shot timer again replaces the wait in progress. A negative wait leaves
    // the timer as it is.
    if (const int wait = m_watch.NextWait(m_idleTimeoutMs); wait >= 0)
        m_silence.start(wait);
}

void IpLookup::idleTimeout() {
    if (!m_shared.IPLookupRunning)
        return;
    log(m_watch.TimeoutLogLine(QStringLiteral("on the IP socket"), ServerFor(m_state.registry),
                               m_idleTimeoutMs, m_exchangeLimitMs));
    endWithMessage(WinsockErrorMessage(platform::Winsock::DescriptionOf(platform::Winsock::sckTimedout)));
}

void IpLookup::sckIPWhois_Close() {
    m_silence.stop();
    sckIPWhois.Close();
    if (m_beep)
        m_beep();
    if (!m_shared.ListBusy)
        m_shared.RestorePointer();
    const RegistryHosts hosts{m_servers.ApnicServer, m_servers.RipeServer, m_servers.LacnicServer,
                              m_servers.AfrinicServer};
    // The rules compare this host with the configured server names to tell whose answer it is, so
    // it must still be the name given to Connect.
    const auto next = RedirectAfterAnswer(IPAnswer, sckIPWhois.RemoteHost(), hosts);
    log(QStringLiteral("Closed IP socket: %1 answered (%2 bytes).")
            .arg(ServerFor(m_state.registry))
            .arg(IPAnswer.size()));
    // Say ARIN points to APNIC and APNIC refers to RIPE, whose answer names APNIC's host. APNIC is
    // then in m_asked, so RIPE's answer is shown with the notice instead of starting a loop.
    if (next && !m_asked.contains(*next)) {
        redirectTo(*next);
        return;
    }
    const QStringList &names = m_state.registries;
    if (next)
        log(PointerBackNotice(names.value(m_state.registry), names.value(int(*next))));
    if (const std::optional<QString> rwhois = RwhoisReferral(IPAnswer); rwhois && !next)
        log(RwhoisNotice(names.value(m_state.registry), *rwhois));
    showAnswer();
}

// The lookup ends with the current server's answer in the result box.
void IpLookup::showAnswer() {
    // With this entry m_answers is as long as m_asked. After a stop or a failure it is one
    // shorter, as the last registry asked gave no complete answer.
    m_answers.append(IPAnswer);
    setResult(IPAnswer);
    IPAnswer.clear();
    setIdleInputs();
    m_shared.RestorePointer();
    finish(RunOutcome::Completed);
    emit StateChanged();
    emit FocusRequested(Focus::QueryBox);
}

void IpLookup::redirectTo(Registry registry) {
    const QStringList &names = m_state.registries;
    // Logged before setRegistry, while m_state.registry still names the registry that answered.
    log(QStringLiteral("Redirected IP search: the answer of %1 points to %2.")
            .arg(names.value(m_state.registry), names.value(int(registry))));
    setRegistry(int(registry));
    setResult(RedirectNotice(registry));
    m_answers.append(IPAnswer);
    IPAnswer.clear();
    m_asked.append(registry);
    emit StateChanged();
    watchSilence();
    // Last, as in startLookup: a connect that fails at once ends the lookup
    // through sckIPWhois_Error with its message, so the tab never stays busy.
    m_watch.Begin(m_exchangeLimitMs);
    log(QStringLiteral("Connecting IP socket to %1.").arg(ServerFor(int(registry))));
    sckIPWhois.Connect(ServerFor(int(registry)), m_port);
}

void IpLookup::sckIPWhois_Error(int, const QString &description) {
    endWithMessage(WinsockErrorMessage(description));
}

void IpLookup::endWithMessage(const QString &text) {
    log(QStringLiteral("IP search failed: %1").arg(text));
    // The timer is stopped before the message is shown, so a pending timeout cannot end the lookup
    // a second time while the message is up. Until finish runs, the phase stays Running.
    m_silence.stop();
    sckIPWhois.Close();
    m_shared.RestorePointer();
    m_prompter.Tell(text, platform::Prompter::Icon::Exclamation);
    setIdleInputs();
    IPAnswer.clear();
    finish(RunOutcome::Failed);
    emit StateChanged();
}

void IpLookup::log(const QString &line) {
    if (m_log)
        m_log->AddLogEntry(line);
}

void IpLookup::setRegistry(int registry) {
    m_state.registry = registry;
    // The serial moves even when the value stays the same, so a view sets its chooser again
    // although the window has changed it meanwhile.
    ++m_state.serials.registry;
}

void IpLookup::setResult(const QByteArray &result) {
    m_state.result = result;
    ++m_state.serials.result;
}

void IpLookup::setIdleInputs() {
    // No serial covers this flag; a view has to read it when StateChanged arrives.
    m_state.inputsEnabled = true;
}
