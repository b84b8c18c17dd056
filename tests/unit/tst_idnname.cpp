/*
 * Feeds names to ToQueryName, which first checks a name and then converts it, and compares the
 * resulting ASCII form, fault, reason and script notices. A refused name carries its fault and
 * reason in the result's check; an accepted one carries the text to send and, for some mixtures of
 * scripts, a notice that does not stop it. The last slot passes such results on to the functions
 * that word the log lines. Faults found before conversion keep their own kind, while those met
 * during conversion appear as NoAsciiForm.
 */
#include "main/common/IdnName.h"

#include <QTest>

// The ASCII form an international name is asked by, and why some names have none.
class TestIdnName : public QObject {
    Q_OBJECT
private slots:
    void conversion_data();
    void conversion();
    void mixedScripts_data();
    void mixedScripts();
    void logLines();
};

Q_DECLARE_METATYPE(NameFault)

void TestIdnName::conversion_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ascii"); // empty when the name cannot be sent
    QTest::addColumn<NameFault>("fault");
    // Only a part is given because the comparison uses contains(). An empty part is contained in
    // any text, so for accepted rows this column checks nothing and the fault column decides.
    QTest::addColumn<QString>("reason"); // a part of the reason
    const NameFault ok = NameFault::None;
    const NameFault none = NameFault::NoAsciiForm;

    // Names that need no conversion are sent exactly as written.
    QTest::newRow("ASCII as written") << "Example.COM"
                                      << "Example.COM" << ok << "";
    // The capital XN is kept, so a valid ASCII name is not replaced by its normalised form.
    QTest::newRow("valid ACE label kept") << "XN--bcher-kva.de"
                                          << "XN--bcher-kva.de" << ok << "";
    // The hyphens stand at places 4 and 5. A label with them at 3 and 4 is refused in a row below,
    // where the name also has an international label.
    QTest::newRow("ASCII double hyphen kept") << "a-1--b.de"
                                              << "a-1--b.de" << ok << "";

    // Conversion.
    QTest::newRow("umlaut") << QStringLiteral("bücher.de") << "xn--bcher-kva.de" << ok << "";
    // The ASCII letters "mnchen" stay readable before the last hyphen, and "3ya" encodes the ü and
    // its place. The label "com" needs no encoding and stays as it is.
    QTest::newRow("munich") << QStringLiteral("münchen.com") << "xn--mnchen-3ya.com" << ok << "";
    // A label without ASCII letters has nothing to put before a hyphen, so just the encoded part
    // follows "xn--".
    QTest::newRow("Japanese") << QStringLiteral("例え.jp") << "xn--r8jz45g.jp" << ok << "";
    QTest::newRow("Greek") << QStringLiteral("ελληνικά.gr") << "xn--hxargifdar.gr" << ok << "";
    QTest::newRow("beyond the first plane")
        << QStringLiteral("\U00020000x.jp") << "xn--x-s17s.jp" << ok << "";

    // Mapping and case folding (UTS #46).
    QTest::newRow("upper case folded") << QStringLiteral("BÜCHER.DE") << "xn--bcher-kva.de" << ok << "";
    // Mapping turns these letters into plain ASCII, so a name that was not ASCII can end up
    // without an "xn--" label.
    QTest::newRow("full-width letters") << QStringLiteral("ｅｘａｍｐｌｅ.com") << "example.com" << ok << "";
    // The ideographic full stop must act as a dot. Otherwise "例え。jp" would be one label with no
    // extension.
    QTest::newRow("ideographic full stop") << QStringLiteral("例え。jp") << "xn--r8jz45g.jp" << ok << "";
    QTest::newRow("full-width full stop") << QStringLiteral("bücher．de") << "xn--bcher-kva.de" << ok << "";
    // Here ü is a plain u followed by the combining mark U+0308. Both spellings look the same and
    // must lead to the same domain, so the two are composed before encoding.
    QTest::newRow("composed from parts")
        << QStringLiteral("bu\u0308cher.de") << "xn--bcher-kva.de" << ok << "";
    // Non-transitional: sharp s and final sigma are letters of their own, not "ss" and "σ".
    QTest::newRow("sharp s kept") << QStringLiteral("faß.de") << "xn--fa-hia.de" << ok << "";
    QTest::newRow("final sigma kept") << QStringLiteral("βόλος.gr") << "xn--nxasmm1c.gr" << ok << "";

    // Labels IDNA refuses.
    QTest::newRow("broken ACE label") << "xn--zz.com"
                                      << "" << none << "the label \"xn--zz\"";
    // "ab--cd" is ASCII itself, but the international label beside it sends the whole name through
    // conversion, and there this label is refused. The reason names the label at fault, not the
    // full name.
    QTest::newRow("hyphens at 3 and 4 beside IDN")
        << QStringLiteral("ab--cd.bücher.de") << "" << none
        << "the label \"ab--cd\": string contains forbidden two hyphens";
    // Invisible characters, which UTS #46 would drop or allow in context, are refused
    // before conversion: a name that looks the same as another must not be sent.
    QTest::newRow("soft hyphen") << QStringLiteral("bü\u00ADcher.de") << "" << NameFault::ForbiddenCharacter
                                 << "U+00AD";
    QTest::newRow("zero-width joiner")
        << QStringLiteral("a\u200Db.com") << "" << NameFault::ForbiddenCharacter << "U+200D";
    // The first label consists of Arabic digits alone. Text written from right to left may not
    // start a label with a digit, so the conversion refuses it.
    QTest::newRow("bidi rule") << QStringLiteral("\u0663\u0664.com") << "" << none << "bi-directional";
    // The character gets through the check made before conversion, as the fault NoAsciiForm shows;
    // the refusal comes from the conversion step.
    QTest::newRow("disallowed symbol")
        << QStringLiteral("\u2488.com") << "" << none
        << QStringLiteral("the label \"\u2488\": string contains a disallowed character");
    QTest::newRow("combining mark first") << QStringLiteral("\u0308a.de") << "" << none << "the label";

    // Lengths: the label of 63 is counted in octets of the ASCII form.
    // 60 characters, 67 octets as an xn-- label.
    QTest::newRow("label over 63 octets") << QStringLiteral("bücher").repeated(10) + ".de"
                                          << "" << none << "its ASCII form is longer than 63 octets";
    // The first ü takes the three octets "tda" and each of the nine others adds one "a". With
    // "xn--" that makes 16 octets, so many international letters do not by themselves make a label
    // too long.
    QTest::newRow("short international label") << QString(10, QChar(0x00FC)) + ".de"
                                               << "xn--tdaaaaaaaaaa.de" << ok << "";
    // The limit of 63 also applies to the characters as typed, and that check comes first: the
    // fault is LabelTooLong, not the NoAsciiForm of the 60-character label above.
    QTest::newRow("label over 63 characters") << QString(64, QChar(0x00FC)) + ".de"
                                              << "" << NameFault::LabelTooLong << "longer than 63";

    // What no host name holds is refused before any conversion, with its own reason.
    QTest::newRow("blank") << QStringLiteral("bü cher.de") << "" << NameFault::Blank << "blank";
    QTest::newRow("underscore") << QStringLiteral("bü_cher.de") << "" << NameFault::ForbiddenCharacter
                                << "\"_\"";
    QTest::newRow("no extension") << QStringLiteral("bücher") << "" << NameFault::NoExtension
                                  << "no extension";
    // The check before conversion already takes the ideographic stop for a dot. If it did not,
    // this name would be reported as having no extension.
    QTest::newRow("empty label after stop")
        << QStringLiteral("bücher。") << "" << NameFault::EmptyLabel << "empty";
}

