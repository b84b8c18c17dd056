/*
 * Runs a search over the rows of the list through a fixed set of slots, each with a port-43
 * socket, an RDAP lookup and two timers. queueRow picks a row's server and hands it to the
 * scheduler, pump gives free slots the rows the scheduler allows, and dispatch starts the
 * exchange. Socket, timer and RDAP events lead to finishExchange, which records the outcome,
 * settles the row or holds it back, and pumps again until nothing is left. Positions here count
 * from 1 and the model's rows from 0; a slot with row 0 is free. m_running, m_ending and the
 * shared ListBusy decide which events still count.
 */
#include "main/batch/BatchSearch.h"

#include "main/batch/DomainSearch.h"
#include "main/batch/ListErrors.h"
#include "main/batch/ThrottleWait.h"
#include "main/common/HostName.h"
#include "main/common/IdnName.h"
#include "main/common/ServerSettings.h"
#include "main/common/SharedState.h"
#include "main/lookup/ExtensionTable.h"
#include "main/rdap/RdapDomainLookup.h"
#include "main/status/GeneralError.h"
#include "main/status/StatusLog.h"
#include "platform/HostResolver.h"
#include "platform/Prompter.h"
#include "platform/Winsock.h"

#include <QNetworkAccessManager>
#include <QTime>

#include <algorithm>

namespace {

// How many bytes of each answer are kept to read a refusal's named wait from.
constexpr qsizetype kAnswerStartBytes = 4096;

// Marks a scheduler server name as an RDAP base address, so that both kinds of server share one
// set of queues and pauses. dispatch and displayServer test for it and cut it off again.
const QString kRdapPrefix = QStringLiteral("rdap ");

using Outcome = BatchScheduler::Outcome;
using Clock = BatchScheduler::Clock;

// Prints no needless decimals: 1500 gives "1.5" and 30000 gives "30".
QString seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0);
}

// "whois.denic.de" or "RDAP https://rdap.example/"
QString rdapServerName(const QString &base) {
    return kRdapPrefix + base;
}

} // namespace

// Each handler captures the slot's index and looks the slot up when it runs. The sockets share one
// resolver, and the scheduler made here only stands in until start builds one with the options'
// limits.
BatchSearch::BatchSearch(DomainSearch &search, std::function<void()> addTypedName)
    : m_search(search), m_addTypedName(std::move(addTypedName)),
      m_hosts(std::make_shared<platform::HostResolver>()),
      m_scheduler(std::make_unique<BatchScheduler>()) {
    m_network = new QNetworkAccessManager(this);
    for (int i = 0; i < kSockets; ++i) {
        Slot &slot = m_slots[size_t(i)];
        slot.socket = new platform::Winsock(this);
        slot.socket->ShareResolver(m_hosts);
        connect(slot.socket, &platform::Winsock::Connected, this, [this, i] { Winsock1_Connect(i); });
        connect(slot.socket, &platform::Winsock::DataArrival, this, [this, i] { Winsock1_DataArrival(i); });
        connect(slot.socket, &platform::Winsock::Closed, this, [this, i] { Winsock1_Close(i); });
        connect(slot.socket, &platform::Winsock::Error, this,
                [this, i](int number, const QString &description) { Winsock1_Error(i, number, description); });
        // Restarted by watchSilence at the connect request, at the connection and at each piece of
        // data, so it measures the gap between events and not the length of the exchange.
        slot.silence.setSingleShot(true);
        connect(&slot.silence, &QTimer::timeout, this, [this, i] {
            guarded(QStringLiteral("Winsock1_Timeout()"), [&] {
                // Logged before the exchange is finished: finishExchange sets the slot's row to 0,
                // and logTimeout writes nothing for a free slot.
                logTimeout(
                    i, QStringLiteral("sent nothing for %1 seconds.").arg(seconds(m_options.idleTimeoutMs)));
                finishExchange(i, Outcome::Failed,
                               RowResult::Error(QStringLiteral("The server sent nothing for %1 seconds.")
                                                    .arg(seconds(m_options.idleTimeoutMs))));
            });
        });
        // Started once per exchange and not extended by data, so a server that keeps sending a few
        // bytes, and so keeps the silence timer from firing, still ends.
        slot.overall.setSingleShot(true);
        connect(&slot.overall, &QTimer::timeout, this, [this, i] {
            guarded(QStringLiteral("Winsock1_Timeout()"), [&] {
                logTimeout(i, QStringLiteral("did not finish its answer in %1 seconds.")
                                  .arg(seconds(m_options.exchangeLimitMs)));
                finishExchange(i, Outcome::Failed,
                               RowResult::Error(QStringLiteral("The server did not finish its answer in %1 seconds.")
                                                    .arg(seconds(m_options.exchangeLimitMs))));
            });
        });
        slot.rdap = new RdapDomainLookup(*m_network, this);
        connect(slot.rdap, &RdapDomainLookup::Done, this,
                [this, i](const RdapOutcome &outcome) { rdapDone(i, outcome); });
    }
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, [this] { guarded(QStringLiteral("Winsock1_Close()"), [&] { wakeUp(); }); });
}

