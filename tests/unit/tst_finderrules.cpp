/*
 * Checks the address finder's rules as plain functions, with fixed texts in and expected results
 * out. One part covers how a local and an Internet address are compared and which choices the
 * owner dialog offers, another how an HTTP reply is read into an address, and a last one how the
 * machine's own address is picked from the route table and the interfaces. Nearly all cases are
 * table rows, so a new rule usually means a new row. Only the last test asks the real machine, and
 * it checks just the form of the answer.
 */
#include "finder/AddressRules.h"
#include "finder/IpReportReply.h"
#include "platform/LocalIP.h"

#include <QTest>

using IpReportReply::Reading;
using State = IpReportReply::Reading::State;

// The address finder's rules without a window: the meaning of an address pair, the
// find-owner dialog's choices, the reading of the IP report, the local address choice.
class TestFinderRules : public QObject {
    Q_OBJECT
private slots:
    void isLocalNetworkIP_data();
    void isLocalNetworkIP();
    void summary_data();
    void summary();
    void ownerGate_data();
    void ownerGate();
    void ownerOptions_data();
    void ownerOptions();
    void reportReading_data();
    void reportReading();
    void reportPiecesReadOnlyWhenWhole();
    void validAddress_data();
    void validAddress();
    void defaultRouteInterface_data();
    void defaultRouteInterface();
    void localAddressChoice_data();
    void localAddressChoice();
    void localAddressOfThisMachineIsIPv4();
};

// The rule looks at text, not at numbers: the first two parts must be exactly "192" and "168". The
// rest is not examined, so "192.168.x" passes, while "0168" and a leading blank do not. Other
// private ranges, such as 10 and 172.16, do not count as local here.
void TestFinderRules::isLocalNetworkIP_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("local");
    QTest::newRow("192.168 address") << "192.168.0.5" << true;
    QTest::newRow("two parts are enough") << "192.168" << true;
    QTest::newRow("trailing parts do not matter") << "192.168.x" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("one part") << "192" << false;
    QTest::newRow("ten") << "10.0.0.5" << false;
    QTest::newRow("172.16") << "172.16.0.1" << false;
    QTest::newRow("loopback") << "127.0.0.1" << false;
    QTest::newRow("text") << "abc" << false;
    QTest::newRow("blank before") << " 192.168.0.1" << false;
    QTest::newRow("168 first") << "168.192.0.1" << false;
    QTest::newRow("leading zero is other text") << "192.0168.0.1" << false;
}

void TestFinderRules::isLocalNetworkIP() {
    QFETCH(QString, text);
    QFETCH(bool, local);
    QCOMPARE(AddressRules::IsLocalNetworkIP(text), local);
}

void TestFinderRules::summary_data() {
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("internet");
    QTest::addColumn<bool>("differ");
    // Remarks are compared as a list, so their order matters: the mismatch remark comes first,
    // then the one about the local address.
    QTest::addColumn<QStringList>("remarks");
    const QString noMatch = AddressRules::NoMatchRemark();
    const QString lan = AddressRules::LanRemark();
    const QString loopback = AddressRules::LoopbackRemark();
    QTest::newRow("router") << "192.168.0.5"
                            << "203.0.113.9" << true << QStringList{noMatch, lan};
    // Equal addresses give no mismatch remark, yet the loopback remark still appears, because it
    // depends on the local address alone.
    QTest::newRow("loopback both") << "127.0.0.1"
                                   << "127.0.0.1" << false << QStringList{loopback};
    QTest::newRow("ten") << "10.0.0.5"
                         << "203.0.113.9" << true << QStringList{noMatch};
    QTest::newRow("direct") << "198.51.100.7"
                            << "198.51.100.7" << false << QStringList{};
    QTest::newRow("hand-made text") << "abc"
                                    << "203.0.113.9" << true << QStringList{noMatch};
    // Both spellings name the same IPv6 address, but the comparison is on text, so they count as
    // different.
    QTest::newRow("letter case counts") << "2001:DB8::1"
                                        << "2001:db8::1" << true << QStringList{noMatch};
    QTest::newRow("loopback, other internet") << "127.0.0.1"
                                              << "203.0.113.9" << true << QStringList{noMatch, loopback};
    // An empty Internet address differs from any local one, so it brings the mismatch remark as
    // well.
    QTest::newRow("lan, no internet") << "192.168.1.1"
                                      << "" << true << QStringList{noMatch, lan};
    // The texts carry two blanks after each inner full stop.
    QVERIFY(loopback.contains(QStringLiteral("system IP.  You")));
    // These checks stand in the data slot and so run once, not for each row. They pin the spacing,
    // which the rows cannot do, since they take their expected remarks from AddressRules itself.
    QVERIFY(AddressRules::DifferentAddressesMessage().contains(QStringLiteral("different.  This")));
}

