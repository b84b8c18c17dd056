#!/usr/bin/env python3
"""registered_rules.py: the rule found for a server's registered answers holds on
all of them and on no other answer; the table form reads back as written."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from registered_rules import SHARED, decode_rule, encode_rule, find_rule, line_labels, shows_registered  # noqa: E402

GTLD = "Domain Name: EXAMPLE.XYZ\nRegistrar: Example Registrar\nCreation Date: 2020-01-01\n"
SWITCH = "Domain name:\nexample.ch\n\nHolder of domain name:\nExample AG\n\nFirst registration date:\n1996\n"
JPRS = "Domain Information:\na. [Domain Name]   EXAMPLE.JP\n[Registrant]   Example KK\n[Status]   Active\n"
FREE_CH = "Domain name:\nfree.ch\nWe do not have an entry in our database matching your query.\n"
THROTTLED = "Holder of domain name: query quota exceeded\n"


class FindRuleTest(unittest.TestCase):
    def test_rules_for_registered_answers(self):
        cases = [
            ("the shared rule reads them", [GTLD], [FREE_CH], [], []),
            # "Domain name:" is in the free answer too.
            ("a label of the answer is added", [SWITCH], [FREE_CH], ["Holder of domain name:"], []),
            # ... and "Holder of domain name:" in a throttled one.
            ("labels other answers hold are not taken", [SWITCH], [FREE_CH, THROTTLED],
             ["First registration date:"], []),
            ("bracketed labels", [JPRS], [], ["Domain Information:"], []),
            ("one label for several answers", [SWITCH, SWITCH.replace("Example AG", "Other")], [FREE_CH],
             ["Holder of domain name:"], []),
            ("an answer without a usable label is left unread", ["example.ch\nhttps://example.ch/\n"], [],
             [], ["example.ch\nhttps://example.ch/\n"]),
        ]
        for name, registered, others, added, unread in cases:
            with self.subTest(name):
                texts, left = find_rule(registered, others)
                self.assertEqual(texts[:len(SHARED)], SHARED)
                self.assertEqual(texts[len(SHARED):], added)
                self.assertEqual(left, unread)
                for answer in registered:
                    if answer not in unread:
                        self.assertTrue(shows_registered(answer, encode_rule(texts)), answer)
                for answer in others:
                    self.assertFalse(shows_registered(answer, encode_rule(texts)), answer)

    def test_labels_that_are_no_field(self):
        answer = "% comment:\nGo to https://whois.example:\nexample.cl:\nwhois: terms apply\nStatus: ok\n"
        self.assertEqual(line_labels(answer), ["Status:"])

    def test_table_form(self):
        texts = ["Registrar\t:", "Status: connect"]
        field = encode_rule(texts)
        self.assertEqual(field, "Registrar\\t:|Status: connect")
        self.assertEqual(decode_rule(field), texts)
        self.assertEqual(decode_rule(""), SHARED)
        self.assertTrue(shows_registered("registrar\t: X\n", field))
        self.assertFalse(shows_registered("Registrar : X\n", field))


if __name__ == "__main__":
    unittest.main()
