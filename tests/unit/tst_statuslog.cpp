/*
 * Checks how StatusLog turns a message into a stamped line: locale-dependent separators in an
 * otherwise fixed date and time layout, then a colon, a tab and the message. The timeStamp rows
 * call the static FormatTimeStamp directly, while the other tests go through AddLogEntry and read
 * the result back with Lines, Line and Count. Two tests replace the clock with SetClock before the
 * first entry, so their expected stamps are fixed text. The last one leaves the clock alone and
 * brackets each entry between two readings of the real time.
 */
#include "main/status/StatusLog.h"

#include <QSignalSpy>
#include <QTest>

class TestStatusLog : public QObject {
    Q_OBJECT
private slots:
    void timeStamp_data();
    void timeStamp();
    void messageKeptUnchanged_data();
    void messageKeptUnchanged();
    void addLogEntryAppendsInCallOrder();
    void systemClockStampsTheLocalTime();
};

// The layout under test is month, day, year, then a 12-hour time with AM or PM. A locale
// contributes its date separator and its time separator, so 3 November 2003 starts with 11 even
// where the locale itself puts the day first.
void TestStatusLog::timeStamp_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stamp");
    const QDate day(2003, 11, 3);
    QTest::newRow("afternoon, US English") << QDateTime(day, QTime(14, 5, 9)) << "en_US"
                                           << "11/3/2003 2:05:09 PM";
    QTest::newRow("midnight is 12 AM") << QDateTime(day, QTime(0, 0, 0)) << "en_US"
                                       << "11/3/2003 12:00:00 AM";
    QTest::newRow("noon is 12 PM") << QDateTime(day, QTime(12, 0, 0)) << "en_US"
                                   << "11/3/2003 12:00:00 PM";
    QTest::newRow("last second of the morning") << QDateTime(day, QTime(11, 59, 59)) << "en_US"
                                                << "11/3/2003 11:59:59 AM";
    QTest::newRow("last second of the day") << QDateTime(day, QTime(23, 59, 59)) << "en_US"
                                            << "11/3/2003 11:59:59 PM";
    QTest::newRow("two-digit month and day") << QDateTime(QDate(2009, 12, 25), QTime(9, 0, 7)) << "en_US"
                                             << "12/25/2009 9:00:07 AM";
    // The year is padded to four digits, but month, day and hour are not: year 999 gives 0999
    // beside a plain 1 and 2.
    QTest::newRow("year below 1000 has four digits") << QDateTime(QDate(999, 1, 2), QTime(1, 2, 3)) << "en_US"
                                                     << "1/2/0999 1:02:03 AM";
    // Only the separators follow the locale; the order of the pieces does not.
    QTest::newRow("German dots") << QDateTime(day, QTime(14, 5, 9)) << "de_DE"
                                 << "11.3.2003 2:05:09 PM";
    QTest::newRow("Dutch dashes") << QDateTime(day, QTime(14, 5, 9)) << "nl_NL"
                                  << "11-3-2003 2:05:09 PM";
    QTest::newRow("Finnish dot in the time") << QDateTime(day, QTime(14, 5, 9)) << "fi_FI"
                                             << "11.3.2003 2.05.09 PM";
    QTest::newRow("Danish dot in the time") << QDateTime(day, QTime(14, 5, 9)) << "da_DK"
                                            << "11.3.2003 2.05.09 PM";
    QTest::newRow("British slash, 24-hour clock") << QDateTime(day, QTime(14, 5, 9)) << "en_GB"
                                                  << "11/3/2003 2:05:09 PM";
    // Formats with words or direction marks beside the fields.
    QTest::newRow("Arabic right-to-left marks around the slash") << QDateTime(day, QTime(14, 5, 9)) << "ar_EG"
                                                                 << "11/3/2003 2:05:09 PM";
    // The separator has to be found past the literal text in the locale's own format. The expected
    // stamp takes the dots and leaves the word out.
    QTest::newRow("quoted word before the time") << QDateTime(day, QTime(14, 5, 9)) << "nds_DE"
                                                 << "11.3.2003 2.05.09 PM";
    QTest::newRow("quoted word between hour and minutes") << QDateTime(day, QTime(14, 5, 9)) << "fr_CA"
                                                          << "11-3-2003 2:05:09 PM";
    QTest::newRow("quoted word after the date") << QDateTime(day, QTime(14, 5, 9)) << "bg_BG"
                                                << "11.3.2003 2:05:09 PM";
}

void TestStatusLog::timeStamp() {
    QFETCH(QDateTime, when);
    QFETCH(QString, locale);
    QTEST(StatusLog::FormatTimeStamp(when, QLocale(locale)), "stamp");
}

