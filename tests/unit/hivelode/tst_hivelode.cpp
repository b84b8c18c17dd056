/*
 * Tests a registry-like store kept as text, with one hive file per root, through the Registry
 * object, the store functions beneath it such as OpenKey and Export, and the C functions. Registry
 * calls report a failed store operation only as Empty, false or no change, so the tests also
 * compare the file's bytes and ask the store functions for the error. Most tests point
 * HIVELODE_HOME at a new folder through a TemporaryHiveHome, which has to live as long as the
 * store calls do, and write kHive there when a key must exist beforehand. The race and kill tests
 * start helper programs on the same folder and check that no write is lost and no partial version
 * is seen.
 */
#include "registry/HiveStore.h"
#include "registry/Hivelode.h"
#include "registry/HivelodeC.h"
#include "tests/support/TestPaths.h"
#include "tests/unit/hivelode/HiveTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <cmath>
#include <csignal>
#include <limits>
#include <thread>

using namespace hivelode;

// Lets a Variant be a data column, as dwordConversion_data and textConversion_data need. The macro
// specializes a global template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(hivelode::Variant)

namespace {

constexpr auto HKCU = hKey::HKEY_CURRENT_USER;
constexpr auto HKLM = hKey::HKEY_LOCAL_MACHINE;
// The key that kHive holds with its one value, NoExt. Tests on another root use the same path but
// write or create that root's hive themselves.
const char *const kKey = "Software\\Tarnlook";

// Both conversions pass the length along, so bytes after a NUL survive: "a\0b" stays three bytes
// in either direction.
QByteArray Bytes(const std::string &s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}
std::string Std(const QByteArray &b) {
    return std::string(b.constData(), std::size_t(b.size()));
}

// The stored bytes of a value, read past the typed conversions.
QByteArray StoredData(hKey root, const char *key, const std::string &name, std::uint32_t *type = nullptr) {
    StoredValue value;
    // Any failed read gives this marker, not just an absent value. It cannot be mistaken for text
    // the store wrote, since that ends in a NUL byte.
    if (!ReadValue(root, key, name, value).Ok())
        return QByteArray("<missing>");
    if (type)
        *type = value.type;
    return Bytes(value.data);
}

// The four bytes a number is stored as, lowest byte first: 42 gives 2a 00 00 00 and -1 gives ff ff
// ff ff. The shift works on the unsigned value, so a negative number brings no sign bits into the
// arithmetic.
QByteArray Dword(std::int32_t n) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((std::uint32_t(n) >> (8 * i)) & 0xFF);
    return b;
}

// This is exactly the form the store itself writes, down to the blank line after each key. Tests
// rely on that: deleteKeyValue adds a value, removes it and expects these same bytes again. Any
// change to the layout here has to match what the store writes.
const QByteArray kHive = "REGEDIT4\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Software]\r\n"
                         "\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n"
                         "\"NoExt\"=\"1\"\r\n"
                         "\r\n";

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the test of the same name, which then runs once per row. No slot depends on a store left by an
// earlier one. Two of them, hiveLocations and firstWriteCreatesFolder, unset HIVELODE_HOME because
// they test the paths used without it.
class TestHivelode : public QObject {
    Q_OBJECT
private slots:
    void missingGivesEmpty_data();
    void missingGivesEmpty();
    void textRoundTrip_data();
    void textRoundTrip();
    void numberRoundTrip();
    void dwordConversion_data();
    void dwordConversion();
    void textConversion_data();
    void textConversion();
    void writingBelowMissingKeyStoresNothing();
    void otherTypesReadAsEmpty_data();
    void otherTypesReadAsEmpty();
    void otherWriteTypesWriteNothing_data();
    void otherWriteTypesWriteNothing();
    void properties();
    void createNewKey();
    void deleteKeyValue();
    void deleteKey_data();
    void deleteKey();
    void namesIgnoreLetterCase();
    void hiveFileText();
    void handWrittenHiveIsRead();
    void corruptHiveIsNeverWritten_data();
    void corruptHiveIsNeverWritten();
    void unwritableStoreIsReadOnly();
    void unreadableStoreGivesEmpty();
    void hiveLocations();
    void firstWriteCreatesFolder();
    void fileModeIsKept();
    void cInterface();
    void twoProcessesLoseNothing();
    void twoThreadsLoseNothing();
    void killedWriterLeavesWholeFile();
    void batchIsOneWrite();
    void batchIsAllOrNothing_data();
    void batchIsAllOrNothing();
    void batchWritersNeverInterleave();
    void killedBatchWriterLeavesWholeFile();
};

// Each row misses the existing value by one thing: the file, the root, the path or the name. The
// backslash rows show that a path is taken as written and not tidied up, so "\Software\Tarnlook"
// does not find Software\Tarnlook.
void TestHivelode::missingGivesEmpty_data() {
    QTest::addColumn<QByteArray>("hive"); // empty: no file at all
    QTest::addColumn<quint32>("root");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The root column is a plain number, because the last row needs one that names no root. Text
    // literals streamed into a row become QString, which is why kKey fits the QString columns.
    const quint32 cu = quint32(HKCU);
    QTest::newRow("no hive file") << QByteArray() << cu << kKey << "NoExt";
    QTest::newRow("missing value") << kHive << cu << kKey << "Upgrade";
    QTest::newRow("missing key") << kHive << cu << "Software\\Other"
                                 << "NoExt";
    QTest::newRow("missing key below a value's key") << kHive << cu << "Software\\Tarnlook\\Deep"
                                                     << "NoExt";
    // An empty path means the root itself, which exists here but has no value of that name.
    QTest::newRow("value of the parent asked in the root") << kHive << cu << ""
                                                           << "NoExt";
    QTest::newRow("leading backslash") << kHive << cu << "\\Software\\Tarnlook"
                                       << "NoExt";
    QTest::newRow("trailing backslash") << kHive << cu << "Software\\Tarnlook\\"
                                        << "NoExt";
    QTest::newRow("empty level") << kHive << cu << "Software\\\\Tarnlook"
                                 << "NoExt";
    QTest::newRow("other root") << kHive << quint32(HKLM) << kKey << "NoExt";
    QTest::newRow("no root 0x80000004") << kHive << 0x80000004u << kKey << "NoExt";
}

// An empty hive column leaves the file out altogether, which is a different case from a file
// without the value.
void TestHivelode::missingGivesEmpty() {
    QFETCH(QByteArray, hive);
    QFETCH(quint32, root);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TemporaryHiveHome home;
    if (!hive.isEmpty())
        home.Write("HKEY_CURRENT_USER", hive);
    const Variant result = Registry.QueryValue(hKey(root), key.toStdString(), value.toStdString());
    QVERIFY(result.IsEmpty());
    QCOMPARE(result.Type(), Variant::VarType::Empty);
    // The value that does exist is still found, so the rows fail for their own reason.
    if (!hive.isEmpty())
        QCOMPARE(Registry.QueryValue(HKCU, kKey, "NoExt"), Variant("1"));
}

// Each row follows one text through three forms: as given, as stored with one NUL added, and as
// the line written to the file. Text without control bytes is written in quotes, while a NUL or a
// line break turns the whole value into a hex(1) byte list.
void TestHivelode::textRoundTrip_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("fileLine"); // how the value is written in the hive
    // The lengths are given because a QByteArray made from a bare literal stops at the first NUL.
    // "abc" is stored as four bytes, the last being the terminator.
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("abc\0", 4) << QByteArray("\"v\"=\"abc\"\r\n");
    // A NUL that belongs to the text does not count as the terminator. One more is added, making
    // five bytes, and reading takes off just that one, so the text comes back with its own NUL.
    QTest::newRow("ends in NUL") << QByteArray("abc\0", 4) << QByteArray("abc\0\0", 5)
                                 << QByteArray("\"v\"=hex(1):61,62,63,00,00\r\n");
    QTest::newRow("empty") << QByteArray("") << QByteArray("\0", 1) << QByteArray("\"v\"=\"\"\r\n");
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3) << QByteArray("a\0b\0", 4)
                                << QByteArray("\"v\"=hex(1):61,00,62,00\r\n");
    QTest::newRow("line break") << QByteArray("a\r\nb") << QByteArray("a\r\nb\0", 5)
                                << QByteArray("\"v\"=hex(1):61,0d,0a,62,00\r\n");
    // In the file each backslash and each quote gets a backslash before it. The text has 20 bytes
    // and is stored as 21 with its terminator; the escapes exist in the file only.
    QTest::newRow("quotes and backslashes")
        << QByteArray("C:\\Program Files\\\"x\"") << QByteArray("C:\\Program Files\\\"x\"\0", 21)
        << QByteArray("\"v\"=\"C:\\\\Program Files\\\\\\\"x\\\"\"\r\n");
    // Bytes above 127 stay as they are inside the quotes. The last one, ff, is not valid UTF-8, so
    // the row would fail if the text were decoded on its way.
    QTest::newRow("8-bit bytes") << QByteArray("caf\xc3\xa9 \xff") << QByteArray("caf\xc3\xa9 \xff\0", 8)
                                 << QByteArray("\"v\"=\"caf\xc3\xa9 \xff\"\r\n");
    QByteArray every;
    for (int c = 0; c < 256; ++c)
        every += char(c);
    // The 256 bytes include a NUL, so the value becomes a byte list too long for one line. The
    // expected piece is only the wrap: a comma, a backslash, the line break and two blanks.
    QTest::newRow("every byte, wrapped over lines")
        << every << every + QByteArray(1, '\0') << QByteArray(",\\\r\n  ");
}

