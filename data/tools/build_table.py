#!/usr/bin/env python3
"""Builds the shipped extension table from the reference facts.

Reads the fact files (IANA root zone servers, retired TLDs, captured no-match
markers, registration pages and the corpus of captured WHOIS answers) and writes:

  data/domains42.tlr                 the extension table (version line, four to
                                     six TAB-separated fields, CR LF line ends)
  data/COVERAGE.md                   what the table covers and what it leaves out
  data/tools/root_zone.txt           delegated TLDs, for check_table.py
  data/tools/retired_tlds.txt        TLDs taken out of the root zone
  data/tools/retired_hosts.txt       WHOIS hosts that no longer answer on port 43
  data/tools/table_evidence.tsv      per entry, what proves its marker
  tests/fixtures/whois/...           the captured answers that back the markers,
                                     with their sources in INDEX.tsv

Rules, in the order they are applied to every extension:

  1. Delegation: the extension's TLD is in the IANA root zone and not retired;
     com and net, and the extensions under them, are not listed (the program asks
     the com/net registry for those names, so the table is never asked).
  2. Server: the host IANA lists for the TLD, unless the facts mark it as not
     answering (no port-43 service, web form only, only approved addresses,
     port 43 switched off, retired host); then the host of the curated server
     list. A host that only follows the whois.nic.<tld> naming convention (IANA
     lists none) is not taken.
  3. Trust: a registry stays out when one of its servers answered "not found"
     for a registered name (the corpus marks such captures), and an extension
     stays out when its server's newest captured answer refuses the query,
     newer than the answer that proves its marker.
  4. Marker: a text of at least two words that the "not registered" answers
     contain and the "registered" answers do not, proven on answers captured
     2021 or later. First the wording of the extension's registry platform
     (platforms.py), when the facts tie the extension to it and it holds on
     every captured answer of the platform's TLDs and of the extension's own
     server: one platform, one marker. Else the newest captured wording of the
     entry's own server, cut at the queried name and at characters outside
     ASCII (an older wording, or the text two wordings share, when it holds on
     every captured answer and the newest does not). Else the wording of the
     other host that a current source (IANA or the curated list) names for the
     extension. An "available" answer whose wording a newer capture replaced
     is not used. A TAB of the wording is written as backslash-t (markers.py).
     The evidence kind of each entry (own server, same platform) goes to
     data/tools/table_evidence.tsv. Without a marker the extension is still
     listed on its server, with an empty marker ("lookup only"): its answers
     are looked up and shown, and no answer reads free by port 43.
  5. Registration page: the registry's registration-services page from IANA, else
     its registry site from ICANN (a bare host name taken as http://), else
     IANA's page for the TLD, which names the registry and its site. No fact
     gives a page that takes a domain name, so no entry carries "%{DOMAIN}".
     Without a page the extension is left out.
  6. RDAP: field 4 is the extension's RDAP base address from IANA's bootstrap
     file (rdap_bootstrap.tsv, RFC 9224): its first https address, ending in "/".
     A second-level extension on its TLD's server takes the TLD's service; a
     zone of a second-level-only TLD takes only a service listed for itself.
     Services offered over plain http only are not taken (RFC 7481 asks for
     TLS). A TLD left out by rules 2 to 4 (no usable port-43 server, no marker,
     an untrustworthy server) that has an RDAP service and a registration page
     is listed with an empty server and marker and its RDAP base: the program
     asks its RDAP service instead.
  7. Second-level extensions: the common ones whose registry answers them on the
     TLD's own server (co.uk, com.au, ...: SECOND_LEVEL_ON_TLD_SERVER) take their
     TLD's entry. A second-level extension is kept only with its TLD and on the
     TLD's server: on a server of its own it belongs to another registry, whose
     registration page the facts do not give, and without its TLD it would take
     the last-label match of every name under that TLD. The exception is a TLD
     that registers names only under its second-level zones, each on a server of
     its own (za: SECOND_LEVEL_ONLY_TLDS); those zones stand alone, with the
     TLD's registration page.

  8. Registered rule: field 5 of every port-43 entry, the texts that show a
     name registered (registered_rules.py): the shared rule, with labels of
     the entry's own registered answers added where those lack it; a label is
     taken only when no captured answer holds it that is neither a registered
     one nor one for a reserved name (which cannot be registered either).
     A registered answer that no label reads is not kept as evidence (it is
     named in COVERAGE.md), so check_table.py proves every kept one.

Order: by TLD label, alphabetically, each TLD followed by its second-level
extensions, so that the last-label match of a label gives the TLD's own entry.

The version line is raised by one whenever the entries change.

Usage: build_table.py [--facts DIR]   (default: ../shared/data beside the checkout)
Python 3 standard library only.
"""

import argparse
import csv
import os
import re
import shutil
import sys
from collections import defaultdict

import check_table
import platforms
from markers import common_text, contains, encode, marker_text, not_registered
from registered_rules import SHARED as SHARED_RULE
from registered_rules import encode_rule, find_rule

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE = os.path.join(ROOT, "data", "domains42.tlr")
COVERAGE = os.path.join(ROOT, "data", "COVERAGE.md")
EVIDENCE = os.path.join(ROOT, "data", "tools", "table_evidence.tsv")
TOOLS = os.path.join(ROOT, "data", "tools")
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "whois")

# Hosts the facts' README names as retired; the hosts whose port-43 service was
# switched off are added from the server notes.
README_RETIRED_HOSTS = {
    "whois.afilias.net",
    "whois.afilias-grs.info",
    "whois.donuts.co",
    "whois.uniregistry.net",
}
# Hosts the facts' README names as answering approved addresses only.
APPROVED_ONLY_HOSTS = {"whois.nic.es", "whois.monic.mo"}

# Second-level extensions that users type as one extension and that their TLD's
# registry answers on the TLD's own server (the facts: "co.uk, com.au and similar
# take their parent's server"; the corpus holds ne.jp answers of whois.jprs.jp).
# Listed only when the TLD itself is in the table.
SECOND_LEVEL_ON_TLD_SERVER = {
    "au": ["com", "net", "org", "id", "asn"],
    "br": ["com", "net", "org"],
    "cn": ["com", "net", "org"],
    "jp": ["co", "ne", "or"],
    "uk": ["co", "org", "me", "ltd", "plc", "net"],
}