BatchSearch::~BatchSearch() = default;

// The RDAP options reach the lookups at once and the timeouts apply when a timer is next started,
// but the limits are read only by start, so a running search keeps its scheduler's limits.
void BatchSearch::SetOptions(const Options &options) {
    m_options = options;
    for (Slot &slot : m_slots)
        slot.rdap->SetOptions(options.rdap);
}

// Runs the work of an event handler and reports a standard exception as a program error, because
// an exception must not travel through Qt's event loop. Listeners are notified after a failure
// too, since the work may have changed some state before it threw.
void BatchSearch::guarded(const QString &procName, const std::function<void()> &work) {
    try {
        work();
    } catch (const std::exception &failure) {
        m_search.Services().errors.GeneralError(ProgramErrorFrom(failure), procName, QString());
    }
    m_search.NotifyChanged();
}

void BatchSearch::StartOrStop() {
    if (m_running)
        stop();
    else
        start();
}

void BatchSearch::StartSearch() {
    if (!m_running)
        start();
}

void BatchSearch::StopSearch() {
    if (m_running)
        stop();
}

void BatchSearch::start() {
    const DomainSearchServices &services = m_search.Services();
    DomainSearchState &state = m_search.State();
    SearchListModel &model = m_search.Model();

    // A blank name box holds no domain: asking would only lead back here.
    if (!TrimBlanks(state.nameText).isEmpty() &&
        services.prompter.Ask(
            QStringLiteral("There is a domain in the Add Domain text box. Would you like to "
                           "add this to your search?"),
            platform::Prompter::Icon::Question, platform::Prompter::Buttons::YesNo,
            platform::Prompter::Answer::Yes) == platform::Prompter::Answer::Yes)
        m_addTypedName();
    // Checked after the question above, because adding the typed name may be what fills an empty
    // list.
    if (model.Count() == 0)
        return;

    services.shared.SetBusyPointer();
    m_hosts->Forget();
    m_pacing.Reset();
    // A new scheduler forgets the queues, pauses and given-up servers of the last run. The route
    // tables are cleared with it, as their entries describe rows queued in that run.
    m_scheduler = std::make_unique<BatchScheduler>(m_options.limits);
    m_routeTable.clear();
    m_routeIndex.clear();
    m_rowRoute.clear();
    m_nextRow = 1;
    m_running = true;
    m_judged = 0;
    m_toJudge = 0;
    services.log.AddLogEntry(QStringLiteral("Domain search started."));

    while (m_nextRow <= model.Count() && model.Row(m_nextRow - 1).Searched())
        ++m_nextRow;
    // Every row already has a verdict, so the run ends before anything is queued. It is still
    // reported as Completed to those who wait for RunFinished.
    if (m_nextRow > model.Count()) {
        services.shared.ListBusy = false;
        state.setHideSelection(true);
        services.log.AddLogEntry(QStringLiteral("Domain search stopped."));
        services.shared.RestorePointer();
        if (services.beep)
            services.beep();
        m_running = false;
        m_search.NotifyChanged();
        emit m_search.RunFinished(RunOutcome::Completed);
        return;
    }

    // The first row not searched and the four after it are searched, whether they
    // were searched before or not; after them, every row not searched yet.
    const qint32 first = m_nextRow;
    // m_scanned is the last position looked at. With five slots and the first unsearched row at 3,
    // the loop queues 3 to 7 and queueNewRows goes on from 8; in a list of 5 rows it stops at 5.
    m_scanned = std::min(model.Count(), first + kSockets - 1);
    for (qint32 position = first; position <= m_scanned && m_running; ++position)
        queueRow(position);
    if (!m_running)
        return; // the table could not place a row: the run was stopped
    queueNewRows();
    if (!m_running)
        return;
    // Must be set before pump starts an exchange: finishExchange and the close, error and RDAP
    // handlers drop their events while it is false.
    services.shared.ListBusy = true;
    state.setHideSelection(true);
    pump();
    m_search.NotifyChanged();
}

