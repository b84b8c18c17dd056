#!/usr/bin/env python3
"""check_table.py against small tables that each carry one fault: the fault is
found and named by its line, and a sound table passes."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_table  # noqa: E402

LISTS = os.path.dirname(os.path.abspath(__file__))
ROOT_ZONE = check_table.read_list(os.path.join(LISTS, "root_zone.txt"))
RETIRED_TLDS = check_table.read_list(os.path.join(LISTS, "retired_tlds.txt"))
RETIRED_HOSTS = check_table.read_list(os.path.join(LISTS, "retired_hosts.txt"))

SOUND = [
    "#2",
    "de\twhois.denic.de\tStatus: free\thttp://www.denic.de/\thttps://rdap.denic.de/",
    "uk\twhois.nic.uk\tNo match for \"\thttp://www.nic.uk/",
    "co.uk\twhois.nic.uk\tNo match for \"\thttp://www.nic.uk/",
    "xn--p1ai\twhois.tcinet.ru\t!Registrar:\thttps://cctld.ru/en/%{DOMAIN}",
]


def faults(lines, end="\r\n", tail=True):
    data = end.join(lines) + (end if tail else "")
    return check_table.check(data.encode("latin-1"), ROOT_ZONE, RETIRED_TLDS, RETIRED_HOSTS)


def replaced(n, line):
    """The sound table with its line n (1-based) replaced."""
    lines = list(SOUND)
    lines[n - 1] = line
    return lines


class CheckTableTest(unittest.TestCase):
    def assertFaultOnLine(self, found, line, words):
        """Every fault is on the given line, and one of them says what is wrong."""
        self.assertTrue(found, "no fault found")
        self.assertTrue(all(f.startswith(f"line {line}: ") for f in found), found)
        self.assertTrue(any(words in f for f in found), found)

    def test_sound_table_passes(self):
        self.assertEqual(faults(SOUND), [])

    def test_rdap_only_entry(self):
        # An extension served by RDAP alone: empty server and marker, its RDAP base.
        lines = SOUND + ["aarp\t\t\thttp://nic.aarp/\thttps://rdap.nic.aarp/"]
        self.assertEqual(faults(lines), [])
        data = ("\r\n".join(lines) + "\r\n").encode()
        # No marker to prove on captured answers, and no evidence row needed.
        self.assertEqual(check_table.check_markers(data, [], [], lambda path: b""),
                         [f"line {n}: extension {k!r} has no row in table_evidence.tsv"
                          for n, k in [(2, "de"), (3, "uk"), (4, "co.uk"), (5, "xn--p1ai")]])

    def test_faults_name_their_line(self):
        cases = [
            ("version line missing", replaced(1, "fr\twhois.nic.fr\tNo entries\thttp://www.nic.fr/"), 1, "version line"),
            ("three fields", replaced(4, "co.uk\twhois.nic.uk\thttp://www.nic.uk/"), 4, "has 3 fields"),
            ("seven fields", replaced(2, SOUND[1] + "\tRegistrar:\textra"), 2, "has 7 fields"),
            ("rule text with a blank at its end", replaced(2, SOUND[1] + "\tRegistrar:|created: "), 2,
             "registered rule"),
            ("rule with an empty text", replaced(2, SOUND[1] + "\tRegistrar:||created:"), 2, "registered rule"),
            ("rule without a server", replaced(2, "de\t\t\thttp://www.denic.de/\thttps://rdap.denic.de/\t"
                                                  "Registrar:"), 2, "no WHOIS server"),
            ("RDAP base over http", replaced(2, "de\twhois.denic.de\tStatus: free\thttp://www.denic.de/\t"
                                                 "http://rdap.denic.de/"), 2, "not an https address"),
            ("RDAP base without its /", replaced(2, "de\twhois.denic.de\tStatus: free\thttp://www.denic.de/\t"
                                                     "https://rdap.denic.de/v1"), 2, "ending in /"),
            ("empty RDAP base", replaced(2, SOUND[1].rsplit("\t", 1)[0] + "\t"), 2, "not an https address"),
            ("no server and no RDAP", replaced(2, "de\t\t\thttp://www.denic.de/"), 2,
             "neither a WHOIS server nor an RDAP base"),
            ("empty line", SOUND[:3] + [""] + SOUND[3:], 4, "is empty"),
            ("repeated key in other case", SOUND + ["xn--P1AI\twhois.tcinet.ru\tNo entries\thttp://a.ru/"], 6,
             "repeats line 5"),
            ("host with a blank", replaced(2, "de\twhois denic.de\tStatus: free\thttp://www.denic.de/"), 2,
             "not a host name"),
            ("host with one label", replaced(2, "de\tlocalhost\tStatus: free\thttp://www.denic.de/"), 2,
             "not a host name"),
            ("retired host", replaced(2, "de\twhois.afilias.net\tStatus: free\thttp://www.denic.de/"), 2,
             "is retired"),
            ("lone ! marker", replaced(2, "de\twhois.denic.de\t!\thttp://www.denic.de/"), 2, "lone"),
            ("marker ends in a blank", replaced(2, "de\twhois.denic.de\tStatus: free \thttp://www.denic.de/"),
             2, "blank"),
            ("marker outside ASCII", replaced(2, "de\twhois.denic.de\tStatus: fr\xe9e\thttp://www.denic.de/"),
             2, "printable ASCII"),
            ("page not http", replaced(2, "de\twhois.denic.de\tStatus: free\tftp://www.denic.de/"), 2,
             "not an http or https address"),
            ("page without host", replaced(2, "de\twhois.denic.de\tStatus: free\thttps://"), 2,
             "not an http or https address"),
            ("upper-case key", replaced(2, "DE\twhois.denic.de\tStatus: free\thttp://www.denic.de/"), 2,
             "lower case"),
            ("not a suffix", replaced(2, "-de\twhois.denic.de\tStatus: free\thttp://www.denic.de/"), 2,
             "not a domain suffix"),
            ("undelegated TLD", replaced(2, "zzqx\twhois.nic.zzqx\tNo match\thttp://www.nic.zzqx/"), 2,
             "not delegated"),
            ("TLD taken out of the root zone", replaced(2, "abarth\twhois.nic.abarth\tNo match\thttp://a.it/"),
             2, "taken out of the root zone"),
            ("under com", replaced(2, "br.com\twhois.centralnic.net\tNOT FOUND\thttp://a.com/"), 2,
             "com/net registry"),
            ("second level without its TLD", replaced(2, "com.de\twhois.denic.de\tStatus: free\thttp://a.de/"),
             2, "no entry for its TLD de"),
            ("second level before its TLD", [SOUND[0], SOUND[1], SOUND[3], SOUND[2], SOUND[4]], 3,
             "comes before its TLD uk"),
        ]
        for name, lines, line, words in cases:
            with self.subTest(name):
                self.assertFaultOnLine(faults(lines), line, words)

    def test_line_ends(self):
        with self.subTest("LF alone"):
            data = ("\r\n".join(SOUND[:3]) + "\n" + "\r\n".join(SOUND[3:]) + "\r\n").encode()
            self.assertFaultOnLine(check_table.check(data, ROOT_ZONE, RETIRED_TLDS, RETIRED_HOSTS), 3, "LF alone")
        with self.subTest("CR alone inside"):
            data = ("\r\n".join(SOUND[:2]) + "\r" + "\r\n".join(SOUND[2:]) + "\r\n").encode()
            found = check_table.check(data, ROOT_ZONE, RETIRED_TLDS, RETIRED_HOSTS)
            self.assertTrue(any(f.startswith("line 2: ") and "CR" in f for f in found), found)
        with self.subTest("last line unterminated"):
            self.assertFaultOnLine(faults(SOUND, tail=False), len(SOUND), "does not end with CR LF")
        with self.subTest("every line LF"):
            self.assertEqual(len(faults(SOUND, end="\n")), len(SOUND))

    def test_lookup_only_and_rule_fields(self):
        # A server without a proven marker, with or without RDAP; field 4 may stay
        # empty before a registered rule.
        for line in ["de\twhois.denic.de\t\thttp://www.denic.de/",
                     "de\twhois.denic.de\t\thttp://www.denic.de/\thttps://rdap.denic.de/",
                     "de\twhois.denic.de\t\thttp://www.denic.de/\t\tStatus: connect|Registrar\\t:"]:
            with self.subTest(line):
                self.assertEqual(faults(replaced(2, line)), [])

    def test_zones_of_za_stand_without_it(self):
        self.assertEqual(faults(SOUND + ["co.za\twhois.registry.net.za\tNo information was found\thttp://a.za/"]), [])

    def test_backslash_other_than_tab(self):
        found = faults(replaced(2, "de\twhois.denic.de\tStatus:\\nfree\thttp://www.denic.de/"))
        self.assertFaultOnLine(found, 2, "backslash")
        self.assertEqual(faults(replaced(2, "de\twhois.denic.de\tStatus:\\tfree\thttp://www.denic.de/")), [])

    def test_markers_on_captured_answers(self):
        table = ("#1\r\nde\twhois.denic.de\tStatus: free\thttp://a.de/\r\n"
                 "lt\twhois.domreg.lt\tStatus:\\tavailable\thttp://a.lt/\r\n").encode()
        evidence = [{"extension": "de", "evidence": "own server", "platform": "own: whois.denic.de"},
                    {"extension": "lt", "evidence": "same platform", "platform": "P"}]
        answers = {"de/free.txt": b"Status: free\n", "de/taken.txt": b"Status: connect\n",
                   "x/free.txt": b"Status:\tavailable\n", "x/taken.txt": b"Status:\tavailable soon\n"}

        def capture(path, server, kind, platform="", date="2026-07-12"):
            return {"path": path, "server": server, "kind": kind, "platform": platform, "date": date}

        captures = [capture("de/free.txt", "whois.denic.de", "available"),
                    capture("de/taken.txt", "whois.denic.de", "registered"),
                    capture("x/free.txt", "whois.nic.x", "available", "P")]
        self.assertEqual(check_table.check_markers(table, evidence, captures, answers.get), [])
        # A registered answer of the platform that holds the marker is named with its line.
        found = check_table.check_markers(table, evidence, captures + [capture("x/taken.txt", "whois.nic.x",
                                                                               "registered", "P")], answers.get)
        # It reads free, and no text of the registered rule shows it registered.
        self.assertEqual(len(found), 2)
        self.assertTrue(all(f.startswith("line 3: ") and "x/taken.txt" in f for f in found), found)
        self.assertTrue(any("registered rule" in f and "misses the registered answer" in f for f in found), found)
        # A free answer of the server that lacks the marker.
        found = check_table.check_markers(table, evidence, captures + [capture("de/taken.txt", "whois.denic.de",
                                                                               "available")], answers.get)
        self.assertTrue(any(f.startswith("line 2: ") and "misses the free answer de/taken.txt" in f
                            for f in found), found)
        # Only old free answers: nothing recent proves the marker.
        old = [dict(c, date="2015-01-01") for c in captures]
        found = check_table.check_markers(table, evidence, old, answers.get)
        self.assertEqual(len(found), 2)
        self.assertTrue(all("captured 2021 or later" in f for f in found), found)
        # An entry without evidence.
        self.assertTrue(any("no row in table_evidence.tsv" in f
                            for f in check_table.check_markers(table, evidence[:1], captures, answers.get)))

    def test_registered_rules_on_captured_answers(self):
        # A server whose registered answers show "Holder:" only, proven by its own
        # rule (field 5); an entry without a marker proves only its rule.
        table = ("#1\r\nch\twhois.nic.ch\tnot have an entry\thttp://a.ch/\t\tRegistrar:|Holder:\r\n"
                 "at\twhois.nic.at\t\thttp://a.at/\t\tnserver:\r\n").encode()
        evidence = [{"extension": "ch", "evidence": "own server", "platform": "own: whois.nic.ch"},
                    {"extension": "at", "evidence": "lookup only", "platform": "own: whois.nic.at"}]
        answers = {"ch/free.txt": b"We do not have an entry in our database\n",
                   "ch/taken.txt": b"Holder:\nGoogle\n", "ch/odd.txt": b"Holder: none; we do not have an entry\n",
                   "at/taken.txt": b"domain: nic.at\nnserver: ns1.univie.ac.at\n",
                   "at/free.txt": b"% nothing found\n", "at/free2.txt": b"nserver: none (free)\n"}

        def capture(path, server, kind, date="2026-07-12"):
            return {"path": path, "server": server, "kind": kind, "platform": "", "date": date}

        sound = [capture("ch/free.txt", "whois.nic.ch", "available"),
                 capture("ch/taken.txt", "whois.nic.ch", "registered"),
                 capture("at/taken.txt", "whois.nic.at", "registered"),
                 capture("at/free.txt", "whois.nic.at", "available", "2010-01-01")]
        self.assertEqual(check_table.check_markers(table, evidence, sound, answers.get), [])
        cases = [
            # An answer holding both the marker and a rule text is no verdict either way.
            ("free answer with a rule text", capture("ch/odd.txt", "whois.nic.ch", "available"), 2,
             "reads the free answer ch/odd.txt as registered"),
            ("registered answer the rule misses", capture("ch/free.txt", "whois.nic.ch", "registered"), 2,
             "misses the registered answer ch/free.txt"),
            ("lookup only: a free answer must give no verdict", capture("at/free2.txt", "whois.nic.at",
                                                                       "available"), 3,
             "reads the free answer at/free2.txt as registered"),
        ]
        for name, extra, line, words in cases:
            with self.subTest(name):
                found = check_table.check_markers(table, evidence, sound + [extra], answers.get)
                self.assertTrue(found, "no fault found")
                self.assertTrue(all(f.startswith(f"line {line}: ") for f in found), found)
                self.assertTrue(any(words in f for f in found), found)

    def test_shipped_lists_are_loaded(self):
        # The check is only as good as its lists.
        self.assertIn("de", ROOT_ZONE)
        self.assertNotIn("abarth", ROOT_ZONE)
        self.assertIn("abarth", RETIRED_TLDS)
        self.assertIn("whois.afilias.net", RETIRED_HOSTS)


if __name__ == "__main__":
    unittest.main()