# TLDs whose registry takes names only under its second-level zones (co.za,
# org.za), each zone on a server of its own: those zones are listed without their
# TLD, which the facts give no usable WHOIS answer for.
SECOND_LEVEL_ONLY_TLDS = check_table.SECOND_LEVEL_ONLY_TLDS

# com and net go to the com/net registry; the table is never asked for them.
REGISTRY_LABELS = {"com", "net"}

# A documented back-end's wording is taken only from captures this recent.
RECENT = platforms.RECENT

CAPTURED_ROW = re.compile(r"captured (\d{4}-\d{2}-\d{2})")
# A telltale line of a free answer says so.
FREE_WORDS = re.compile(r"available|free|not found|no match|no data|not registered|no entries|does not exist",
                        re.I)


def read_tsv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def note_differs(note):
    """The other sources' hosts from a note's "differs: iana=X, weppos=Y"."""
    found = {}
    m = re.search(r"differs: ([^;]*)", note)
    if m:
        for part in m.group(1).split(","):
            if "=" in part:
                key, value = part.strip().split("=", 1)
                found[key] = value.strip()
    return found


def rdap_bases(rows):
    """Extension -> RDAP base address: the first https address of its service,
    ending in "/". Services with http addresses only are not taken."""
    bases = {}
    for r in rows:
        https = [u for u in r["rdap_base_url"].split() if u.lower().startswith("https://")]
        if https:
            bases[r["tld"].lower()] = https[0] if https[0].endswith("/") else https[0] + "/"
    return bases


class Facts:
    def __init__(self, folder):
        self.folder = folder
        self.servers = read_tsv(os.path.join(folder, "tld_servers.tsv"))
        self.retired = read_tsv(os.path.join(folder, "tld_retired.tsv"))
        self.markers = read_tsv(os.path.join(folder, "nomatch_markers.tsv"))
        self.pages = {r["tld"]: r for r in read_tsv(os.path.join(folder, "tld_registration_urls.tsv"))}
        self.corpus = read_tsv(os.path.join(folder, "corpus", "INDEX.tsv"))
        bootstrap = read_tsv(os.path.join(folder, "rdap_bootstrap.tsv"))
        self.rdap = rdap_bases(bootstrap)
        self.rdap_publication = max((r["publication"] for r in bootstrap), default="")

        self.root_zone = sorted(r["tld"] for r in self.servers if r["iana_type"] != "sld")
        self.retired_tlds = sorted(r["tld"] for r in self.retired)

        self.switched_off = {}  # host -> why
        for r in self.servers:
            m = re.search(r"removed upstream (\d{4}-\d{2}-\d{2})", r["note"])
            host = note_differs(r["note"]).get("iana")
            if m and host and host not in ("NONE", "WEB"):
                self.switched_off[host] = f"{host}, {m.group(1)}"
        self.retired_hosts = sorted(README_RETIRED_HOSTS | set(self.switched_off))

        self.marker_rows = defaultdict(list)
        for r in self.markers:
            self.marker_rows[r["server"]].append(r)
        self.answers = defaultdict(list)  # server -> corpus rows of available/registered answers
        for r in self.corpus:
            if r["kind"] in ("available", "registered") and r["tld"] not in ("_registrar", "_ip"):
                self.answers[r["server"]].append(r)

        # Hosts the facts name as some TLD's WHOIS server.
        self.known_hosts = set()
        for r in self.servers:
            self.known_hosts.add(r["whois_server"])
            self.known_hosts.update(note_differs(r["note"]).values())
        self.platforms = platforms.Platforms(folder, self.corpus, self.read_answer, self.known_hosts)
        # TLDs for whose registered names a server answered "not found": that
        # registry's port-43 answers cannot tell a free name from a taken one.
        self.lying = {}
        for r in self.corpus:
            if "WARNING" in r["note"] and "registered" in r["note"] and r["kind"] == "available":
                self.lying[r["tld"]] = (r["server"], r["path"])

        # Answers of a server that refuse the query ("not permitted", "can't
        # process", "not supported"): per (server, TLD), the newest.
        self.refusals = {}
        for r in self.corpus:
            if r["kind"] == "unsupported":
                key = (r["server"], r["tld"])
                if key not in self.refusals or self.refusals[key]["date"] < r["date"]:
                    self.refusals[key] = r

    def read_answer(self, row):
        with open(os.path.join(self.folder, "corpus", row["path"]), "rb") as f:
            return f.read()


class MarkerFinder:
    """Finds and proves the marker of a WHOIS host from its captured answers."""

    def __init__(self, facts):
        self.facts = facts
        self.cache = {}

    def wordings(self, host):
        """The host's captured no-match wordings, newest first: rows captured 2021
        or later come before the older parser-derived rows. A row that only says
        a field is absent is taken when the line it shows says the name is free
        or unknown; a bare pattern is not a text the judge can look for."""
        rows = []
        for r in self.facts.marker_rows.get(host, []):
            note, line = r["note"], r["marker"]
            if "no available fixture" in note or line.startswith(("(", "^")):
                continue
            if "absent" in note and not FREE_WORDS.search(line):
                continue
            m = CAPTURED_ROW.search(note)
            rows.append((m.group(1) if m else "", r))
        rows.sort(key=lambda dr: dr[0], reverse=True)
        return rows

    def find(self, host):
        if host not in self.cache:
            self.cache[host] = self._find(host)
        return self.cache[host]

    def _load(self, host):
        answers = []
        for a in self.facts.answers.get(host, []):
            answers.append((a, self.facts.read_answer(a).decode("latin-1")))
        return answers

    @staticmethod
    def misses(marker, answers):
        """Answers the marker judges wrongly."""
        return [a for a, text in answers if (a["kind"] == "available") != contains(text, marker)]

    def _find(self, host):
        rows = self.wordings(host)
        if not rows:
            return None
        answers = self._load(host)
        newest_date, newest_row = rows[0]
        newest = marker_text(newest_row["marker"])
        if not newest:
            return None
        wordings = [marker_text(r["marker"]) for _, r in rows]
        # A wording shared by an older and a newer capture ("No match for domain" and
        # "No match for") holds on both.
        shared = [common_text(a, b) for i, a in enumerate(wordings) for b in wordings[i + 1:]]
        candidates = wordings + shared
        candidates = [c for n, c in enumerate(candidates) if c and c not in candidates[:n]]

        def result(marker, superseded):
            used = [(a, t) for a, t in answers if a not in superseded]
            dates = [a["date"] for a, _ in used if a["kind"] == "available"] + ([newest_date] if newest_date else [])
            return {"host": host, "marker": marker, "newest": max(dates) if dates else "",
                    "answers": [a for a, _ in used], "superseded": superseded,
                    "failures": [a["path"] for a in self.misses(marker, used)]}

        # 1. The newest wording, when it holds on every captured answer.
        if newest and not self.misses(newest, answers):
            return result(newest, [])
        # 2. Where the facts say the newest capture changed the wording, the older
        #    free answers are superseded.
        older_free = [a for a, _ in answers
                      if a["kind"] == "available" and newest_date and a["date"] < newest_date]
        if newest and "differs from the older" in newest_row["note"]:
            return result(newest, [a for a in older_free if a in self.misses(newest, answers)])
        # 3. Another captured wording that holds on every answer.
        for c in candidates[1:]:
            if not self.misses(c, answers):
                return result(c, [])
        # 4. The newest wording; older free answers that lack it are superseded.
        return result(newest, [a for a in older_free if a in self.misses(newest, answers)])


