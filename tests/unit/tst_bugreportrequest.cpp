/*
 * Checks the exact text of an HTTP GET request and of the error report path that travels in it,
 * against literals written out in full. Each method ending in _data fills a table of rows, and
 * QtTest runs the slot of the same name once per row. The last slot joins the two halves: a path
 * built from an error goes straight into the request builder, which shows that escaping belongs to
 * the path and not to the request.
 */
#include "main/status/BugReport.h"
#include "main/vendor/HttpRequest.h"

#include <QTest>

class TestBugReportRequest : public QObject {
    Q_OBJECT
private slots:
    void httpRequest_data();
    void httpRequest();
    void reportPath_data();
    void reportPath();
    void versionText();
    void requestBytesOfAReport();
};

void TestBugReportRequest::httpRequest_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("data file") << "/tarnlook/domains42.tlr"
                               << "localhost"
                               << QByteArray(
                                      "GET /tarnlook/domains42.tlr HTTP/1.1\r\nHOST: localhost\r\n\r\n");
    QTest::newRow("host kept as written")
        << "/tarnlook/version"
        << "Vendor.Example" << QByteArray("GET /tarnlook/version HTTP/1.1\r\nHOST: Vendor.Example\r\n\r\n");
    // The path enters the request line untouched: %20 is not escaped a second time into %2520, and
    // the empty value after c= keeps its key.
    QTest::newRow("query kept as written")
        << "/a?b=%20&c="
        << "h" << QByteArray("GET /a?b=%20&c= HTTP/1.1\r\nHOST: h\r\n\r\n");
}

void TestBugReportRequest::httpRequest() {
    QFETCH(QString, path);
    QFETCH(QString, host);
    // QTEST compares with the "bytes" column of the current row, so the expected value needs no
    // QFETCH.
    QTEST(HttpRequest::Get(path, host), "bytes");
}

void TestBugReportRequest::reportPath_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("procName");
    QTest::addColumn<QString>("extraInfo");
    QTest::addColumn<QString>("path");
    // An empty extra text still leaves its key, so the path ends in "extrainfo=". Dots are escaped
    // too: 5.0.230 travels as 5%2E0%2E230.
    QTest::newRow("plain failure")
        << 91 << "Object variable or With block variable not set"
        << "cmdSearch_Click()"
        << ""
        << "/tarnlook/feedback.php?type=program&number=91"
           "&description=Object%20variable%20or%20With%20block%20variable%20not%20set"
           "&procname=cmdSearch%5FClick%28%29&version=5%2E0%2E230&extrainfo=";
    // The number keeps its minus sign as it is, while punctuation inside the text values is
    // escaped.
    QTest::newRow("negative number, extra information of an Add")
        << -2147217900 << "Can't add: 'x'."
        << "Command1_Click()"
        << "Domain to add: shop Extension: .com"
        << "/tarnlook/feedback.php?type=program&number=-2147217900"
           "&description=Can%27t%20add%3A%20%27x%27%2E&procname=Command1%5FClick%28%29&version=5%2E0%2E230"
           "&extrainfo=Domain%20to%20add%3A%20shop%20Extension%3A%20%2Ecom";
    // Blanks around a value are dropped and inner ones become %20, so an extra text of one blank
    // gives the same empty value as no text.
    QTest::newRow("another window's procedure, blanks around the values")
        << 5 << "  Invalid procedure call  "
        << "frmRegistrars Form_Load()"
        << " "
        << "/tarnlook/feedback.php?type=program&number=5&description=Invalid%20procedure%20call"
           "&procname=frmRegistrars%20Form%5FLoad%28%29&version=5%2E0%2E230&extrainfo=";
}

void TestBugReportRequest::reportPath() {
    QFETCH(int, number);
    QFETCH(QString, description);
    QFETCH(QString, procName);
    QFETCH(QString, extraInfo);
    QTEST(BugReport::ReportPath({number, description}, procName, extraInfo), "path");
}

void TestBugReportRequest::versionText() {
    // The same version stands in escaped form in the expected paths of this class; a new version
    // has to change them together with this line.
    QCOMPARE(BugReport::VersionText(), QStringLiteral("5.0.230"));
}

// The request line carries exactly two blanks: every blank of the values is escaped.
void TestBugReportRequest::requestBytesOfAReport() {
    const QByteArray request = HttpRequest::Get(
        BugReport::ReportPath({13, "Type mismatch"}, "Import list()", "File: C:\\my list.tl"), "localhost");
    QCOMPARE(request,
             QByteArray("GET /tarnlook/feedback.php?type=program&number=13&description=Type%20mismatch"
                        "&procname=Import%20list%28%29&version=5%2E0%2E230"
                        "&extrainfo=File%3A%20C%3A%5Cmy%20list%2Etl HTTP/1.1\r\nHOST: localhost\r\n\r\n"));
    // Cutting at the first line break keeps the blank after "HOST:" out of the count. The two that
    // remain stand after GET and before HTTP/1.1.
    const QByteArray requestLine = request.left(request.indexOf("\r\n"));
    QCOMPARE(requestLine.count(' '), 2);
}

QTEST_GUILESS_MAIN(TestBugReportRequest)
#include "tst_bugreportrequest.moc"
