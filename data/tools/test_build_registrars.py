"""Checks the registrar file builder on small cases, and the shipped file against the
facts when they are beside the checkout."""

import os
import tempfile
import unittest

import build_registrars as br

HEADER = "iana_id\tname\tiana_status\trdap_base_url\twebsite\tsource\n"


def facts(*lines):
    handle = tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".tsv", delete=False)
    handle.write(HEADER + "".join(line + "\n" for line in lines))
    handle.close()
    return handle.name


class BuildRegistrarsTest(unittest.TestCase):
    def test_only_accredited_with_a_site(self):
        path = facts(
            "2\tZeta Names, LLC\tAccredited\t\thttp://www.zeta.test\tIANA",
            "3\tReserved\tReserved\t\t\tIANA",
            "4\tGone, Inc.\tTerminated\t\thttp://gone.test\tIANA",
            "5\tNo Site Ltd\tAccredited\t\t\tIANA",
            "6\talpha registrar\tAccredited\t\thttps://alpha.test/shop/\tIANA",
        )
        rows = br.registrar_rows(path)
        self.assertEqual([(r[0], r[1], r[2]) for r in rows],
                         [("alpha registrar", "alpha.test/shop", "see site"),
                          ("Zeta Names, LLC", "www.zeta.test", "see site")])
        self.assertEqual(br.file_text(rows),
                         "alpha registrar\talpha.test/shop\tsee site\r\nZeta Names, LLC\twww.zeta.test\tsee site\r\n")

    def test_names_fit_the_code_page(self):
        self.assertEqual(br.latin1("Yazılım A.Ş."), "Yaz?l?m A.S.")
        self.assertEqual(br.latin1('("NameJuice.com”)'), '("NameJuice.com")')
        self.assertEqual(br.latin1("Société"), "Société")
        path = facts("7\tTab\there\tAccredited\t\thttp://t.test\tIANA")
        # A tab inside a name would split the line; csv reads it as two fields, so the
        # row is still one registrar with one name.
        for name, address, _, _ in br.registrar_rows(path):
            self.assertNotIn("\t", name)
            self.assertNotIn("\t", address)

    def test_shipped_file_traces_to_the_facts(self):
        facts_dir = os.environ.get("TARNLOOK_FACTS_DIR") or os.path.join(os.path.dirname(br.ROOT), "shared", "data")
        shipped = os.path.join(br.ROOT, "data", "registrars2.tlx")
        if not os.path.exists(os.path.join(facts_dir, "registrars.tsv")):
            self.skipTest("the facts are not beside this checkout")
        expected = br.file_text(br.registrar_rows(os.path.join(facts_dir, "registrars.tsv"))).encode("latin-1")
        with open(shipped, "rb") as handle:
            self.assertEqual(handle.read(), expected, "data/registrars2.tlx is not what the facts give: rebuild it")


if __name__ == "__main__":
    unittest.main()
