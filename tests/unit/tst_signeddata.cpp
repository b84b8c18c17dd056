/*
 * Exercises the signature check, the decoding of keys and signature files, and the content checks
 * for the two kinds of data file. The signature test makes fresh key pairs, signs a small table
 * and then alters one input at a time. The other checks are mostly table-driven: a data slot lists
 * inputs with the expected outcome, and its partner passes each one to the function under test.
 * The content checks return an optional problem text, where no value means the file is accepted.
 */
#include "main/vendor/DownloadChecks.h"
#include "main/vendor/Ed25519.h"
#include "main/vendor/VendorKey.h"
#include "tests/support/SigningKey.h"

#include <QTest>

// What a downloaded data file must be before it replaces the one in use: signed for
// the vendor key, and clean as a table or a services file.
class TestSignedData : public QObject {
    Q_OBJECT
private slots:
    void signatureHolds();
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name once per
    // row, so the two names must stay paired.
    void keyAndSignatureText_data();
    void keyAndSignatureText();
    void builtInKeyIsAKey();
    void tableChecks_data();
    void tableChecks();
    void servicesChecks_data();
    void servicesChecks();
};

void TestSignedData::signatureHolds() {
    // The second pair serves only to show that a well-formed key from someone else does not verify
    // the vendor's signature.
    SigningKey vendor, other;
    QVERIFY(vendor.IsValid() && other.IsValid());
    const QByteArray table = "#6\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/\r\n";
    const QByteArray key = *VendorKey::Decode(vendor.PublicBase64());
    const QByteArray signature = vendor.Signature(table);
    QVERIFY(Ed25519SignatureHolds(key, table, signature));

    // Any change of the file, the signature or the key breaks it.
    QByteArray emptied = table;
    // Removing the marker still leaves four fields, a shape the table checks accept (see the
    // "empty marker" row), so only the signature can reveal this change.
    emptied.replace("Status: free", "");
    QVERIFY(!Ed25519SignatureHolds(key, emptied, signature));
    QVERIFY(!Ed25519SignatureHolds(key, table + "\r\n", signature));
    QByteArray flipped = signature;
    // Flips the lowest bit of one byte, so the signature keeps its length and must fail on its
    // content.
    flipped[10] = char(flipped[10] ^ 1);
    QVERIFY(!Ed25519SignatureHolds(key, table, flipped));
    QVERIFY(!Ed25519SignatureHolds(*VendorKey::Decode(other.PublicBase64()), table, signature));
    // An Ed25519 signature has 64 bytes and a public key 32. One byte less of either must give
    // false.
    QVERIFY(!Ed25519SignatureHolds(key, table, signature.left(63)));
    QVERIFY(!Ed25519SignatureHolds(key.left(31), table, signature));
    QVERIFY(!Ed25519SignatureHolds(key, table, QByteArray(64, '\0')));
}

void TestSignedData::keyAndSignatureText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isKey");
    QTest::addColumn<bool>("isSignatureFile");
    // 32 bytes encode to 44 base64 characters and 64 bytes to 88, so neither text can pass for the
    // other.
    const QByteArray key = QByteArray(32, 'k').toBase64();
    const QByteArray signature = QByteArray(64, 's').toBase64();
    QTest::newRow("key") << key << true << false;
    QTest::newRow("key with blanks around") << " " + key + " " << true << false;
    // 31 bytes also encode to 44 characters, so the length of the text cannot tell this from a
    // key; the decoded length has to be checked.
    QTest::newRow("key one byte short") << QByteArray(31, 'k').toBase64() << false << false;
    QTest::newRow("key not base64") << QByteArray("not a key at all, not base64 text!!!!!!!!!!") << false << false;
    QTest::newRow("signature on one line") << signature << false << true;
    QTest::newRow("signature with LF") << signature + "\n" << false << true;
    QTest::newRow("signature with CR LF") << signature + "\r\n" << false << true;
    // One line ending after the signature is accepted, but none inside it. Cut at 40, a multiple
    // of four, both halves are valid base64, so a decoder that skips line breaks would still
    // recover all 64 bytes.
    QTest::newRow("signature on two lines") << signature.left(40) + "\n" + signature.mid(40) << false << false;
    QTest::newRow("signature and a second line") << signature + "\nmore\n" << false << false;
    QTest::newRow("empty") << QByteArray() << false << false;
}

void TestSignedData::keyAndSignatureText() {
    QFETCH(QByteArray, text);
    QFETCH(bool, isKey);
    QFETCH(bool, isSignatureFile);
    QCOMPARE(VendorKey::Decode(QString::fromLatin1(text)).has_value(), isKey);
    QCOMPARE(VendorKey::DecodeSignatureFile(text).has_value(), isSignatureFile);
}

void TestSignedData::builtInKeyIsAKey() {
    QVERIFY(VendorKey::Decode(VendorKey::BuiltIn()));
    // With no key configured the built-in one applies, and a valid configured key replaces it.
    // Unreadable text must yield no key at all rather than fall back to the built-in one.
    QCOMPARE(*VendorKey::Effective(QString()), *VendorKey::Decode(VendorKey::BuiltIn()));
    const QString other = QString::fromLatin1(QByteArray(32, 'o').toBase64());
    QCOMPARE(*VendorKey::Effective(other), QByteArray(32, 'o'));
    QVERIFY(!VendorKey::Effective(QStringLiteral("garbage")));
}

