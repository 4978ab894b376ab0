#!/usr/bin/env python3
"""Writes 11_maintenance.sql: the version and upgrade-error tables, and the
archive and working copies of live tables (ARCH..., TMATCHES, REGPLAY2), whose
columns are taken from the live tables' CREATE TABLE statements in this folder.
Run it again after changing a live table that has a copy:
    python3 schema/tools/make_maintenance.py
With --check it writes nothing and fails (exit status 1) when the file in the
folder is not what it would write; the build's tests run it so.
"""
import pathlib, re, sys

HERE = pathlib.Path(__file__).resolve().parent.parent

COPIES = [  # (copy, live table, purpose)
    ("ARCHACCREDITATIONS", "ACCREDITATIONS", "archived accreditations"),
    ("ARCHCAREERSTATS", "CAREERSTATS", "archived career statistics"),
    ("ARCHCLEA", "CLEARANC", "archived clearances"),
    ("ARCHCLUB", "CLUBS", "archived clubs"),
    ("ARCHCOMP", "COMP", "archived competitions"),
    ("ARCHGAMEPLAYERS", "GAMEPLAYERS", "archived player lines"),
    ("ARCHMATC", "MATCHES", "archived matches"),
    ("ARCHMATCHUMPIRES", "MATCHUMPIRES", "archived match officials"),
    ("ARCHOFFICIALS", "OFFICIALS", "archived officials"),
    ("ARCHPLAYERINNINGS", "PLAYERINNINGS", "archived cricket innings of players"),
    ("ARCHPRAW", "PLAYRAW", "archived members"),
    ("ARCHRPLA", "REGPLAY", "archived registrations"),
    ("ARCHSEASONSTATS", "SEASONSTATS", "archived season statistics"),
    ("ARCHTEAM", "TEAMS", "archived teams"),
    ("ARCHTRIB", "TRIBUNAL", "archived tribunal cases"),
    ("ARCHUMPIREPAYMENTS", "UMPIREPAYMENTS", "archived official payments"),
    ("TMATCHES", "MATCHES", "working copy of matches (imports and conversions)"),
    ("REGPLAY2", "REGPLAY", "second registrations table (same layout as REGPLAY)"),
]

def live_tables():
    tables = {}
    for f in sorted(HERE.glob("0*.sql")):
        text = f.read_text()
        for m in re.finditer(r"CREATE TABLE (\w+) \((.*?)\n\);", text, re.S):
            tables[m.group(1)] = m.group(2)
    return tables

def copy_ddl(copy, live, body):
    cols, key = [], None
    body = re.sub(r"/\*.*?\*/", "", body, flags=re.S)
    # split on top-level lines; a COMPUTED BY column spans several lines
    lines, cur = [], ""
    for line in body.split("\n"):
        if re.match(r"^\s*(/\*|$)", line) and not cur:
            continue
        if re.match(r"^  \w", line) and cur:
            lines.append(cur); cur = line
        else:
            cur = cur + "\n" + line if cur else line
    if cur:
        lines.append(cur)
    for l in lines:
        s = l.strip().rstrip(",")
        if s.startswith("/*"):
            continue
        if s.startswith("CONSTRAINT"):
            m = re.search(r"PRIMARY KEY \(([^)]*)\)", s)
            if m:
                key = m.group(1)
            continue
        if "COMPUTED BY" in s:
            continue  # computed columns are not copied
        cols.append("  " + s)
    out = ",\n".join(cols)
    if key:
        out += f",\n  CONSTRAINT PK_{copy} PRIMARY KEY ({key})"
    return f"CREATE TABLE {copy} (\n{out}\n);\n"

def generate():
    tables = live_tables()
    parts = ["""/* Maintenance: the schema level (VERSIONIB), failed upgrade lines
   (UpgradeErrors), and the archive and working copies of live tables.

   This file is written by tools/make_maintenance.py from the live tables:
   change the live table, then run the tool. */

SET AUTODDL OFF;

/* The number of the last line of primerlistIB.cfg applied to this database. */
CREATE TABLE VERSIONIB (
  BUILT_TO  INTEGER DEFAULT 0 NOT NULL
);

/* One row per upgrade line that failed (LINECODE: the line's type letter). */
CREATE TABLE UpgradeErrors (
  LineNo           INTEGER,
  UpgradeDateTime  TIMESTAMP,
  SQLText          VARCHAR(8191),
  ErrorMessage     VARCHAR(4000),
  Linecode         CHAR(1)
);
CREATE INDEX UPGRADEERRORS_LINE ON UpgradeErrors (LineNo);
"""]
    for copy, live, purpose in COPIES:
        parts.append(f"/* {copy}: {purpose}; the columns of {live}. */\n" + copy_ddl(copy, live, tables[live]))
    parts.append("COMMIT;\n")
    return "\n".join(parts)

def main(argv):
    target = HERE / "11_maintenance.sql"
    text = generate()
    if "--check" in argv:
        if not target.exists() or target.read_text() != text:
            print(f"{target} is not what tools/make_maintenance.py writes: run the tool and commit its output",
                  file=sys.stderr)
            return 1
        return 0
    target.write_text(text)
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