// Queues a row at its server, or settles it at once when it cannot be asked.
void BatchSearch::queueRow(qint32 position) {
    const DomainSearchServices &services = m_search.Services();
    // Counted before the row can be settled below, since writeResult does not let the judged count
    // pass this one.
    ++m_toJudge;
    const QString name = m_search.Model().Row(position - 1).text;
    if (!ToQueryName(name).Ok()) {
        markInvalid(position);
        return;
    }
    Route route;
    route.choice = ChooseServer(services.table, services.servers, WithAsciiFullStops(name));
    const ServerChoice &choice = route.choice;
    // The order of these checks matters: a failed choice ends the whole run, while the two after
    // it settle only this row and leave the run going.
    if (choice.failed) {
        serverChoiceFailed(position);
        return;
    }
    if (choice.noEntry && choice.host.isEmpty()) {
        // The fallback entry has no port-43 server to send the ignored query to.
        writeResult(position, RowResult::Invalid(RowResult::NoEntryReason(name)));
        return;
    }
    if (!choice.unreachable.isEmpty()) {
        writeResult(position, RowResult::Error(choice.unreachable));
        return;
    }
    // A row without a table entry but with a host is still asked; judgeAnswer then marks it
    // invalid whatever the server says.
    route.noEntry = choice.noEntry;
    // A row whose own way is RDAP gets no second server. A port-43 row gets the RDAP fallback as
    // its second, but only when the table has an entry for it.
    if (!choice.rdapBase.isEmpty()) {
        route.server = rdapServerName(choice.rdapBase);
    } else {
        route.server = choice.host;
        if (!choice.noEntry && !choice.rdapFallback.isEmpty())
            route.second = rdapServerName(choice.rdapFallback);
    }
    m_scheduler->Add(position, route.server, route.second);
    // Rows with the same server and reading rules share one Route, so a long list stores an index
    // per row and not a copy of the texts. The zero character between the parts keeps "ab" + "c"
    // apart from "a" + "bc".
    const QString key = QStringList{route.server, route.second, choice.host, choice.marker, choice.registeredRule,
                                    choice.extension, route.noEntry ? QStringLiteral("1") : QString()}
                            .join(QChar(0));
    auto found = m_routeIndex.constFind(key);
    if (found == m_routeIndex.cend()) {
        // The size before the push is the index the new route will get. The route is moved away on
        // the next line, so nothing after that may read it.
        found = m_routeIndex.insert(key, int(m_routeTable.size()));
        m_routeTable.push_back(std::move(route));
    }
    // Positions that were settled without being queued keep -1, which resetSlots uses to pass over
    // them.
    if (size_t(position) >= m_rowRoute.size())
        m_rowRoute.resize(size_t(position) + 1, -1);
    m_rowRoute[size_t(position)] = *found;
}

// Rows added since the last look (an import during the run) join the run.
void BatchSearch::queueNewRows() {
    SearchListModel &model = m_search.Model();
    // m_running is tested on each turn because queueRow can stop the run when the table cannot
    // place a name. m_scanned moves on first, so a row is looked at once per run.
    while (m_running && m_scanned < model.Count()) {
        ++m_scanned;
        if (!model.Row(m_scanned - 1).Searched())
            queueRow(m_scanned);
    }
}

// Hands queued rows to free slots, lowest slot first, while the scheduler allows;
// ends the run when nothing is queued or in flight.
void BatchSearch::pump() {
    // m_ending is set while a closing message is open; events that arrive then must not start new
    // exchanges.
    if (!m_running || m_ending)
        return;
    queueNewRows();
    if (!m_running)
        return;
    const auto now = Clock::now();
    for (int i = 0; i < kSockets; ++i) {
        if (m_slots[size_t(i)].row != 0)
            continue;
        // One refusal ends the loop: the scheduler's answer depends on its own state and on `now`,
        // not on the slot, so the later slots would get none either.
        const std::optional<BatchScheduler::Ask> ask = m_scheduler->Next(now);
        if (!ask)
            break;
        dispatch(i, *ask);
    }
    qint16 busy = 0;
    for (const Slot &slot : m_slots)
        busy += slot.row != 0 ? 1 : 0;
    // Both conditions are needed. With no busy slot, rows may still be queued behind a paused
    // server, and then the wake timer below carries the run on.
    if (busy == 0 && m_scheduler->Done()) {
        SockActive(0);
        complete();
        return;
    }
    m_activeSockets = busy;
    if (const auto wake = m_scheduler->NextWake()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*wake - now);
        // The timer takes an int of milliseconds, and the cap of one day, 86,400,000, fits. After
        // a longer pause the timer merely fires early, and pump sets it again.
        m_wake.start(int(std::clamp<qint64>(wait.count(), 0, 24 * 3600 * 1000)));
    } else {
        m_wake.stop();
    }
}

