// Hive files that no well-behaved writer leaves: keys nested without end, texts that
// would outgrow the size limit, special files in place of the hive, random damage.
// Each must give a clear refusal or a working store; never a crash, a hang or a
// half-written file.

#include "registry/HiveStore.h"
#include "registry/Hivelode.h"
#include "tests/unit/hivelode/HiveTestSupport.h"

#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>

using namespace hivelode;

namespace {

constexpr auto HKCU = hKey::HKEY_CURRENT_USER;

std::string Std(const QByteArray &b) {
    return std::string(b.constData(), std::size_t(b.size()));
}

// A hive with one key `depth` levels below the root, each level named `level`, that
// holds "v"="1".
QByteArray NestedHive(int depth, const QByteArray &level = "a") {
    QByteArray text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER";
    text.reserve(text.size() + depth * (level.size() + 1) + 32);
    for (int i = 0; i < depth; ++i)
        text.append('\\').append(level);
    text.append("]\r\n\"v\"=\"1\"\r\n");
    return text;
}

std::string NestedPath(int depth, const std::string &level = "a") {
    std::string path;
    for (int i = 0; i < depth; ++i)
        path.append(i ? "\\" : "").append(level);
    return path;
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Watches calls that must return; should one block on the FIFO, the watchdog opens
// the FIFO's other end after a while so that it returns, and the test fails. An empty
// path watches nothing.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString &fifo) : m_fifo(fifo.toLocal8Bit()) {
        if (m_fifo.isEmpty())
            return;
        m_thread = std::thread([this] {
            for (int i = 0; i < 100 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            while (!m_done) {
                const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_hadToRelease = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~FifoWatchdog() { Finish(); }
    // True when a call had blocked.
    bool Finish() {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_hadToRelease;
    }

private:
    QByteArray m_fifo;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_hadToRelease{false};
    std::thread m_thread;
};

} // namespace

class TestHostileHive : public QObject {
    Q_OBJECT
private slots:
    void nestingIsBounded_data();
    void nestingIsBounded();
    void createdKeysAreBounded();
    void deepestKeysRoundTrip();
    void oversizedTextIsRefusedWhileBuilt();
    void specialFileInPlaceOfHive_data();
    void specialFileInPlaceOfHive();
    void specialLockFile();
    void damagedHivesNeverCrash();
};

void TestHostileHive::nestingIsBounded_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("512 levels") << 512 << true;
    QTest::newRow("513 levels") << 513 << false;
    QTest::newRow("50,000 levels") << 50000 << false;
    QTest::newRow("200,000 levels") << 200000 << false;
}

void TestHostileHive::nestingIsBounded() {
    QFETCH(int, depth);
    QFETCH(bool, accepted);
    TemporaryHiveHome home;
    // The deep key comes after a sound one, so the refusal must name its own line.
    QByteArray hive = NestedHive(depth);
    hive.insert(12, "[HKEY_CURRENT_USER\\Software]\r\n\"ok\"=\"1\"\r\n\r\n");
    home.Write("HKEY_CURRENT_USER", hive);
    const std::string path = NestedPath(depth);

    const StoreResult opened = OpenKey(HKCU, "Software", Access::Read);
    if (accepted) {
        QVERIFY2(opened.Ok(), opened.message.c_str());
        QCOMPARE(Registry.QueryValue(HKCU, path, "v"), Variant("1"));
        Registry.SetKeyValue(HKCU, "Software", "ok", Variant("2"), RegDataType::REG_SZ);
        QCOMPARE(Registry.QueryValue(HKCU, "Software", "ok"), Variant("2"));
        QCOMPARE(Registry.QueryValue(HKCU, path, "v"), Variant("1"));
        QVERIFY(Registry.DeleteKey(HKCU, "a"));
        QVERIFY(Registry.QueryValue(HKCU, path, "v").IsEmpty());
        return;
    }
    QCOMPARE(opened.error, StoreError::Corrupt);
    QCOMPARE(opened.line, 6);
    QVERIFY2(
        QString::fromStdString(opened.message).contains(", line 6: the key is nested deeper than 512 levels"),
        opened.message.c_str());
    QVERIFY(Registry.QueryValue(HKCU, "Software", "ok").IsEmpty());
    QVERIFY(Registry.QueryValue(HKCU, path, "v").IsEmpty());
    Registry.SetKeyValue(HKCU, "Software", "ok", Variant("2"), RegDataType::REG_SZ);
    QVERIFY(!Registry.DeleteKey(HKCU, "a"));
    std::string text;
    QCOMPARE(Export(HKCU, "", text).error, StoreError::Corrupt);
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), hive);
    QVERIFY(home.StrayFiles().isEmpty());
}

void TestHostileHive::createdKeysAreBounded() {
    TemporaryHiveHome home;
    QVERIFY(CreateKey(HKCU, NestedPath(512)).Ok());
    const QByteArray before = home.Read("HKEY_CURRENT_USER");
    for (const int depth : {513, 200000}) {
        const StoreResult result = CreateKey(HKCU, NestedPath(depth));
        QCOMPARE(result.error, StoreError::BadName);
        QVERIFY2(result.message.find("at most 512 levels") != std::string::npos, result.message.c_str());
        Registry.CreateNewKey(HKCU, NestedPath(depth));
        // Reading a path deeper than any key finds nothing and fails nothing.
        QVERIFY(Registry.QueryValue(HKCU, NestedPath(depth), "v").IsEmpty());
    }
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), before);
}