class Builder:
    def __init__(self, facts):
        self.facts = facts
        self.finder = MarkerFinder(facts)
        self.entries = {}  # key -> dict
        self.left_out = {}  # key -> reason
        self.rdap_only = {}  # key -> entry served by RDAP alone, with why port 43 is not used
        self.tlds_with_host = set()  # root-zone TLDs with a port-43 host the facts give

    # Servers ---------------------------------------------------------------
    def host_problem(self, host):
        if host in ("", None):
            return ("no WHOIS server listed", "")
        if host == "NONE":
            return ("no port-43 WHOIS service", "")
        if host == "WEB":
            return ("WHOIS by web form only", "")
        if host in APPROVED_ONLY_HOSTS:
            return ("the server answers only approved addresses", host)
        if host in self.facts.switched_off:
            return ("port-43 service switched off", self.facts.switched_off[host])
        if host in README_RETIRED_HOSTS:
            return ("retired host", host)
        return None

    def choose_server(self, row):
        """(host, None) or (None, reason); IANA's host first."""
        note = row["note"]
        differs = note_differs(note)
        if "rule whois.nic.TLD" in row["source"]:
            return None, ("IANA lists no WHOIS server; whois.nic.<tld> is only the naming convention "
                          "(likely RDAP only)", "")
        if row["source"].startswith("IANA root db"):
            iana = row["whois_server"]
        elif "iana" in differs:
            iana = differs["iana"]
        else:
            iana = row["whois_server"]
        if iana != "NONE" and not self.host_problem(iana):
            return iana, None
        other = row["whois_server"]
        if other != iana and not self.host_problem(other):
            return other, None
        return None, self.host_problem(iana if iana != "NONE" else other) or ("no WHOIS server listed", "")

    # Markers ---------------------------------------------------------------
    def choose_marker(self, key, host, row):
        """(marker info, backing) or (None, reason). Backing "own": captured
        answers of the entry's own server, 2021 or later, prove the marker;
        "platform": answers of other TLDs of the same registry platform (or of the
        other host a current source names for the extension) prove it."""
        # One platform, one marker: where the platform's wording holds on the
        # entry's own server too, it is taken, so that every TLD of the platform
        # is judged alike; the server's own newest wording otherwise.
        found = self.platform_marker(key, host)
        if found[0]:
            return found
        platform_reason = found[1]
        own = self.finder.find(host)
        if own and not own["failures"] and own["newest"] >= RECENT:
            in_corpus = any(a["kind"] == "available" and a["date"] >= RECENT for a in own["answers"])
            return own, "own" if in_corpus else "recorded"
        documented = self.documented_backend(host, row)
        if documented:
            in_corpus = any(a["kind"] == "available" and a["date"] >= RECENT for a in documented["answers"])
            return documented, "platform" if in_corpus else "recorded-other"
        if own and own["failures"]:
            return None, ("the captured wording does not hold on every captured answer of the server",
                          f"{own['marker']!r} of {host} misses " + ", ".join(own["failures"]))
        if platform_reason:
            return None, platform_reason
        if own:
            return None, ("its server's answers were captured before 2021 only, and no platform backs it",
                          f"{host}, newest {own['newest'] or 'undated'}")
        differs = note_differs(row["note"])
        older = differs.get("weppos", "")
        if older not in ("", host, "NONE", "WEB") and self.finder.find(older):
            problem = self.host_problem(older)
            retired = f", {problem[0]}" if problem else ""
            return None, ("no captured answer of its server; only an older client table names another host, "
                          "whose wording may have changed with the server", f"{host}; older: {older}{retired}")
        if self.facts.marker_rows.get(host) or self.facts.answers.get(host):
            return None, ("the captured answers give no text that marks a free name (an error message, "
                          "a single word, or only a field's absence)", host)
        return None, ("no captured answer of its server and no platform with a recent capture", host)

    def platform_marker(self, key, host):
        """(info, backing) when the registry platform of the extension proves its
        wording on answers captured 2021 or later; else (None, reason or None)."""
        plats = self.facts.platforms
        backend = plats.backend_of(key)
        if not backend:
            return None, None
        member, why = plats.member(key)
        name = backend[5:] if backend.startswith("own: ") else backend
        proof = plats.prove(backend)
        own = [(a, self.facts.read_answer(a).decode("latin-1")) for a in self.facts.answers.get(host, [])]
        if not member:
            # A recent free answer of the entry's own server in the platform's
            # wording ties the extension to the platform where the facts do not.
            if not (proof and proof["newest"] and not proof["failures"] and any(
                    a["kind"] == "available" and a["date"] >= RECENT and contains(t, proof["marker"])
                    for a, t in own)):
                return None, (f"its platform is not proven: {why}", name)
        if not proof or not proof["newest"]:
            return None, ("its platform has no usable wording captured 2021 or later", name)
        if proof["failures"]:
            return None, ("its platform's wording does not hold on every captured answer",
                          f"{proof['marker']!r} of {name} misses or matches " + ", ".join(proof["failures"]))
        # The entry's own server has the last word: none of its answers may disagree.
        newest = max([proof["newest"]] + [a["date"] for a, t in own
                                           if a["kind"] == "available" and contains(t, proof["marker"])])
        disagree = [a["path"] for a in MarkerFinder.misses(proof["marker"], own)
                    if a["kind"] == "registered" or a["date"] >= newest]
        if disagree:
            return None, ("an answer of its own server disagrees with its platform's wording",
                          f"{proof['marker']!r} of {name}: " + ", ".join(disagree))
        on_host = [a for a, t in own if a["kind"] == "available" and a["date"] >= RECENT and
                   contains(t, proof["marker"])]
        wrong = MarkerFinder.misses(proof["marker"], own)
        answers = proof["captures"] + [a for a, _ in own if a not in proof["captures"] and a not in wrong]
        superseded = proof["superseded"] + [a for a in wrong if a not in proof["superseded"]]
        info = {"host": name, "marker": proof["marker"], "newest": proof["newest"],
                "answers": answers, "superseded": superseded, "failures": [],
                "platform": backend}
        return info, "own" if on_host and member else "own" if on_host else "platform"

    def documented_backend(self, host, row):
        """The wording of the other host that a current source (IANA's database or
        the curated server list) names for this very extension, captured 2021 or
        later. An older client table's host only shows where the registry once ran."""
        differs = note_differs(row["note"])
        for other in [row["whois_server"], differs.get("iana", "")]:
            if other in ("", host, "NONE", "WEB") or self.host_problem(other):
                continue
            info = self.finder.find(other)
            if info and not info["failures"] and info["newest"] >= RECENT:
                return info
        return None

    # Registration pages ----------------------------------------------------
    def registration_page(self, tld):
        row = self.facts.pages.get(tld)
        if not row:
            return None
        for field in ("registration_services_url", "icann_registry_site", "iana_page"):
            url = row.get(field, "").strip()
            # ICANN lists some registry sites as a bare host name.
            if re.fullmatch(r"[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+(/\S*)?", url):
                url = "http://" + url
            if re.match(r"https?://[^\s/]+", url) and url.isascii():
                return url
        return None

    # Entries ---------------------------------------------------------------
    def consider(self, key, row):
        labels = key.split(".")
        tld = labels[-1]
        if tld in self.facts.retired_tlds or tld not in self.facts.root_zone:
            self.left_out[key] = ("not delegated in the IANA root zone", "")
            return
        if tld in REGISTRY_LABELS:
            self.left_out[key] = ("under com/net: the program asks the com/net registry for every such name, "
                                  "so this entry would never be used", "")
            return
        if tld in self.facts.lying:
            server, path = self.facts.lying[tld]
            self.left_out[key] = ("a server of the registry answered \"not found\" for a registered name, so its "
                                  "answers cannot tell a free name from a taken one (RDAP may serve it)",
                                  f"{server}, {path}")
            return
        if tld == "arpa":
            self.left_out[key] = ("infrastructure zone: no names to register", "")
            return
        host, why = self.choose_server(row)
        if not host:
            self.left_out[key] = why
            return
        if "." not in key:
            self.tlds_with_host.add(key)
        info, backing = self.choose_marker(key, host, row)
        if not info:
            # A live server without a proven marker is still looked up: its answers
            # are shown, judged registered by the rule, never free.
            # A blank answer (captured for a free name) is no verdict by any rule.
            own = [a for a in self.facts.answers.get(host, []) if self.facts.read_answer(a).strip()]
            info = {"host": host, "marker": "", "newest": max((a["date"] for a in own), default=""),
                    "answers": list(own), "superseded": [], "failures": [], "why": backing}
            backing = "lookup"
        refusal = self.facts.refusals.get((host, key))
        if refusal and refusal["date"] > info["newest"]:
            first = self.facts.read_answer(refusal).decode("latin-1").strip().splitlines()[0][:80]
            self.left_out[key] = ("its server's newest captured answer refuses the query (it answers approved "
                                  "clients only, or no longer serves the extension on port 43)",
                                  f"{host}, {refusal['date']}: \"{first}\"")
            return
        page = self.registration_page(tld)
        if not page:
            self.left_out[key] = ("no registration-services page in the facts", "")
            return
        self.entries[key] = {"key": key, "host": host, "info": info, "backing": backing, "page": page}

    def add_registered_rules(self):
        """Field 5 of every port-43 entry (rule 8). Registered answers that no rule
        reads leave the entry's evidence and are kept in self.unread."""
        # A reserved name cannot be registered either: its answer may read taken.
        others = [self.facts.read_answer(r).decode("latin-1") for r in self.facts.corpus
                  if r["kind"] not in ("registered", "reserved") and r["tld"] not in ("_ip", "_registrar")]
        self.unread = {}
        for e in self.entries.values():
            registered = [a for a in e["info"]["answers"] if a["kind"] == "registered"]
            texts = [self.facts.read_answer(a).decode("latin-1") for a in registered]
            rule, unread = find_rule(texts, others)
            e["rule"] = encode_rule(rule)
            for a, text in zip(registered, texts):
                if text in unread:
                    self.unread[a["path"]] = a
            e["info"] = dict(e["info"], answers=[a for a in e["info"]["answers"]
                                                   if a["path"] not in self.unread])

    def rdap_base(self, key):
        """The RDAP base of an extension: its own service, else its TLD's (only for
        a second-level extension that its TLD's registry answers)."""
        rdap = self.facts.rdap
        if key in rdap:
            return rdap[key]
        first, _, tld = key.partition(".")
        if tld and tld in SECOND_LEVEL_ONLY_TLDS:
            return None
        return rdap.get(key.rsplit(".", 1)[-1])

    def consider_rdap_only(self, key):
        """A TLD left out for a port-43 reason, listed for its RDAP service."""
        if "." in key or key not in self.left_out:
            return
        reason = self.left_out[key][0]
        if reason.startswith(("not delegated", "under com/net", "infrastructure zone", "no registration")):
            return
        base = self.rdap_base(key)
        page = self.registration_page(key)
        if not base or not page:
            return
        self.rdap_only[key] = {"key": key, "host": "", "info": {"marker": ""}, "page": page, "rdap": base,
                               "why": self.left_out.pop(key)}

    def build(self):
        for row in self.facts.servers:
            key = row["tld"]
            if key in REGISTRY_LABELS:
                continue  # asked of the com/net registry, never of the table
            self.consider(key, row)
            self.consider_rdap_only(key)
        for tld, seconds in SECOND_LEVEL_ON_TLD_SERVER.items():
            parent = self.entries.get(tld)
            for second in seconds:
                key = f"{second}.{tld}"
                if key in self.entries or key in self.left_out:
                    continue
                if parent:
                    self.entries[key] = dict(parent, key=key)
                else:
                    self.left_out[key] = ("its TLD is not in the table", tld)
        self.keep_second_levels_of_their_registry()
        for key, e in self.entries.items():
            e["rdap"] = self.rdap_base(key)
        self.add_registered_rules()

    def keep_second_levels_of_their_registry(self):
        """A second-level extension stays only when its TLD is in the table on the
        same server. Without the TLD it would take the last-label match of every
        name under that TLD (za.bz for every .bz name); on a server of its own it
        belongs to another registry than its TLD (com.de is not DENIC's), and the
        facts give registration pages for TLDs only."""
        for key in sorted(self.entries):
            first, _, tld = key.partition(".")
            if not tld:
                continue
            parent = self.entries.get(tld)
            if tld in SECOND_LEVEL_ONLY_TLDS:
                continue  # its zones run on servers of their own, with or without the TLD's entry
            if not parent:
                del self.entries[key]
                self.left_out[key] = ("its TLD is not in the table, so the last-label match would send every "
                                      "name under the TLD to this extension's server", tld)
            elif parent["host"] != self.entries[key]["host"]:
                host = self.entries.pop(key)["host"]
                self.left_out[key] = ("runs on a server of its own, and the facts give no registration page "
                                      "for it (its TLD's page belongs to another registry)", host)

    def ordered(self, with_rdap_only=False):
        """By TLD label; each TLD before the extensions under it."""
        entries = dict(self.entries, **self.rdap_only) if with_rdap_only else self.entries
        keys = sorted(entries, key=lambda k: (k.rsplit(".", 1)[-1], "." in k, k))
        return [entries[k] for k in keys]