void BatchSearch::wakeUp() {
    if (!m_running || m_ending)
        return;
    // Resumed returns each ended pause once, so the log gets one line per pause however often the
    // timer fires.
    for (const QString &server : m_scheduler->Resumed(Clock::now()))
        m_search.Services().log.AddLogEntry(QStringLiteral("Resuming queries to %1.").arg(displayServer(server)));
    pump();
}

QString BatchSearch::displayServer(const QString &server) const {
    return server.startsWith(kRdapPrefix) ? QStringLiteral("RDAP ") + server.mid(kRdapPrefix.size()) : server;
}

// Settles a name that cannot be asked. It never reaches the scheduler, so it takes no slot and no
// try.
void BatchSearch::markInvalid(qint32 position) {
    const QString name = m_search.Model().Row(position - 1).text;
    // An international name IDNA refuses says why in the log; the row shows the name.
    if (const QueryName query = ToQueryName(name); query.check.fault == NameFault::NoAsciiForm)
        m_search.Services().log.AddLogEntry(NoAsciiFormLogLine(name, query.check));
    writeResult(position, RowResult::Invalid(RowResult::NotADomainNameReason(ToQueryName(name).check)));
}

void BatchSearch::dispatch(int index, const BatchScheduler::Ask &ask) {
    const DomainSearchServices &services = m_search.Services();
    Slot &slot = m_slots[size_t(index)];
    const Route &route = routeOf(ask.row);
    const QString name = m_search.Model().Row(ask.row - 1).text;
    // The slot is filled in before the lookup or socket starts, because the handlers ignore events
    // of a slot whose row is 0 and judge an answer by what is stored here.
    slot.row = ask.row;
    slot.server = ask.server;
    slot.viaRdap = ask.server.startsWith(kRdapPrefix);
    slot.answerStart.clear();
    ++slot.ticket;
    // A retried row can lie before rows already asked; the maximum keeps the position from going
    // back.
    m_nextRow = std::max(m_nextRow, ask.row);
    m_search.Model().SetWaiting(ask.row - 1, QString());
    // Runs from before the connect, so connecting counts towards the limit. Zero or less turns the
    // limit off, and it covers RDAP exchanges as well.
    if (m_options.exchangeLimitMs > 0)
        slot.overall.start(m_options.exchangeLimitMs);

    const QueryName query = ToQueryName(name);
    const auto logAsciiForm = [&] {
        if (const QString line = AsciiFormLogLine(name, query); !line.isEmpty())
            services.log.AddLogEntry(line);
        for (const QString &notice : query.notices)
            services.log.AddLogEntry(notice);
    };
    // An RDAP exchange does not use the slot's silence timer; that one is tied to the socket's
    // events.
    if (slot.viaRdap) {
        const QString base = ask.server.mid(kRdapPrefix.size());
        // RDAP is asked by the ASCII form too.
        const QString asked = query.Ok() ? query.ascii : name;
        slot.rdap->Start(base, asked, false);
        services.log.AddLogEntry(QStringLiteral("Sent RDAP query %1 on socket %2.")
                                     .arg(RdapDomainQuery(base, asked).toString())
                                     .arg(index));
        logAsciiForm();
        return;
    }
    // The markers must be in place before data arrives, since Winsock1_DataArrival feeds each
    // piece straight to the scan.
    slot.scan.Reset(route.choice.marker, route.choice.registeredRule);
    slot.socket->Connect(route.choice.host, ServerSettings::WhoisPort);
    watchSilence(index);
    logAsciiForm();
}

// Ends the run over one extension the table cannot place. m_ending holds off pump and the socket
// and RDAP events while the message is open; it is cleared before stop, whose m_running = false
// then tells the queueing loops to leave.
void BatchSearch::serverChoiceFailed(qint32 position) {
    const QString label = LastLabel(m_search.Model().Row(position - 1).text).value_or(QString());
    m_ending = true;
    m_search.NotifyChanged();
    m_search.Services().prompter.Tell(QStringLiteral("You have entered an invalid extension (") +
                                          TrimBlanks(label) + QStringLiteral("). The search will now end."),
                                      platform::Prompter::Icon::Information);
    m_ending = false;
    stop();
}

void BatchSearch::logTimeout(int index, const QString &what) {
    const Slot &slot = m_slots[size_t(index)];
    if (slot.row == 0)
        return;
    m_search.Services().log.AddLogEntry(
        QStringLiteral("Timed out on socket %1: %2 %3").arg(index).arg(displayServer(slot.server), what));
}

void BatchSearch::watchSilence(int index) {
    if (m_options.idleTimeoutMs > 0)
        m_slots[size_t(index)].silence.start(m_options.idleTimeoutMs);
}

