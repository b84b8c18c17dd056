/*
 * Checks which settings and histories survive from one run to the next and how stored values are
 * read back. A test changes the widgets, closes the window to save, then calls Restart so that the
 * values must come back from the store; others write the store directly first. The helpers and the
 * program share one global registry object, whose contents land in tarnlook.ini in the harness
 * folder. The order matters: a change is not in the store before the close or exit, and a widget
 * does not show a stored value before the restart.
 */
#include "registry/Hivelode.h"
#include "tests/gui/MainWindowHarness.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTest>

namespace {

using hivelode::hKey;

// Gives "<empty>" for a value that is absent or not text, which keeps it apart from an entry
// stored as text holding only a NUL.
std::string stored(const char *value) {
    const hivelode::Variant v =
        hivelode::Registry.QueryValue(hKey::HKEY_CURRENT_USER, "Software\\Tarnlook", value);
    return v.IsString() ? v.String() : std::string("<empty>");
}

// Creates the key first because a fresh store has none until a save. The value is written as text,
// so tests that need a DWORD call SetKeyValue themselves.
void store(const char *value, const std::string &text) {
    hivelode::Registry.CreateNewKey(hKey::HKEY_CURRENT_USER, "Software\\Tarnlook");
    hivelode::Registry.SetKeyValue(hKey::HKEY_CURRENT_USER, "Software\\Tarnlook", value,
                                   hivelode::Variant(text), hivelode::RegDataType::REG_SZ);
}

QStringList items(const QComboBox *box) {
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result.append(box->itemText(i));
    return result;
}

// names("added", 5) gives added0.com to added4.com. The stem must hold no place marker such as %2,
// or the second arg would fill that one too.
QStringList names(const QString &stem, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString("%1%2.com").arg(stem).arg(i));
    return list;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void firstStartDefaults();
    void noExtRoundTrip();
    void historiesSavedAsTwentyValuesEach();
    void longestHistoryAfterRestart();
    void exitSavesNothing();
    void clearHistory_data();
    void clearHistory();
    void storedValuesReadAsTheProgramReadsThem_data();
    void storedValuesReadAsTheProgramReadsThem();
    void serverSettings();
};

void TestSettings::firstStartDefaults() {
    MainWindowHarness h;
    QVERIFY(h.t().Check1->isChecked());
    QCOMPARE(h.t().Text1->count(), 0);
    QCOMPARE(h.t().txtIn->count(), 0);
    QCOMPARE(h.t().txtIn2->count(), 0);
    QVERIFY(!h.window->Menu().mnuHelpDisable->isChecked());
    QVERIFY(!h.SettingsSaved()); // reading creates nothing
}

// The box is stored inverted: unchecked is "1" and checked is "0". Both directions are tried
// because an absent value also reads as checked.
void TestSettings::noExtRoundTrip() {
    MainWindowHarness h;
    h.t().Check1->setChecked(false);
    h.window->close();
    // A fresh store has no "Software\Tarnlook" key; the save creates it.
    QCOMPARE(stored("NoExt"), "1");
    h.Restart();
    QVERIFY(!h.t().Check1->isChecked());
    h.t().Check1->setChecked(true);
    h.window->close();
    QCOMPARE(stored("NoExt"), "0");
    h.Restart();
    QVERIFY(h.t().Check1->isChecked());
}

