// The library built with a fallback folder of the test's own, so that starting the
// program from the fallback folder can be watched.

#include "browser/Tarnpane.h"
#include "registry/Hivelode.h"
#include "tests/unit/hivelode/HiveTestSupport.h"
#include "tests/unit/tarnpane/StandInTarnlook.h"

#include <QTest>

using hivelode::hKey;
using hivelode::RegDataType;

class TestTarnpaneFallback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fallbackWhenInstallPathGivesNoFolder_data();
    void fallbackWhenInstallPathGivesNoFolder();
    void registryFolderWinsOverFallback();

private:
    StandInTarnlook *NewFallbackProgram() {
        m_fallback = std::make_unique<StandInTarnlook>();
        // The library's fallback folder is fixed: point it at this stand-in's folder.
        QFile::remove(m_fallbackLink);
        if (!QFile::link(m_fallback->Folder(), m_fallbackLink))
            qFatal("cannot link the fallback folder");
        // Still owned by m_fallback; callers must not delete it.
        return m_fallback.get();
    }

    QString m_fallbackLink = QStringLiteral(TARNPANE_TEST_FALLBACK);
    std::unique_ptr<StandInTarnlook> m_fallback;
};

// Qt Test runs this first and skips the other tests if it fails. Without the match, the link would
// be made at a path where the library does not look.
void TestTarnpaneFallback::initTestCase() {
    QCOMPARE(QString::fromStdString(tarnpane::clsIEHandle::FallbackFolder()), m_fallbackLink);
}

void TestTarnpaneFallback::fallbackWhenInstallPathGivesNoFolder_data() {
    QTest::addColumn<QString>("registry");
    // The empty text makes the test write no hive file at all, unlike the rows below, where a hive
    // exists but gives no usable folder.
    QTest::newRow("no hive") << QString();
    QTest::newRow("no key") << QStringLiteral(
        "[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"InstallPath\"=\"/x\"\n");
    QTest::newRow("no value") << QStringLiteral(
        "[HKEY_LOCAL_MACHINE\\Software\\Tarnlook]\n\"Other\"=\"/x\"\n");
    QTest::newRow("empty value") << QStringLiteral(
        "[HKEY_LOCAL_MACHINE\\Software\\Tarnlook]\n\"InstallPath\"=\"\"\n");
    // The value is there under the right name, but as binary data and not as a string, so it must
    // not be taken for a folder.
    QTest::newRow("value of another type")
        << QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Tarnlook]\n\"InstallPath\"=hex:2f,78\n");
    QTest::newRow("under the current user only")
        << QStringLiteral("[HKEY_CURRENT_USER\\Software\\Tarnlook]\n\"InstallPath\"=\"/x\"\n");
}

void TestTarnpaneFallback::fallbackWhenInstallPathGivesNoFolder() {
    QFETCH(QString, registry);
    TemporaryHiveHome home;
    if (!registry.isEmpty()) {
        const char *root =
            registry.contains(QLatin1String("CURRENT_USER")) ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
        home.Write(root, "REGEDIT4\n\n" + registry.toUtf8() + "\n");
    }
    StandInTarnlook *program = NewFallbackProgram();

    tarnpane::clsIEHandle().Lookuy("http://www.example.com/");

    QCOMPARE(program->WaitForStart(),
             QByteArrayList({m_fallbackLink.toLocal8Bit() + "/tarnlook", "http://www.example.com/"}));
}

void TestTarnpaneFallback::registryFolderWinsOverFallback() {
    TemporaryHiveHome home;
    StandInTarnlook *fallback = NewFallbackProgram();
    StandInTarnlook registered;
    hivelode::Registry.CreateNewKey(hKey::HKEY_LOCAL_MACHINE, "Software\\Tarnlook");
    hivelode::Registry.SetKeyValue(hKey::HKEY_LOCAL_MACHINE, "Software\\Tarnlook", "InstallPath",
                                   registered.Folder().toStdString(), RegDataType::REG_SZ);

    tarnpane::clsIEHandle().Lookuy("http://www.example.com/");

    QCOMPARE(registered.WaitForStart(),
             QByteArrayList({registered.ProgramPath().toLocal8Bit(), "http://www.example.com/"}));
    // Looked at after the registered program has been seen to start, so the call has made its
    // choice by then.
    QVERIFY(fallback->Records().isEmpty());
}

QTEST_GUILESS_MAIN(TestTarnpaneFallback)
#include "tst_tarnpane_fallback.moc"