def table_lines(entries):
    """Fields 0 to 3; field 4, the RDAP base, when the extension has a service or a
    rule follows; field 5, the registered rule, for an entry with a server."""
    lines = []
    for e in entries:
        line = f"{e['key']}\t{e['host']}\t{encode(e['info']['marker'])}\t{e['page']}"
        if e.get("rule"):
            line += f"\t{e.get('rdap') or ''}\t{e['rule']}"
        elif e.get("rdap"):
            line += f"\t{e['rdap']}"
        lines.append(line)
    return lines


def current_table():
    try:
        with open(TABLE, "rb") as f:
            text = f.read().decode("latin-1")
    except OSError:
        return 0, []
    lines = [l for l in text.split("\r\n") if l]
    version = 0
    if lines and lines[0].startswith("#"):
        m = re.match(r"\s*(\d+)", lines[0][1:])
        version = int(m.group(1)) if m else 0
        lines = lines[1:]
    return version, lines


def write_table(entries):
    old_version, old_lines = current_table()
    lines = table_lines(entries)
    version = old_version if lines == old_lines else old_version + 1
    with open(TABLE, "wb") as f:
        f.write(("\r\n".join([f"#{version}"] + lines) + "\r\n").encode("ascii"))
    return version


def write_list(name, header, items):
    with open(os.path.join(TOOLS, name), "w", encoding="ascii", newline="\n") as f:
        f.write(header)
        for item in items:
            f.write(item + "\n")