void TestFinderRules::summary() {
    QFETCH(QString, local);
    QFETCH(QString, internet);
    QFETCH(bool, differ);
    QFETCH(QStringList, remarks);
    const AddressRules::Summary summary = AddressRules::Summarize(local, internet);
    QCOMPARE(summary.differ, differ);
    QCOMPARE(summary.remarks, remarks);
}

void TestFinderRules::ownerGate_data() {
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("internet");
    QTest::addColumn<bool>("onlyLocal");
    QTest::newRow("lan only") << "192.168.1.10"
                              << "" << true;
    QTest::newRow("ten only") << "10.1.2.3"
                              << "" << false;
    QTest::newRow("lan and internet") << "192.168.1.10"
                                      << "203.0.113.9" << false;
    QTest::newRow("internet box of blanks is not empty") << "192.168.1.10"
                                                         << " " << false;
}

void TestFinderRules::ownerGate() {
    QFETCH(QString, local);
    QFETCH(QString, internet);
    QFETCH(bool, onlyLocal);
    QCOMPARE(AddressRules::OnlyLocalNetworkAddress(local, internet), onlyLocal);
}

void TestFinderRules::ownerOptions_data() {
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("internet");
    QTest::addColumn<QString>("caption1");
    QTest::addColumn<bool>("visible1");
    QTest::addColumn<QString>("caption2");
    QTest::addColumn<bool>("visible2");
    // 1 or 2 names the option preselected, and 0 means neither is. In these rows the selected
    // option is a visible one.
    QTest::addColumn<int>("selected");
    // The Internet address is offered and the 192.168 one is hidden, though its caption and tag
    // are still filled in.
    QTest::newRow("lan behind router")
        << "192.168.1.10"
        << "203.0.113.9"
        << "Internet IP: 203.0.113.9" << true << "Local IP: 192.168.1.10" << false << 1;
    // A 10 address is not local by IsLocalNetworkIP, so here both options stay visible, with the
    // Internet one selected.
    QTest::newRow("ten behind router")
        << "10.1.2.3"
        << "203.0.113.9"
        << "Internet IP: 203.0.113.9" << true << "Local IP: 10.1.2.3" << true << 1;
    // With equal addresses the first caption is the bare address without a prefix, and the second
    // option stays hidden with no address in its caption.
    QTest::newRow("same address") << "198.51.100.7"
                                  << "198.51.100.7"
                                  << "198.51.100.7" << true << "Internet:" << false << 1;
    // No Internet address: the local option is the one offered, and it is selected.
    QTest::newRow("local only, not lan") << "10.0.0.5"
                                         << ""
                                         << "Internet IP: " << false << "Local IP: 10.0.0.5" << true << 2;
    // Blanks count as no address when visibility is decided, but the caption keeps them as they
    // are. OnlyLocalNetworkAddress is stricter and takes only an empty text as missing.
    QTest::newRow("local only, blanks in internet")
        << "10.0.0.5"
        << "   "
        << "Internet IP:    " << false << "Local IP: 10.0.0.5" << true << 2;
    QTest::newRow("internet only") << ""
                                   << "203.0.113.9"
                                   << "Internet IP: 203.0.113.9" << true << "Local IP: " << false << 1;
    // Two empty texts are equal, so this follows the same path as the equal addresses: an empty
    // first caption and "Internet:" for the second. Both are hidden and nothing is selected.
    QTest::newRow("nothing") << ""
                             << ""
                             << "" << false << "Internet:" << false << 0;
}

