// A WHOIS server for the throughput benchmark, built from the tests' fake server:
// answers every query with a short record (no referral line) after the given delay
// and closes the connection. Prints "ready" once it listens.

#include "tests/support/FakeWhoisServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Address to listen on."),
                                     QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                  QStringLiteral("PORT"), QStringLiteral("43"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"), QStringLiteral("Pause before each answer."),
                                   QStringLiteral("MS"), QStringLiteral("0"));
    parser.addOptions({address, port, delay});
    parser.addHelpOption();
    parser.process(app);

    FakeWhoisServer server;
    FakeWhoisServer::Answer answer;
    answer.text = "   Domain Name: BENCHMARK.COM\r\n   Domain Status: ok\r\n";
    answer.replyDelayMs = parser.value(delay).toInt();
    server.SetDefaultAnswer(answer);
    if (!server.Listen(QHostAddress(parser.value(address)), quint16(parser.value(port).toUInt()))) {
        std::fprintf(stderr, "cannot listen on %s:%s\n", qPrintable(parser.value(address)),
                     qPrintable(parser.value(port)));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
