// The settings and histories as they reach the store and tarnlook.ini: every
// character kept, one store write per save, and an ini that could not be read never
// written over.

#include "main/common/IniFile.h"
#include "main/common/Settings.h"
#include "registry/HiveStore.h"
#include "tests/unit/hivelode/HiveTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace {

// Names from a search file or the command line may hold anything.
const QStringList kAwkwardEntries = {
    QStringLiteral("bücher.de"),           QStringLiteral("пример.рф"),  QStringLiteral("例え.jp"),
    QStringLiteral("🦊.example"),        QStringLiteral("two\nlines"), QStringLiteral("cr\r\nlf"),
    QStringLiteral("back\\slash"),         QStringLiteral("tab\there"),  QStringLiteral(" padded "),
    QStringLiteral("\\x41 not an escape"), QStringLiteral("a=b;c[d]"),
};

StoredSettings WithHistories(const QStringList &entries) {
    StoredSettings settings;
    settings.check1Checked = false;
    settings.domainHistory = entries;
    settings.whoisHistory = entries.mid(0, 3);
    settings.ipHistory = {QStringLiteral("192.0.2.1")};
    return settings;
}

// The Domain values of one version of the hive, taken from its file in one read.
QStringList DomainValuesOfOneVersion() {
    std::string text;
    if (!hivelode::Export(hivelode::hKey::HKEY_CURRENT_USER, Settings::Key, text).Ok())
        return {};
    static const QRegularExpression line(QStringLiteral("^\"Domain(\\d+)\"=hex\\(1\\):([0-9a-f,]*)\r$"),
                                         QRegularExpression::MultilineOption);
    QStringList values(20);
    for (const QRegularExpressionMatch &match : line.globalMatch(QString::fromStdString(text)))
        values[match.captured(1).toInt()] =
            QString::fromUtf8(QByteArray::fromHex(match.captured(2).toLatin1()));
    return values;
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void everyCharacterRoundTrips();
    void iniKeepsOtherSections();
    void unreadableIniIsNotWrittenOver_data();
    void unreadableIniIsNotWrittenOver();
    void escapes_data();
    void escapes();
    void valuesKeepSpacesOtherThanBlanks();
    void oneSaveIsOneStoreWrite();
};

void TestSettingsStore::everyCharacterRoundTrips() {
    TemporaryHiveHome home;
    const QString iniPath = home.Path() + "/tarnlook.ini";
    Settings(iniPath).Save(WithHistories(kAwkwardEntries));

    // The store: every entry as it was, but for the leading blanks that the restore
    // takes off (the trailing ones stand before the stored NUL).
    const StoredSettings restored = Settings(iniPath).Restore();
    QStringList expected = kAwkwardEntries;
    expected.replace(8, QStringLiteral("padded "));
    QCOMPARE(restored.domainHistory, expected);
    QCOMPARE(restored.whoisHistory, kAwkwardEntries.mid(0, 3));
    QCOMPARE(restored.ipHistory, QStringList{"192.0.2.1"});
    QVERIFY(!restored.check1Checked);

    // The ini: UTF-8 that says so, one line per key, every character kept.
    QFile file(iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF[Tarnlook]\r\nDomain0=b\xC3\xBC"
                             "cher.de\r\n"));
    QVERIFY(bytes.contains("\r\nDomain4=two\\nlines\r\n"));
    QVERIFY(bytes.contains("\r\nDomain8=\\x20padded\\x20\r\n"));
    QCOMPARE(bytes.count("\r\n"), 1 + 60);
    QVERIFY(!bytes.contains('?'));
    const IniFile::Values values = IniFile(iniPath).ReadSection(QStringLiteral("tarnlook"));
    QCOMPARE(values.size(), 60);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(values.at(i).first, QStringLiteral("Domain%1").arg(i));
        QCOMPARE(values.at(i).second, i < kAwkwardEntries.size() ? kAwkwardEntries.at(i) : QString());
    }
    QCOMPARE(values.at(40), (QPair<QString, QString>("IP0", "192.0.2.1")));
}

void TestSettingsStore::iniKeepsOtherSections() {
    TemporaryHiveHome home;
    const QString iniPath = home.Path() + "/tarnlook.ini";
    // An older file: Latin-1 in one section, UTF-8 in another, no byte-order mark,
    // and an entry of ours to be replaced in place.
    const QByteArray old = "[Other]\r\nname=Caf\xE9\r\n\r\n[Tarnlook]\r\nDomain0=old.com\r\nMine=kept\r\n\r\n"
                           "[Utf]\r\nword=\xC3\xA9t\xC3\xA9\r\n";
    {
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    Settings(iniPath).Save(WithHistories({QStringLiteral("neu-ä.de")}));
    QFile file(iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF[Other]\r\nname=Caf\xC3\xA9\r\n\r\n[Tarnlook]\r\n"
                              "Domain0=neu-\xC3\xA4.de\r\nMine=kept\r\nDomain1=\r\n"),
             bytes.left(120));
    QVERIFY(bytes.endsWith("IP19=\r\n\r\n[Utf]\r\nword=\xC3\xA9t\xC3\xA9\r\n"));
    QCOMPARE(IniFile(iniPath).ReadSection("Other"), (IniFile::Values{{"name", QStringLiteral("Café")}}));
    QCOMPARE(IniFile(iniPath).ReadSection("Utf"), (IniFile::Values{{"word", QStringLiteral("été")}}));
    // Written again, the file is the same.
    Settings(iniPath).Save(WithHistories({QStringLiteral("neu-ä.de")}));
    QFile again(iniPath);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), bytes);
}