# Upstream test-fixture paths are cited by repository, commit and the path below the
# repository's fixture folder.
_UPSTREAM_FIXTURE = re.compile(r"([\w.-]+/[\w.-]+):[\w-]+/fixtures/(\S+?)@([0-9a-f]{7,40})")


def upstream_source(source: str) -> str:
    return _UPSTREAM_FIXTURE.sub(r"\1@\3 fixtures/\2", source)


FIXTURE_COLUMNS = ["path", "server", "tld", "kind", "date", "source", "license", "corpus_path", "platform", "note"]
FIXTURE_NOTE = "extension table: backs the marker of the server"


def entry_platform(facts, e):
    """The registry platform whose captured answers prove the entry's marker, as
    the facts name it; "own: <host>" when only the entry's own server's do."""
    return e["info"].get("platform") or f"own: {e['host']}"


EVIDENCE_KINDS = {"own": "own server", "recorded": "own server (recorded)", "platform": "same platform",
                  "recorded-other": "same platform (recorded)", "lookup": "lookup only"}


def write_evidence(facts, entries):
    """data/tools/table_evidence.tsv: per entry, the kind of evidence behind its
    marker and the platform whose captured answers check_table.py holds it to."""
    with open(EVIDENCE, "w", encoding="utf-8", newline="") as f:
        f.write("extension\tserver\tevidence\tplatform\tnewest_capture\n")
        for e in entries:
            f.write(f"{e['key']}\t{e['host']}\t{EVIDENCE_KINDS[e['backing']]}\t{entry_platform(facts, e)}\t"
                    f"{e['info']['newest']}\n")


def write_fixtures(facts, entries):
    """Copies the captured answers of the table's own servers into
    tests/fixtures/whois/<server>/<tld>/, newest as available.txt or
    registered.txt and older ones numbered. Rows of INDEX.tsv that other tests
    added are kept; the ones this script wrote before are replaced."""
    index_path = os.path.join(FIXTURES, "INDEX.tsv")
    foreign = []
    if os.path.exists(index_path):
        for r in read_tsv(index_path):
            if r.get("note") == FIXTURE_NOTE:
                old = os.path.join(FIXTURES, r["path"])
                if os.path.exists(old):
                    os.remove(old)
            else:
                foreign.append(r)
    # Every answer that backs an entry's marker: of its own server, of its
    # platform's other TLDs, or of the documented back-end host.
    chosen = {}
    for e in entries:
        # A capture is tagged with the platform whose wording it proves; the
        # answers of an entry's own server are found by the server's name.
        platform = e["info"].get("platform", "")
        for a in e["info"]["answers"]:
            if not chosen.get(a["path"], (a, ""))[1]:
                chosen[a["path"]] = (a, platform)
    groups = defaultdict(list)
    for a, platform in chosen.values():
        groups[(a["server"], a["tld"], a["kind"])].append((a, platform))
    rows = []
    for (server, tld, kind), answers in sorted(groups.items()):
        answers.sort(key=lambda ap: (ap[0]["date"], ap[0]["path"]), reverse=True)
        for n, (a, platform) in enumerate(answers):
            name = f"{kind}.txt" if n == 0 else f"{kind}.{n + 1}.txt"
            rows.append({"path": f"{server}/{tld}/{name}", "server": server, "tld": tld, "kind": kind,
                         "date": a["date"], "source": upstream_source(a["source"]), "license": a["license"],
                         "corpus_path": a["path"], "platform": platform, "note": FIXTURE_NOTE})
    for r in rows:
        dest = os.path.join(FIXTURES, r["path"])
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        shutil.copyfile(os.path.join(facts.folder, "corpus", r["corpus_path"]), dest)
    for folder, subdirs, files in sorted(os.walk(FIXTURES, topdown=False)):
        if folder != FIXTURES and not os.listdir(folder):
            os.rmdir(folder)
    with open(index_path, "w", encoding="utf-8", newline="") as f:
        f.write("\t".join(FIXTURE_COLUMNS) + "\n")
        for r in sorted(foreign + rows, key=lambda r: r["path"]):
            f.write("\t".join(r.get(c, "") for c in FIXTURE_COLUMNS) + "\n")
    return rows