// Empties every slot without telling the scheduler, whose in-flight count is then stale. That is
// only right when the run is ending, because start builds a new scheduler.
void BatchSearch::resetSlots() {
    for (Slot &slot : m_slots) {
        slot.silence.stop();
        slot.overall.stop();
        ++slot.ticket;
        slot.rdap->Abort();
        slot.socket->Close();
        slot.scan.Reset(QString());
        slot.row = 0;
    }
    m_wake.stop();
    m_activeSockets = 0;
    // Rows held back for a paused server wait no more.
    SearchListModel &model = m_search.Model();
    // Only rows queued in this run can hold a waiting note from it. The list may have become
    // shorter than the route table, so both ends are checked.
    for (qint32 position = 1; position < qint32(m_rowRoute.size()) && position <= model.Count(); ++position)
        if (m_rowRoute[size_t(position)] >= 0 && !model.Row(position - 1).waiting.isEmpty())
            model.SetWaiting(position - 1, QString());
}

void BatchSearch::endRun(bool hideSelection, RunOutcome outcome) {
    DomainSearchState &state = m_search.State();
    m_search.Services().shared.ListBusy = false;
    state.setHideSelection(hideSelection);
    m_wake.stop();
    m_search.Services().shared.RestorePointer();
    m_running = false;
    m_search.NotifyChanged();
    // Emitted last, with m_running already false, so that a listener may start the next run from
    // its handler.
    emit m_search.RunFinished(outcome);
}

void BatchSearch::complete() {
    const DomainSearchServices &services = m_search.Services();
    services.log.AddLogEntry(QStringLiteral("Domain search completed."));
    endRun(false, RunOutcome::Completed);
    if (services.beep)
        services.beep();
}

void BatchSearch::stop() {
    const DomainSearchServices &services = m_search.Services();
    // Cleared before resetSlots, so that a close event raised while the slots still hold rows is
    // not judged as an answer.
    services.shared.ListBusy = false;
    resetSlots();
    services.shared.RestorePointer();
    services.log.AddLogEntry(QStringLiteral("Domain search stopped."));
    endRun(false, RunOutcome::Stopped);
}

void BatchSearch::Winsock1_Connect(int index) {
    if (m_ending)
        return;
    guarded(QStringLiteral("Winsock1_Connect()"), [&] {
        Slot &slot = m_slots[size_t(index)];
        // A slot freed while its connection was being made has no row to ask about.
        if (slot.row == 0)
            return;
        // Logged once the connection is made: a name that never resolves connects nowhere.
        m_search.Services().log.AddLogEntry(
            QStringLiteral("Connected socket %1 to %2.").arg(index).arg(slot.socket->RemoteHost()));
        const QString name = m_search.Model().Row(slot.row - 1).text;
        // The query is the row's name in its ASCII form (as written when it is ASCII),
        // then CR LF, sent as two pieces.
        slot.socket->SendData(ToQueryName(name).ascii.toLatin1());
        slot.socket->SendData(QByteArrayLiteral("\r\n"));
        // The pacing works with the time Winsock1_Close reports for this slot, so the query may be
        // held back although the connection is ready.
        slot.socket->HoldWritesUntil(m_pacing.WriteTime(index, BatchSearchPacing::Clock::now()));
        watchSilence(index);
    });
}

void BatchSearch::Winsock1_DataArrival(int index) {
    if (m_ending)
        return;
    guarded(QStringLiteral("Winsock1_DataArrival()"), [&] {
        Slot &slot = m_slots[size_t(index)];
        // Read even when the slot is free, so that bytes of an ended exchange do not stay in the
        // socket.
        const QByteArray piece = slot.socket->GetData();
        if (slot.row == 0)
            return;
        // The answer is scanned as it arrives and not kept, but for its first bytes.
        slot.scan.Feed(piece);
        // With 4000 bytes held and a piece of 1000, only 96 are added; the scan above has still
        // seen the whole piece.
        if (slot.answerStart.size() < kAnswerStartBytes)
            slot.answerStart += piece.left(kAnswerStartBytes - slot.answerStart.size());
        watchSilence(index);
        // The server did answer, so its health is not marked down, but the result is an error and
        // finishExchange may ask the row's second server.
        if (m_options.maxAnswerBytes > 0 && slot.scan.BytesRead() > m_options.maxAnswerBytes)
            finishExchange(index, Outcome::Answered,
                           RowResult::Error(QStringLiteral("answer too large"), slot.server, RowResult::Way::Port43));
    });
}