void TestSignedData::tableChecks_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem"); // empty: reads cleanly
    // A complete entry with its own CR LF, so rows can put any version line before it or repeat
    // it.
    const QByteArray de = "de\twhois.denic.de\tStatus: free\thttps://r.test/%{DOMAIN}\r\n";
    QTest::newRow("clean") << "#6\r\n" + de << QString();
    QTest::newRow("RDAP alone") << QByteArray("#6\r\naarp\t\t\thttp://nic.aarp/\thttps://rdap.nic.aarp/\r\n")
                                << QString();
    // 32767 is the highest version accepted; the row with 32768 below holds the other side of the
    // limit.
    QTest::newRow("version 32767") << "#32767\r\n" + de << QString();
    // No free wording known: lookups show the answer, and no answer reads free.
    QTest::newRow("empty marker") << QByteArray("#6\r\nat\twhois.nic.at\t\thttps://r.test/\r\n") << QString();
    // All six fields are filled here: extension, server, marker, registration page, RDAP base and
    // registered rule. The last two may be left out, which gives the lower limit of four.
    QTest::newRow("registered rule") << QByteArray("#6\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/\t"
                                                   "https://rdap.test/\tStatus: connect\r\n")
                                     << QString();
    // A leading "!" inverts the marker, so "!" alone has no text to look for and is refused,
    // unlike a wholly empty marker.
    QTest::newRow("inverted empty marker") << QByteArray("#6\r\nde\twhois.denic.de\t!\thttps://r.test/\r\n")
                                           << "line 2 has an inverted marker without text";
    QTest::newRow("no entries") << QByteArray("#6\r\n") << "the table has no entries";
    QTest::newRow("version with a sign") << "#+7\r\n" + de << "the first line is not";
    QTest::newRow("version with a fraction") << "#5.6\r\n" + de << "the first line is not";
    QTest::newRow("version 32768") << "#32768\r\n" + de << "the first line is not";
    QTest::newRow("version 0") << "#0\r\n" + de << "the first line is not";
    QTest::newRow("version then text") << "#6 new\r\n" + de << "the first line is not";
    QTest::newRow("no version line") << de << "the first line is not";
    QTest::newRow("three fields") << QByteArray("#6\r\nde\twhois.denic.de\tfree\r\n")
                                  << "line 2 does not have four to six fields";
    // The three tabs make four fields, so the field count is in order and the control characters
    // themselves must be reported.
    QTest::newRow("binary") << QByteArray("#6\r\n\x01\x02\t\x03\t\x04\t\x05\r\n") << "line 2 holds a control character";
    // The line break that ends the last entry adds no line, but an empty line between entries
    // counts: version 1, entry 2, empty 3.
    QTest::newRow("empty line inside") << "#6\r\n" + de + "\r\n" + de << "line 3 does not have four to six fields";
    QTest::newRow("server with a blank") << QByteArray("#6\r\nde\twhois denic\tfree\thttps://r.test/\r\n")
                                         << "line 2 has no valid WHOIS server";
    // Only the RDAP base must be https; the "RDAP alone" row has a plain http registration page
    // and passes.
    QTest::newRow("plain http RDAP") << QByteArray("#6\r\nde\tw.test\tfree\thttps://r.test/\thttp://rdap.test/\r\n")
                                     << "line 2 has an RDAP service that is not https";
    QTest::newRow("neither server nor RDAP") << QByteArray("#6\r\nde\t\t\thttps://r.test/\r\n")
                                             << "line 2 has neither a WHOIS server";
    QTest::newRow("page not a web address") << QByteArray("#6\r\nde\tw.test\tfree\tfile:///etc/passwd\r\n")
                                            << "line 2 has a registration page that is not a web address";
}

void TestSignedData::tableChecks() {
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    // The whole file is judged in one call, and the result is compared by prefix, so the end of a
    // message can change without touching the rows.
    const std::optional<QString> found = DownloadChecks::TableProblem(text);
    if (problem.isEmpty())
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
    else
        QVERIFY2(found && found->startsWith(problem), qPrintable(found.value_or(QStringLiteral("clean"))));
}

void TestSignedData::servicesChecks_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    // Both https and mailto targets pass, and a third field after the target is tolerated.
    QTest::newRow("clean") << QByteArray("&A\thttps://a.test/\r\nMail\tmailto:s@a.test\textra\r\n") << QString();
    QTest::newRow("empty") << QByteArray() << "the file has no entries";
    // A lone line break counts as one line without fields, so it gets a different message from a
    // file of zero bytes.
    QTest::newRow("only a line break") << QByteArray("\r\n") << "line 1 has no caption and target";
    QTest::newRow("file target") << QByteArray("A\tfile:///etc/passwd\r\n") << "line 1 has a target that is not";
    QTest::newRow("no tab") << QByteArray("A\thttps://a.test/\r\nno tab\r\n") << "line 2 has no caption and target";
    QTest::newRow("binary") << QByteArray("A\thttps://a\x01.test/\r\n") << "line 1 holds a control character";
}

void TestSignedData::servicesChecks() {
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    const std::optional<QString> found = DownloadChecks::ServicesProblem(text);
    if (problem.isEmpty())
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
    else
        QVERIFY2(found && found->startsWith(problem), qPrintable(found.value_or(QStringLiteral("clean"))));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSignedData)
#include "tst_signeddata.moc"
