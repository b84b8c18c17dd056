#!/usr/bin/env python3
"""The rules of build_table.py that decide the table's markers and order, on
small cases (the reference facts themselves are not part of the checkout)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_table  # noqa: E402


class MarkerTextTest(unittest.TestCase):
    def test_captured_lines(self):
        cases = [
            ('No match for "<NAME>".', 'No match for "'),
            ("% No entries found for <NAME>", "% No entries found for"),
            ("Domain <NAME> is not registered here.", "is not registered here."),
            ("The queried object does not exist: <NAME>", "The queried object does not exist:"),
            # Characters outside ASCII split the line; the judge compares bytes.
            ("The requested domain was not found in the Registry or Registrar\u2019s WHOIS Server.",
             "The requested domain was not found in the Registry or Registrar"),
            ("Status: free", "Status: free"),
            # One word is too common to stand for an answer.
            ("Available", ""),
            ("<NAME>", ""),
        ]
        for line, expected in cases:
            with self.subTest(line):
                self.assertEqual(build_table.marker_text(line), expected)

    def test_common_text_of_two_wordings(self):
        self.assertEqual(build_table.common_text('No match for "', 'No match for domain "'), "No match for")
        self.assertEqual(build_table.common_text("NO MATCH:", "No Match"), "NO MATCH")
        self.assertEqual(build_table.common_text("Domain not found.", "NOT FOUND"), "not found")
        # Nothing they share is long enough to stand for either wording.
        self.assertEqual(build_table.common_text("No Data Found", "Not found:"), "")


class OrderTest(unittest.TestCase):
    def build(self, entries):
        builder = build_table.Builder.__new__(build_table.Builder)
        builder.entries = {k: {"key": k, "host": h} for k, h in entries.items()}
        builder.left_out = {}
        builder.keep_second_levels_of_their_registry()
        return [e["key"] for e in builder.ordered()], builder.left_out

    def test_tld_leads_its_second_levels(self):
        order, left_out = self.build({"org.uk": "whois.nic.uk", "de": "whois.denic.de", "uk": "whois.nic.uk",
                                      "co.uk": "whois.nic.uk", "xn--p1ai": "whois.tcinet.ru"})
        self.assertEqual(order, ["de", "uk", "co.uk", "org.uk", "xn--p1ai"])
        self.assertEqual(left_out, {})

    def test_second_level_of_another_registry(self):
        order, left_out = self.build({"de": "whois.denic.de", "com.de": "whois.centralnic.com",
                                      "za.bz": "whois.centralnic.com"})
        self.assertEqual(order, ["de"])
        # On a server of its own: the TLD's registration page is not its registry's.
        self.assertEqual(left_out["com.de"][1], "whois.centralnic.com")
        # Without its TLD it would take the last-label match of every .bz name.
        self.assertEqual(left_out["za.bz"][1], "bz")

    def test_zones_of_a_second_level_only_tld_stand_alone(self):
        order, left_out = self.build({"org.za": "org-whois.registry.net.za", "co.za": "whois.registry.net.za",
                                      "de": "whois.denic.de"})
        self.assertEqual(order, ["de", "co.za", "org.za"])
        self.assertEqual(left_out, {})


class RdapTest(unittest.TestCase):
    def builder(self, rdap, left_out, pages):
        builder = build_table.Builder.__new__(build_table.Builder)

        class Facts:
            pass

        builder.facts = Facts()
        builder.facts.rdap = rdap
        builder.facts.pages = {t: {"registration_services_url": p, "icann_registry_site": "", "iana_page": ""}
                               for t, p in pages.items()}
        builder.left_out = dict(left_out)
        builder.rdap_only = {}
        return builder

    def test_bases_from_the_bootstrap(self):
        rows = [{"tld": "de", "rdap_base_url": "https://rdap.denic.de/"},
                {"tld": "kg", "rdap_base_url": "http://rdap.cctld.kg/"},
                {"tld": "xyz", "rdap_base_url": "http://rdap.centralnic.com/xyz/ https://rdap.centralnic.com/xyz"},
                {"tld": "ZA", "rdap_base_url": "https://rdap.example.za/"}]
        # http-only services are not taken; the first https address, ending in "/".
        self.assertEqual(build_table.rdap_bases(rows), {"de": "https://rdap.denic.de/",
                                                        "xyz": "https://rdap.centralnic.com/xyz/",
                                                        "za": "https://rdap.example.za/"})

    def test_second_levels_take_their_tld_service_unless_zones_stand_alone(self):
        b = self.builder({"uk": "https://rdap.nominet.uk/uk/", "za": "https://rdap.example.za/",
                          "org.za": "https://rdap.org.za/"}, {}, {})
        self.assertEqual(b.rdap_base("co.uk"), "https://rdap.nominet.uk/uk/")
        self.assertIsNone(b.rdap_base("co.za"))
        self.assertEqual(b.rdap_base("org.za"), "https://rdap.org.za/")
        self.assertIsNone(b.rdap_base("de"))

    def test_port43_reasons_give_rdap_only_entries(self):
        left_out = {"aarp": ("IANA lists no WHOIS server; whois.nic.<tld> is only the naming convention", ""),
                    "tv": ("a server of the registry answered \"not found\" for a registered name", "x"),
                    "nopage": ("no port-43 WHOIS service", ""),
                    "norap": ("no port-43 WHOIS service", ""),
                    "abarth": ("not delegated in the IANA root zone", ""),
                    "arpa": ("infrastructure zone: no names to register", ""),
                    "co.tv": ("its TLD is not in the table", "tv")}
        rdap = {k: f"https://rdap.nic.{k}/" for k in ["aarp", "tv", "nopage", "abarth", "arpa", "co.tv"]}
        b = self.builder(rdap, left_out, {k: f"http://nic.{k}/" for k in left_out if k != "nopage"})
        for key in left_out:
            b.consider_rdap_only(key)
        self.assertEqual(sorted(b.rdap_only), ["aarp", "tv"])
        self.assertEqual(b.rdap_only["tv"]["host"], "")
        self.assertEqual(b.rdap_only["tv"]["rdap"], "https://rdap.nic.tv/")
        self.assertEqual(sorted(b.left_out), ["abarth", "arpa", "co.tv", "nopage", "norap"])
        self.assertEqual(build_table.table_lines([b.rdap_only["aarp"]]),
                         ["aarp\t\t\thttp://nic.aarp/\thttps://rdap.nic.aarp/"])


class RegistrationPageTest(unittest.TestCase):
    def test_fallbacks(self):
        builder = build_table.Builder.__new__(build_table.Builder)

        class Facts:
            pages = {
                "de": {"registration_services_url": "http://www.denic.de/", "icann_registry_site": "",
                       "iana_page": "https://www.iana.org/domains/root/db/de.html"},
                "lpl": {"registration_services_url": "", "icann_registry_site": "lplfinancial.lpl.com",
                        "iana_page": "https://www.iana.org/domains/root/db/lpl.html"},
                "su": {"registration_services_url": "", "icann_registry_site": "",
                       "iana_page": "https://www.iana.org/domains/root/db/su.html"},
                "xx": {"registration_services_url": "not a page", "icann_registry_site": "", "iana_page": ""},
            }

        builder.facts = Facts()
        self.assertEqual(builder.registration_page("de"), "http://www.denic.de/")
        self.assertEqual(builder.registration_page("lpl"), "http://lplfinancial.lpl.com")
        self.assertEqual(builder.registration_page("su"), "https://www.iana.org/domains/root/db/su.html")
        self.assertIsNone(builder.registration_page("xx"))
        self.assertIsNone(builder.registration_page("zz"))


class JudgeTest(unittest.TestCase):
    def test_same_rules_as_the_program(self):
        judge = build_table.AnswerJudge.not_registered
        self.assertTrue(judge("STATUS: FREE", "Status: free"))
        self.assertFalse(judge("Status: connect", "Status: free"))
        self.assertFalse(judge("Status: active", "!Status: active"))
        self.assertTrue(judge("nothing", "!Status: active"))


if __name__ == "__main__":
    unittest.main()