void BatchSearch::Winsock1_Close(int index) {
    if (!m_search.Services().shared.ListBusy || m_ending || m_slots[size_t(index)].row == 0)
        return;
    m_pacing.Answered(index, BatchSearchPacing::Clock::now());
    guarded(QStringLiteral("Winsock1_Close()"), [&] {
        Slot &slot = m_slots[size_t(index)];
        // Closed and logged here; finishExchange closes and logs only a socket that is still open,
        // so the line is not written twice.
        slot.socket->Close();
        m_search.Services().log.AddLogEntry(QStringLiteral("Closed socket %1.").arg(index));
        judgeAnswer(index);
    });
}

// The server closed after its answer: what the answer says about the row, and
// about the server.
void BatchSearch::judgeAnswer(int index) {
    // Reads the answer from the strongest sign to the weakest: no table entry, a refusal or named
    // wait, a verdict, an empty answer, and last an answer no rule reads.
    Slot &slot = m_slots[size_t(index)];
    const Route &route = routeOf(slot.row);
    const MarkerScan &scan = slot.scan;
    const QString host = route.choice.host;
    constexpr RowResult::Way port43 = RowResult::Way::Port43;
    if (route.noEntry) {
        finishExchange(index, Outcome::Answered,
                       RowResult::Invalid(RowResult::NoEntryReason(m_search.Model().Row(slot.row - 1).text)));
        return;
    }
    const AnswerVerdict verdict = scan.Verdict();
    // An answer that says the name is free and holds no refusal is not searched for a wait. A
    // "registered" verdict is, and a wait found there overrides it below.
    const std::optional<BatchScheduler::Duration> wait =
        verdict == AnswerVerdict::NotRegistered && scan.Refusal().isEmpty() ? std::nullopt
                                                                             : NamedWait(slot.answerStart);
    if (!scan.Refusal().isEmpty() || wait) {
        const QString why = scan.Refusal().isEmpty()
                                ? QStringLiteral("The server asked to wait %1 seconds.").arg(seconds(wait->count()))
                                : scan.NoVerdictReason();
        const RowResult declined = RowResult::Error(why, host, port43);
        // A limit or an outage passes; an extension or a client refused stays refused.
        const bool passes = wait || RefusalPasses(scan.Refusal());
        // Without a named wait the scheduler uses its own doubling pause. A refusal that will not
        // pass is recorded as an answer, so the server is not paused and the row may go to its
        // second one.
        finishExchange(index, passes ? Outcome::Throttled : Outcome::Answered, declined, wait);
        return;
    }
    switch (verdict) {
    case AnswerVerdict::NotRegistered:
        finishExchange(index, Outcome::Answered, RowResult::Free(host, port43));
        return;
    case AnswerVerdict::Registered:
        finishExchange(index, Outcome::Answered, RowResult::Taken(host, port43));
        return;
    case AnswerVerdict::NoVerdict:
        break;
    }
    if (scan.IsBlank()) {
        // Closed without an answer, as servers do past a quota or a cap.
        finishExchange(index, Outcome::Dropped, RowResult::Error(scan.NoVerdictReason(), host, port43));
        return;
    }
    // The server answered, in words no rule of the table reads (or the extension has
    // no free marker at all): no verdict by port 43.
    const QString missing = route.choice.MissingRuleReason();
    finishExchange(index, Outcome::Answered,
                   RowResult::Error(missing.isEmpty() ? UnrecognisedAnswerReason() : missing, host,
                                    port43));
}

// The slot's exchange is over: the scheduler learns how, and the row gets its result,
// goes back to wait for another try, or goes to its second way.
void BatchSearch::finishExchange(int index, Outcome outcome, const RowResult &result,
                                 std::optional<BatchScheduler::Duration> namedWait, int errorNumber,
                                 const QString &errorDescription) {
    if (!m_search.Services().shared.ListBusy || m_ending)
        return;
    Slot &slot = m_slots[size_t(index)];
    const qint32 position = slot.row;
    // An exchange ends once: a timer, a close and an error may all come for it, and the first to
    // arrive sets the row to 0.
    if (position == 0)
        return;
    const QString server = slot.server;
    slot.silence.stop();
    slot.overall.stop();
    ++slot.ticket;
    if (slot.viaRdap)
        slot.rdap->Abort();
    else if (slot.socket->State() != platform::Winsock::sckClosed &&
             slot.socket->State() != platform::Winsock::sckError) {
        slot.socket->Close();
        m_search.Services().log.AddLogEntry(QStringLiteral("Closed socket %1.").arg(index));
    }
    slot.scan.Reset(QString());
    // Freed before the calls below, because networkDown clears the slots and pump hands out those
    // with row 0.
    slot.row = 0;

    // Called once for each row taken with Next; a missed call would keep the slot's place in
    // flight and the run would not complete.
    const BatchScheduler::Report report = m_scheduler->Record(position, outcome, Clock::now(), namedWait);
    // The row gets no result here, so it stays unsearched and the next run asks it again.
    if (report.networkDown) {
        networkDown(index, errorNumber, errorDescription);
        return;
    }
    logPaceChanges(server, report, result.reason);
    // Not retried means that this result stands, unless the second opinion below queues the row
    // again. AskSecond must follow Record, as it expects the exchange to be booked as over.
    bool settled = !report.retried;
    // An answer that gives no verdict gets a second opinion where the row has one.
    if (settled && outcome == Outcome::Answered && result.verdict == RowResult::Verdict::Error &&
        m_scheduler->AskSecond(position)) {
        m_search.Services().log.AddLogEntry(
            QStringLiteral("Asking RDAP about %1: %2").arg(m_search.Model().Row(position - 1).text, result.reason));
        settled = false;
    }
    if (settled)
        writeResult(position, result, index);
    else
        holdBack(position, result.reason, report);
    // A server given up takes its waiting rows along: for the same reason when its
    // name cannot be found, else as not answering.
    const QString abandonReason =
        outcome == Outcome::NameNotFound ? result.reason : QStringLiteral("server not answering");
    // These rows were still queued and held no slot, so their results are written without a socket
    // number.
    for (const qint32 abandoned : report.abandoned)
        writeResult(abandoned, RowResult::Error(abandonReason, displayServer(server)));
    // Comes last, when all results are written: it refills the freed slot and ends the run if this
    // was the last row.
    pump();
}

