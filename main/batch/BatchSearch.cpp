#include "main/batch/BatchSearch.h"

#include "main/batch/DomainNames.h"
#include "main/batch/DomainSearch.h"
#include "main/batch/ListErrors.h"
#include "main/common/HostName.h"
#include "main/common/IdnName.h"
#include "main/common/SearchCaptions.h"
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

namespace {

constexpr int kFastInterval = 50;
constexpr int kPauseInterval = 500;

const QString kInvalid = QStringLiteral("Invalid");

QString reasonFor(const MarkerScan &reply) {
    if (!reply.Refusal().isEmpty())
        return QStringLiteral("The server declined to answer: \"%1\".").arg(reply.Refusal());
    return QStringLiteral("The server closed the connection without an answer.");
}

} // namespace

BatchSearch::BatchSearch(DomainSearch &search, std::function<void()> addTypedName)
    : m_search(search), m_addTypedName(std::move(addTypedName)),
      m_hosts(std::make_shared<platform::HostResolver>()) {
    for (int i = 0; i < kSockets; ++i) {
        auto *socket = new platform::Winsock(this);
        socket->ShareResolver(m_hosts);
        m_winsock[size_t(i)] = socket;
        connect(socket, &platform::Winsock::Connected, this, [this, i] { Winsock1_Connect(i); });
        connect(socket, &platform::Winsock::DataArrival, this, [this, i] { Winsock1_DataArrival(i); });
        connect(socket, &platform::Winsock::Closed, this, [this, i] { Winsock1_Close(i); });
        connect(socket, &platform::Winsock::Error, this, [this, i](int number, const QString &description) {
            Winsock1_Error(i, number, description);
        });
    }
    for (int i = 0; i < kSockets; ++i) {
        m_silence[size_t(i)].setSingleShot(true);
        connect(&m_silence[size_t(i)], &QTimer::timeout, this, [this, i] {
            guarded(QStringLiteral("Winsock1_Timeout()"), [&] {
                endWithoutVerdict(i, QStringLiteral("The server sent nothing for %1 seconds.")
                                         .arg(m_options.idleTimeoutMs / 1000.0));
            });
        });
    }
    m_network = new QNetworkAccessManager(this);
    for (int i = 0; i < kSockets; ++i) {
        auto *rdap = new RdapDomainLookup(*m_network, this);
        m_rdap[size_t(i)] = rdap;
        connect(rdap, &RdapDomainLookup::Done, this,
                [this, i](const RdapOutcome &outcome) { rdapDone(i, outcome); });
    }
    m_timer1.setInterval(kFastInterval);
    connect(&m_timer1, &QTimer::timeout, this, &BatchSearch::Timer1_Timer);
}

BatchSearch::~BatchSearch() = default;

void BatchSearch::SetOptions(const Options &options) {
    m_options = options;
    for (RdapDomainLookup *rdap : m_rdap)
        rdap->SetOptions(options.rdap);
}

void BatchSearch::guarded(const QString &procName, const std::function<void()> &work) {
    try {
        work();
    } catch (const std::exception &failure) {
        m_search.Services().errors.GeneralError(ProgramErrorFrom(failure), procName, QString());
    }
    m_search.NotifyChanged();
}

void BatchSearch::Command1_Click() {
    const QString &caption = m_search.State().command1Caption;
    if (caption == SearchCaptions::Search)
        start();
    else if (caption == SearchCaptions::Stop)
        stop();
}