def free_readings(facts, entries):
    """Captured answers of other kinds (rate limits, reserved or invalid names,
    unsupported TLDs) that the marker of their extension (or of their server)
    reads as "not registered"."""
    by_server = {e["host"]: encode(e["info"]["marker"]) for e in entries}
    by_tld = {e["key"]: encode(e["info"]["marker"]) for e in entries}
    found = []
    for r in facts.corpus:
        if r["kind"] in ("available", "registered") or r["tld"] in ("_ip", "_registrar"):
            continue
        marker = by_tld.get(r["tld"]) or by_server.get(r["server"])
        if marker and AnswerJudge.not_registered(facts.read_answer(r).decode("latin-1"), marker):
            found.append(r)
    return found


class AnswerJudge:
    @staticmethod
    def not_registered(answer, marker):
        return not_registered(answer, marker)


PLATFORM_DECISIONS = [
    "Membership resting on name servers only is not taken: a registry may keep its DNS with one provider "
    "and its database with another. Name servers count together with a back-end list naming the same "
    "platform (or the software it grew from: Neustar/ARI for GoDaddy Registry, CoreNIC and Tango-RS for "
    "CORE, Donuts for Identity Digital, Uniregistry for Tucows Registry).",
    "A back-end list naming another platform than the facts' grouping leaves the extension out (.tv: "
    "Verisign against GoDaddy Registry; .tube, .yandex, .aquarelle, .blackfriday, .photo, .tattoo), unless "
    "a recent free answer of the extension's own server shows the platform's wording (.tel, .museum).",
    "Wording shared between platforms (\"Domain not found.\": Identity Digital, Google Registry, .gov, .sk; "
    "\"The queried object does not exist\": a prefix of CentralNic's, CORE's and ZDNS's wording and all of "
    "RegBox's) is never taken as evidence of membership; membership comes from the RDAP or WHOIS host "
    "or the back-end list. Each platform keeps its own full wording as its marker.",
    "Google Registry and ZDNS rest on captures of 2022 only; both are taken (captured 2021 or later). All "
    "Google TLDs answer on whois.nic.google, the host of the captured answer. ZDNS (.top, 2022) and RegBox "
    "(.berlin, 2022) have no registered answer captured: their wording says the object does not exist, "
    "which no registered answer says.",
    "ZACR records a single word (\"Available\"), which registered answers may hold: its TLDs stay out. "
    "co.za and org.za answer a whole line, \"No information was found matching that query.\", in every "
    "free answer of 2026 and in no registered one; that line is their marker.",
    "Platforms without a wording captured 2021 or later (Public Interest Registry, FlexiReg, GMO "
    "Registry, NIXI, Teleinfo, CNNIC's new gTLDs, NIC.br, RyCE, RU-CENTER, SIDN, DNS Belgium, JPRS) back "
    "nothing; their TLDs stay out unless their own server's recent answer proves a marker.",
    "Registries with a server that answered \"not found\" for a registered name stay out (.tv: "
    "tvwhois.verisign-grs.com for google.tv; .ro: whois.rotld.ro for google.ro; .tf and .yt: whois.nic.fr "
    "for nic.tf and nic.yt), as do servers that answer approved addresses only (.es, .mo). RDAP may "
    "serve them later. A server whose newest captured answer for the extension refuses the query, newer "
    "than the answer proving its marker, stays out too (.ch \"Requests of this client are not permitted\"; "
    ".cx and .gs \"Server can't process your request.\"; .sm \"service unavailable\", all 2026).",
    "A wording that the facts found in a registered answer the corpus does not keep fails, although "
    "every kept answer agrees (.tn and its IDN: \"NO OBJECT FOUND!\" of whois.ati.tn).",
    "Registry-run zones under com and net (uk.com, us.com, br.com, ...) stay out although CentralNic's "
    "wording holds for them: the batch search sends every name ending in com or net to the com/net "
    "registry, which knows no such name and would call every one of them free.",
]