// The hive is written first because SetKeyValue makes a missing value but not a missing key. The
// test then looks at the stored bytes, the file and the value read back, so an error in writing
// cannot be hidden by a matching error in reading.
void TestHivelode::textRoundTrip() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, fileLine);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    Registry.SetKeyValue(HKCU, kKey, "v", Variant(Std(text)), RegDataType::REG_SZ);
    std::uint32_t type = 0;
    QCOMPARE(StoredData(HKCU, kKey, "v", &type), stored);
    // Type 1 is the number behind REG_SZ, the same one that shows in hex(1).
    QCOMPARE(type, 1u);
    QVERIFY2(home.Read("HKEY_CURRENT_USER").contains(fileLine), home.Read("HKEY_CURRENT_USER").constData());
    const Variant read = Registry.QueryValue(HKCU, kKey, "v");
    QVERIFY(read.IsString());
    QCOMPARE(Bytes(read.String()), text);
    // Setting one value rewrites the file, so the value that was there before is checked too.
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "NoExt"), Variant("1"));
}

void TestHivelode::numberRoundTrip() {
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    Registry.SetKeyValue(HKCU, kKey, "Count", Variant(42), RegDataType::REG_DWORD);
    Registry.SetKeyValue(HKCU, kKey, "Minus", Variant(-1), RegDataType::REG_DWORD);
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "Count"), Variant(42));
    // The type is checked on its own, so the test does not rest on how Variant equality treats two
    // different types.
    QVERIFY(Registry.QueryValue(HKCU, kKey, "Count").IsLong());
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "Minus"), Variant(-1));
    // The file gives a number as eight hex digits: 42 is 0000002a, and -1 is ffffffff in two's
    // complement.
    QVERIFY(home.Read("HKEY_CURRENT_USER").contains("\"Count\"=dword:0000002a\r\n"));
    QVERIFY(home.Read("HKEY_CURRENT_USER").contains("\"Minus\"=dword:ffffffff\r\n"));
    // A text value replaced by a number changes its type.
    Registry.SetKeyValue(HKCU, kKey, "NoExt", Variant(0), RegDataType::REG_DWORD);
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "NoExt"), Variant(0));
}

// Rows with error 0 name the number that must be stored. In the others the stored column is
// unused, as the conversion must throw and store nothing.
void TestHivelode::dwordConversion_data() {
    QTest::addColumn<Variant>("value");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("error"); // 0, or the conversion error raised
    const int mismatch = ConversionError::TypeMismatch, overflow = ConversionError::Overflow;
    // A half goes to the even neighbour: 2.5 gives 2 while 3.5 gives 4, and the negative rows
    // mirror them. Plain rounding away from zero would give 3 for the first row.
    QTest::newRow("2.5 stores 2") << Variant(2.5) << 2 << 0;
    QTest::newRow("3.5 stores 4") << Variant(3.5) << 4 << 0;
    QTest::newRow("-2.5 stores -2") << Variant(-2.5) << -2 << 0;
    QTest::newRow("-3.5 stores -4") << Variant(-3.5) << -4 << 0;
    QTest::newRow("2.4999") << Variant(2.4999) << 2 << 0;
    QTest::newRow("2.5001") << Variant(2.5001) << 3 << 0;
    // The range is checked after rounding. -2147483648.5 rounds to the even -2147483648 and still
    // fits, while 2147483647.5 rounds to 2147483648, one past the largest value, and overflows.
    QTest::newRow("largest") << Variant(2147483647.0) << 2147483647 << 0;
    QTest::newRow("smallest") << Variant(-2147483648.0) << int(-2147483648LL) << 0;
    QTest::newRow("-2147483648.5 to even") << Variant(-2147483648.5) << int(-2147483648LL) << 0;
    QTest::newRow("2147483647.5 rounds out") << Variant(2147483647.5) << 0 << overflow;
    QTest::newRow("1e10") << Variant(1e10) << 0 << overflow;
    QTest::newRow("infinity") << Variant(std::numeric_limits<double>::infinity()) << 0 << overflow;
    QTest::newRow("NaN") << Variant(std::nan("")) << 0 << overflow;
    // True is stored as -1, which is all bits set, and not as 1.
    QTest::newRow("True") << Variant(true) << -1 << 0;
    QTest::newRow("False") << Variant(false) << 0 << 0;
    QTest::newRow("Empty") << Variant() << 0 << 0;
    // Text is read as a number first and then follows the same rounding, so "2.5" gives 2 and ".5"
    // gives 0. Blanks around the number and a leading sign are accepted.
    QTest::newRow("text 42 with blanks") << Variant(" 42 ") << 42 << 0;
    QTest::newRow("text -7") << Variant("-7") << -7 << 0;
    QTest::newRow("text +7") << Variant("+7") << 7 << 0;
    QTest::newRow("text 2.5") << Variant("2.5") << 2 << 0;
    QTest::newRow("text 1e3") << Variant("1e3") << 1000 << 0;
    QTest::newRow("text .5") << Variant(".5") << 0 << 0;
    // A number too small for a double counts as 0, whereas one too large, such as 1e400 in the
    // last row, is an overflow.
    QTest::newRow("text 1e-400") << Variant("1e-400") << 0 << 0;
    // The whole text has to be a number, so a valid start as in "12abc" or "1e" is not enough. The
    // word "inf" is a type mismatch, although the double infinity above is an overflow.
    QTest::newRow("text x") << Variant("x") << 0 << mismatch;
    QTest::newRow("empty text") << Variant("") << 0 << mismatch;
    QTest::newRow("text 12abc") << Variant("12abc") << 0 << mismatch;
    QTest::newRow("text 1e") << Variant("1e") << 0 << mismatch;
    QTest::newRow("text inf") << Variant("inf") << 0 << mismatch;
    QTest::newRow("text 2147483648") << Variant("2147483648") << 0 << overflow;
    QTest::newRow("text 1e400") << Variant("1e400") << 0 << overflow;
}

// A failed conversion must leave the hive as it was, byte for byte, with no value under the new
// name. A row that succeeds is checked both as raw bytes and as a number read back.
void TestHivelode::dwordConversion() {
    QFETCH(Variant, value);
    QFETCH(int, stored);
    QFETCH(int, error);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    // Stays 0 when nothing is thrown, so one comparison covers both the rows that must throw and
    // those that must not.
    int raised = 0;
    QString message;
    try {
        Registry.SetKeyValue(HKCU, kKey, "n", value, RegDataType::REG_DWORD);
    } catch (const ConversionError &e) {
        raised = e.Number();
        message = e.what();
    }
    QCOMPARE(raised, error);
    if (error) {
        QCOMPARE(message, error == ConversionError::Overflow ? "Overflow" : "Type mismatch");
        QCOMPARE(StoredData(HKCU, kKey, "n"), QByteArray("<missing>"));
        QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
    } else {
        QCOMPARE(StoredData(HKCU, kKey, "n"), Dword(stored));
        QCOMPARE(Registry.QueryValue(HKCU, kKey, "n"), Variant(std::int32_t(stored)));
    }
}

// The texts that numbers and truth values turn into when they are stored as REG_SZ.
void TestHivelode::textConversion_data() {
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("42") << Variant(42) << QByteArray("42");
    QTest::newRow("-7") << Variant(-7) << QByteArray("-7");
    QTest::newRow("2.5") << Variant(2.5) << QByteArray("2.5");
    QTest::newRow("0.1") << Variant(0.1) << QByteArray("0.1");
    // At most 15 significant digits are kept, so a third ends after fifteen threes.
    QTest::newRow("a third") << Variant(1.0 / 3) << QByteArray("0.333333333333333");
    // This number has exactly 15 digits and is written out in full. 1e15 in the next row would
    // need 16, so it takes the exponent form.
    QTest::newRow("15 digits") << Variant(123456789012345.0) << QByteArray("123456789012345");
    QTest::newRow("1E+15") << Variant(1e15) << QByteArray("1E+15");
    QTest::newRow("1E-05") << Variant(0.00001) << QByteArray("1E-05");
    // The sign of a negative zero is dropped.
    QTest::newRow("minus zero") << Variant(-0.0) << QByteArray("0");
    QTest::newRow("True") << Variant(true) << QByteArray("True");
    QTest::newRow("False") << Variant(false) << QByteArray("False");
    QTest::newRow("Empty") << Variant() << QByteArray("");
}

