"""Registry platforms: which platform answers for a TLD, and whether the
platform's recent captured answers prove its no-match marker.

The same registry software answers alike for every TLD it serves, so a marker
proven on captures of some of its TLDs holds for the others, as far as each
TLD's membership is sound. Rules:

Membership (tld_backends.tsv, evidence column). A TLD counts as a member when
the evidence names something the platform runs for it today: an RDAP host of
the platform (not the rdap.nic.<tld> naming convention, which every platform
uses), a WHOIS host the platform answers on, or a captured answer whose text
names the platform. Name servers alone do not count: a registry may keep its
DNS with one provider and its database with another. Name servers count
together with an older back-end list (Net::DRI) that names this platform or the
registry software it grew from; they do not count when that list names another
platform (the TLD moved, or the two sources disagree).

Marker (backend_markers.tsv and the corpus). The platform's wording, cut at the
queried name. It must occur in every "available" answer captured 2021 or later
for the platform's TLDs, and in no "registered" answer of any date. An
"available" answer that lacks it is set aside only when it is older than the
newest capture that shows the wording (the registry changed its text since);
any other miss fails the platform. Only answers of member TLDs count, and only
from hosts that the facts name as a TLD's WHOIS server. Where the recorded
wording is a single word, a whole line that every recent free answer holds and
no registered one does is taken instead.

Python 3 standard library only.
"""

import csv
import os
import re
from collections import defaultdict

import markers

RECENT = "2021-01-01"

# Older back-end names (Net::DRI's list) of the registry software each platform
# grew from or took over.
PREDECESSORS = {
    "GoDaddy Registry": {"Neustar/ARI"},
    "CORE / Knipp TANGO": {"CoreNIC", "Tango-RS"},
    "AFNIC": {"AFNIC"},
    "RegBox (nic.at)": {"RegBox"},
    "ZACR": {"ZACR"},
    "SIDN (gTLDs)": {"SIDN"},
    "DNS Belgium (gTLDs)": {"DNSBelgium"},
    "Identity Digital": {"Donuts"},
    "Nominet": {"Nominet", "Nominet-Amazon", "Nominet-MMX"},
    "Tucows Registry": {"Uniregistry"},
    "Verisign": {"Verisign"},
    "CIRA Fury": {"Fury"},
    "Google Registry": {"CRR"},
    "Public Interest Registry": {"PIR"},
    "Teleinfo": {"Teleinfo"},
    "GMO Registry": {"GMO"},
    "ZDNS": {"KNET"},
    "TCI (tcinet.ru)": {"TCI"},
}


def read_backend_markers(path):
    """Rows of backend_markers.tsv. A marker or note captured with TABs spreads
    over several columns of the file: the marker runs up to the evidence column
    (the first that cites a commit), and the note takes what is left after the
    five counting columns."""
    rows = []
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    header = lines[0].rstrip("\r").split("\t")
    for line in lines[1:]:
        cells = line.rstrip("\r").split("\t")
        if len(cells) < len(header):
            continue
        evidence = 2
        if len(cells) > len(header):
            evidence = next((i for i, c in enumerate(cells) if i > 1 and re.search(r"@[0-9a-f]{7,40}", c)), 2)
        row = {"backend": cells[0], "marker": "\t".join(cells[1:evidence])}
        row.update(zip(header[2:8], cells[evidence:evidence + 6]))
        row["note"] = "\t".join(cells[evidence + 6:])
        rows.append(row)
    return rows


def platform_wording(raw):
    """The newest wording of a backend_markers marker cell: of "A (2026) / B
    (2023-25)" the first; None when the cell says there is none."""
    if raw.startswith("("):
        return None
    first = raw.split(" / ")[0]
    first = re.sub(r"\s*\((?:\d{4}[^)]*)\)\s*$", "", first)
    return markers.marker_text(first) or None


def is_platform(backend):
    return backend and not backend.startswith(("own:", "ambiguous"))


def membership(row):
    """(accepted, why) for a TLD's platform from its evidence."""
    platform, evidence, tld = row["backend"], row["evidence"], row["tld"]
    rdap = [h for h in re.findall(r"rdap host ([\w.-]+)", evidence) if h != f"rdap.nic.{tld}"]
    whois = re.findall(r"whois host ([\w.-]+)", evidence)
    captured = "confirmed by capture text" in evidence or "banner in 2026 capture" in evidence
    if rdap or whois or captured:
        named = ", ".join([f"RDAP host {h}" for h in rdap] + [f"WHOIS host {h}" for h in whois] +
                          (["capture text"] if captured else []))
        return True, named
    dri = {d.strip() for d in re.findall(r"Net::DRI back-end list: ([^;]+)", evidence)}
    dri |= {d.strip() for d in re.findall(r"Net::DRI lists \S+ under ([^;]+)", evidence)}
    ours = PREDECESSORS.get(platform, set())
    nameservers = "nameservers" in evidence
    if dri and not dri & ours:
        return False, f"the back-end list names {', '.join(sorted(dri))}, not {platform}"
    if nameservers and dri & ours:
        return True, f"name servers and the back-end list ({', '.join(sorted(dri & ours))})"
    if nameservers:
        return False, "membership rests on name servers only"
    return False, "no evidence ties it to the platform"