void BatchSearch::showFrame(int frame) {
    m_search.State().imageFrame = frame;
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
    if (model.Count() == 0)
        return;

    services.shared.SetBusyPointer();
    m_hosts->Forget();
    m_pacing.Reset();
    m_nextRow = 1;
    m_running = true;
    state.command1Caption = SearchCaptions::Stop;
    state.command1Cancel = true;
    services.log.AddLogEntry(QStringLiteral("Domain search started."));

    while (m_nextRow <= model.Count() && model.Row(m_nextRow - 1).Searched())
        ++m_nextRow;
    if (m_nextRow > model.Count()) {
        services.shared.ListBusy = false;
        state.hideSelection = true;
        m_timer1.stop();
        showFrame(kRestFrame);
        state.command1Caption = SearchCaptions::Search;
        state.command1Cancel = false;
        services.log.AddLogEntry(QStringLiteral("Domain search stopped."));
        services.shared.RestorePointer();
        if (services.beep)
            services.beep();
        m_running = false;
        m_search.NotifyChanged();
        emit m_search.RunFinished();
        return;
    }

    // Hand one row to each socket, from the first unsearched row on; the rows after
    // it are handed out whether they were searched before or not.
    for (int j = 0; j < kSockets; ++j) {
        m_nextRow = judgeDotless(m_nextRow);
        if (m_nextRow > model.Count())
            break;
        if (!dispatch(j, m_nextRow)) {
            serverChoiceFailed(m_nextRow);
            return;
        }
        ++m_activeSockets;
        ++m_nextRow;
        if (m_nextRow > model.Count())
            break;
    }
    --m_nextRow;
    services.shared.ListBusy = true;
    state.hideSelection = true;
    m_timer1.start();
    if (m_activeSockets == 0) {
        // Every row left was judged without a query.
        services.log.AddLogEntry(QStringLiteral("Domain search completed."));
        endRun(false);
        if (services.beep)
            services.beep();
        return;
    }
    m_search.NotifyChanged();
}

// A name that cannot be asked (no ".", an empty label, a blank or a control
// character) is "Invalid" without a query. Returns the first position from
// `position` on that holds a name that can be asked.
qint32 BatchSearch::judgeDotless(qint32 position) {
    SearchListModel &model = m_search.Model();
    while (position <= model.Count()) {
        const SearchRow &row = model.Row(position - 1);
        if (ToQueryName(row.text).Ok())
            break;
        markInvalid(position);
        ++position;
    }
    return position;
}

void BatchSearch::markInvalid(qint32 position) {
    SearchListModel &model = m_search.Model();
    const QString name = model.Row(position - 1).text;
    // An international name IDNA refuses says why in the log; the row shows the name.
    if (const QueryName query = ToQueryName(name); query.check.fault == NameFault::NoAsciiForm)
        m_search.Services().log.AddLogEntry(NoAsciiFormLogLine(name, query.check));
    model.SetAvailable(position - 1, kInvalid);
    model.SetTag(position - 1, name);
    emit m_search.RowJudged(position - 1);
}

bool BatchSearch::dispatch(int index, qint32 position) {
    const DomainSearchServices &services = m_search.Services();
    m_socketRow[size_t(index)] = position;
    const QString name = m_search.Model().Row(position - 1).text;
    const ServerChoice choice = ChooseServer(services.table, services.servers, WithAsciiFullStops(name));
    if (choice.failed)
        return false;
    ++m_ticket[size_t(index)];
    if (choice.noEntry && choice.host.isEmpty()) {
        // The fallback entry has no port-43 server to send the ignored query to.
        finishWithoutQuery(index, kInvalid, QString());
        return true;
    }
    if (!choice.unreachable.isEmpty()) {
        finishWithoutQuery(index, SearchListModel::ErrorText(), choice.unreachable);
        return true;
    }
    const QueryName query = ToQueryName(name);
    const auto logAsciiForm = [&] {
        if (const QString line = AsciiFormLogLine(name, query); !line.isEmpty())
            services.log.AddLogEntry(line);
        for (const QString &notice : query.notices)
            services.log.AddLogEntry(notice);
    };
    if (!choice.rdapBase.isEmpty()) {
        // RDAP is asked by the ASCII form too.
        const QString asked = query.Ok() ? query.ascii : name;
        RdapDomainLookup *rdap = m_rdap[size_t(index)];
        rdap->Start(choice.rdapBase, asked, false);
        services.log.AddLogEntry(QStringLiteral("Sent RDAP query %1 on socket %2.")
                                     .arg(RdapDomainQuery(choice.rdapBase, asked).toString())
                                     .arg(index));
        logAsciiForm();
        return true;
    }
    m_winsock[size_t(index)]->Connect(choice.host, ServerSettings::WhoisPort);
    watchSilence(index);
    services.log.AddLogEntry(QStringLiteral("Connected socket %1 to %2.").arg(index).arg(choice.host));
    logAsciiForm();
    return true;
}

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