// The stored bytes are the text and one NUL, so Empty is stored as a single NUL byte and reads
// back as an empty string, no longer as Empty.
void TestHivelode::textConversion() {
    QFETCH(Variant, value);
    QFETCH(QByteArray, text);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    Registry.SetKeyValue(HKCU, kKey, "t", value, RegDataType::REG_SZ);
    QCOMPARE(StoredData(HKCU, kKey, "t"), text + QByteArray(1, '\0'));
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "t"), Variant(Std(text)));
}

// SetKeyValue never makes a key, so a caller has to use CreateNewKey first. The call returns
// normally even though nothing was stored.
void TestHivelode::writingBelowMissingKeyStoresNothing() {
    TemporaryHiveHome home;
    // No hive at all: nothing is created, not even a lock file.
    Registry.SetKeyValue(HKCU, kKey, "NoExt", Variant("1"), RegDataType::REG_SZ);
    QVERIFY(QDir(home.Path()).entryList(QDir::Files).isEmpty());

    home.Write("HKEY_CURRENT_USER", kHive);
    Registry.SetKeyValue(HKCU, "Software\\Other", "v", Variant("1"), RegDataType::REG_SZ);
    // An existing parent does not help: Software\Tarnlook is there, but Deep below it is not
    // created.
    Registry.SetKeyValue(HKCU, "Software\\Tarnlook\\Deep", "v", Variant(1), RegDataType::REG_DWORD);
    // The key is opened before the value is converted: no conversion error either.
    Registry.SetKeyValue(HKCU, "Software\\Other", "v", Variant("x"), RegDataType::REG_DWORD);
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
    QVERIFY(Registry.QueryValue(HKCU, "Software\\Other", "v").IsEmpty());
    // The store function names the cause that the Registry call above kept to itself.
    QCOMPARE(OpenKey(HKCU, "Software\\Other", Access::All).error, StoreError::KeyMissing);
}

// Reading supports just text and four-byte numbers. The other rows are valid hive lines whose type
// or length does not fit, and they give Empty.
void TestHivelode::otherTypesReadAsEmpty_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Variant>("expected");
    QTest::newRow("expandable text") << QByteArray("\"v\"=hex(2):25,50,41,54,48,25,00") << Variant();
    QTest::newRow("multi-string") << QByteArray("\"v\"=hex(7):61,00,62,00,00") << Variant();
    QTest::newRow("raw bytes") << QByteArray("\"v\"=hex:01,02,03") << Variant();
    QTest::newRow("64-bit number") << QByteArray("\"v\"=hex(b):2a,00,00,00,00,00,00,00") << Variant();
    QTest::newRow("no type") << QByteArray("\"v\"=hex(0):") << Variant();
    // Stored text needs at least its terminator, so no bytes at all is not an empty string but
    // Empty.
    QTest::newRow("text of no bytes") << QByteArray("\"v\"=hex(1):") << Variant();
    QTest::newRow("number of 3 bytes") << QByteArray("\"v\"=hex(4):2a,00,00") << Variant();
    // Type 4 with four bytes is a number however it is spelled in the file: 2a,00,00,00 with the
    // lowest byte first is 42.
    QTest::newRow("number as bytes") << QByteArray("\"v\"=hex(4):2a,00,00,00") << Variant(42);
    // Reading takes off the last byte without looking whether it is a NUL, so the bytes 61,62 give
    // "a".
    QTest::newRow("text without its NUL loses its last byte")
        << QByteArray("\"v\"=hex(1):61,62") << Variant("a");
}

// The row's line goes under a key of its own after kHive, whose closing blank line lets a new key
// line follow directly.
void TestHivelode::otherTypesReadAsEmpty() {
    QFETCH(QByteArray, line);
    QFETCH(Variant, expected);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive + "[HKEY_CURRENT_USER\\Other]\r\n" + line + "\r\n");
    QCOMPARE(Registry.QueryValue(HKCU, "Other", "v"), expected);
}

// The list leaves out 1 and 4, the text and number types that can be written.
void TestHivelode::otherWriteTypesWriteNothing_data() {
    QTest::addColumn<int>("type");
    for (int type : {0, 2, 3, 7, 11, -1})
        QTest::newRow(qPrintable(QString::number(type))) << type;
}

// Both a new name and an existing value are tried: the first must not appear, and the second must
// neither change nor vanish.
void TestHivelode::otherWriteTypesWriteNothing() {
    QFETCH(int, type);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    Registry.SetKeyValue(HKCU, kKey, "v", Variant("x"), RegDataType(type));
    Registry.SetKeyValue(HKCU, kKey, "NoExt", Variant("2"), RegDataType(type));
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
}

// The constants are 16-bit and read-only, which the assertions settle at compile time. The table
// then pins their numbers, since callers may compare against the plain values.
void TestHivelode::properties() {
    static_assert(std::is_same_v<decltype(Hivelode::ERROR_NONE), const std::int16_t>);
    static_assert(std::is_same_v<decltype(Hivelode::KEY_ALL_ACCESS), const std::int16_t>);
    const struct {
        std::int16_t value;
        int expected;
    } table[] = {
        {Registry.ERROR_NONE, 0},
        {Registry.ERROR_BADDB, 1},
        {Registry.ERROR_BADKEY, 2},
        {Registry.ERROR_CANTOPEN, 3},
        {Registry.ERROR_CANTREAD, 4},
        {Registry.ERROR_CANTWRITE, 5},
        {Registry.ERROR_OUTOFMEMORY, 6},
        {Registry.ERROR_ARENA_TRASHED, 7},
        {Registry.ERROR_ACCESS_DENIED, 8},
        {Registry.ERROR_INVALID_PARAMETERS, 87},
        {Registry.ERROR_NO_MORE_ITEMS, 259},
        {Registry.KEY_ALL_ACCESS, 0x3F},
        {Registry.REG_OPTION_NON_VOLATILE, 0},
    };
    // Both sides are widened to int because QCOMPARE wants operands of one type.
    for (const auto &row : table)
        QCOMPARE(int(row.value), row.expected);
    // An instance of one's own answers alike.
    const Hivelode own;
    QCOMPARE(own.ERROR_NO_MORE_ITEMS, Registry.ERROR_NO_MORE_ITEMS);
}

void TestHivelode::createNewKey() {
    TemporaryHiveHome home;
    Registry.CreateNewKey(HKCU, ""); // the root itself: nothing to create
    QVERIFY(!home.Exists("HKEY_CURRENT_USER"));

    // One call creates every missing level, and each level gets its own key line, parents before
    // children.
    Registry.CreateNewKey(HKCU, "Software\\Tarnlook\\Deep");
    QCOMPARE(home.Read("HKEY_CURRENT_USER"),
             QByteArray("REGEDIT4\r\n\r\n"
                        "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                        "[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n\r\n"
                        "[HKEY_CURRENT_USER\\Software\\Tarnlook\\Deep]\r\n\r\n"));
    QVERIFY(OpenKey(HKCU, "Software\\Tarnlook\\Deep", Access::All).Ok());

    // An existing key keeps its values; creating it again changes nothing.
    Registry.SetKeyValue(HKCU, kKey, "NoExt", Variant("1"), RegDataType::REG_SZ);
    const QByteArray before = home.Read("HKEY_CURRENT_USER");
    Registry.CreateNewKey(HKCU, kKey);
    // A path in other letter case means the same key, so no second key appears and the spelling of
    // the first one stays.
    Registry.CreateNewKey(HKCU, "SOFTWARE\\TARNLOOK");
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), before);
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "NoExt"), Variant("1"));

    // Names the store cannot hold create nothing.
    for (const char *bad : {"\\Lead", "Trail\\", "A\\\\B", "Line\nBreak"})
        Registry.CreateNewKey(HKCU, bad);
    // None of the four names may leave a trace, not even the valid first level of "A\\B". A line
    // break in a name would split its key line in the file.
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), before);
    QVERIFY(home.StrayFiles().isEmpty());
}