# A line of a free answer that says so, for platforms whose recorded wording is
# a single word ("Available") that registered answers may hold as well.
FREE_LINE = re.compile(r"not found|no match|no data|not registered|no entries|does not exist|"
                       r"no information|no object|is available|is free", re.I)


class Platforms:
    def __init__(self, facts_folder, corpus_rows, read_answer, known_hosts):
        self.backends = {}
        with open(os.path.join(facts_folder, "tld_backends.tsv"), encoding="utf-8", newline="") as f:
            for r in csv.DictReader(f, delimiter="\t"):
                self.backends[r["tld"]] = r
        self.marker_rows = {r["backend"]: r for r in
                            read_backend_markers(os.path.join(facts_folder, "backend_markers.tsv"))}
        # The captures of each back-end: answers of its member TLDs from hosts the
        # facts name as a TLD's WHOIS server (a registrar's answer shows the
        # registrar's wording, not the registry's).
        self.captures = defaultdict(list)
        for c in corpus_rows:
            if c["kind"] not in ("available", "registered") or c["server"] not in known_hosts:
                continue
            row = self.backends.get(c["tld"])
            if row and row["backend"]:
                self.captures[row["backend"]].append(c)
        self.read_answer = read_answer
        self.cache = {}

    def backend_of(self, tld):
        row = self.backends.get(tld)
        return row["backend"] if row else ""

    def member(self, tld):
        """(accepted, why): whether the TLD's back-end may speak for it. A
        registry of its own always does."""
        row = self.backends.get(tld)
        if not row or not row["backend"]:
            return False, "no back-end in the facts"
        if row["backend"].startswith("own:"):
            return True, "its own registry"
        if not is_platform(row["backend"]):
            return False, f"the facts name no single platform ({row['backend']})"
        return membership(row)

    def prove(self, backend):
        """{"marker", "captures", "superseded", "failures", "newest"} or None
        when the facts give the back-end no usable wording."""
        if backend not in self.cache:
            row = self.marker_rows.get(backend)
            wording = None
            if row and not row["marker"].startswith("("):
                wording = platform_wording(row["marker"]) or self._line_wording(backend)
            proof = self._prove(backend, wording) if wording else None
            # The facts checked the wording on registered answers the corpus does not keep.
            held = row.get("registered_answers_containing_marker", "0") if row else "0"
            if proof and held.strip().isdigit() and int(held) > 0:
                proof["failures"].append(f"{held} registered answers the facts checked")
            self.cache[backend] = proof
        return self.cache[backend]

    def _texts(self, backend, wording=None):
        """The back-end's captures that count: those of its member TLDs, and those
        of a TLD whose own recent free answer shows the wording (the answer ties
        the TLD to the platform where the membership facts do not)."""
        texts = [(c, self.read_answer(c).decode("latin-1")) for c in self.captures[backend]]
        tied = set()
        if wording:
            tied = {c["tld"] for c, t in texts
                    if c["kind"] == "available" and c["date"] >= RECENT and markers.contains(t, wording)}
        return [(c, t) for c, t in texts if c["tld"] in tied or self.member(c["tld"])[0]]

    def _line_wording(self, backend):
        """A whole line that every recent free answer of the back-end holds and no
        registered one does, when the recorded wording is too short to stand alone."""
        answers = self._texts(backend)
        free = [t for c, t in sorted(answers, key=lambda ct: ct[0]["date"], reverse=True)
                if c["kind"] == "available" and c["date"] >= RECENT]
        taken = [t for c, t in answers if c["kind"] == "registered"]
        if not free or not taken:
            return None
        labels = [tld for tld, r in self.backends.items() if r["backend"] == backend]
        for line in free[0].splitlines():
            line = line.strip()
            if (not FREE_LINE.search(line) or not re.fullmatch(r"[\x20-\x7e]+", line) or " " not in line
                    or any(f".{label}" in line.lower() for label in labels)):
                continue
            if all(markers.contains(t, line) for t in free) and not any(markers.contains(t, line) for t in taken):
                return line
        return None

    def _prove(self, backend, marker):
        answers = self._texts(backend, marker)
        holding = [c["date"] for c, t in answers if c["kind"] == "available" and markers.contains(t, marker)]
        newest = max(holding) if holding else ""
        used, superseded, failures = [], [], []
        for c, text in answers:
            found = markers.contains(text, marker)
            if c["kind"] == "registered":
                (failures if found else used).append(c)
            elif found:
                used.append(c)
            elif c["date"] < RECENT or c["date"] < newest:
                # The registry's wording changed since: the newer capture wins.
                superseded.append(c)
            else:
                failures.append(c)
        return {"marker": marker, "captures": used, "superseded": superseded,
                "failures": [c["path"] for c in failures], "newest": newest if newest >= RECENT else ""}
