#!/usr/bin/env python3
"""The platform rules of platforms.py and the marker forms of markers.py, on
small cases (the reference facts themselves are not part of the checkout)."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import markers  # noqa: E402
import platforms  # noqa: E402


def row(tld, backend, evidence):
    return {"tld": tld, "backend": backend, "evidence": evidence}


class MembershipTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("platform RDAP host", row("bar", "Identity Digital",
                                       "rdap host rdap.identitydigital.services (IANA bootstrap 2026-07-23)"), True),
            ("shared WHOIS host", row("app", "Google Registry", "whois host whois.nic.google; x"), True),
            ("capture names it", row("pm", "AFNIC", "rdap host rdap.nic.pm; confirmed by capture text (2026)"), True),
            ("name servers and its own back-end list",
             row("aaa", "GoDaddy Registry", "rdap host rdap.nic.aaa; nameservers x; Net::DRI back-end list: "
                                            "Neustar/ARI"), True),
            ("name servers alone", row("aarp", "GoDaddy Registry", "rdap host rdap.nic.aarp; nameservers x"), False),
            ("back-end list names another platform",
             row("tv", "GoDaddy Registry", "rdap host rdap.nic.tv; nameservers x; Net::DRI back-end list: Verisign"),
             False),
            ("convention RDAP host only", row("zip", "Google Registry", "rdap host rdap.nic.zip"), False),
        ]
        for name, r, accepted in cases:
            with self.subTest(name):
                self.assertEqual(platforms.membership(r)[0], accepted)

    def test_wording_of_the_facts(self):
        self.assertEqual(platforms.platform_wording('No match for "<NAME>". (2026) / No match for domain "<NAME>". '
                                                    '(2023-25)'), 'No match for "')
        self.assertIsNone(platforms.platform_wording("(no usable 2021+ capture)"))
        self.assertIsNone(platforms.platform_wording("Available"))
        self.assertEqual(platforms.platform_wording("Status:\t\t\tavailable"), "Status:\t\t\tavailable")


class BackendMarkersFileTest(unittest.TestCase):
    def test_marker_with_tabs_spreads_over_columns(self):
        header = "backend\tmarker\tevidence_files\tn_tlds\tn_tlds_dated_in_answer\tcapture_dates\t" \
                 "registered_answers_checked\tregistered_answers_containing_marker\tnote\n"
        lines = [
            "AFNIC\t%% NOT FOUND\ta/b:c.txt@3a37fcf | fr | 2026\t4\t4\t2026-07-12\t18\t0\tnote\n",
            "own: whois.domreg.lt\tStatus:\t\t\tavailable\ta/b:lt.txt@3a37fcf | lt | 2026\t1\t1\t2026-07-12\t1\t0\t"
            "a\tb\n",
        ]
        with tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False, encoding="utf-8") as f:
            f.write(header + "".join(lines))
        try:
            rows = platforms.read_backend_markers(f.name)
        finally:
            os.remove(f.name)
        self.assertEqual([r["marker"] for r in rows], ["%% NOT FOUND", "Status:\t\t\tavailable"])
        self.assertEqual(rows[1]["capture_dates"], "2026-07-12")
        self.assertEqual(rows[1]["note"], "a\tb")


class MarkerFormTest(unittest.TestCase):
    def test_tab_escape_round_trip(self):
        self.assertEqual(markers.encode("Status:\t\t\tavailable"), "Status:\\t\\t\\tavailable")
        self.assertEqual(markers.decode("Status:\\t\\t\\tavailable"), "Status:\t\t\tavailable")

    def test_judged_as_the_program_judges(self):
        free = "Domain:\t\t\tu34jedzcq.lt\nStatus:\t\t\tavailable\n"
        taken = "% available to:\nDomain:\t\t\tgoogle.lt\nStatus:\t\t\tregistered\n"
        field = "Status:\\t\\t\\tavailable"
        self.assertTrue(markers.not_registered(free, field))
        self.assertFalse(markers.not_registered(taken, field))
        # Three blanks never match a TAB-separated answer.
        self.assertFalse(markers.not_registered(free, "Status:   available"))


if __name__ == "__main__":
    unittest.main()