void TestFinderRules::ownerOptions() {
    QFETCH(QString, local);
    QFETCH(QString, internet);
    QFETCH(QString, caption1);
    QFETCH(bool, visible1);
    QFETCH(QString, caption2);
    QFETCH(bool, visible2);
    QFETCH(int, selected);
    const AddressRules::OwnerChoices choices = AddressRules::ChooseOwnerOptions(local, internet);
    QCOMPARE(choices.first.caption, caption1);
    QCOMPARE(choices.first.visible, visible1);
    QCOMPARE(choices.second.caption, caption2);
    QCOMPARE(choices.second.visible, visible2);
    QCOMPARE(choices.selected, selected);
    // The tag holds the bare address, without the caption's prefix. When both addresses are equal
    // the first option carries it and the second has an empty tag.
    if (local != internet) {
        QCOMPARE(choices.first.tag, internet);
        QCOMPARE(choices.second.tag, local);
    } else {
        QCOMPARE(choices.first.tag, local);
        QCOMPARE(choices.second.tag, QString());
    }
}

void TestFinderRules::reportReading_data() {
    QTest::addColumn<QByteArray>("reply");
    // HeaderOpen means the blank line after the header has not come yet, NoLine that the header is
    // complete but no finished address line was found, and Read that such a line was found. Read
    // does not promise an address: the value may still have been refused, which leaves the address
    // empty.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("address");
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    QTest::newRow("plain") << head + "IP-Address: 203.0.113.9\r\n" << int(State::Read) << "203.0.113.9";
    QTest::newRow("lower case, spaces") << head + "ip-address:    203.0.113.9   \r\n"
                                        << int(State::Read) << "203.0.113.9";
    QTest::newRow("mixed case, no space") << head + "Ip-AdDrEsS:198.51.100.7\r\nmore\r\n"
                                          << int(State::Read) << "198.51.100.7";
    // The status line plays no part, so an error reply that carries the line is read like any
    // other.
    QTest::newRow("status not examined")
        << QByteArray("HTTP/1.1 404 Not Found\r\n\r\nIP-Address: 192.0.2.1\r\n") << int(State::Read)
        << "192.0.2.1";
    QTest::newRow("first line counts") << head + "IP-Address: 192.0.2.1\r\nIP-Address: 192.0.2.2\r\n"
                                       << int(State::Read) << "192.0.2.1";
    // The line may stand in the header itself, but it counts only once the header is closed. The
    // "header open" row has such a line without the blank line after it and stays at HeaderOpen.
    QTest::newRow("line in the header") << QByteArray("HTTP/1.1 200 OK\r\nIP-Address: 192.0.2.3\r\n\r\nbody")
                                        << int(State::Read) << "192.0.2.3";
    // The address comes back in normal form, in lower case and with the zeros shortened, not as it
    // was sent.
    QTest::newRow("ipv6") << head + "IP-Address: 2001:DB8:0:0::1\r\n" << int(State::Read) << "2001:db8::1";
    QTest::newRow("header open") << QByteArray("HTTP/1.1 200 OK\r\nIP-Address: 192.0.2.1\r\n")
                                 << int(State::HeaderOpen) << "";
    QTest::newRow("no line yet") << head + "Hello" << int(State::NoLine) << "";
    QTest::newRow("line without its end") << head + "IP-Address: 203.0.113.9" << int(State::NoLine) << "";
    // Only CR LF finishes the line. A bare LF leaves the state at NoLine, the same as no line end
    // at all.
    QTest::newRow("bare LF is not the end") << head + "IP-Address: 203.0.113.9\n" << int(State::NoLine) << "";
    // Outside text: anything but a plain address leaves the box empty.
    QTest::newRow("command text") << head + "IP-Address: 1.2.3.4; rm -rf /\r\n" << int(State::Read) << "";
    QTest::newRow("host name") << head + "IP-Address: example.com\r\n" << int(State::Read) << "";
    QTest::newRow("empty value") << head + "IP-Address:\r\n" << int(State::Read) << "";
    QTest::newRow("markup") << head + "IP-Address: <b>1.2.3.4</b>\r\n" << int(State::Read) << "";
    QTest::newRow("control bytes") << head + "IP-Address: 1.2.3.4\x1b[2J\r\n" << int(State::Read) << "";
}