void TestSettingsStore::unreadableIniIsNotWrittenOver_data() {
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"fifo", "larger than 16 MiB", "unreadable"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestSettingsStore::unreadableIniIsNotWrittenOver() {
    QFETCH(QString, kind);
    TemporaryHiveHome home;
    const QString iniPath = home.Path() + "/tarnlook.ini";
    const QByteArray name = iniPath.toLocal8Bit();
    QByteArray content = "[Other]\r\nkeep=me\r\n";
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else {
        if (kind == "larger than 16 MiB")
            content += QByteArray(17 << 20, ';');
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    if (kind == "unreadable")
        QCOMPARE(::chmod(name.constData(), 0), 0);

    QString error;
    {
        // As root, only another user is kept from reading.
        std::unique_ptr<UnprivilegedScope> unprivileged;
        if (kind == "unreadable" && UnprivilegedScope::RunningAsRoot()) {
            QCOMPARE(::chmod(home.Path().toLocal8Bit().constData(), 0777), 0);
            unprivileged = std::make_unique<UnprivilegedScope>();
        }
        QVERIFY(!IniFile(iniPath).WriteSection("Tarnlook", {{"Domain0", "x"}}, &error));
    }
    QVERIFY2(error.contains("the file is left as it is"), qPrintable(error));
    auto unchanged = [&] {
        struct stat st {};
        QCOMPARE(::lstat(name.constData(), &st), 0);
        if (kind == "fifo") {
            QVERIFY(S_ISFIFO(st.st_mode));
            return;
        }
        QCOMPARE(::chmod(name.constData(), 0600), 0);
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    };
    unchanged();
    if (kind == "unreadable")
        return; // root reads it again

    // The settings save still reaches the store, and the file stays as it was.
    Settings(iniPath).Save(WithHistories({QStringLiteral("x.de")}));
    QCOMPARE(Settings(iniPath).Restore().domainHistory, QStringList{"x.de"});
    unchanged();
}

void TestSettingsStore::escapes_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "example.com"
                           << "example.com";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("backslash") << "a\\b"
                               << "a\\\\b";
    QTest::newRow("line breaks") << "a\r\nb\n"
                                 << "a\\r\\nb\\n";
    QTest::newRow("NUL and DEL") << QString::fromUtf16(u"a\0b\x7f", 4) << "a\\x00b\\x7F";
    QTest::newRow("blanks at the ends") << "  a b "
                                        << "\\x20 a b\\x20";
    QTest::newRow("one blank") << " "
                               << "\\x20";
    QTest::newRow("looks like an escape") << "\\n\\x41"
                                          << "\\\\n\\\\x41";
    QTest::newRow("not Latin-1") << "ä€😀"
                                 << "ä€😀";
}

void TestSettingsStore::escapes() {
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(IniFile::EscapeValue(value), written);
    QCOMPARE(IniFile::UnescapeValue(written), value);
    QVERIFY(!written.contains('\n') && !written.contains('\r'));
    // Backslashes that start no escape, as a hand-written file may hold, stand for
    // themselves.
    QCOMPARE(IniFile::UnescapeValue("C:\\dir\\x4"), QString("C:\\dir\\x4"));
}

void TestSettingsStore::valuesKeepSpacesOtherThanBlanks() {
    // Only the blanks and tabs of a hand-written "key = value" are dropped on reading: a
    // history entry that ends in an ideographic or a no-break space reads back whole.
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnlook.ini");
    const IniFile::Values values = {{"history0", QStringLiteral("\u3000\u6803\u3000")},
                                    {"history1", QStringLiteral("x\u00a0")}};
    QVERIFY(IniFile(path).WriteSection("Tarnlook", values));
    QCOMPARE(IniFile(path).ReadSection("Tarnlook"), values);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Tarnlook]\r\nhistory0 = \tword \r\n");
    file.close();
    QCOMPARE(IniFile(path).ReadSection("Tarnlook"), (IniFile::Values{{"history0", "word"}}));
}

void TestSettingsStore::oneSaveIsOneStoreWrite() {
    // Two windows save at the same time, over and over, while a reader looks at every
    // version of the hive: each version holds the histories of one save only.
    TemporaryHiveHome home;
    const QString iniPath = home.Path() + "/tarnlook.ini";
    auto saver = [&](const QString &stem) {
        for (int round = 0; round < 25; ++round) {
            QStringList entries;
            for (int i = 0; i < 20; ++i)
                entries.append(QStringLiteral("%1-%2").arg(stem).arg(round));
            Settings(iniPath).Save(WithHistories(entries));
        }
    };
    std::atomic<bool> done{false};
    int versions = 0, mixed = 0;
    std::thread reader([&] {
        while (!done) {
            const QStringList values = DomainValuesOfOneVersion();
            if (values.isEmpty() || values.first().isEmpty())
                continue;
            ++versions;
            if (values.count(values.first()) != 20)
                ++mixed;
        }
    });
    std::thread a(saver, QStringLiteral("a")), b(saver, QStringLiteral("b"));
    a.join();
    b.join();
    done = true;
    reader.join();
    qInfo("%d versions read, %d of them mixed", versions, mixed);
    QVERIFY(versions > 0);
    QCOMPARE(mixed, 0);
    const QStringList last = Settings(iniPath).Restore().domainHistory;
    QCOMPARE(last.size(), 20);
    QCOMPARE(last.count(last.first()), 20);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