// Adding a value and deleting it again has to give back kHive exactly.
void TestHivelode::deleteKeyValue() {
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    Registry.SetKeyValue(HKCU, kKey, "Upgrade", Variant(1), RegDataType::REG_DWORD);
    // The result is Empty after a success as well as after a miss, so it tells a caller nothing.
    // DeleteValue at the end of this test does tell them apart.
    QVERIFY(Registry.DeleteKeyValue(HKCU, kKey, "Upgrade").IsEmpty());
    QVERIFY(Registry.QueryValue(HKCU, kKey, "Upgrade").IsEmpty());
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
    // Missing values and keys: Empty and no change.
    QVERIFY(Registry.DeleteKeyValue(HKCU, kKey, "Upgrade").IsEmpty());
    QVERIFY(Registry.DeleteKeyValue(HKCU, "Software\\Other", "NoExt").IsEmpty());
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
    QCOMPARE(DeleteValue(HKCU, kKey, "Upgrade").error, StoreError::ValueMissing);
}

// Software\Tarn is there because its name is the beginning of Software\Tarnlook. Deleting one must
// not touch the other, which matching paths by prefix alone would get wrong.
void TestHivelode::deleteKey_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QStringList>("gone");
    const QStringList all = {"Software", "Software\\Tarn", "Software\\Tarnlook", "Software\\Tarnlook\\Deep"};
    QTest::newRow("key with values and subkeys")
        << "Software\\Tarnlook" << true << QStringList{"Software", "Software\\Tarn"}
        << QStringList{"Software\\Tarnlook", "Software\\Tarnlook\\Deep"};
    QTest::newRow("leaf") << "Software\\Tarnlook\\Deep" << true
                          << QStringList{"Software", "Software\\Tarn", "Software\\Tarnlook"}
                          << QStringList{"Software\\Tarnlook\\Deep"};
    QTest::newRow("other letter case")
        << "software\\TARN" << true
        << QStringList{"Software", "Software\\Tarnlook", "Software\\Tarnlook\\Deep"}
        << QStringList{"Software\\Tarn"};
    QTest::newRow("missing key") << "Software\\Tarnlook\\Nope" << false << all << QStringList();
    QTest::newRow("missing parent") << "Nope\\Tarnlook" << false << all << QStringList();
    // The root itself cannot be deleted, and its keys stay.
    QTest::newRow("the root") << "" << false << all << QStringList();
    QTest::newRow("empty level") << "Software\\\\Tarnlook" << false << all << QStringList();
}

// The hive is built through Registry calls, with a value in Tarnlook and one in Deep, so that a
// deleted key takes both values and subkeys with it.
void TestHivelode::deleteKey() {
    QFETCH(QString, key);
    QFETCH(bool, deleted);
    QFETCH(QStringList, remaining);
    QFETCH(QStringList, gone);
    TemporaryHiveHome home;
    Registry.CreateNewKey(HKCU, "Software\\Tarn");
    Registry.CreateNewKey(HKCU, "Software\\Tarnlook\\Deep");
    Registry.SetKeyValue(HKCU, kKey, "NoExt", Variant("1"), RegDataType::REG_SZ);
    Registry.SetKeyValue(HKCU, "Software\\Tarnlook\\Deep", "n", Variant(3), RegDataType::REG_DWORD);
    const QByteArray before = home.Read("HKEY_CURRENT_USER");

    // Here the result does count: it is true only when a key was removed, and false comes with an
    // unchanged file.
    QCOMPARE(Registry.DeleteKey(HKCU, key.toStdString()), deleted);
    for (const QString &k : remaining)
        QVERIFY2(OpenKey(HKCU, k.toStdString(), Access::Read).Ok(), qPrintable(k));
    for (const QString &k : gone)
        QCOMPARE(OpenKey(HKCU, k.toStdString(), Access::Read).error, StoreError::KeyMissing);
    if (!deleted)
        QCOMPARE(home.Read("HKEY_CURRENT_USER"), before);
    if (!gone.contains(kKey))
        QCOMPARE(Registry.QueryValue(HKCU, kKey, "NoExt"), Variant("1"));
    // A key created again in its place starts empty.
    if (!gone.isEmpty()) {
        // The last path in the list is the deepest one, so creating it brings back its parents
        // too. Deep held n = 3 before, and that value must not return with it.
        Registry.CreateNewKey(HKCU, gone.last().toStdString());
        QVERIFY(Registry.QueryValue(HKCU, gone.last().toStdString(), "n").IsEmpty());
    }
}

void TestHivelode::namesIgnoreLetterCase() {
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    QCOMPARE(Registry.QueryValue(HKCU, "SOFTWARE\\tarnlook", "noext"), Variant("1"));
    // Both the path and the value name differ in letter case from the file. The write has to
    // change the existing value instead of adding one beside it.
    Registry.SetKeyValue(HKCU, "software\\TARNLOOK", "NOEXT", Variant("0"), RegDataType::REG_SZ);
    // One value, still under the names it was created with.
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), QByteArray(kHive).replace("\"NoExt\"=\"1\"", "\"NoExt\"=\"0\""));
    std::string text;
    // An export of one key starts with the header and lists that key, without lines for its
    // parents. It shows the stored spelling, not the one asked for.
    QVERIFY(Export(HKCU, "software\\tarnlook", text).Ok());
    QCOMPARE(
        Bytes(text),
        QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n\"NoExt\"=\"0\"\r\n\r\n"));
}

// Fixes the written layout in full. Tarnlook is created before Alpha but comes after it, so keys
// do not follow the order of creation, whereas the values of a key do.
void TestHivelode::hiveFileText() {
    TemporaryHiveHome home;
    Registry.CreateNewKey(HKCU, "Software\\Tarnlook");
    Registry.CreateNewKey(HKCU, "Software\\Alpha");
    Registry.SetKeyValue(HKCU, kKey, "NoExt", Variant("1"), RegDataType::REG_SZ);
    Registry.SetKeyValue(HKCU, kKey, "", Variant("default"), RegDataType::REG_SZ);
    Registry.SetKeyValue(HKCU, kKey, "Count", Variant(255), RegDataType::REG_DWORD);
    Registry.SetKeyValue(HKCU, kKey, "Say \"hi\"", Variant("a\\b"), RegDataType::REG_SZ);
    // The root gets a key line of its own here because it holds a value. In createNewKey, where it
    // holds none, that line is absent.
    Registry.SetKeyValue(HKCU, "", "AtRoot", Variant("r"), RegDataType::REG_SZ);
    const QByteArray expected = "REGEDIT4\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER]\r\n"
                                "\"AtRoot\"=\"r\"\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER\\Software]\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Alpha]\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n"
                                "\"NoExt\"=\"1\"\r\n"
                                "@=\"default\"\r\n"
                                "\"Count\"=dword:000000ff\r\n"
                                "\"Say \\\"hi\\\"\"=\"a\\\\b\"\r\n"
                                "\r\n";
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), expected);
    std::string text;
    QVERIFY(Export(HKCU, "", text).Ok());
    QCOMPARE(Bytes(text), expected);
    // The value with the empty name is the one written as @ in the file.
    QCOMPARE(Registry.QueryValue(HKCU, kKey, ""), Variant("default"));
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "Say \"hi\""), Variant("a\\b"));
    QVERIFY(home.StrayFiles().isEmpty());
}

// The reader takes more forms than the writer produces. The first write after that replaces the
// file with the usual layout, so comments and spacing are lost while keys and values are kept.
void TestHivelode::handWrittenHiveIsRead() {
    TemporaryHiveHome home;
    // LF line ends, comments, blanks, lower-case root, continued byte lists, a key
    // given twice, a value given twice (the later wins).
    home.Write("HKEY_CURRENT_USER", "\n"
                                    "REGEDIT4\n"
                                    "; settings\n"
                                    "[hkey_current_user\\Software\\Tarnlook]\n"
                                    "  \"NoExt\" = \"1\"  \n"
                                    "\"Odd\"=hex(1):61,\\\n"
                                    "    00,62,\\\n"
                                    "  00\n"
                                    "\"Count\"=DWORD:2A\n"
                                    "[HKEY_CURRENT_USER\\Software\\Tarnlook]\n"
                                    "\"NoExt\"=\"2\"\n");
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "NoExt"), Variant("2"));
    // The continued lines join to 61,00,62,00. The last byte is the terminator, which leaves the
    // three bytes a, NUL, b.
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "Odd"), Variant(std::string("a\0b", 3)));
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "Count"), Variant(42));
    // No line names Software alone: it exists because a key below it does.
    QVERIFY(OpenKey(HKCU, "Software", Access::Read).Ok());
    // A write turns it into the usual form with nothing lost.
    Registry.SetKeyValue(HKCU, kKey, "New", Variant(1), RegDataType::REG_DWORD);
    // The parent now gets its own line, and NoExt has the later text "2" but keeps the place where
    // it first appeared.
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), QByteArray("REGEDIT4\r\n\r\n"
                                                        "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                                                        "[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n"
                                                        "\"NoExt\"=\"2\"\r\n"
                                                        "\"Odd\"=hex(1):61,00,62,00\r\n"
                                                        "\"Count\"=dword:0000002a\r\n"
                                                        "\"New\"=dword:00000001\r\n\r\n"));
}