void TestSettings::historiesSavedAsTwentyValuesEach() {
    MainWindowHarness h;
    h.t().Text1->addItems(names("added", 5));
    h.t().txtIn->addItems({"looked.up"});
    h.window->close();

    // The length is given because the stored text ends in a NUL, at which a plain literal would be
    // cut: ten characters and the NUL make 11.
    QCOMPARE(stored("Domain0"), std::string("added0.com\0", 11));
    QCOMPARE(stored("Domain4"), std::string("added4.com\0", 11));
    // Unused places up to 19 are written as a lone NUL rather than left out, so a shorter list
    // also overwrites what a longer one left behind.
    for (const char *empty : {"Domain5", "Domain19", "Whois1", "IP0", "IP19"})
        QCOMPARE(stored(empty), std::string("\0", 1));
    QCOMPARE(stored("Domain20"), "<empty>");
    QCOMPARE(stored("Whois0"), std::string("looked.up\0", 10));

    QFile ini(h.dir.filePath("tarnlook.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // In the file the closing NUL does not appear: an unused place is just the name and an equals
    // sign. Lines end in CR LF after a UTF-8 byte order mark.
    QVERIFY(text.startsWith("\xEF\xBB\xBF[Tarnlook]\r\nDomain0=added0.com\r\n"));
    QVERIFY(text.contains("\r\nDomain5=\r\n"));
    QVERIFY(text.contains("\r\nWhois0=looked.up\r\n"));
    QVERIFY(text.endsWith("IP19=\r\n"));

    h.Restart();
    QCOMPARE(items(h.t().Text1), names("added", 5));
    QCOMPARE(items(h.t().txtIn), QStringList{"looked.up"});
    QCOMPARE(h.t().txtIn2->count(), 0);
    // Filling the list must not select its first entry, so the edit field starts blank.
    QCOMPARE(h.t().Text1->currentText(), QString());
}

void TestSettings::longestHistoryAfterRestart() {
    MainWindowHarness h;
    h.t().txtIn->addItems(names("whois", 21)); // the lookup history may hold 21 entries
    h.window->close();
    h.Restart();
    // Only places 0 to 19 are saved, so of whois0.com to whois20.com the last one is dropped.
    QCOMPARE(items(h.t().txtIn), names("whois", 20));
}

// File -> Exit keeps what closing keeps: the histories and the check box.
void TestSettings::exitSavesNothing() {
    MainWindowHarness h;
    h.t().txtIn->addItems({"first.com"});
    h.window->close();
    h.Restart();
    // Inserted at the top, so the comparison below also proves that the order is kept.
    h.t().txtIn->insertItem(0, "second.com");
    h.t().Check1->setChecked(false);
    h.window->Menu().mnuFileExit->trigger();
    // The earlier close and this exit count as one end each.
    QCOMPARE(h.ended, 2);
    h.Restart();
    QCOMPARE(items(h.t().txtIn), (QStringList{"second.com", "first.com"}));
    QVERIFY(!h.t().Check1->isChecked());
}

void TestSettings::clearHistory_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No changes nothing") << false;
    QTest::newRow("Yes empties the three boxes") << true;
}

void TestSettings::clearHistory() {
    QFETCH(bool, yes);
    MainWindowHarness h;
    h.t().Text1->addItems({"a.com"});
    h.t().txtIn->addItems({"b.com"});
    h.t().txtIn2->addItems({"192.0.2.1"});
    // Saving and restarting puts b.com in the store, which the checks after the prompt rely on.
    h.window->close();
    h.Restart();
    h.t().Text1->setEditText("typed");
    // The answer must be queued before the menu item is triggered, since the question is asked
    // during the trigger.
    h.prompter.Script({yes ? platform::Prompter::Answer::Yes : platform::Prompter::Answer::No});
    h.window->Menu().mnuFileHistory->trigger();

    QCOMPARE(h.prompter.Messages().size(), 1);
    const auto &m = h.prompter.Messages().first();
    QCOMPARE(m.text,
             "Are you sure you want to clear your search history? This will not erase any current entries "
             "in the Domain search list.");
    QCOMPARE(m.title, "Clear History");
    QCOMPARE(m.icon, platform::Prompter::Icon::Question);
    QCOMPARE(m.buttons, platform::Prompter::Buttons::YesNo);

    QCOMPARE(h.t().Text1->count(), yes ? 0 : 1);
    QCOMPARE(h.t().txtIn->count(), yes ? 0 : 1);
    QCOMPARE(h.t().txtIn2->count(), yes ? 0 : 1);
    // Yes also wipes text that was typed but never entered in the history; No leaves it alone.
    QCOMPARE(h.t().Text1->currentText(), yes ? "" : "typed");
    // The store keeps the old entries until the next save.
    QCOMPARE(stored("Whois0"), std::string("b.com\0", 6));
    h.window->close();
    QCOMPARE(stored("Whois0"), yes ? std::string("\0", 1) : std::string("b.com\0", 6));
}

void TestSettings::storedValuesReadAsTheProgramReadsThem_data() {
    // NoExt is read as a number: zero, or text with no number, leaves the box checked, and any
    // other number in these rows unchecks it. "  2" reads as 2, so the box is unchecked.
    QTest::addColumn<QString>("noExt");
    QTest::addColumn<bool>("checked");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("any other number") << "7" << false;
    QTest::newRow("not a number") << "x" << true;
    QTest::newRow("blanks before the number") << "  2" << false;
}

void TestSettings::storedValuesReadAsTheProgramReadsThem() {
    QFETCH(QString, noExt);
    MainWindowHarness h;
    store("NoExt", noExt.toStdString());
    store("Upgrade", "True");
    // A blank-padded entry is trimmed; an entry that is only its NUL ends the list.
    store("Whois0", std::string(" one.com\0 ", 10));
    store("Whois1", std::string("\0", 1));
    store("Whois2", std::string("never.read\0", 11));
    h.Restart();
    // QTEST compares with the "checked" column of the current row, so that column needs no QFETCH.
    QTEST(h.t().Check1->isChecked(), "checked");
    QVERIFY(h.window->Menu().mnuHelpDisable->isChecked());
    QCOMPARE(items(h.t().txtIn), QStringList{"one.com"});
}

void TestSettings::serverSettings() {
    MainWindowHarness h;
    // ReadServers looks at the store on each call, so the values stored below take effect without
    // a restart.
    ServerSettings defaults = Settings::ReadServers();
    QCOMPARE(defaults.RegistryServer, "whois.verisign-grs.com");
    QCOMPARE(defaults.VendorServer, "localhost");
    QCOMPARE(defaults.PartnerRegistrarHost(), "localhost");
    store("RegistryServer", "whois.registry.test");
    store("VendorServer", "www.vendor.test");
    ServerSettings read = Settings::ReadServers();
    QCOMPARE(read.RegistryServer, "whois.registry.test");
    QCOMPARE(read.VendorServer, "www.vendor.test");
    // With no PartnerRegistrar stored, the host follows VendorServer; once stored, its own value
    // wins.
    QCOMPARE(read.PartnerRegistrarHost(), "www.vendor.test");
    store("PartnerRegistrar", "www.partner.test");
    QCOMPARE(Settings::ReadServers().PartnerRegistrarHost(), "www.partner.test");

    // UseRdap: 1 when absent; 0, 1 and 2 as a DWORD or as text; anything else is
    // taken as absent.
    using Use = ServerSettings::RdapUse;
    QCOMPARE(defaults.UseRdap, Use::WithoutPort43);
    hivelode::Registry.SetKeyValue(hKey::HKEY_CURRENT_USER, "Software\\Tarnlook", "UseRdap",
                                   hivelode::Variant(std::int32_t(2)), hivelode::RegDataType::REG_DWORD);
    QCOMPARE(Settings::ReadServers().UseRdap, Use::Always);
    hivelode::Registry.SetKeyValue(hKey::HKEY_CURRENT_USER, "Software\\Tarnlook", "UseRdap",
                                   hivelode::Variant(std::int32_t(7)), hivelode::RegDataType::REG_DWORD);
    // An out-of-range 7 falls back to the default and does not keep the Always read just before.
    QCOMPARE(Settings::ReadServers().UseRdap, Use::WithoutPort43);
    store("UseRdap", " 0 ");
    QCOMPARE(Settings::ReadServers().UseRdap, Use::Never);
    // Words are not matched against the option names, so "always" gives the default, not Always.
    store("UseRdap", "always");
    QCOMPARE(Settings::ReadServers().UseRdap, Use::WithoutPort43);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
