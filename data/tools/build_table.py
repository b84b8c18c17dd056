#!/usr/bin/env python3
"""Builds the shipped extension table from the reference facts.

Reads the fact files (IANA root zone servers, retired TLDs, captured no-match
markers, registration pages and the corpus of captured WHOIS answers) and writes:

  data/domains42.tlr                 the extension table (version line, four
                                     TAB-separated fields, CR LF line ends)
  data/COVERAGE.md                   what the table covers and what it leaves out
  data/tools/root_zone.txt           delegated TLDs, for check_table.py
  data/tools/retired_tlds.txt        TLDs taken out of the root zone
  data/tools/retired_hosts.txt       WHOIS hosts that no longer answer on port 43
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
  3. Marker: a plain text, at least two words, that the server's "not
     registered" answers contain and its "registered" answers do not. It is the
     newest captured wording of the entry's own server, cut at the queried name
     and at characters outside ASCII; an older wording, or the text two wordings
     share, is taken instead when it holds on every captured answer and the
     newest does not. Where the server has no captured wording, the wording of
     the other host that a current source (IANA or the curated list) names for
     the same extension is taken if it was captured 2021 or later: a documented
     back-end. Every marker is checked against the server's captured answers in
     the corpus; an "available" answer whose wording a newer capture replaced is
     not used. Without a marker the extension is left out.
  4. Registration page: the registry's registration-services page from IANA, else
     its registry site from ICANN. No fact gives a page that takes a domain name,
     so no entry carries "%{DOMAIN}". Without a page the extension is left out.
  5. Second-level extensions: the common ones whose registry answers them on the
     TLD's own server (co.uk, com.au, ...: SECOND_LEVEL_ON_TLD_SERVER) take their
     TLD's entry. A second-level extension is kept only with its TLD and on the
     TLD's server: on a server of its own it belongs to another registry, whose
     registration page the facts do not give, and without its TLD it would take
     the last-label match of every name under that TLD.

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

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE = os.path.join(ROOT, "data", "domains42.tlr")
COVERAGE = os.path.join(ROOT, "data", "COVERAGE.md")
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

# com and net go to the com/net registry; the table is never asked for them.
REGISTRY_LABELS = {"com", "net"}

# A documented back-end's wording is taken only from captures this recent.
BACKEND_MIN_CAPTURE = "2021-01-01"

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


def marker_text(line):
    """The longest constant ASCII run of a captured marker line: the queried name
    (<NAME>, <LABEL>) and characters outside printable ASCII split it."""
    pieces = re.split(r"<NAME>|<LABEL>|[^\x20-\x7e]+", line)
    pieces = [p.strip() for p in pieces]
    pieces = [p for p in pieces if re.search(r"[A-Za-z]{2}", p)]
    best = max(pieces, key=len) if pieces else ""
    # A single word ("Available") is too common to stand for a whole answer.
    return best if " " in best else ""


def contains(answer, marker):
    return marker.lower() in answer.lower()


class Facts:
    def __init__(self, folder):
        self.folder = folder
        self.servers = read_tsv(os.path.join(folder, "tld_servers.tsv"))
        self.retired = read_tsv(os.path.join(folder, "tld_retired.tsv"))
        self.markers = read_tsv(os.path.join(folder, "nomatch_markers.tsv"))
        self.pages = {r["tld"]: r for r in read_tsv(os.path.join(folder, "tld_registration_urls.tsv"))}
        self.corpus = read_tsv(os.path.join(folder, "corpus", "INDEX.tsv"))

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
            dates = [a["date"] for a, _ in used] + ([newest_date] if newest_date else [])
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


def common_text(a, b):
    """The longest text two wordings share, letter case ignored, when it is long
    enough to stand for them (at least two words)."""
    la, lb = a.lower(), b.lower()
    best = ""
    for i in range(len(la)):
        for j in range(i + len(best) + 1, len(la) + 1):
            if la[i:j] in lb:
                best = a[i:j]
            else:
                break
    best = best.strip(" \"'.:")
    return best if len(best) >= 8 and " " in best and re.search(r"[A-Za-z]{2}", best) else ""


class Builder:
    def __init__(self, facts):
        self.facts = facts
        self.finder = MarkerFinder(facts)
        self.entries = {}  # key -> dict
        self.left_out = {}  # key -> reason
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
        """(marker info, backing) or (None, reason)."""
        own = self.finder.find(host)
        if own and not own["failures"]:
            return own, "own"
        if own and own["failures"]:
            return None, ("the captured wording does not hold on every captured answer of the server",
                          f"{own['marker']!r} of {host} misses " + ", ".join(own["failures"]))
        # A documented back-end: the other host that a current source (IANA's
        # database or the curated server list) names for this very extension.
        # An older client table's host only shows where the registry once ran.
        differs = note_differs(row["note"])
        current = [row["whois_server"], differs.get("iana", "")]
        for other in current:
            if other in ("", host, "NONE", "WEB") or self.host_problem(other):
                continue
            info = self.finder.find(other)
            if info and not info["failures"] and info["newest"] >= BACKEND_MIN_CAPTURE:
                return info, "backend"
        older = differs.get("weppos", "")
        if older not in ("", host, "NONE", "WEB") and self.finder.find(older):
            problem = self.host_problem(older)
            retired = f", {problem[0]}" if problem else ""
            return None, ("no captured answer of its server; only an older client table names another host, "
                          "whose wording may have changed with the server", f"{host}; older: {older}{retired}")
        if self.facts.marker_rows.get(host) or self.facts.answers.get(host):
            return None, ("the captured answers give no text that marks a free name (an error message, "
                          "a single word, or only a field's absence)", host)
        return None, ("no captured answer of its server and no documented back-end", host)

    # Registration pages ----------------------------------------------------
    def registration_page(self, tld):
        row = self.facts.pages.get(tld)
        if not row:
            return None
        for field in ("registration_services_url", "icann_registry_site"):
            url = row[field].strip()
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
            self.left_out[key] = backing
            return
        page = self.registration_page(tld)
        if not page:
            self.left_out[key] = ("no registration-services page in the facts", "")
            return
        self.entries[key] = {"key": key, "host": host, "info": info, "backing": backing, "page": page}

    def build(self):
        for row in self.facts.servers:
            key = row["tld"]
            if key in REGISTRY_LABELS:
                continue  # asked of the com/net registry, never of the table
            self.consider(key, row)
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
            if not parent:
                del self.entries[key]
                self.left_out[key] = ("its TLD is not in the table, so the last-label match would send every "
                                      "name under the TLD to this extension's server", tld)
            elif parent["host"] != self.entries[key]["host"]:
                host = self.entries.pop(key)["host"]
                self.left_out[key] = ("runs on a server of its own, and the facts give no registration page "
                                      "for it (its TLD's page belongs to another registry)", host)

    def ordered(self):
        """By TLD label; each TLD before the extensions under it."""
        keys = sorted(self.entries, key=lambda k: (k.rsplit(".", 1)[-1], "." in k, k))
        return [self.entries[k] for k in keys]


def table_lines(entries):
    return [f"{e['key']}\t{e['host']}\t{e['info']['marker']}\t{e['page']}" for e in entries]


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


FIXTURE_COLUMNS = ["path", "server", "tld", "kind", "date", "source", "license", "corpus_path", "note"]
FIXTURE_NOTE = "extension table: backs the marker of the server"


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
    rows = []
    done = set()
    for e in entries:
        host = e["host"]
        if e["backing"] != "own" or host in done:
            continue
        done.add(host)
        # Answers for the server's own extensions in the table when it has any;
        # otherwise every captured answer of the server (they show its wording).
        keys = {x["key"] for x in entries if x["host"] == host}
        answers = [a for a in e["info"]["answers"] if a["tld"] in keys] or e["info"]["answers"]
        groups = defaultdict(list)
        for a in answers:
            groups[(a["tld"], a["kind"])].append(a)
        for (tld, kind), answers in sorted(groups.items()):
            answers.sort(key=lambda a: (a["date"], a["path"]), reverse=True)
            for n, a in enumerate(answers):
                name = f"{kind}.txt" if n == 0 else f"{kind}.{n + 1}.txt"
                rows.append({"path": f"{host}/{tld}/{name}", "server": host, "tld": tld, "kind": kind,
                             "date": a["date"], "source": upstream_source(a["source"]), "license": a["license"],
                             "corpus_path": a["path"], "note": FIXTURE_NOTE})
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
    """Captured answers of other kinds (rate limits, reserved or invalid names)
    that an entry's marker reads as "not registered"."""
    markers = {e["info"]["host"]: e["info"]["marker"] for e in entries}
    found = []
    for r in facts.corpus:
        if r["server"] in markers and r["kind"] not in ("available", "registered") and r["tld"] != "_ip":
            if AnswerJudge.not_registered(facts.read_answer(r).decode("latin-1"), markers[r["server"]]):
                found.append(r)
    return found