void BatchSearch::logPaceChanges(const QString &server, const BatchScheduler::Report &report,
                                 const QString &reason) {
    StatusLog &log = m_search.Services().log;
    const QString name = displayServer(server);
    if (report.pausedNow) {
        // Measured again from the present, so a pause of 1000 ms may be logged as 0.999 seconds.
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(report.pausedUntil - Clock::now()).count();
        log.AddLogEntry(QStringLiteral("Pausing queries to %1 for %2 seconds: %3")
                            .arg(name, seconds(std::max<qint64>(wait, 0)), reason));
    }
    if (report.lowered)
        log.AddLogEntry(QStringLiteral("Asking %1 at most %2 at a time: %3").arg(name).arg(report.concurrency).arg(reason));
    if (report.serverGivenUp)
        log.AddLogEntry(QStringLiteral("Giving up %1: server not answering (%2)").arg(name, reason));
}

// The row will be asked again: it shows why it waits, and until when.
void BatchSearch::holdBack(qint32 position, const QString &reason, const BatchScheduler::Report &report) {
    QString note = QStringLiteral("Waiting: %1").arg(reason);
    if (report.pausedNow) {
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(report.pausedUntil - Clock::now()).count();
        // The pause ends on the steady clock, which has no time of day, so what is left of it is
        // added to the wall clock. It wraps at midnight: 30 seconds after 23:59:50 shows as
        // 00:00:20.
        note += QStringLiteral(" Asked again at %1.")
                    .arg(QTime::currentTime().addMSecs(int(std::max<qint64>(wait, 0))).toString(QStringLiteral("HH:mm:ss")));
    } else {
        note += QStringLiteral(" Asked again shortly.");
    }
    m_search.Model().SetWaiting(position - 1, note);
}

// The row gets its result. A row with a verdict counts as searched; an "Error" row
// does not, so the next run asks again.
void BatchSearch::writeResult(qint32 position, const RowResult &result, int socket) {
    SearchListModel &model = m_search.Model();
    const QString name = model.Row(position - 1).text;
    model.SetResult(position - 1, result);
    if (result.verdict == RowResult::Verdict::Error) {
        // The tag holds the name that was judged, and an error clears it. Invalid rows take the
        // other branch and are tagged like free and taken ones.
        model.SetTag(position - 1, QString());
        m_search.Services().log.AddLogEntry(
            socket >= 0 ? QStringLiteral("No verdict for %1 on socket %2: %3").arg(name).arg(socket).arg(result.reason)
                        : QStringLiteral("No verdict for %1: %2").arg(name, result.reason));
    } else {
        model.SetTag(position - 1, name);
        if (result.way == RowResult::Way::Rdap)
            m_search.Services().log.AddLogEntry(
                QStringLiteral("%1 judged by RDAP: %2").arg(name, result.AvailableText()));
    }
    // A row can be written more often than it was counted when a later run of events settles it
    // again; the cap keeps progress from passing the total.
    m_judged = std::min(m_judged + 1, m_toJudge);
    emit m_search.RowJudged(position - 1);
}