void TestHostileHive::deepestKeysRoundTrip() {
    // Many chains at the deepest level: written and read back without recursion, the
    // text exactly as the file holds it.
    TemporaryHiveHome home;
    for (const char *level : {"a", "b", "c"}) {
        const std::string path = NestedPath(512, level);
        QVERIFY(CreateKey(HKCU, path).Ok());
        Registry.SetKeyValue(HKCU, path, "v", Variant(level), RegDataType::REG_SZ);
    }
    for (const char *level : {"a", "b", "c"})
        QCOMPARE(Registry.QueryValue(HKCU, NestedPath(512, level), "v"), Variant(level));
    std::string text;
    QVERIFY(Export(HKCU, "", text).Ok());
    QCOMPARE(text, Std(home.Read("HKEY_CURRENT_USER")));
    // The sections come in file order: each key, then its children.
    const std::size_t a511 = text.find("[HKEY_CURRENT_USER\\" + NestedPath(511, "a") + "]");
    const std::size_t a512 = text.find("[HKEY_CURRENT_USER\\" + NestedPath(512, "a") + "]");
    const std::size_t b1 = text.find("[HKEY_CURRENT_USER\\b]");
    QVERIFY(a511 != std::string::npos && a512 != std::string::npos && b1 != std::string::npos);
    QVERIFY(a511 < a512 && a512 < b1);
    // One key's text: itself and the one level below it.
    QVERIFY(Export(HKCU, NestedPath(511, "c"), text).Ok());
    QVERIFY(text.starts_with("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + NestedPath(511, "c") + "]\r\n\r\n"));
    QCOMPARE(QByteArray::fromStdString(text).count("\r\n["), 2);
}

void TestHostileHive::oversizedTextIsRefusedWhileBuilt() {
    // 512 levels of 16,000-byte names: an 8 MB file whose text, every level with its
    // own section and full path, would be 2 GB.
    TemporaryHiveHome home;
    const QByteArray hive = NestedHive(512, QByteArray(16000, 'n'));
    home.Write("HKEY_CURRENT_USER", hive);
    const long peakBefore = PeakResidentKiB();

    QCOMPARE(Registry.QueryValue(HKCU, NestedPath(512, std::string(16000, 'n')), "v"), Variant("1"));
    const StoreResult written = CreateKey(HKCU, "Software");
    QCOMPARE(written.error, StoreError::CantWrite);
    QVERIFY2(written.message.find("would grow beyond 64 MiB; nothing was written") != std::string::npos,
             written.message.c_str());
    std::string text;
    const StoreResult exported = Export(HKCU, "", text);
    QVERIFY(!exported.Ok());
    QVERIFY2(exported.message.find("larger than 64 MiB") != std::string::npos, exported.message.c_str());
    QVERIFY(text.empty());

    // The text stops where the limit is reached, so far less than its full size is
    // ever held.
    const long grownMiB = (PeakResidentKiB() - peakBefore) / 1024;
    qInfo("peak resident size grew by %ld MiB", grownMiB);
    QVERIFY2(grownMiB < 512, qPrintable(QString::number(grownMiB)));
    QCOMPARE(home.Read("HKEY_CURRENT_USER"), hive);
    QVERIFY(home.StrayFiles().isEmpty());
}

void TestHostileHive::specialFileInPlaceOfHive_data() {
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"fifo", "directory", "link to /dev/zero", "link to a fifo"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestHostileHive::specialFileInPlaceOfHive() {
    QFETCH(QString, kind);
    TemporaryHiveHome home;
    const QString hive = home.HiveFile("HKEY_CURRENT_USER");
    const QByteArray hivePath = hive.toLocal8Bit();
    const QByteArray fifo = (home.Path() + "/pipe").toLocal8Bit();
    if (kind == "fifo")
        QCOMPARE(::mkfifo(hivePath.constData(), 0600), 0);
    else if (kind == "directory")
        QVERIFY(QDir().mkdir(hive));
    else if (kind == "link to /dev/zero")
        QCOMPARE(::symlink("/dev/zero", hivePath.constData()), 0);
    else {
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QCOMPARE(::symlink(fifo.constData(), hivePath.constData()), 0);
    }

    FifoWatchdog watchdog(kind == "fifo"             ? hive
                          : kind == "link to a fifo" ? QString::fromLocal8Bit(fifo)
                                                     : QString());
    const StoreResult opened = OpenKey(HKCU, "Software", Access::Read);
    QVERIFY(Registry.QueryValue(HKCU, "Software", "v").IsEmpty());
    Registry.CreateNewKey(HKCU, "Software");
    const StoreResult created = CreateKey(HKCU, "Software");
    std::string text;
    const StoreResult exported = Export(HKCU, "", text);
    QVERIFY2(!watchdog.Finish(), "a call waited on the FIFO");

    for (const StoreResult *result : {&opened, &created, &exported}) {
        QCOMPARE(result->error, StoreError::CantRead);
        QVERIFY2(result->message.find("is not a regular file") != std::string::npos, result->message.c_str());
    }
    // The special file is still there, not replaced by a hive.
    struct stat st {};
    QCOMPARE(::lstat(hivePath.constData(), &st), 0);
    QVERIFY(!S_ISREG(st.st_mode));
    QVERIFY(home.StrayFiles().isEmpty() || home.StrayFiles() == QStringList{"pipe"});
}

void TestHostileHive::specialLockFile() {
    TemporaryHiveHome home;
    const QByteArray lock = (home.HiveFile("HKEY_CURRENT_USER") + ".lock").toLocal8Bit();
    QCOMPARE(::mkfifo(lock.constData(), 0600), 0);
    FifoWatchdog watchdog(QString::fromLocal8Bit(lock));
    const StoreResult created = CreateKey(HKCU, "Software");
    QVERIFY2(!watchdog.Finish(), "a write waited on the FIFO");
    QCOMPARE(created.error, StoreError::CantWrite);
    QVERIFY2(created.message.find(".lock is not a regular file") != std::string::npos,
             created.message.c_str());
    QVERIFY(!home.Exists("HKEY_CURRENT_USER"));
}

void TestHostileHive::damagedHivesNeverCrash() {
    // Random damage to a sound hive: each result is either a refusal that names a
    // line and leaves the file alone, or a store that reads and writes whole files.
    const QByteArray sound = "REGEDIT4\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Tarnlook]\r\n"
                             "\"NoExt\"=\"1\"\r\n"
                             "\"Odd\"=hex(1):61,00,\\\r\n  62,00\r\n"
                             "\"Count\"=dword:0000002a\r\n"
                             "@=\"default \\\"quoted\\\" \\\\\"\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Tarnlook\\Deeper\\Still]\r\n"
                             "\"x\"=hex:\r\n";
    static const char kAlphabet[] = "[]\\\"@=:,;-()\r\n \tREGDWOhexdword0123456789abcfKEY_CURRENT_USER\0\xff";
    const QByteArray alphabet(kAlphabet, sizeof kAlphabet - 1);
    QRandomGenerator random(20261215);
    TemporaryHiveHome home;
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray hive = sound;
        const int edits = 1 + int(random.bounded(3));
        for (int e = 0; e < edits; ++e) {
            const int at = int(random.bounded(hive.size() + 1));
            const char c = alphabet.at(int(random.bounded(alphabet.size())));
            switch (random.bounded(3)) {
            case 0:
                hive.insert(at, c);
                break;
            case 1:
                if (at < hive.size())
                    hive.remove(at, 1 + int(random.bounded(8)));
                break;
            default:
                if (at < hive.size())
                    hive[at] = c;
            }
        }
        home.Write("HKEY_CURRENT_USER", hive);
        std::string text;
        const StoreResult exported = Export(HKCU, "", text);
        Registry.QueryValue(HKCU, "Software\\Tarnlook", "NoExt");
        const StoreResult written = CreateKey(HKCU, "Software\\Tarnlook\\Written");
        if (!exported.Ok()) {
            ++refused;
            QCOMPARE(exported.error, StoreError::Corrupt);
            QVERIFY(exported.line > 0);
            QCOMPARE(written.error, StoreError::Corrupt);
            QCOMPARE(home.Read("HKEY_CURRENT_USER"), hive);
        } else {
            QVERIFY2(written.Ok(), written.message.c_str());
            QVERIFY(OpenKey(HKCU, "Software\\Tarnlook\\Written", Access::Read).Ok());
        }
        QVERIFY(home.StrayFiles().isEmpty());
    }
    qInfo("%d of 400 damaged hives were refused", refused);
    QVERIFY(refused > 0 && refused < 400);
}

QTEST_GUILESS_MAIN(TestHostileHive)
#include "tst_hostilehive.moc"