class AnswerJudge:
    @staticmethod
    def not_registered(answer, marker):
        inverted = marker.startswith("!")
        text = marker[1:] if inverted else marker
        return contains(answer, text) != inverted


def write_coverage(builder, entries, version, fixture_rows):
    facts = builder.facts
    root = facts.root_zone
    tld_entries = [e for e in entries if "." not in e["key"]]
    sld_entries = [e for e in entries if "." in e["key"]]
    fixture_hosts = {r["server"] for r in fixture_rows}
    own_fixture = [e for e in entries if e["backing"] == "own" and e["host"] in fixture_hosts]
    own_facts = [e for e in entries if e["backing"] == "own" and e["host"] not in fixture_hosts]
    backend = [e for e in entries if e["backing"] == "backend"]
    total = len(entries)
    with_host = len(builder.tlds_with_host) + len(REGISTRY_LABELS)

    def pct(n, d):
        return f"{100.0 * n / d:.1f} %" if d else "-"

    out = []
    w = out.append
    w("# Coverage of the shipped extension table")
    w("")
    w("Generated by `data/tools/build_table.py` from the reference facts; do not edit by hand. "
      f"Table version {version}. The rules are written at the top of the script.")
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
    w(f"| Marker proven on captured answers of the entry's own server, kept in `tests/fixtures/whois/` "
      f"and checked by `tst_shippedtable` | {len(own_fixture)} | {pct(len(own_fixture), total)} |")
    both = {r["server"] for r in fixture_rows if r["kind"] == "registered"} & \
        {r["server"] for r in fixture_rows if r["kind"] == "available"}
    w(f"| of them with both a free and a taken answer | {sum(e['host'] in both for e in own_fixture)} | |")
    w(f"| Marker from captured answers of the entry's own server recorded in the facts "
      f"(answers not in the corpus) | {len(own_facts)} | {pct(len(own_facts), total)} |")
    w(f"| Marker from a documented back-end (the other host a current source names for the "
      f"extension, captured {BACKEND_MIN_CAPTURE[:4]} or later) | {len(backend)} | {pct(len(backend), total)} |")
    w(f"| Backed by real answers of the entry's own server | {len(own_fixture) + len(own_facts)} | "
      f"{pct(len(own_fixture) + len(own_facts), total)} |")
    w("")
    w("com and net are not listed: the program asks the com/net registry for their names, and the "
      "choosers list .com and .net first anyway, so entries for them would only repeat those items. "
      "No entry's page takes a domain name: the facts give no such page, so field 3 is the "
      "registry's registration-services page and carries no \"%{DOMAIN}\".")
    w("")
    w("## Order")
    w("")
    w("By TLD label, alphabetically; each TLD is followed by its second-level extensions (uk, then "
      "co.uk, ltd.uk, ...). A second-level extension is listed only with its TLD and on the TLD's "
      "server, so the last-label match of a label always gives the TLD's own entry.")
    w("")
    if backend:
        w("## Entries backed by a documented back-end")
        w("")
        w("| Extension | Server | Marker taken from | Captured |")
        w("|---|---|---|---|")
        for e in backend:
            w(f"| {e['key']} | {e['host']} | {e['info']['host']} | {e['info']['newest']} |")
        w("")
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
        # Long groups list the extensions only; short ones say which host each concerns.
        if len(items) > 100:
            w(", ".join(k for k, _ in sorted(items)))
        else:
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

    # One server, one marker: the table judges every answer of a host alike.
    by_host = defaultdict(set)
    for e in entries:
        by_host[e["host"]].add(e["info"]["marker"])
    clash = {h: m for h, m in by_host.items() if len(m) > 1}
    if clash:
        sys.exit(f"servers with more than one marker: {clash}")

    version = write_table(entries)
    write_list("root_zone.txt",
               "# TLDs delegated in the IANA root zone database (snapshot of the reference facts).\n",
               facts.root_zone)
    write_list("retired_tlds.txt", "# TLDs taken out of the IANA root zone.\n", facts.retired_tlds)
    write_list("retired_hosts.txt",
               "# WHOIS hosts that are retired or whose port-43 service was switched off.\n",
               facts.retired_hosts)
    fixture_rows = write_fixtures(facts, entries)
    write_coverage(builder, entries, version, fixture_rows)
    print(f"{len(entries)} entries, version {version}, {len(builder.left_out)} left out, "
          f"{len(fixture_rows)} fixture files", file=sys.stderr)


if __name__ == "__main__":
    main()