// One bad line makes the whole hive corrupt. The line column is the number the error must report,
// counting from 1.
void TestHivelode::corruptHiveIsNeverWritten_data() {
    QTest::addColumn<QByteArray>("hive");
    QTest::addColumn<int>("line");
    const QByteArray head = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n\"NoExt\"=\"1\"\r\n";
    QTest::newRow("no header") << QByteArray("[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n\"NoExt\"=\"1\"\r\n")
                               << 1;
    QTest::newRow("other header") << QByteArray("Windows Registry Editor Version 5.00\r\n") << 1;
    QTest::newRow("value before any key") << QByteArray("REGEDIT4\r\n\r\n\"NoExt\"=\"1\"\r\n") << 3;
    QTest::newRow("stray line") << head + "NoExt=1\r\n" << 5;
    QTest::newRow("unclosed quote") << head + "\"Upgrade\"=\"1\r\n" << 5;
    QTest::newRow("unknown escape") << head + "\"Path\"=\"C:\\dir\"\r\n" << 5;
    QTest::newRow("text after the quote") << head + "\"a\"=\"1\" x\r\n" << 5;
    QTest::newRow("no =") << head + "\"a\" \"1\"\r\n" << 5;
    // A dword takes at most eight hex digits, and this one has nine.
    QTest::newRow("bad dword") << head + "\"a\"=dword:123456789\r\n" << 5;
    QTest::newRow("bad type") << head + "\"a\"=hex(z):00\r\n" << 5;
    // The report names the line with the bad bytes, the sixth, and not the fifth where the value
    // starts.
    QTest::newRow("bad byte on a continued line") << head + "\"a\"=hex:00,01,\\\r\n  02,xyz\r\n" << 6;
    QTest::newRow("missing byte") << head + "\"a\"=hex:00,,01\r\n" << 5;
    QTest::newRow("continued past the end") << head + "\"a\"=hex:00,\\\r\n" << 5;
    QTest::newRow("unknown data") << head + "\"a\"=str:1\r\n" << 5;
    // The deletion forms of .reg files, for a value here and for a key in the next row, count as
    // errors in a hive.
    QTest::newRow("value deletion") << head + "\"NoExt\"=-\r\n" << 5;
    QTest::newRow("key deletion") << head + "[-HKEY_CURRENT_USER\\Software\\Old]\r\n" << 5;
    QTest::newRow("key of another root") << head + "[HKEY_LOCAL_MACHINE\\Software]\r\n" << 5;
    QTest::newRow("empty level") << head + "[HKEY_CURRENT_USER\\Software\\\\X]\r\n" << 5;
    QTest::newRow("unclosed key line") << head + "[HKEY_CURRENT_USER\\Software\r\n" << 5;
}

// Writing to a hive that was not fully understood would drop the part that could not be read.
// Every kind of change is therefore tried, and the file must keep its bytes.
void TestHivelode::corruptHiveIsNeverWritten() {
    QFETCH(QByteArray, hive);
    QFETCH(int, line);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", hive);

    QVERIFY(Registry.QueryValue(HKCU, kKey, "NoExt").IsEmpty());
    Registry.SetKeyValue(HKCU, kKey, "NoExt", Variant("0"), RegDataType::REG_SZ);
    Registry.SetKeyValue(HKCU, "", "AtRoot", Variant("0"), RegDataType::REG_SZ);
    Registry.CreateNewKey(HKCU, "Software\\New");
    QVERIFY(!Registry.DeleteKey(HKCU, kKey));
    QVERIFY(Registry.DeleteKeyValue(HKCU, kKey, "NoExt").IsEmpty());
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), hive);
    QVERIFY(home.StrayFiles().isEmpty());

    // The Registry calls above gave only Empty or false. OpenKey has the kind of error, the line
    // and a message with the file's path, which is what someone needs to repair the hive by hand.
    const StoreResult result = OpenKey(HKCU, kKey, Access::Read);
    QCOMPARE(result.error, StoreError::Corrupt);
    QCOMPARE(result.line, line);
    QVERIFY2(QString::fromStdString(result.message).contains(QStringLiteral(", line %1: ").arg(line)),
             result.message.c_str());
    QVERIFY(QString::fromStdString(result.message).contains(home.HiveFile("HKEY_CURRENT_USER")));
    // Other roots are files of their own and go on working.
    Registry.CreateNewKey(HKLM, "Software\\Tarnlook");
    Registry.SetKeyValue(HKLM, kKey, "InstallPath", Variant("/opt/tarnlook"), RegDataType::REG_SZ);
    QCOMPARE(Registry.QueryValue(HKLM, kKey, "InstallPath"), Variant("/opt/tarnlook"));
}

// A store that may be read but not written still has to answer reads, while each change is refused
// without a trace.
void TestHivelode::unwritableStoreIsReadOnly() {
    TemporaryHiveHome home;
    const QByteArray machine = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tarnlook]\r\n"
                               "\"InstallPath\"=\"/opt/tarnlook\"\r\n\r\n";
    home.Write("HKEY_LOCAL_MACHINE", machine);
    const QByteArray path = home.Path().toLocal8Bit();
    const QByteArray file = home.HiveFile("HKEY_LOCAL_MACHINE").toLocal8Bit();
    // Permission bits do not stop root. When run as root the test therefore keeps ordinary modes
    // and becomes nobody, and otherwise it takes the write bits from its own files.
    const bool root = UnprivilegedScope::RunningAsRoot();
    // As root the folder becomes readable to nobody; as a user the store becomes read-only.
    QCOMPARE(::chmod(path.constData(), root ? 0755 : 0555), 0);
    QCOMPARE(::chmod(file.constData(), root ? 0644 : 0444), 0);
    {
        // The inner block ends the switch before the checks after it, so that reading the files,
        // the last chmod and the removal of the folder run as the first user again.
        UnprivilegedScope unprivileged;
        QCOMPARE(unprivileged.Switched(), root);
        // Reading opens the key for reading only, so a machine-wide value is found.
        QCOMPARE(Registry.QueryValue(HKLM, kKey, "InstallPath"), Variant("/opt/tarnlook"));
        QVERIFY(OpenKey(HKLM, kKey, Access::Read).Ok());
        // Asking for full access fails where read access succeeds, so code that only reads must
        // not ask for Access::All.
        QCOMPARE(OpenKey(HKLM, kKey, Access::All).error, StoreError::AccessDenied);

        Registry.SetKeyValue(HKLM, kKey, "InstallPath", Variant("/tmp/evil"), RegDataType::REG_SZ);
        Registry.SetKeyValue(HKLM, kKey, "Other", Variant(1), RegDataType::REG_DWORD);
        Registry.CreateNewKey(HKLM, "Software\\New");
        QVERIFY(!Registry.DeleteKey(HKLM, kKey));
        QVERIFY(Registry.DeleteKeyValue(HKLM, kKey, "InstallPath").IsEmpty());
        // The current user's hive would be a new file in the same read-only folder.
        Registry.CreateNewKey(HKCU, kKey);
        QCOMPARE(CreateKey(HKCU, kKey).error, StoreError::AccessDenied);
    }
    QCOMPARE(home.Read("HKEY_LOCAL_MACHINE"), machine);
    QVERIFY(!home.Exists("HKEY_CURRENT_USER"));
    // The folder needs its write permission back, or an ordinary user could not remove the files
    // in it when home goes out of scope.
    QCOMPARE(::chmod(path.constData(), 0700), 0);
}

void TestHivelode::unreadableStoreGivesEmpty() {
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    const QByteArray file = home.HiveFile("HKEY_CURRENT_USER").toLocal8Bit();
    const bool root = UnprivilegedScope::RunningAsRoot();
    // A temporary folder is open to its owner alone. Opening it to others makes sure that the
    // refusal below comes from the file and not from the folder.
    QCOMPARE(::chmod(home.Path().toLocal8Bit().constData(), 0755), 0);
    // As root, mode 0600 shuts out nobody after the switch. As another user, mode 0 shuts out the
    // owner, which is the test itself.
    QCOMPARE(::chmod(file.constData(), root ? 0600 : 0), 0);
    {
        UnprivilegedScope unprivileged;
        QVERIFY(Registry.QueryValue(HKCU, kKey, "NoExt").IsEmpty());
        // An unreadable hive looks like a missing value to QueryValue, so the error has to be
        // asked for here.
        const StoreResult result = OpenKey(HKCU, kKey, Access::Read);
        QCOMPARE(result.error, StoreError::AccessDenied);
        QVERIFY(QString::fromStdString(result.message).contains("may not be read"));
    }
    // Without this an ordinary user's own Read on the next line would give no bytes.
    QCOMPARE(::chmod(file.constData(), 0600), 0);
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
}