// A row that is settled without asking anyone is written from the event loop, as
// if its socket had closed, so that the run's hand-out and refill keep their order.
void BatchSearch::finishWithoutQuery(int index, const QString &available, const QString &errorReason) {
    const quint64 ticket = m_ticket[size_t(index)];
    QTimer::singleShot(0, this, [this, index, ticket, available, errorReason] {
        if (ticket != m_ticket[size_t(index)] || !m_search.Services().shared.ListBusy || m_ending)
            return;
        int step = 3;
        try {
            writeVerdict(index, available, errorReason);
            refill(index, step);
        } catch (const std::exception &failure) {
            m_search.Services().errors.GeneralError(
                ProgramErrorFrom(failure), QStringLiteral("Winsock1_Close() %1").arg(step), QString());
        }
        m_search.NotifyChanged();
    });
}

void BatchSearch::rdapDone(int index, const RdapOutcome &outcome) {
    const DomainSearchServices &services = m_search.Services();
    if (!services.shared.ListBusy || m_ending)
        return;
    int step = 2;
    try {
        services.log.AddLogEntry(QStringLiteral("RDAP answer on socket %1: %2.")
                                     .arg(index)
                                     .arg(outcome.httpStatus
                                              ? QStringLiteral("HTTP %1").arg(outcome.httpStatus)
                                              : QStringLiteral("none")));
        step = 3;
        switch (outcome.verdict) {
        case RdapOutcome::Verdict::NotRegistered:
            writeVerdict(index, QStringLiteral("Yes"), QString());
            break;
        case RdapOutcome::Verdict::Registered:
            writeVerdict(index, QStringLiteral("No"), QString());
            break;
        case RdapOutcome::Verdict::NoVerdict:
            writeVerdict(index, SearchListModel::ErrorText(), outcome.reason);
            break;
        }
        refill(index, step);
    } catch (const std::exception &failure) {
        services.errors.GeneralError(ProgramErrorFrom(failure),
                                     QStringLiteral("Winsock1_Close() %1").arg(step), QString());
    }
    m_search.NotifyChanged();
}

void BatchSearch::watchSilence(int index) {
    if (m_options.idleTimeoutMs > 0)
        m_silence[size_t(index)].start(m_options.idleTimeoutMs);
}

void BatchSearch::resetSockets() {
    for (int i = 0; i < kSockets; ++i) {
        m_silence[size_t(i)].stop();
        ++m_ticket[size_t(i)];
        m_rdap[size_t(i)]->Abort();
        m_winsock[size_t(i)]->Close();
        m_socketReply[size_t(i)].Reset(QString());
    }
    m_activeSockets = 0;
}

void BatchSearch::endRun(bool hideSelection) {
    DomainSearchState &state = m_search.State();
    m_search.Services().shared.ListBusy = false;
    state.hideSelection = hideSelection;
    state.command1Caption = SearchCaptions::Search;
    state.command1Cancel = false;
    m_timer1.stop();
    showFrame(kRestFrame);
    m_search.Services().shared.RestorePointer();
    m_running = false;
    m_search.NotifyChanged();
    emit m_search.RunFinished();
}

void BatchSearch::stop() {
    const DomainSearchServices &services = m_search.Services();
    services.shared.ListBusy = false;
    resetSockets();
    services.shared.RestorePointer();
    services.log.AddLogEntry(QStringLiteral("Domain search stopped."));
    endRun(false);
}