def write_platforms(w, builder, entries):
    """Per platform: how its members were decided, its marker and the entries it backs."""
    plats = builder.facts.platforms
    by_backend = defaultdict(list)
    for e in entries:
        by_backend[e["info"].get("platform") or f"own: {e['host']}"].append(e)
    members = defaultdict(lambda: [0, 0, defaultdict(int)])
    for tld, row in plats.backends.items():
        if platforms.is_platform(row["backend"]):
            ok, why = plats.member(tld)
            m = members[row["backend"]]
            m[0 if ok else 1] += 1
            if not ok:
                m[2][why] += 1
    w("## Entries per platform")
    w("")
    w("A platform backs an extension when the facts tie the extension to it (an RDAP or WHOIS host "
      "of the platform, a captured answer naming it, or name servers together with a back-end list "
      "that names the platform or the software it grew from) and the platform's wording holds on "
      f"every captured answer of its TLDs: every free one captured {RECENT[:4]} or later, and no "
      "registered one of any date. Name servers alone are not taken. An extension whose own recent "
      "free answer shows the platform's wording is tied to it by that answer.")
    w("")
    w("| Platform | Members in the facts (taken / not taken) | Marker | Newest capture | Entries | "
      "of them own server | Not taken, why |")
    w("|---|---:|---|---|---:|---:|---|")
    for backend in sorted(members, key=lambda b: (-members[b][0], b)):
        proof = plats.prove(backend)
        taken, refused, whys = members[backend]
        marker = f"`{encode(proof['marker'])}`" if proof else "none captured 2021 or later"
        if proof and proof["failures"]:
            marker += " (fails on " + ", ".join(f"`{p}`" for p in proof["failures"]) + ")"
        rows = by_backend.get(backend, [])
        own = sum(e["backing"] == "own" for e in rows)
        why = "; ".join(f"{n}: {r}" for r, n in sorted(whys.items(), key=lambda rn: -rn[1]))
        w(f"| {backend} | {taken} / {refused} | {marker} | {proof['newest'] if proof else ''} | "
          f"{len(rows)} | {own} | {why} |")
    own_rows = [e for b, rows in by_backend.items() if not platforms.is_platform(b) for e in rows]
    w(f"| registries of their own | | | | {len(own_rows)} | "
      f"{sum(e['backing'] in ('own', 'recorded') for e in own_rows)} | |")
    w("")
    w("Decisions on the caveats of the facts:")
    w("")
    for line in PLATFORM_DECISIONS:
        w(f"- {line}")
    w("")
    w("## Entries and their evidence")
    w("")
    w("Per platform, the entries whose marker the platform's captures prove; (o) marks an entry "
      "whose own server's recent answer is among them, (r) one whose proving answer the facts record "
      "without keeping it.")
    w("")
    for backend in sorted(by_backend, key=lambda b: (not platforms.is_platform(b), b)):
        rows = by_backend[backend]
        tags = {"own": " (o)", "recorded": " (r)", "recorded-other": " (r)", "platform": ""}
        listed = ", ".join(e["key"] + tags[e["backing"]] for e in rows)
        w(f"- {backend}, `{encode(rows[0]['info']['marker'])}`: {listed}")
    w("")


def write_judgement(w, builder, entries):
    """The counts of extensions looked up and judged, by way, and the lookup-only
    entries with the reason no marker is proven for them."""
    def pct(n, d):
        return f"{100.0 * n / d:.1f} %" if d else "-"

    registry = len(REGISTRY_LABELS)
    marked = [e for e in entries if e["info"]["marker"]]
    lookup = [e for e in entries if not e["info"]["marker"]]
    lookup_rdap = [e for e in lookup if e.get("rdap")]
    looked_up = len(entries) + len(builder.rdap_only) + registry
    by_port43 = len(marked) + registry
    by_rdap = len(lookup_rdap) + len(builder.rdap_only)
    neither = len(lookup) - len(lookup_rdap)
    w("## Looked up and judged")
    w("")
    w("An answer reads \"not registered\" by its entry's marker (field 2) and \"registered\" by its "
      "registered rule (field 5); an answer that holds neither, or both, gives no verdict. com and net "
      "are counted with the table's entries: the program asks the com/net registry for them (port 43, "
      "and RDAP at the registry's service).")
    w("")
    w("| | Count | Share of those looked up |")
    w("|---|---:|---:|")
    w(f"| Extensions looked up (a port-43 server or an RDAP service) | {looked_up} | |")
    w(f"| Judged by port 43 (a proven marker and registered rule) | {by_port43} | {pct(by_port43, looked_up)} |")
    w(f"| Judged by RDAP (no proven marker, or RDAP alone; with UseRdap 1 or 2) | {by_rdap} | "
      f"{pct(by_rdap, looked_up)} |")
    w(f"| Judged in the batch, either way | {by_port43 + by_rdap} | {pct(by_port43 + by_rdap, looked_up)} |")
    w(f"| Looked up only: the answer is shown, no verdict (no marker, no RDAP) | {neither} | "
      f"{pct(neither, looked_up)} |")
    w("")
    w(f"Registered rules: {sum(len(e.get('rule', '').split('|')) > len(SHARED_RULE) for e in entries)} entries "
      "add labels "
      "of their own server's registered answers to the shared rule "
      f"(`{encode_rule(SHARED_RULE)}`).")
    unread = getattr(builder, "unread", {})
    if unread:
        w(" Registered answers that no rule reads, so their name gives no verdict, and which are therefore "
          "not kept as evidence: " + ", ".join(f"`{p}` ({a['date']})" for p, a in sorted(unread.items())) + ".")
    w("")
    if lookup:
        w("Caution for readers that predate two-sided verdicts: they take an empty marker as found in "
          "every answer, so to them every name under a lookup-only extension reads free.")
        w("")
        w("Entries listed without a marker (lookup only), by the reason no marker is proven; an entry "
          "marked (R) is judged by RDAP:")
        w("")
        by_why = defaultdict(list)
        for e in lookup:
            by_why[e["info"]["why"][0]].append(e["key"] + (" (R)" if e.get("rdap") else ""))
        for reason, keys in sorted(by_why.items(), key=lambda kv: (-len(kv[1]), kv[0])):
            w(f"- {reason[0].upper() + reason[1:]} ({len(keys)}): {', '.join(sorted(keys))}")
        w("")