void TestFinderRules::reportReading() {
    QFETCH(QByteArray, reply);
    QFETCH(int, state);
    QFETCH(QString, address);
    const Reading reading = IpReportReply::Read(reply);
    QCOMPARE(int(reading.state), state);
    QCOMPARE(reading.address, address);
}

// Whatever the cut, the reply is read exactly when the text so far holds the header's
// end and the whole line, and then gives the same address.
void TestFinderRules::reportPiecesReadOnlyWhenWhole() {
    const QByteArray reply = "HTTP/1.1 200 OK\r\nServer: nginx\r\n\r\nIP-Address: 203.0.113.9\r\n";
    const qsizetype whole = reply.size();
    for (qsizetype cut = 0; cut <= whole; ++cut) {
        const Reading reading = IpReportReply::Read(reply.left(cut));
        if (cut < whole) {
            // The cut goes into the failure message, since the loop has no row names to tell where
            // it stopped.
            QVERIFY2(reading.state != State::Read, qPrintable(QString::number(cut)));
        } else {
            QCOMPARE(reading.state, State::Read);
            QCOMPARE(reading.address, QStringLiteral("203.0.113.9"));
        }
    }
}

// An empty result means refused. IPv4 needs exactly four decimal parts from 0 to 255.
void TestFinderRules::validAddress_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("ipv4") << QByteArray("203.0.113.9") << "203.0.113.9";
    QTest::newRow("zeros") << QByteArray("0.0.0.0") << "0.0.0.0";
    QTest::newRow("top") << QByteArray("255.255.255.255") << "255.255.255.255";
    QTest::newRow("256") << QByteArray("256.1.1.1") << "";
    // A single 0 is fine, but 010 is refused: some parsers take a leading zero as octal and would
    // read 8.
    QTest::newRow("leading zero") << QByteArray("010.1.1.1") << "";
    QTest::newRow("three parts") << QByteArray("1.2.3") << "";
    QTest::newRow("five parts") << QByteArray("1.2.3.4.5") << "";
    QTest::newRow("empty part") << QByteArray("1..3.4") << "";
    QTest::newRow("sign") << QByteArray("+1.2.3.4") << "";
    QTest::newRow("ipv6 loopback") << QByteArray("::1") << "::1";
    QTest::newRow("ipv4 mapped") << QByteArray("::ffff:192.0.2.1") << "::ffff:192.0.2.1";
    // A zone or brackets belong to the notation around an IPv6 address, not to the address, so
    // both forms are refused.
    QTest::newRow("ipv6 with zone") << QByteArray("fe80::1%eth0") << "";
    QTest::newRow("ipv6 bracketed") << QByteArray("[::1]") << "";
    QTest::newRow("ipv6 nonsense") << QByteArray("1:2:3") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestFinderRules::validAddress() {
    QFETCH(QByteArray, text);
    QFETCH(QString, address);
    QCOMPARE(IpReportReply::ValidAddress(text), address);
}