void BatchSearch::Winsock1_Connect(int index) {
    if (m_ending)
        return;
    guarded(QStringLiteral("Winsock1_Connect()"), [&] {
        const DomainSearchServices &services = m_search.Services();
        const QString name = m_search.Model().Row(m_socketRow[size_t(index)] - 1).text;
        const ServerChoice choice = ChooseServer(services.table, services.servers, WithAsciiFullStops(name));
        // A table emptied by a reload since the dispatch leaves no entry either.
        m_socketNoEntry[size_t(index)] = choice.noEntry || choice.failed;
        m_socketReply[size_t(index)].Reset(choice.marker);
        // The query is the row's name in its ASCII form (as written when it is ASCII),
        // then CR LF, sent as two pieces.
        platform::Winsock *socket = m_winsock[size_t(index)];
        socket->SendData(ToQueryName(name).ascii.toLatin1());
        socket->SendData(QByteArrayLiteral("\r\n"));
        socket->HoldWritesUntil(m_pacing.WriteTime(index, BatchSearchPacing::Clock::now()));
        watchSilence(index);
    });
}

void BatchSearch::Winsock1_DataArrival(int index) {
    if (m_ending)
        return;
    guarded(QStringLiteral("Winsock1_DataArrival()"), [&] {
        // The reply is scanned as it arrives and not kept: its size is no limit.
        m_socketReply[size_t(index)].Feed(m_winsock[size_t(index)]->GetData());
        watchSilence(index);
    });
}

void BatchSearch::Winsock1_Close(int index) {
    const DomainSearchServices &services = m_search.Services();
    if (!services.shared.ListBusy || m_ending)
        return;
    m_pacing.Answered(index, BatchSearchPacing::Clock::now());
    int step = 1;
    try {
        step = 2;
        m_silence[size_t(index)].stop();
        m_winsock[size_t(index)]->Close();
        services.log.AddLogEntry(QStringLiteral("Closed socket %1.").arg(index));

        step = 3;
        const MarkerScan &reply = m_socketReply[size_t(index)];
        if (m_socketNoEntry[size_t(index)]) {
            writeVerdict(index, kInvalid, QString());
        } else {
            switch (reply.Verdict()) {
            case AnswerVerdict::NotRegistered:
                writeVerdict(index, QStringLiteral("Yes"), QString());
                break;
            case AnswerVerdict::Registered:
                writeVerdict(index, QStringLiteral("No"), QString());
                break;
            case AnswerVerdict::NoVerdict:
                writeVerdict(index, SearchListModel::ErrorText(), reasonFor(reply));
                break;
            }
        }
        refill(index, step);
    } catch (const std::exception &failure) {
        services.errors.GeneralError(ProgramErrorFrom(failure),
                                     QStringLiteral("Winsock1_Close() %1").arg(step), QString());
    }
    m_search.NotifyChanged();
}

// The row of socket index gets its result. A row with a verdict counts as searched;
// an "Error" row does not, so the next run asks again.
void BatchSearch::writeVerdict(int index, const QString &available, const QString &errorReason) {
    SearchListModel &model = m_search.Model();
    const qint32 r = m_socketRow[size_t(index)];
    const QString name = model.Row(r - 1).text;
    if (errorReason.isEmpty()) {
        model.SetAvailable(r - 1, available);
        model.SetTag(r - 1, name);
    } else {
        model.SetError(r - 1, errorReason);
        model.SetTag(r - 1, QString());
        m_search.Services().log.AddLogEntry(
            QStringLiteral("No verdict for %1 on socket %2: %3").arg(name).arg(index).arg(errorReason));
    }
    m_socketReply[size_t(index)].Reset(QString());
    emit m_search.RowJudged(r - 1);
}