// Only paths are computed, so the folders named here need not exist. The environment is saved
// first because later tests run in the same process.
void TestHivelode::hiveLocations() {
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("HIVELODE_HOME");
    qputenv("HOME", "/home/someone");
    qputenv("XDG_CONFIG_HOME", "/cfg");
    // The current user's hive belongs to the user's configuration folder, and the other roots are
    // machine-wide below /etc/hivelode.
    QCOMPARE(HivePath(HKCU), std::string("/cfg/hivelode/HKEY_CURRENT_USER.reg"));
    QCOMPARE(HivePath(HKLM), std::string("/etc/hivelode/HKEY_LOCAL_MACHINE.reg"));
    QCOMPARE(HivePath(hKey::HKEY_CLASSES_ROOT), std::string("/etc/hivelode/HKEY_CLASSES_ROOT.reg"));
    QCOMPARE(HivePath(hKey::HKEY_DYN_DATA), std::string("/etc/hivelode/HKEY_DYN_DATA.reg"));
    qputenv("XDG_CONFIG_HOME", "relative/cfg"); // ignored, as XDG says
    QCOMPARE(HivePath(HKCU), std::string("/home/someone/.config/hivelode/HKEY_CURRENT_USER.reg"));
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(HivePath(HKCU), std::string("/home/someone/.config/hivelode/HKEY_CURRENT_USER.reg"));
    // HIVELODE_HOME comes before everything else and applies to all roots alike. The files lie
    // directly in it, without a hivelode folder between.
    qputenv("HIVELODE_HOME", "/portable");
    QCOMPARE(HivePath(HKCU), std::string("/portable/HKEY_CURRENT_USER.reg"));
    QCOMPARE(HivePath(hKey::HKEY_USERS), std::string("/portable/HKEY_USERS.reg"));
    // A number that is no root has no file, which shows as an empty path.
    QCOMPARE(HivePath(hKey(0x80000004u)), std::string());
    qunsetenv("HIVELODE_HOME");
    qputenv("HOME", savedHome);
    // A null array means that the variable was not set at all, in which case it has to stay unset.
    if (!savedConfig.isNull())
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

// Uses the configuration folder instead of HIVELODE_HOME, because the hivelode folder inside it
// does not exist yet and the store has to make it.
void TestHivelode::firstWriteCreatesFolder() {
    QTemporaryDir config;
    qunsetenv("HIVELODE_HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // Reads and writes that change nothing leave no folder behind.
    QVERIFY(Registry.QueryValue(HKCU, kKey, "NoExt").IsEmpty());
    // The key is missing, so this write stores nothing and must not create the folder on the way.
    Registry.SetKeyValue(HKCU, kKey, "NoExt", Variant("1"), RegDataType::REG_SZ);
    QVERIFY(!Registry.DeleteKey(HKCU, kKey));
    QVERIFY(!QDir(config.filePath("hivelode")).exists());
    // The first key creates the folder and its hive.
    Registry.CreateNewKey(HKCU, kKey);
    Registry.SetKeyValue(HKCU, kKey, "NoExt", Variant("1"), RegDataType::REG_SZ);
    QVERIFY(QFile::exists(config.filePath("hivelode/HKEY_CURRENT_USER.reg")));
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "NoExt"), Variant("1"));
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

// A write replaces the file with a new one, as batchIsOneWrite shows by its inode, so the mode has
// to be carried over on purpose. With 0640 a hive shared with a group stays readable to that
// group.
void TestHivelode::fileModeIsKept() {
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    const QByteArray file = home.HiveFile("HKEY_CURRENT_USER").toLocal8Bit();
    QCOMPARE(::chmod(file.constData(), 0640), 0);
    Registry.SetKeyValue(HKCU, kKey, "NoExt", Variant("0"), RegDataType::REG_SZ);
    struct stat st {};
    QCOMPARE(::stat(file.constData(), &st), 0);
    // The mask removes the file type from st_mode and leaves the permission bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "NoExt"), Variant("0"));
}

// The C functions take and give the same values as Registry, but report a conversion error as a
// return code, since an exception must not cross into C.
void TestHivelode::cInterface() {
    TemporaryHiveHome home;
    const std::uint32_t cu = HIVELODE_HKEY_CURRENT_USER;
    Hivelode_CreateNewKey(cu, "Software\\Tarnlook");
    // There is no terminator after the b, so the call has to go by the length of 3 and must not
    // look for a NUL.
    char text[] = {'a', '\0', 'b'};
    HivelodeVariant value{HIVELODE_VT_STRING, 0, 0.0, text, sizeof text};
    QCOMPARE(Hivelode_SetKeyValue(cu, kKey, "t", &value, HIVELODE_REG_SZ), 0);
    value = {HIVELODE_VT_DOUBLE, 0, 3.5, nullptr, 0};
    QCOMPARE(Hivelode_SetKeyValue(cu, kKey, "n", &value, HIVELODE_REG_DWORD), 0);
    // A Boolean travels in the integer field, where 1 means true, and is stored here as the text
    // "True".
    value = {HIVELODE_VT_BOOLEAN, 1, 0.0, nullptr, 0};
    QCOMPARE(Hivelode_SetKeyValue(cu, kKey, "b", &value, HIVELODE_REG_SZ), 0);
    char notANumber[] = "x";
    value = {HIVELODE_VT_STRING, 0, 0.0, notANumber, 1};
    QCOMPARE(Hivelode_SetKeyValue(cu, kKey, "x", &value, HIVELODE_REG_DWORD), HIVELODE_TYPE_MISMATCH);
    value = {HIVELODE_VT_DOUBLE, 0, 1e10, nullptr, 0};
    QCOMPARE(Hivelode_SetKeyValue(cu, kKey, "x", &value, HIVELODE_REG_DWORD), HIVELODE_OVERFLOW);
    // The value is still the 1e10 that overflowed one line above. With a null key the result is 0,
    // so the conversion is never reached.
    QCOMPARE(Hivelode_SetKeyValue(cu, nullptr, "x", &value, HIVELODE_REG_DWORD), 0);

    HivelodeVariant result;
    // The result is handed over without being initialized, so QueryValue has to fill it without
    // reading it first.
    Hivelode_QueryValue(cu, kKey, "t", &result);
    QCOMPARE(result.type, HIVELODE_VT_STRING);
    QCOMPARE(QByteArray(result.text, qsizetype(result.text_length)), QByteArray("a\0b", 3));
    // The text that comes back has a NUL after its counted length, which C code can rely on,
    // although a NUL inside the text may end it sooner.
    QCOMPARE(result.text[result.text_length], '\0');
    // A result that holds text is cleared before it is used again. Clearing also resets the type
    // and the pointer, so an old text cannot be read by mistake.
    Hivelode_VariantClear(&result);
    QCOMPARE(result.type, HIVELODE_VT_EMPTY);
    QVERIFY(!result.text);
    Hivelode_QueryValue(cu, kKey, "n", &result);
    QCOMPARE(result.type, HIVELODE_VT_LONG);
    // 3.5 went in and the even neighbour 4 comes out, the same rounding as through Registry.
    QCOMPARE(result.long_value, 4);
    Hivelode_QueryValue(cu, kKey, "b", &result);
    QCOMPARE(QByteArray(result.text, qsizetype(result.text_length)), QByteArray("True"));
    Hivelode_VariantClear(&result);
    // Both attempts to store x failed in conversion, so no value of that name exists.
    Hivelode_QueryValue(cu, kKey, "x", &result);
    QCOMPARE(result.type, HIVELODE_VT_EMPTY);

    Hivelode_DeleteKeyValue(cu, kKey, "t");
    Hivelode_QueryValue(cu, kKey, "t", &result);
    QCOMPARE(result.type, HIVELODE_VT_EMPTY);
    QCOMPARE(Hivelode_DeleteKey(cu, kKey), 1);
    QCOMPARE(Hivelode_DeleteKey(cu, kKey), 0);
}

namespace {

// Runs the C writer (which loads the library with dlopen) as a separate process.
void StartWriter(QProcess &process, const QString &key, const QString &prefix, int count) {
    process.setProgram(QStringLiteral(HIVELODE_WRITER));
    process.setArguments({TestPaths::BinDir() + "/libhivelode.so", key, prefix, QString::number(count)});
    // The writer's error messages go straight to the test's own error output, so a failing run
    // shows its reason.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
}

} // namespace

// Setting a value means reading the hive, changing it and replacing the file. If two processes did
// that without taking turns, the later one would erase what the other had just written, and some
// of the 2000 names would be missing.
void TestHivelode::twoProcessesLoseNothing() {
    TemporaryHiveHome home;
    constexpr int count = 1000;
    const QString key = QStringLiteral("Software\\Race");
    QProcess first, second;
    QElapsedTimer timer;
    timer.start();
    StartWriter(first, key, "A", count);
    StartWriter(second, key, "B", count);
    // The limit is five minutes because each writer makes 1000 writes, and 101 more to Shared, all
    // competing for one file.
    QVERIFY(first.waitForFinished(300000));
    QVERIFY(second.waitForFinished(300000));
    qInfo("two writers, %d values each, took %lld ms", count, timer.elapsed());
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    for (const char *prefix : {"A", "B"})
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(i);
            QCOMPARE(Registry.QueryValue(HKCU, key.toStdString(), name), Variant(name));
        }
    // The value both wrote holds the last write of one of them.
    const Variant shared = Registry.QueryValue(HKCU, key.toStdString(), "Shared");
    // The writer sets Shared after every tenth value and after its last, so each process ends with
    // the text of its number 999.
    QVERIFY(shared == Variant("A999") || shared == Variant("B999"));
    QVERIFY2(home.StrayFiles().isEmpty(), qPrintable(home.StrayFiles().join(' ')));
}