def write_coverage(builder, entries, version, fixture_rows):
    facts = builder.facts
    root = facts.root_zone
    tld_entries = [e for e in entries if "." not in e["key"]]
    sld_entries = [e for e in entries if "." in e["key"]]
    kinds = defaultdict(list)
    for e in entries:
        kinds[EVIDENCE_KINDS[e["backing"]]].append(e)
    total = len(entries)
    with_host = len(builder.tlds_with_host) + len(REGISTRY_LABELS)

    def pct(n, d):
        return f"{100.0 * n / d:.1f} %" if d else "-"

    out = []
    w = out.append
    w("# Coverage of the shipped extension table")
    w("")
    w("Generated by `data/tools/build_table.py` from the reference facts; do not edit by hand. "
      f"Table version {version}. The rules are written at the top of the script and of "
      "`data/tools/platforms.py`; `data/tools/table_evidence.tsv` gives every entry's evidence in one "
      "line, and `data/tools/check_table.py` proves every marker and registered rule on the captured "
      "answers in `tests/fixtures/whois/`.")
    w("")
    w("## Figures")
    w("")
    w("| | Count | Share |")
    w("|---|---:|---:|")
    w(f"| TLDs in the IANA root zone (snapshot of the facts) | {len(root)} | |")
    w(f"| of them with a port-43 host that the facts do not mark as switched off (com and net included) "
      f"| {with_host} | {pct(with_host, len(root))} of the root zone |")
    w(f"| TLDs in the table | {len(tld_entries)} | {pct(len(tld_entries), len(root))} of the root zone, "
      f"{pct(len(tld_entries), with_host)} of those with a host |")
    w(f"| Second-level extensions in the table | {len(sld_entries)} | |")
    w(f"| Entries in all | {total} | |")
    for kind, meaning in [
            ("own server", f"a free answer of the entry's own server, captured {RECENT[:4]} or later, proves the "
                           "marker (the answers are in `tests/fixtures/whois/`)"),
            ("own server (recorded)", f"a free answer of the entry's own server captured {RECENT[:4]} or later "
                                      "is recorded in the facts, but not kept in the corpus"),
            ("same platform", f"free answers of other TLDs of the same registry platform, captured "
                              f"{RECENT[:4]} or later, prove the marker"),
            ("same platform (recorded)", "the other host a current source names for the extension; its "
                                         f"answer of {RECENT[:4]} or later is recorded in the facts only")]:
        w(f"| Evidence: {kind}: {meaning} | {len(kinds[kind])} | {pct(len(kinds[kind]), total)} |")
    w("")
    w("com and net are not listed: the program asks the com/net registry for their names, and the "
      "choosers list .com and .net first anyway, so entries for them would only repeat those items. "
      "No entry's page takes a domain name: the facts give no such page, so field 3 is the "
      "registry's registration-services page (else its registry site, else IANA's page for the TLD, "
      "which names the registry) and carries no \"%{DOMAIN}\".")
    w("")
    w("A marker that must hold a TAB (a server that separates label and value with TABs) writes "
      "each TAB as the two characters `\\t`; the program's table loader turns them back into TABs. "
      "Older readers find no such text in any answer, so to them every name under that extension "
      "reads as registered, as before.")
    w("")
    w("## Order")
    w("")
    w("By TLD label, alphabetically; each TLD is followed by its second-level extensions (uk, then "
      "co.uk, ltd.uk, ...). A second-level extension is listed only with its TLD and on the TLD's "
      "server, so the last-label match of a label always gives the TLD's own entry.")
    w("")
    write_judgement(w, builder, entries)
    write_platforms(w, builder, [e for e in entries if e["backing"] != "lookup"])
    superseded = {}
    for e in entries:
        for a in e["info"]["superseded"]:
            superseded[a["path"]] = a
    if superseded:
        w("## Captured answers not used")
        w("")
        w("A newer capture of the same server shows another wording; these older \"available\" "
          "answers are not used as evidence:")
        w("")
        for path, a in sorted(superseded.items()):
            w(f"- `{path}` ({a['date']})")
        w("")
    other = free_readings(facts, entries)
    if other:
        w("## Answers that read as free although they are not")
        w("")
        w("Captured answers that are neither \"available\" nor \"registered\" but contain their "
          "server's marker, so a lookup that receives them reports the name as not registered. A plain "
          "marker cannot tell them apart from a free name's answer:")
        w("")
        for r in sorted(other, key=lambda r: r["path"]):
            w(f"- `{r['path']}` ({r['kind']}, {r['date']})")
        w("")
    rdap_entries = [e for e in entries if e.get("rdap")]
    w("## RDAP")
    w("")
    w(f"Field 4 gives the RDAP base address of {len(rdap_entries)} of the {total} port-43 entries, and "
      f"{len(builder.rdap_only)} TLDs are listed for RDAP alone, with an empty server and marker: "
      "the program asks their RDAP service (404: not registered). Source: IANA's RDAP bootstrap file "
      "for domains (`rdap_bootstrap.tsv` of the facts, publication "
      f"{facts.rdap_publication or 'unknown'}); only https services are taken. Readers that know four "
      "fields ignore field 4; to them an RDAP-only entry has no server to ask.")
    w("")
    if builder.rdap_only:
        w("TLDs served by RDAP alone, with the reason their port-43 service is not used:")
        w("")
        by_why = defaultdict(list)
        for key, e in builder.rdap_only.items():
            by_why[e["why"][0]].append(key)
        for reason, keys in sorted(by_why.items(), key=lambda kv: (-len(kv[1]), kv[0])):
            w(f"- {reason[0].upper() + reason[1:]} ({len(keys)}): {', '.join(sorted(keys))}")
        w("")
    w("## Left out")
    w("")
    by_reason = defaultdict(list)
    for key, (reason, detail) in builder.left_out.items():
        by_reason[reason].append((key, detail))
    w(f"{len(builder.left_out)} extensions of the facts are left out, by reason:")
    w("")
    for reason, items in sorted(by_reason.items(), key=lambda kv: (-len(kv[1]), kv[0])):
        w(f"### {reason[0].upper() + reason[1:]} ({len(items)})")
        w("")
        w(", ".join(f"{k} ({d})" if d else k for k, d in sorted(items)))
        w("")
    with open(COVERAGE, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--facts", default=os.path.join(os.path.dirname(ROOT), "shared", "data"))
    args = parser.parse_args()
    facts = Facts(args.facts)
    builder = Builder(facts)
    builder.build()
    entries = builder.ordered()

    # One server, one marker: the table judges every answer of a host alike. An
    # empty marker (lookup only) claims nothing, so it contradicts no other.
    by_host = defaultdict(set)
    for e in entries:
        if e["info"]["marker"]:
            by_host[e["host"]].add(e["info"]["marker"])
    clash = {h: m for h, m in by_host.items() if len(m) > 1}
    if clash:
        sys.exit(f"servers with more than one marker: {clash}")

    version = write_table(builder.ordered(with_rdap_only=True))
    write_list("root_zone.txt",
               "# TLDs delegated in the IANA root zone database (snapshot of the reference facts).\n",
               facts.root_zone)
    write_list("retired_tlds.txt", "# TLDs taken out of the IANA root zone.\n", facts.retired_tlds)
    write_list("retired_hosts.txt",
               "# WHOIS hosts that are retired or whose port-43 service was switched off.\n",
               facts.retired_hosts)
    fixture_rows = write_fixtures(facts, entries)
    write_evidence(facts, entries)
    write_coverage(builder, entries, version, fixture_rows)
    print(f"{len(entries)} entries on port 43, {len(builder.rdap_only)} on RDAP alone, version {version}, "
          f"{len(builder.left_out)} left out, "
          f"{len(fixture_rows)} fixture files", file=sys.stderr)


if __name__ == "__main__":
    main()