// The socket's row ends without a verdict (silence, size limit, reset): the
// connection is closed and the socket goes on with the next row.
void BatchSearch::endWithoutVerdict(int index, const QString &reason) {
    if (!m_search.Services().shared.ListBusy || m_ending)
        return;
    int step = 2;
    m_silence[size_t(index)].stop();
    m_winsock[size_t(index)]->Close();
    m_search.Services().log.AddLogEntry(QStringLiteral("Closed socket %1.").arg(index));
    writeVerdict(index, SearchListModel::ErrorText(), reason);
    refill(index, step);
}

// Hands the socket the next row not searched yet, reading the row count afresh so
// that rows appended during the run are reached too; retires it when none is left.
void BatchSearch::refill(int index, int &step) {
    SearchListModel &model = m_search.Model();
    step = 5;
    ++m_nextRow;
    m_socketRow[size_t(index)] = m_nextRow;
    while (m_nextRow <= model.Count()) {
        const SearchRow &row = model.Row(m_nextRow - 1);
        if (!row.Searched()) {
            if (!ToQueryName(row.text).Ok()) {
                markInvalid(m_nextRow);
                ++m_nextRow;
                continue;
            }
            step = 6;
            if (!dispatch(index, m_nextRow))
                serverChoiceFailed(m_nextRow);
            return;
        }
        ++m_nextRow;
    }
    step = 7;
    SockActive(qint16(m_activeSockets - 1));
}

void BatchSearch::SockActive(qint16 count) {
    if (count == -1)
        return;
    if (count == 0 && m_activeSockets != 0) {
        const DomainSearchServices &services = m_search.Services();
        services.log.AddLogEntry(QStringLiteral("Domain search completed."));
        m_activeSockets = count;
        endRun(false);
        if (services.beep)
            services.beep();
        return;
    }
    m_activeSockets = count;
}

void BatchSearch::Winsock1_Error(int index, int number, const QString &description) {
    if (m_ending)
        return;
    guarded(QStringLiteral("Winsock1_Error()"), [&] {
        const DomainSearchServices &services = m_search.Services();
        // A connection reset while the server answered cuts the answer: that row
        // has no verdict, and the run goes on. Other failures end the run.
        if (number == platform::Winsock::sckConnectionReset && services.shared.ListBusy) {
            endWithoutVerdict(index, QStringLiteral("The server reset the connection."));
            return;
        }
        resetSockets();
        services.prompter.Tell(QStringLiteral("The following Winsock error occurred on Winsock %1: %2")
                                   .arg(index)
                                   .arg(description),
                               platform::Prompter::Icon::Exclamation);
        services.log.AddLogEntry(QStringLiteral("Winsock error number %1: %2").arg(number).arg(description));
        services.shared.RestorePointer();
        endRun(true);
        if (services.beep)
            services.beep();
    });
}

void BatchSearch::Timer1_Timer() {
    // 102 ... 113, a pause, 111 ... 101, a pause, 103 ... 113, one frame each tick.
    if (m_animFrame == 0)
        m_animFrame = kRestFrame;
    if (m_animFrame == kLastFrame && m_timer1.interval() == kPauseInterval) {
        m_timer1.setInterval(kFastInterval);
        m_animFrame = kLastFrame - 1;
        m_animBackward = true;
    } else if (m_animFrame == kLastFrame && m_timer1.interval() == kFastInterval) {
        m_timer1.setInterval(kPauseInterval);
        return;
    } else if (m_animFrame == kRestFrame && m_animBackward && m_timer1.interval() == kPauseInterval) {
        m_timer1.setInterval(kFastInterval);
        m_animFrame = kRestFrame + 1;
        m_animBackward = false;
    } else if (m_animFrame == kRestFrame && m_animBackward && m_timer1.interval() == kFastInterval) {
        m_timer1.setInterval(kPauseInterval);
        return;
    }
    m_animFrame += m_animBackward ? -1 : 1;
    showFrame(m_animFrame);
    m_search.NotifyChanged();
}