// Threads are a case of their own: a lock that belongs to the process, as POSIX record locks do,
// would let two threads in at once.
void TestHivelode::twoThreadsLoseNothing() {
    TemporaryHiveHome home;
    // The threads only set values, which does not create a key, so it has to be there before they
    // start.
    Registry.CreateNewKey(HKCU, "Software\\Race");
    constexpr int count = 200;
    auto writer = [](const std::string &prefix) {
        for (int i = 0; i < count; ++i)
            Registry.SetKeyValue(HKCU, "Software\\Race", prefix + std::to_string(i), Variant(i),
                                 RegDataType::REG_DWORD);
    };
    std::thread a(writer, "A"), b(writer, "B");
    // Both threads are joined before the first comparison. A failing QCOMPARE returns from the
    // function, and destroying a thread that is still running would end the program.
    a.join();
    b.join();
    for (const char *prefix : {"A", "B"})
        for (int i = 0; i < count; ++i)
            QCOMPARE(Registry.QueryValue(HKCU, "Software\\Race", prefix + std::to_string(i)), Variant(i));
}

void TestHivelode::killedWriterLeavesWholeFile() {
    TemporaryHiveHome home;
    const QString key = QStringLiteral("Software\\Race");
    QProcess writer;
    // A million values are far more than the writer gets to write before it is killed.
    StartWriter(writer, key, "K", 1000000);
    QVERIFY(writer.waitForStarted());
    // Waits until K20 can be read, so at least K0 to K20 are in the file when the kill comes.
    QTRY_VERIFY_WITH_TIMEOUT(!Registry.QueryValue(HKCU, key.toStdString(), "K20").IsEmpty(), 60000);
    writer.kill();
    QVERIFY(writer.waitForFinished());

    // Whatever moment the kill hit, the hive is one whole version: a run of values
    // from K0 with nothing after the first gap.
    std::string text;
    // Export is asked first because it reports a hive that does not parse. QueryValue would give
    // Empty for that, just as for a missing value.
    const StoreResult read = Export(HKCU, "", text);
    QVERIFY2(read.Ok(), read.message.c_str());
    int present = 0;
    while (!Registry.QueryValue(HKCU, key.toStdString(), "K" + std::to_string(present)).IsEmpty())
        ++present;
    // The loop counts values from K0 on, and K20 was seen before the kill, so the count is at
    // least 21 unless a finished write was lost.
    QVERIFY(present > 20);
    for (int i = present; i < present + 50; ++i)
        QVERIFY(Registry.QueryValue(HKCU, key.toStdString(), "K" + std::to_string(i)).IsEmpty());
    // A temporary file the killed writer may have left does not stop the next write.
    Registry.SetKeyValue(HKCU, key.toStdString(), "After", Variant(1), RegDataType::REG_DWORD);
    QCOMPARE(Registry.QueryValue(HKCU, key.toStdString(), "After"), Variant(1));
    // The write of After has to get rid of a temporary file the killed process left, not merely
    // work around it.
    QVERIFY(home.StrayFiles().isEmpty());
}

namespace {

// With rounds 0 the writer never stops by itself and has to be killed. Its standard output is not
// forwarded, so a caller can wait for the line it prints after its first batch.
void StartBatchWriter(QProcess &process, const QString &stamp, int rounds, int count) {
    process.setProgram(QStringLiteral(HIVE_BATCH_WRITER));
    process.setArguments({"Software\\Batch", stamp, QString::number(rounds), QString::number(count)});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
}

// The texts of the values V0, V1, ... of Software\Batch in one version of the hive,
// read as a whole; false when the hive does not parse.
bool BatchValues(QStringList &texts, std::string *message = nullptr) {
    std::string text;
    // One export reads one version of the file. Asking for the values one by one could mix
    // versions while a writer is at work.
    const StoreResult read = Export(HKCU, "Software\\Batch", text);
    if (!read.Ok()) {
        if (message)
            *message = read.message;
        // A key that is not there yet counts as success and leaves the list as the caller passed
        // it, so callers pass a new, empty list.
        return read.error == StoreError::KeyMissing; // no batch written yet
    }
    // In multiline mode the $ stands before the line feed, so the carriage return has to be part
    // of the pattern.
    static const QRegularExpression value(QStringLiteral("^\"V(\\d+)\"=\"([^\"]*)\"\r$"),
                                          QRegularExpression::MultilineOption);
    texts.clear();
    for (const QRegularExpressionMatch &match : value.globalMatch(QString::fromStdString(text))) {
        // The file keeps values in the order they were made, so the numbers must run 0, 1, 2
        // without a gap. With V0 and V2 alone, the second match finds a list of size 1 and the
        // result is false, with no message set.
        if (match.captured(1).toInt() != texts.size())
            return false;
        texts.append(match.captured(2));
    }
    return true;
}

} // namespace

// Changes pile up in the batch and reach the file together on Commit, in the order they were
// added: Domain19 is written and then deleted, so it ends up missing.
void TestHivelode::batchIsOneWrite() {
    TemporaryHiveHome home;
    HiveBatch batch(HKCU);
    batch.CreateKey(kKey);
    for (int i = 0; i < 20; ++i)
        batch.WriteTypedValue(kKey, "Domain" + std::to_string(i), Variant("d" + std::to_string(i)),
                              RegDataType::REG_SZ);
    batch.WriteTypedValue(kKey, "Count", Variant(2.5), RegDataType::REG_DWORD)
        .WriteTypedValue(kKey, "Ignored", Variant(1), RegDataType(3)) // adds nothing
        .DeleteValue(kKey, "Domain19")
        .DeleteValue(kKey, "NeverThere");
    // One key, twenty Domain values, Count and two deletions make 24. The write of Ignored has a
    // type that cannot be written and is not counted.
    QCOMPARE(batch.Size(), std::size_t(24));
    // Nothing happens before the commit.
    QVERIFY(!home.Exists("HKEY_CURRENT_USER"));
    const StoreResult result = batch.Commit();
    QVERIFY2(result.Ok(), result.message.c_str());
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "Domain0"), Variant("d0"));
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "Domain18"), Variant("d18"));
    QVERIFY(Registry.QueryValue(HKCU, kKey, "Domain19").IsEmpty());
    QVERIFY(Registry.QueryValue(HKCU, kKey, "Ignored").IsEmpty());
    // The batch converts as SetKeyValue does, so 2.5 is stored as 2.
    QCOMPARE(Registry.QueryValue(HKCU, kKey, "Count"), Variant(2));

    // The file is replaced once per commit, and not at all when nothing changes.
    struct stat before {
    }, after{};
    const QByteArray file = home.HiveFile("HKEY_CURRENT_USER").toLocal8Bit();
    QCOMPARE(::stat(file.constData(), &before), 0);
    // Creating an existing key, writing the text already there and deleting a missing value are
    // all successes that change nothing. The same holds for the empty batch after it.
    QVERIFY(HiveBatch(HKCU)
                .CreateKey(kKey)
                .WriteTypedValue(kKey, "Domain0", Variant("d0"), RegDataType::REG_SZ)
                .DeleteValue(kKey, "NeverThere")
                .Commit()
                .Ok());
    QVERIFY(HiveBatch(HKCU).Commit().Ok());
    QCOMPARE(::stat(file.constData(), &after), 0);
    // The same inode means that the file was not replaced.
    QCOMPARE(after.st_ino, before.st_ino);
    QVERIFY(
        HiveBatch(HKCU).WriteTypedValue(kKey, "Domain0", Variant("new"), RegDataType::REG_SZ).Commit().Ok());
    QCOMPARE(::stat(file.constData(), &after), 0);
    // The new version is a new file put in the place of the old one, so a real change shows as
    // another inode.
    QVERIFY(after.st_ino != before.st_ino);
    QVERIFY(home.StrayFiles().isEmpty());

    // The conversion error comes when the value is added, before any write.
    HiveBatch failing(HKCU);
    QVERIFY_THROWS_EXCEPTION(ConversionError,
                             failing.WriteTypedValue(kKey, "n", Variant("x"), RegDataType::REG_DWORD));
    // The change that threw was not added, so the batch can still be used.
    QCOMPARE(failing.Size(), std::size_t(0));
}