void TestIdnName::conversion() {
    QFETCH(QString, name);
    QFETCH(QString, ascii);
    QFETCH(NameFault, fault);
    QFETCH(QString, reason);
    const QueryName result = ToQueryName(name);
    QCOMPARE(result.check.fault, fault);
    // For a refused name the ascii field is left out of the comparison, so the table promises
    // nothing about its content; callers have to ask Ok() first.
    QCOMPARE(result.Ok() ? result.ascii : QString(), ascii);
    QVERIFY2(result.check.Reason().contains(reason), qPrintable(result.check.Reason()));
}

void TestIdnName::mixedScripts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ascii");
    QTest::addColumn<QStringList>("notices");
    // The fifth letter of the first label is a Cyrillic а. The name is still converted and stays
    // valid, so the notice is a warning beside the result and not a refusal.
    QTest::newRow("Latin with a Cyrillic a")
        << QStringLiteral("paypаl.com") << "xn--paypl-7ve.com"
        << QStringList{QStringLiteral("The label \"paypаl\" mixes Latin and Cyrillic letters.")};
    // A label in one script gives no notice, even when its letters look like Latin ones: the
    // notice concerns mixtures, not likeness.
    QTest::newRow("all Cyrillic look-alike")
        << QStringLiteral("аррӏе.com") << "xn--80ak6aa92e.com" << QStringList{};
    // Han, Katakana, Hiragana and Latin letters are ordinary together in Japanese, so this mixture
    // gives no notice. The ASCII form is left empty, which makes the test skip that comparison.
    QTest::newRow("Japanese scripts together")
        << QStringLiteral("東京タワーとvr.jp") << QString() << QStringList{};
    // The notice quotes the label as typed, with the capital Ω, although the conversion folds the
    // letter to lower case.
    QTest::newRow("Greek and Latin") << QStringLiteral("Ωmega.de") << "xn--mega-fpd.de"
                                     << QStringList{QStringLiteral(
                                            "The label \"Ωmega\" mixes Greek and Latin letters.")};
}

void TestIdnName::mixedScripts() {
    QFETCH(QString, name);
    QFETCH(QString, ascii);
    QFETCH(QStringList, notices);
    const QueryName result = ToQueryName(name);
    QVERIFY2(result.Ok(), qPrintable(result.check.Reason()));
    // Looks at the start of the whole name, so a row added to this table needs its international
    // label first.
    QVERIFY(result.ascii.startsWith(QLatin1String("xn--")));
    if (!ascii.isEmpty())
        QCOMPARE(result.ascii, ascii);
    QCOMPARE(result.notices, notices);
}

void TestIdnName::logLines() {
    QCOMPARE(AsciiFormLogLine(QStringLiteral("bücher.de"), ToQueryName(QStringLiteral("bücher.de"))),
             QStringLiteral("International name bücher.de is asked as xn--bcher-kva.de."));
    // A name sent as written gives an empty line, which means there is nothing to log.
    QCOMPARE(AsciiFormLogLine("example.com", ToQueryName("example.com")), QString());
    const QueryName broken = ToQueryName("xn--zz.com");
    // Here the text is compared in full, including the part about the punycode data, so other
    // wording from the conversion would fail this line while the tables above might still pass.
    QCOMPARE(NoAsciiFormLogLine("xn--zz.com", broken.check),
             QStringLiteral("Invalid name xn--zz.com: it has no valid ASCII form: the label \"xn--zz\": ") +
                 QString::fromUtf8("string contains invalid punycode data."));
}

QTEST_GUILESS_MAIN(TestIdnName)
#include "tst_idnname.moc"