void TestFinderRules::defaultRouteInterface_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("interface");
    // The column heads of the Linux route table, with tabs between fields. The line is part of the
    // input, so the reader has to pass over it without taking "Iface" for an interface.
    const QByteArray header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // The first line is a route to a network and the second, with destination 00000000, is the
    // default route. Only the second may decide.
    QTest::newRow("default via eth0")
        << header + "eth0\t0064A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                    "eth0\t00000000\t0164A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        << "eth0";
    // The order in the table decides, not the metric: wlan0 is chosen with 600 although eth1 has
    // 100.
    QTest::newRow("first default wins")
        << header + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                    "eth1\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        << "wlan0";
    // The lowest flag bit says that a route is up. 0002 lacks it, so eth0 is passed over; 0003 has
    // it, and eth1 is taken.
    QTest::newRow("down route skipped")
        << header + "eth0\t00000000\t0164A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"
                    "eth1\t00000000\t0164A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        << "eth1";
    QTest::newRow("no default") << header + "eth0\t0064A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                                << "";
    QTest::newRow("empty") << QByteArray() << "";
    // A blank instead of tabs leaves too few fields. Such a line is skipped and the result is
    // empty.
    QTest::newRow("short lines") << header + "eth0 00000000\n"
                                 << "";
}

void TestFinderRules::defaultRouteInterface() {
    QFETCH(QByteArray, table);
    QFETCH(QString, interface);
    QCOMPARE(platform::localip::DefaultRouteInterface(table), interface);
}

void TestFinderRules::localAddressChoice_data() {
    using platform::localip::InterfaceAddresses;
    QTest::addColumn<QString>("route");
    QTest::addColumn<QList<InterfaceAddresses>>("interfaces");
    QTest::addColumn<QString>("address");
    const InterfaceAddresses lo{QStringLiteral("lo"), true, {QStringLiteral("127.0.0.1")}};
    const InterfaceAddresses docker{QStringLiteral("docker0"), false, {QStringLiteral("172.17.0.1")}};
    // Two addresses show that the first one of an interface is taken.
    const InterfaceAddresses eth{
        QStringLiteral("eth0"), false, {QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.21")}};
    const InterfaceAddresses bare{QStringLiteral("wg0"), false, {}};
    QTest::newRow("default route's interface") << "eth0" << QList{lo, docker, eth} << "192.168.1.20";
    // Without a route the order of the list decides, so docker0 wins over eth0 only because it
    // comes first.
    QTest::newRow("no route: first non-loopback") << "" << QList{lo, docker, eth} << "172.17.0.1";
    // wg0 is the route's interface but has no address, so the choice falls back to the first
    // non-loopback interface that has one. An interface that is not in the list, as in the next
    // row, is handled the same way.
    QTest::newRow("route interface without ipv4") << "wg0" << QList{lo, bare, eth} << "192.168.1.20";
    QTest::newRow("route interface gone") << "ppp0" << QList{lo, eth} << "192.168.1.20";
    QTest::newRow("loopback only") << "" << QList{lo} << "127.0.0.1";
    QTest::newRow("nothing") << "" << QList<InterfaceAddresses>{} << "127.0.0.1";
}

void TestFinderRules::localAddressChoice() {
    using platform::localip::InterfaceAddresses;
    QFETCH(QString, route);
    QFETCH(QList<InterfaceAddresses>, interfaces);
    QFETCH(QString, address);
    QCOMPARE(platform::localip::Choose(route, interfaces), address);
}

void TestFinderRules::localAddressOfThisMachineIsIPv4() {
    const QString address = platform::LocalIP();
    // The address depends on the machine, so only its form can be checked. ValidAddress accepts
    // both IPv4 and IPv6, and the colon check that follows rules out IPv6.
    QVERIFY2(!IpReportReply::ValidAddress(address.toLatin1()).isEmpty(), qPrintable(address));
    QVERIFY(!address.contains(QLatin1Char(':')));
}

// No window is needed, so a core application is enough. The moc file follows because the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestFinderRules)
#include "tst_finderrules.moc"