// Deleting below a missing key makes a batch fail, while deleting a missing value in an existing
// key does not, as batchIsOneWrite shows.
void TestHivelode::batchIsAllOrNothing_data() {
    QTest::addColumn<int>("failingKind"); // where in the batch the bad change stands
    QTest::addColumn<int>("error");
    QTest::newRow("write below a missing key") << 0 << int(StoreError::KeyMissing);
    QTest::newRow("delete below a missing key") << 1 << int(StoreError::KeyMissing);
    QTest::newRow("value name with a line break") << 2 << int(StoreError::BadName);
    QTest::newRow("key path with an empty level") << 3 << int(StoreError::BadName);
    QTest::newRow("key 513 levels deep") << 4 << int(StoreError::BadName);
}

void TestHivelode::batchIsAllOrNothing() {
    QFETCH(int, failingKind);
    QFETCH(int, error);
    TemporaryHiveHome home;
    home.Write("HKEY_CURRENT_USER", kHive);
    HiveBatch batch(HKCU);
    // These two changes are valid and come before the bad one. Neither the new key nor the changed
    // NoExt may be in the file after the failed commit.
    batch.CreateKey("Software\\New").WriteTypedValue(kKey, "NoExt", Variant("0"), RegDataType::REG_SZ);
    // One "a" and 512 more, each after a backslash, make the 513 levels.
    std::string deep = "a";
    for (int i = 1; i < 513; ++i)
        deep += "\\a";
    switch (failingKind) {
    case 0:
        batch.WriteTypedValue("Software\\Missing", "v", Variant("1"), RegDataType::REG_SZ);
        break;
    case 1:
        batch.DeleteValue("Software\\Missing", "v");
        break;
    case 2:
        batch.WriteTypedValue(kKey, "two\nlines", Variant("1"), RegDataType::REG_SZ);
        break;
    case 3:
        batch.CreateKey("Software\\\\Empty");
        break;
    default:
        batch.CreateKey(deep);
    }
    // A valid change after the bad one must not get through either.
    batch.WriteTypedValue(kKey, "After", Variant("1"), RegDataType::REG_SZ);
    const StoreResult result = batch.Commit();
    QCOMPARE(int(result.error), error);
    QVERIFY(!result.message.empty());
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), kHive);
    QVERIFY(home.StrayFiles().isEmpty());
}

void TestHivelode::batchWritersNeverInterleave() {
    // Two processes write the same 61 values in batches, as two windows closing at once
    // save their histories; every version of the file a reader meets holds one batch.
    TemporaryHiveHome home;
    // Each writer commits 40 rounds, numbered 0 to 39, of 61 values that all hold the same text,
    // so two texts in one version would mean that batches were mixed.
    constexpr int count = 61, rounds = 40;
    QProcess first, second;
    StartBatchWriter(first, "A", rounds, count);
    StartBatchWriter(second, "B", rounds, count);
    int versions = 0;
    QSet<QString> seen;
    // The test reads as often as it can while at least one writer is running.
    while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
        QStringList texts;
        std::string message;
        QVERIFY2(BatchValues(texts, &message), message.c_str());
        if (!texts.isEmpty()) {
            // The list may be empty only before the first commit. After that each version must
            // have all 61 values, and each must equal the first.
            QCOMPARE(texts.size(), count);
            QCOMPARE(texts.count(texts.first()), count);
            seen.insert(texts.first());
            ++versions;
        }
        // Besides the short pause, these calls let QProcess notice that its program has ended. No
        // event loop runs here, so state() would not change without them.
        first.waitForFinished(1);
        second.waitForFinished(1);
    }
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    QStringList texts;
    QVERIFY(BatchValues(texts));
    // Whichever writer commits last, its last round is number 39.
    QVERIFY(texts.first() == "A-39" || texts.first() == "B-39");
    QCOMPARE(texts.count(texts.first()), count);
    qInfo("%d versions read while writing, %lld different batches among them", versions,
          qlonglong(seen.size()));
    QVERIFY(home.StrayFiles().isEmpty());
}

void TestHivelode::killedBatchWriterLeavesWholeFile() {
    // kill -9 at random moments of a writer that never stops: 50 times the hive is
    // whole, parses and holds one whole batch. Other values make each write take a
    // while, so that kills land inside writes too. Every other kill waits for the
    // writer's first batch, however slowly the machine starts it, and must find a
    // batch of that writer.
    TemporaryHiveHome home;
    // The 3000 extra values are written in one commit and never changed again, so they also show
    // whether a kill damages data the writer did not touch.
    HiveBatch ballast(HKCU);
    ballast.CreateKey("Software\\Ballast");
    for (int i = 0; i < 3000; ++i)
        ballast.WriteTypedValue("Software\\Ballast", "B" + std::to_string(i), Variant(std::string(40, 'b')),
                                RegDataType::REG_SZ);
    QVERIFY(ballast.Commit().Ok());

    // The seed is new on each run, so the kills fall at other moments each time.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int leftTemporary = 0, written = 0;
    QString last;
    // The name of the counter hides the system call, which is why the call below is written with
    // two colons in front.
    for (int kill = 0; kill < 50; ++kill) {
        QProcess writer;
        // The stamp holds the number of the kill, so a text such as K7-3 tells which writer left
        // the batch.
        StartBatchWriter(writer, QStringLiteral("K%1").arg(kill), 0, 61);
        QVERIFY(writer.waitForStarted());
        const bool afterFirstBatch = kill % 2 == 0;
        // The writer prints its line only after its first commit has succeeded, so from here on a
        // batch with its stamp is in the file.
        if (afterFirstBatch)
            QVERIFY(writer.waitForReadyRead(60000));
        // Sleeps between 5 and 124 milliseconds, as bounded(120) gives 0 to 119.
        QThread::usleep(1000 * (5 + random.bounded(120)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());
        // An end by signal counts as a crash. A normal exit would mean that the writer had stopped
        // on an error before the kill.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        if (QFile::exists(home.HiveFile("HKEY_CURRENT_USER") + ".tmp"))
            ++leftTemporary;
        QStringList texts;
        std::string message;
        QVERIFY2(BatchValues(texts, &message), message.c_str());
        // The list can be empty only while no writer has committed yet, since a later kill still
        // finds the batch of an earlier writer.
        if (!texts.isEmpty()) {
            QCOMPARE(texts.size(), 61);
            QCOMPARE(texts.count(texts.first()), 61);
            // A batch counts as new when its text differs from the one found after the previous
            // kill. A writer killed before its first commit leaves the old text and adds nothing.
            if (texts.first() != last)
                ++written;
            last = texts.first();
        }
        if (afterFirstBatch)
            QVERIFY2(last.startsWith(QStringLiteral("K%1-").arg(kill)), qPrintable(last));
        QCOMPARE(Registry.QueryValue(HKCU, "Software\\Ballast", "B2999"), Variant(std::string(40, 'b')));
    }
    qInfo("50 kills: %d left a temporary file (killed inside a write), %d found a new batch", leftTemporary,
          written);
    // The 25 kills with an even number wait for a batch of their own writer, and each stamp is
    // new, so those alone bring the count to 25.
    QVERIFY(written >= 25);
    // The next write goes through and leaves nothing behind.
    QVERIFY(HiveBatch(HKCU)
                .WriteTypedValue("Software\\Batch", "V0", Variant("after"), RegDataType::REG_SZ)
                .Commit()
                .Ok());
    // A temporary file from the last kill must be gone after this one commit.
    QVERIFY(home.StrayFiles().isEmpty());
}

// Supplies a main function with a QCoreApplication, so the tests need no display. The moc file is
// included because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHivelode)
#include "tst_hivelode.moc"