void BatchSearch::rdapDone(int index, const RdapOutcome &outcome) {
    const DomainSearchServices &services = m_search.Services();
    if (!services.shared.ListBusy || m_ending || m_slots[size_t(index)].row == 0)
        return;
    guarded(QStringLiteral("Winsock1_Close()"), [&] {
        const QString base = m_slots[size_t(index)].server.mid(kRdapPrefix.size());
        constexpr RowResult::Way rdap = RowResult::Way::Rdap;
        services.log.AddLogEntry(QStringLiteral("RDAP answer on socket %1: %2.")
                                     .arg(index)
                                     .arg(outcome.httpStatus ? QStringLiteral("HTTP %1").arg(outcome.httpStatus)
                                                             : QStringLiteral("none")));
        // Free and taken settle the row. The rest is sorted by what it says about the server: its
        // limits, its reach, its silence or only this name.
        switch (outcome.verdict) {
        case RdapOutcome::Verdict::NotRegistered:
            finishExchange(index, Outcome::Answered, RowResult::Free(base, rdap));
            return;
        case RdapOutcome::Verdict::Registered:
            finishExchange(index, Outcome::Answered, RowResult::Taken(base, rdap));
            return;
        case RdapOutcome::Verdict::NoVerdict:
            break;
        }
        const RowResult error = RowResult::Error(outcome.reason, base, rdap);
        // HTTP 429 means too many requests and 503 service unavailable, so the server is paused
        // and the row queued again. No wait is passed on, so the scheduler's doubling pause
        // applies.
        if (outcome.httpStatus == 429 || outcome.httpStatus == 503)
            finishExchange(index, Outcome::Throttled, error);
        else if (outcome.reach == RdapReply::Reach::Unreachable)
            finishExchange(index, Outcome::Unreachable, error, std::nullopt,
                           platform::Winsock::sckConnectionRefused, outcome.reason);
        else if (outcome.reach == RdapReply::Reach::Silent) {
            services.log.AddLogEntry(
                QStringLiteral("Timed out on socket %1: %2").arg(index).arg(outcome.reason));
            // Counted as silence, so this server is not asked about the row again.
            finishExchange(index, Outcome::Failed, error);
        } else
            finishExchange(index, Outcome::Answered, error);
    });
}

void BatchSearch::SockActive(qint16 count) {
    // A count of -1 leaves the number as it is.
    if (count == -1)
        return;
    m_activeSockets = count;
}

void BatchSearch::Winsock1_Error(int index, int number, const QString &description) {
    if (m_ending || !m_search.Services().shared.ListBusy || m_slots[size_t(index)].row == 0)
        return;
    guarded(QStringLiteral("Winsock1_Error()"), [&] {
        const Slot &slot = m_slots[size_t(index)];
        const QString host = slot.server;
        constexpr RowResult::Way port43 = RowResult::Way::Port43;
        // The error number decides what the scheduler learns: a reset lowers the concurrency or
        // pauses the server, an unknown name gives it up at once, and anything else counts as
        // unreachable and is tried again within the limit.
        switch (number) {
        case platform::Winsock::sckConnectionReset:
            // Reset while it answered, or at once: a cap on connections at once.
            finishExchange(index, Outcome::Dropped,
                           RowResult::Error(QStringLiteral("The server reset the connection."), host, port43));
            return;
        case platform::Winsock::sckHostNotFound:
            finishExchange(index, Outcome::NameNotFound,
                           RowResult::Error(QStringLiteral("The server's name %1 could not be found: %2.")
                                                .arg(host, description),
                                            host, port43),
                           std::nullopt, number, description);
            return;
        default:
            // The number and description go along because this failure may be the one that proves
            // the network is down, and networkDown shows them.
            finishExchange(index, Outcome::Unreachable,
                           RowResult::Error(QStringLiteral("%1 could not be reached: %2.").arg(host, description),
                                            host, port43),
                           std::nullopt, number, description);
            return;
        }
    });
}

// Nothing answered and every server tried so far failed to resolve or connect: the
// machine has no network, and the run ends with the socket's message.
void BatchSearch::networkDown(int index, int number, const QString &description) {
    const DomainSearchServices &services = m_search.Services();
    // The timers and sockets are stopped before the message opens, and m_ending keeps pump from
    // handing out queued rows until it is closed.
    resetSlots();
    m_ending = true;
    m_search.NotifyChanged();
    services.prompter.Tell(
        QStringLiteral("The following Winsock error occurred on Winsock %1: %2").arg(index).arg(description),
        platform::Prompter::Icon::Exclamation);
    m_ending = false;
    services.log.AddLogEntry(QStringLiteral("Winsock error number %1: %2").arg(number).arg(description));
    services.shared.RestorePointer();
    // Reported as Failed, with the selection hidden, unlike complete and stop, which leave it
    // shown.
    endRun(true, RunOutcome::Failed);
    if (services.beep)
        services.beep();
}