void TestStatusLog::messageKeptUnchanged_data() {
    QTest::addColumn<QString>("message");
    QTest::newRow("sentence") << "Started program.";
    QTest::newRow("empty") << "";
    QTest::newRow("tab inside") << "Connected to\twhois.nic.uk";
    QTest::newRow("line breaks inside") << "first\r\nsecond\nthird";
    QTest::newRow("blanks at both ends") << "  padded  ";
    QTest::newRow("percent signs and placeholders") << "100% %1 %2";
}

void TestStatusLog::messageKeptUnchanged() {
    QFETCH(QString, message);
    StatusLog log;
    log.SetLocale(QLocale(QStringLiteral("en_US")));
    // A fixed clock makes the prefix constant, so a difference in the comparison below can come
    // only from the message or the joining text.
    log.SetClock([] { return QDateTime(QDate(2003, 11, 3), QTime(14, 5, 9)); });
    log.AddLogEntry(message);
    QCOMPARE(log.Lines().size(), 1);
    // The expected line is joined with + and not with arg(), so a message such as "100% %1 %2"
    // stays literal on this side of the comparison.
    QCOMPARE(log.Lines().at(0), QStringLiteral("11/3/2003 2:05:09 PM:\t") + message);
}

void TestStatusLog::addLogEntryAppendsInCallOrder() {
    StatusLog log;
    log.SetLocale(QLocale(QStringLiteral("de_DE")));
    QTime time(23, 59, 58);
    // The clock advances before it answers, so the first entry gets 23:59:59. The next addSecs
    // wraps the QTime to 0:00:00 while the date stays 29 February, because the date is a constant
    // here. The exact stamps also require one clock reading per entry; a second reading would skip
    // a second.
    log.SetClock([&time] {
        time = time.addSecs(1);
        return QDateTime(QDate(2004, 2, 29), time);
    });
    // The spy has to be connected before the first entry, since it records only signals emitted
    // after its creation.
    QSignalSpy added(&log, &StatusLog::LineAdded);
    log.AddLogEntry(QStringLiteral("one"));
    log.AddLogEntry(QStringLiteral("two"));
    log.AddLogEntry(QStringLiteral("one"));
    // The repeated message "one" must give a line of its own, and the German locale changes the
    // slashes to dots without moving the month from first place.
    const QStringList expected = {QStringLiteral("2.29.2004 11:59:59 PM:\tone"),
                                  QStringLiteral("2.29.2004 12:00:00 AM:\ttwo"),
                                  QStringLiteral("2.29.2004 12:00:01 AM:\tone")};
    QCOMPARE(log.Lines(), expected);
    QCOMPARE(added.size(), 3);
    // The signal's first argument is the finished line with its stamp, equal to the stored one,
    // not the bare message.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(added.at(i).at(0).toString(), expected.at(i));
}

void TestStatusLog::systemClockStampsTheLocalTime() {
    // Without a clock of the test's, the stamp is the local time now, read afresh
    // when the second changes; lines without a listener are kept all the same.
    StatusLog log;
    log.SetLocale(QLocale(QStringLiteral("en_US")));
    // This must use the same locale as the log above, or the separators could differ and neither
    // bracket would match.
    const auto stampNow = [] {
        return StatusLog::FormatTimeStamp(QDateTime::currentDateTime(), QLocale(QStringLiteral("en_US")));
    };
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        const QString before = stampNow();
        log.AddLogEntry(QStringLiteral("line %1").arg(i));
        const QString after = stampNow();
        const QString line = log.Line(log.Count() - 1);
        // The second may turn during the call. With before at 2:05:09 and after at 2:05:10, either
        // stamp is correct, so a match with one of them is enough.
        QVERIFY2(line == before + QStringLiteral(":\tline %1").arg(i) ||
                     line == after + QStringLiteral(":\tline %1").arg(i),
                 qPrintable(line));
        seen.append(line);
        QTest::qWait(i == 0 ? 1100 : 0); // the next line falls in a later second
    }
    QCOMPARE(log.Count(), 3);
    QCOMPARE(log.Lines(), seen);
    QVERIFY(seen.at(0).section(QLatin1Char('\t'), 0, 0) != seen.at(1).section(QLatin1Char('\t'), 0, 0));

    // A new locale takes effect from the next line, within the same second too.
    log.SetLocale(QLocale(QStringLiteral("de_DE")));
    log.AddLogEntry(QStringLiteral("dotted"));
    // Index 3 is the fourth line, after the three from the loop. Cutting at the first blank leaves
    // the date alone, where a form like 11.3.2003 holds two dots and the en_US form holds none.
    QVERIFY2(log.Line(3).section(QLatin1Char(' '), 0, 0).count(QLatin1Char('.')) == 2,
             qPrintable(log.Line(3)));
}

QTEST_GUILESS_MAIN(TestStatusLog)
#include "tst_statuslog.moc"
