#!/usr/bin/env python3
"""Writes the seed scripts 50_seed_*.sql: the catalogues that ship with every
new database. Edit the data here and run
    python3 schema/tools/make_seeds.py
then commit the scripts it writes (the build runs the scripts, not this tool)."""
import hashlib, pathlib

HERE = pathlib.Path(__file__).resolve().parent.parent

def q(v):
    if v is None:
        return "NULL"
    if isinstance(v, bool):
        return "'T'" if v else "'F'"
    if isinstance(v, (int, float)):
        return repr(v)
    return "'" + str(v).replace("'", "''") + "'"

def ins(table, cols, rows):
    out = []
    for r in rows:
        assert len(r) == len(cols), (table, r)
        out.append(f"INSERT INTO {table} ({', '.join(cols)}) VALUES ({', '.join(q(v) for v in r)});")
    return "\n".join(out) + "\n"

def write(name, header, body):
    (HERE / name).write_text(f"/* {header} */\n\n{body}\nCOMMIT;\n")

# --------------------------------------------------------------------------
# Sports 0..22: (id, name, win, loss, draw, bye, forfeit pts (the side that wins
# by forfeit: the win's points), forfeit pts against (the side that forfeits),
# forfeit score for/against, highlight captions)
SPORTS = [
    (0, "User Defined Sport", 4, 0, 2, 4, 4, 0, 0, 0, ["HighLights"]),
    (1, "Football", 4, 0, 2, 4, 4, 0, 60, 0, ["Goal Kickers", "Best Players"]),
    (2, "Baseball", 2, 0, 1, 2, 2, 0, 9, 0, ["Line Score", "Best Players"]),
    (3, "Lawn Bowls", 10, 0, 5, 10, 10, 0, 84, 0, ["Highlights"]),
    (4, "Softball", 2, 0, 1, 2, 2, 0, 7, 0, ["Line Score", "Best Players"]),
    (5, "Netball", 4, 0, 2, 4, 4, 0, 10, 0, ["Goal Shooters", "Best Players"]),
    (6, "Basketball", 2, 1, 1, 2, 2, 0, 20, 0, ["Top Scorers", "Best Players"]),
    (7, "Cricket", 6, 0, 3, 6, 6, 0, 0, 0, ["Highlights"]),
    (8, "Rugby League", 2, 0, 1, 2, 2, 0, 20, 0, ["Try Scorers", "Goal Kickers", "Best Players"]),
    (9, "Rugby", 4, 0, 2, 4, 4, 0, 28, 0, ["Try Scorers", "Goal Kickers", "Best Players"]),
    (10, "Soccer", 3, 0, 1, 3, 3, 0, 3, 0, ["Goal Scorers", "Best Players"]),
    (11, "Volleyball", 3, 0, 1, 3, 3, 0, 3, 0, ["Highlights"]),
    (12, "Touch Football", 3, 1, 2, 3, 3, 0, 5, 0, ["Touchdown Scorers", "Best Players"]),
    (13, "Table Tennis", 2, 0, 1, 2, 2, 0, 3, 0, ["Highlights"]),
    (14, "Gaelic Football", 2, 0, 1, 2, 2, 0, 0, 0, ["Scorers", "Best Players"]),
    (15, "Tennis", 2, 0, 1, 2, 2, 0, 2, 0, ["Highlights"]),
    (16, "Badminton", 2, 0, 1, 2, 2, 0, 2, 0, ["Highlights"]),
    (17, "Squash", 2, 0, 1, 2, 2, 0, 3, 0, ["Highlights"]),
    (18, "Hockey", 3, 0, 1, 3, 3, 0, 5, 0, ["Goal Scorers", "Best Players"]),
    (19, "Water Polo", 3, 0, 1, 3, 3, 0, 5, 0, ["Goal Scorers", "Best Players"]),
    (20, "Lacrosse", 4, 0, 2, 4, 4, 0, 10, 0, ["Goal Scorers", "Best Players"]),
    (21, "Beach Volleyball", 2, 1, 1, 2, 2, 0, 2, 0, ["Highlights"]),
    (22, "Handball", 2, 0, 1, 2, 2, 0, 10, 0, ["Goal Scorers", "Best Players"]),
]
DEFAULT_SPORT = 1
# The tribunal report a new database names (a shipped report of the reports folder).
TRIBUNAL_REPORT = "Tribunal_O.rpt"
SPORT_IDS = [s[0] for s in SPORTS]

def seed_sports():
    cols = ["ID", "NAME", "NAME_EN", "ALTERNATE_NAME", "WIN_PTS", "LOSS_PTS", "DRAW_PTS", "DRAW_PTS_NO_SCORE",
            "BYE_PTS", "FORFEIT_PTS", "FORFEIT_PTS_AG", "FORFEIT_WIN_FOR", "FORFEIT_WIN_AGST", "SPORT_GUID",
            "VIEW_REPORTS"]
    for i in range(1, 5):
        cols += [f"HIGHLIGHTS{i}", f"HIGHLIGHTS{i}_CAPTION", f"HIGHLIGHTS{i}_CAPTION_EN"]
    rows = []
    for (sid, name, w, l, d, b, f, fa, ffor, fag, hl) in SPORTS:
        r = [sid, name, name, None if sid == 0 else name, w, l, d, d, b, f, fa, ffor, fag, None,
             sid == DEFAULT_SPORT]
        for i in range(4):
            cap = hl[i] if i < len(hl) else None
            r += [cap is not None, cap, cap]
        rows.append(r)
    return ins("SPORTS", cols, rows)

# --------------------------------------------------------------------------
# Lookup codes. CODE_TYPES: type -> (caption, per-sport list?, users may add/edit/delete?)
CODE_TYPES = {
    -1: ("Position", True, True), -2: ("Discipline Type", False, True), -3: ("Venue Type", False, True),
    -4: ("Sponsor Name", False, True), -5: ("Season Name", False, True), -6: ("Upload Item", False, False),
    -7: ("Zone Name", False, True), -8: ("Ethnicity", False, True), -9: ("Occupation", False, True),
    -10: ("Hair Colour", False, True), -11: ("Eye Colour", False, True), -13: ("Offence Name", False, True),
    -14: ("Official Type", False, True), -15: ("Accreditation Level", False, True),
    -16: ("Misc Official", False, True), -17: ("Match Official Type", True, True), -18: ("Coach Type", False, True),
    -20: ("Match Type", False, True), -21: ("Competition Level", False, True), -22: ("Team Level", False, True),
    -24: ("Tag Name", False, True), -26: ("Clearance Reason", False, True), -27: ("Refusal Reason", False, True),
    -30: ("Player Role", True, True), -31: ("Document Type", False, True), -32: ("Accreditation Provider", False, True),
    -33: ("State Team", False, True), -34: ("National Team", False, True), -35: ("Accreditation Course", False, True),
    -36: ("Competition Type", True, True), -37: ("Subvenue Level", False, True), -56: ("Volunteer Type", False, True),
    -91: ("Language", False, True), -92: ("Other 1 Official Type", False, True), -93: ("Other 2 Official Type", False, True),
}
for i, t in enumerate([-50, -51, -52, -57, -58, -59, -60, -61, -62, -63], 1):
    CODE_TYPES[t] = (f"Member Lookup {i}", False, True)
for i, t in enumerate([-53, -54, -55, -64, -65, -66, -67, -68, -69, -70], 1):
    CODE_TYPES[t] = (f"National Member Lookup {i}", False, True)
for i in range(1, 11):
    CODE_TYPES[-70 - i] = (f"Team Lookup {i}", False, True)
    CODE_TYPES[-80 - i] = (f"Club Lookup {i}", False, True)

POSITIONS = {
    1: [("Full Back", "FB"), ("Back Pocket", "BP"), ("Centre Half Back", "CHB"), ("Half Back Flank", "HBF"),
        ("Wing", "W"), ("Centre", "C"), ("Ruck", "R"), ("Ruck Rover", "RR"), ("Rover", "RO"),
        ("Half Forward Flank", "HFF"), ("Centre Half Forward", "CHF"), ("Forward Pocket", "FP"),
        ("Full Forward", "FF"), ("Interchange", "INT")],
    2: [("Pitcher", "P"), ("Catcher", "C"), ("First Base", "1B"), ("Second Base", "2B"), ("Third Base", "3B"),
        ("Shortstop", "SS"), ("Left Field", "LF"), ("Centre Field", "CF"), ("Right Field", "RF"),
        ("Designated Hitter", "DH"), ("Pinch Hitter", "PH"), ("Pinch Runner", "PR")],
    3: [("Lead", "L"), ("Second", "2"), ("Third", "3"), ("Skip", "S")],
    4: [("Pitcher", "P"), ("Catcher", "C"), ("First Base", "1B"), ("Second Base", "2B"), ("Third Base", "3B"),
        ("Shortstop", "SS"), ("Left Field", "LF"), ("Centre Field", "CF"), ("Right Field", "RF"),
        ("Designated Player", "DP"), ("Flex", "FLEX"), ("Pinch Hitter", "PH"), ("Pinch Runner", "PR")],
    5: [("Goal Shooter", "GS"), ("Goal Attack", "GA"), ("Wing Attack", "WA"), ("Centre", "C"),
        ("Wing Defence", "WD"), ("Goal Defence", "GD"), ("Goal Keeper", "GK")],
    6: [("Point Guard", "PG"), ("Shooting Guard", "SG"), ("Small Forward", "SF"), ("Power Forward", "PF"),
        ("Centre", "C")],
    7: [("Batter", "BAT"), ("Bowler", "BWL"), ("All-rounder", "AR"), ("Wicket Keeper", "WK")],
    8: [("Fullback", "FB"), ("Wing", "WG"), ("Centre", "CE"), ("Five-Eighth", "FE"), ("Halfback", "HB"),
        ("Prop", "PR"), ("Hooker", "HK"), ("Second Row", "SR"), ("Lock", "LK"), ("Interchange", "INT")],
    9: [("Loosehead Prop", "LHP"), ("Hooker", "HK"), ("Tighthead Prop", "THP"), ("Lock", "LK"),
        ("Blindside Flanker", "BF"), ("Openside Flanker", "OF"), ("Number Eight", "N8"), ("Scrum-half", "SH"),
        ("Fly-half", "FH"), ("Left Wing", "LW"), ("Inside Centre", "IC"), ("Outside Centre", "OC"),
        ("Right Wing", "RW"), ("Fullback", "FB"), ("Reserve", "RES")],
    10: [("Goalkeeper", "GK"), ("Right Back", "RB"), ("Centre Back", "CB"), ("Left Back", "LB"),
         ("Defensive Midfielder", "DM"), ("Central Midfielder", "CM"), ("Attacking Midfielder", "AM"),
         ("Right Winger", "RW"), ("Left Winger", "LW"), ("Striker", "ST"), ("Substitute", "SUB")],
    11: [("Setter", "S"), ("Outside Hitter", "OH"), ("Opposite", "OPP"), ("Middle Blocker", "MB"), ("Libero", "L")],
    12: [("Link", "LK"), ("Middle", "MID"), ("Wing", "WG")],
    14: [("Goalkeeper", "GK"), ("Right Corner Back", "RCB"), ("Full Back", "FB"), ("Left Corner Back", "LCB"),
         ("Right Half Back", "RHB"), ("Centre Back", "CB"), ("Left Half Back", "LHB"), ("Midfield", "MF"),
         ("Right Half Forward", "RHF"), ("Centre Forward", "CF"), ("Left Half Forward", "LHF"),
         ("Right Corner Forward", "RCF"), ("Full Forward", "FF"), ("Left Corner Forward", "LCF")],
    18: [("Goalkeeper", "GK"), ("Defender", "DEF"), ("Midfielder", "MID"), ("Forward", "FWD")],
    19: [("Goalkeeper", "GK"), ("Centre Back", "CB"), ("Centre Forward", "CF"), ("Wing", "W"), ("Driver", "D"),
         ("Point", "P")],
    20: [("Goalie", "G"), ("Defence", "D"), ("Midfield", "M"), ("Attack", "A"), ("Long Stick Midfield", "LSM")],
    21: [("Blocker", "B"), ("Defender", "D")],
    22: [("Goalkeeper", "GK"), ("Left Wing", "LW"), ("Left Back", "LB"), ("Centre Back", "CB"),
         ("Right Back", "RB"), ("Right Wing", "RW"), ("Pivot", "P")],
}
MATCH_OFFICIALS = {
    0: [("Umpire", "U"), ("Referee", "REF"), ("Scorer", "SC")],
    1: [("Field Umpire", "FU"), ("Boundary Umpire", "BU"), ("Goal Umpire", "GU"), ("Emergency Umpire", "EU")],
    2: [("Plate Umpire", "PU"), ("Base Umpire", "BU"), ("Scorer", "SC")],
    3: [("Umpire", "U"), ("Marker", "M")],
    4: [("Plate Umpire", "PU"), ("Base Umpire", "BU"), ("Scorer", "SC")],
    5: [("Umpire", "U"), ("Scorer", "SC"), ("Timekeeper", "TK")],
    6: [("Referee", "REF"), ("Umpire", "UMP"), ("Commissioner", "COM"), ("Scorer", "SC"), ("Timekeeper", "TK"),
        ("Shot Clock Operator", "SCO"), ("Statistician", "STAT"), ("Medical Officer", "MED")],
    7: [("Umpire", "U"), ("Scorer", "SC")],
    8: [("Referee", "REF"), ("Touch Judge", "TJ"), ("In-Goal Judge", "IGJ")],
    9: [("Referee", "REF"), ("Assistant Referee", "AR"), ("Television Match Official", "TMO")],
    10: [("Referee", "REF"), ("Assistant Referee", "AR"), ("Fourth Official", "4TH")],
    11: [("First Referee", "R1"), ("Second Referee", "R2"), ("Scorer", "SC"), ("Line Judge", "LJ")],
    12: [("Referee", "REF"), ("Sideline Referee", "SR")],
    13: [("Umpire", "U"), ("Referee", "REF")],
    14: [("Referee", "REF"), ("Linesman", "LM"), ("Umpire", "U")],
    15: [("Chair Umpire", "CU"), ("Line Judge", "LJ"), ("Referee", "REF")],
    16: [("Umpire", "U"), ("Service Judge", "SJ"), ("Line Judge", "LJ")],
    17: [("Referee", "REF"), ("Marker", "M")],
    18: [("Umpire", "U"), ("Technical Officer", "TO")],
    19: [("Referee", "REF"), ("Goal Judge", "GJ"), ("Timekeeper", "TK")],
    20: [("Referee", "REF"), ("Umpire", "U"), ("Field Judge", "FJ")],
    21: [("First Referee", "R1"), ("Second Referee", "R2"), ("Scorer", "SC")],
    22: [("Referee", "REF"), ("Timekeeper", "TK"), ("Scorekeeper", "SK")],
}
PLAYERS_IN_SIDE = {
    0: [("Standard", "STD", 1)], 1: [("18-a-side", "18", 18), ("16-a-side", "16", 16), ("9-a-side", "9", 9)],
    2: [("Standard", "9", 9)], 3: [("Fours", "4", 4), ("Triples", "3", 3), ("Pairs", "2", 2), ("Singles", "1", 1)],
    4: [("Standard", "9", 9)], 5: [("Standard", "7", 7)], 6: [("Standard", "5", 5), ("3x3", "3X3", 3)],
    7: [("Standard", "11", 11)], 8: [("13-a-side", "13", 13), ("9-a-side", "9", 9)],
    9: [("15-a-side", "15", 15), ("Sevens", "7", 7)], 10: [("11-a-side", "11", 11), ("Small-sided", "7", 7),
    ("Futsal", "5", 5)], 11: [("Indoor", "6", 6)], 12: [("Standard", "6", 6)],
    13: [("Team of Three", "3", 3), ("Doubles", "2", 2), ("Singles", "1", 1)],
    14: [("Standard", "15", 15)], 15: [("Team of Four", "4", 4), ("Doubles", "2", 2), ("Singles", "1", 1)],
    16: [("Team of Four", "4", 4), ("Doubles", "2", 2), ("Singles", "1", 1)],
    17: [("Team of Four", "4", 4), ("Singles", "1", 1)], 18: [("Standard", "11", 11)], 19: [("Standard", "7", 7)],
    20: [("Field", "10", 10), ("Box", "6", 6)], 21: [("Pairs", "2", 2)], 22: [("Standard", "7", 7)],
}
SIMPLE_CODES = {  # type -> [(name, abbrev, codeid or None, extra dict)]
    -3: [("Oval", "OV"), ("Field", "FLD"), ("Court", "CRT"), ("Stadium", "STAD"), ("Indoor Centre", "IND"),
         ("Diamond", "DIA"), ("Green", "GRN"), ("Pool", "POOL"), ("TRIBUNAL VENUE", "TRIB")],
    -7: [("Metropolitan", "MET"), ("Country", "CTRY")],
    -8: [("Not Stated", "NS")],
    -9: [("Student", "STU"), ("Employed", "EMP"), ("Self-employed", "SELF"), ("Retired", "RET"), ("Not Employed", "NE")],
    -10: [("Black", "BLK"), ("Brown", "BRN"), ("Blonde", "BLD"), ("Red", "RED"), ("Grey", "GRY"), ("White", "WHT")],
    -11: [("Brown", "BRN"), ("Blue", "BLU"), ("Green", "GRN"), ("Hazel", "HAZ"), ("Grey", "GRY")],
    -15: [("Foundation", "FND"), ("Level 1", "L1"), ("Level 2", "L2"), ("Level 3", "L3")],
    -16: [("Volunteer Coordinator", "VC"), ("Canteen Manager", "CM"), ("Ground Manager", "GM"),
          ("Media Officer", "MO")],
    -18: [("Head Coach", "HC"), ("Assistant Coach", "AC"), ("Development Coach", "DC"), ("Junior Coach", "JC")],
    -20: [("Qualifying Final", "QF"), ("Elimination Final", "EF"), ("Semi Final", "SF"),
          ("Preliminary Final", "PF"), ("Grand Final", "GF"), ("Quarter Final", "QTR"), ("Final", "F"),
          ("Third Place Play-off", "3RD"), ("Play-off", "PO")],
    -22: [("Division 1", "D1"), ("Division 2", "D2"), ("Division 3", "D3")],
    -24: [("Committee", "COM"), ("Volunteer", "VOL"), ("Sponsor Contact", "SPON")],
    -26: [("Change of Residence", "RES"), ("Seeking a Higher Level", "LVL"), ("More Playing Opportunities", "OPP"),
          ("Family Reasons", "FAM"), ("Work or Study", "WRK"), ("Other", "OTH")],
    -27: [("Outstanding Fees", "FEES"), ("Outstanding Club Property", "PROP"), ("Under Contract", "CON"),
          ("Under Suspension", "SUS"), ("Other", "OTH")],
    -31: [("Passport", "PP"), ("Birth Certificate", "BC"), ("Driver Licence", "DL"), ("National Identity Card", "ID")],
    -32: [("National Body", "NAT"), ("State Body", "STATE"), ("Club", "CLUB")],
    -35: [("Community Coach", "CC"), ("Advanced Coach", "AC"), ("Umpire Level 1", "U1"), ("Umpire Level 2", "U2"),
          ("First Aid", "FA"), ("Working with Children Check", "WWC")],
    -56: [("Canteen", "CAN"), ("Scoring", "SCR"), ("Time Keeping", "TK"), ("First Aid", "FA"),
          ("Ground Preparation", "GRD")],
    -91: [("English", "EN"), ("French", "FR"), ("Spanish", "ES")],
}
OFFENCES = [("Striking", "STR", "Match", 2), ("Kicking", "KIC", "Match", 2), ("Tripping", "TRP", "Match", 1),
            ("Rough Play", "RGH", "Match", 1), ("Abusive Language", "ABL", "Match", 1),
            ("Abuse of an Official", "ABO", "Match", 4), ("Threatening an Official", "THO", "Match", 4),
            ("Serious Foul Play", "SFP", "Match", 3), ("Fighting", "FGT", "Match", 3), ("Dissent", "DIS", "Match", 1),
            ("Misconduct", "MIS", "Week", 1), ("Melee", "MEL", "Fine", 100), ("Send Off", "SO", "Match", 1)]
OFFICIAL_POSITIONS = [("President", "PRES", False), ("Vice President", "VP", False), ("Secretary", "SEC", False),
                      ("Treasurer", "TRES", False), ("Registrar", "REG", False), ("Committee Member", "CM", False),
                      ("Head Coach", "HC", True), ("Coach", "COACH", True), ("Assistant Coach", "AC", True),
                      ("Team Manager", "MGR", False), ("Trainer", "TRN", False), ("Medical Officer", "MED", False),
                      ("Statistician", "STAT", False), ("Runner", "RUN", False)]
COMP_LEVELS = [("Overall", "ALL", -1), ("Senior", "SEN", 1), ("Reserves", "RES", 2), ("Junior", "JUN", 3),
               ("Veterans", "VET", 4), ("Representative", "REP", 5)]
SUBVENUE_LEVELS = [("Full", "FULL", 1), ("Half", "HALF", 2), ("Third", "THIRD", 3), ("Quarter", "QTR", 4)]
UPLOAD_ITEMS = [(1, "Association Details"), (2, "Clubs"), (3, "Teams"), (4, "Venues"), (5, "Competitions"),
                (6, "Seasons"), (7, "Players"), (8, "Fixtures"), (9, "Officials"), (10, "Results"),
                (11, "Player Statistics"), (12, "Ladders"), (13, "Tribunal"), (14, "Round Names"),
                (15, "Team Statistics"), (16, "Round Statistics"), (17, "Season Statistics"),
                (43, "Match Officials"), (61, "Line-ups")]

CODE_COLS = ["UNIQUEID", "CODETYPE", "CODEID", "SPORTID", "NAME", "NAME_EN", "ABBREV", "ABBREV_EN", "IS_ACTIVE",
             "CNVCODE", "DATATYPE", "FIELDSIZE", "ALLSPORTS", "ALLOWADD", "ALLOWEDIT", "ALLOWDELETE", "NAMEEDIT",
             "ABBREVEDIT", "COACHINGPOSITION", "RECSTATUS"]

def seed_codes():
    rows = []
    rows.append([-99, -99, -99, -1, "Code Types", "Code Types", "TYPES", "TYPES", True, None, "N", 0,
                 True, False, False, False, False, False, False, 1])
    for t in sorted(CODE_TYPES, reverse=True):
        cap, per_sport, editable = CODE_TYPES[t]
        rows.append([t, -99, t, -1, cap, cap, None, None, True, None, "N", 0,
                     not per_sport, editable, editable, editable, editable, editable, False, 1])
    uid = [0]
    def add(ctype, codeid, sport, name, abbrev, cnv=None, fsize=0, coaching=False, editable=True):
        uid[0] += 1
        rows.append([uid[0], ctype, codeid, sport, name, name, abbrev, abbrev, True, cnv, "N", fsize,
                     sport == -1, editable, editable, editable, editable, editable, coaching, 1])
    for sport in SPORT_IDS:
        for i, (n, a) in enumerate(POSITIONS.get(sport, []), 1):
            add(-1, i, sport, n, a)
    for ctype, items in SIMPLE_CODES.items():
        for i, (n, a) in enumerate(items, 1):
            add(ctype, i, -1, n, a)
    for i, (n, a, cnv, amount) in enumerate(OFFENCES, 1):
        add(-13, i, -1, n, a, cnv=cnv, fsize=amount)
    for i, (n, a, coach) in enumerate(OFFICIAL_POSITIONS, 1):
        add(-14, i, -1, n, a, coaching=coach)
    for sport in SPORT_IDS:
        for i, (n, a) in enumerate(MATCH_OFFICIALS.get(sport, []), 1):
            add(-17, i, sport, n, a)
    for n, a, cid in COMP_LEVELS:
        add(-21, cid, -1, n, a)
    for sport in SPORT_IDS:
        add(-30, 1, sport, "Captain", "C")
        add(-30, 2, sport, "Vice Captain", "VC")
        if sport == 7:
            add(-30, 3, sport, "Wicket Keeper", "WK")
    for sport in SPORT_IDS:
        for i, (n, a, players) in enumerate(PLAYERS_IN_SIDE.get(sport, []), 1):
            uid[0] += 1
            rows.append([uid[0], -36, players, sport, n, n, a, a, True, None, "N", 0,
                         False, True, True, True, True, True, False, 1])
    for n, a, cid in SUBVENUE_LEVELS:
        add(-37, cid, -1, n, a)
    for cid, n in UPLOAD_ITEMS:
        add(-6, cid, -1, n, n.upper().replace(" ", "")[:20], editable=False)
    return ins("CODES", CODE_COLS, rows)

# --------------------------------------------------------------------------
# Statistic codes. Player game statistics (-4) and team game statistics (-5)
# per sport: (StatID, name, abbrev, kind) with kind 'N' number, '%' a
# percentage (never totalled), 'A' text, 'D1' a number with one decimal.
RACQUET_P = [(1, "Singles Games Played", "SGP", "N"), (2, "Singles Games Won", "SGW", "N"),
             (3, "Singles Sets Played", "SSP", "N"), (4, "Singles Sets Won", "SSW", "N"),
             (5, "Singles Set Points For", "SPF", "N"), (6, "Singles Set Points Against", "SPA", "N"),
             (7, "Doubles Games Played", "DGP", "N"), (8, "Doubles Games Won", "DGW", "N"),
             (9, "Doubles Sets Played", "DSP", "N"), (10, "Doubles Sets Won", "DSW", "N"),
             (11, "Doubles Set Points For", "DPF", "N"), (12, "Doubles Set Points Against", "DPA", "N"),
             (13, "Game Points For", "GPF", "N"), (14, "Game Points Against", "GPA", "N")]
RACQUET_T = [(1, "Games Played", "GP", "N"), (2, "Games Won", "GW", "N"), (3, "Sets Played", "SP", "N"),
             (4, "Sets Won", "SW", "N"), (5, "Set Points For", "SPF", "N"), (6, "Set Points Against", "SPA", "N"),
             (7, "Game Points For", "GPF", "N"), (8, "Game Points Against", "GPA", "N")]
BASEBALL_P = [(1, "Appearances", "APP", "N"), (2, "At Bats", "AB", "N"), (3, "Runs", "R", "N"), (4, "Hits", "H", "N"),
              (5, "Home Runs", "HR", "N"), (6, "Runs Batted In", "RBI", "N"), (7, "Innings Pitched", "IP", "D1"),
              (8, "Batters Faced", "BF", "N"), (9, "Runs Allowed", "RA", "N"), (10, "Hits Allowed", "HA", "N"),
              (11, "Strikeouts", "SO", "N"), (12, "Walks Allowed", "BBA", "N"), (13, "Earned Runs", "ER", "N"),
              (14, "Batting Average", "AVG", "%"), (15, "Earned Run Average", "ERA", "%"), (16, "Walks", "BB", "N"),
              (17, "Ground Outs", "GO", "N"), (18, "Fly Outs", "FO", "N"), (19, "Putouts", "PO", "N"),
              (20, "Assists", "A", "N"), (21, "Errors", "E", "N"), (22, "Games Started", "GS", "N"),
              (23, "Pitcher At Bats", "PAB", "N"), (24, "Doubles", "2B", "N"), (25, "Wild Pitches", "WP", "N"),
              (26, "Intentional Walks", "IBB", "N"), (27, "Ground into Double Play", "GDP", "N"),
              (28, "Pitches", "PIT", "N"), (29, "Strikes", "STK", "N"), (30, "Pitcher Fly Outs", "PFO", "N"),
              (32, "Pitcher Ground Outs", "PGO", "N"), (33, "Inherited Runners", "IR", "N"),
              (34, "Inherited Runners Scored", "IRS", "N"), (35, "Wins", "W", "N"), (36, "Losses", "L", "N")]
BASEBALL_T = [(1, "Runs", "R", "N"), (2, "Hits", "H", "N"), (3, "Left on Base", "LOB", "N"), (5, "At Bats", "AB", "N"),
              (6, "Runs Batted In", "RBI", "N"), (7, "Doubles", "2B", "N"), (8, "Home Runs", "HR", "N"),
              (9, "Walks", "BB", "N"), (10, "Hit by Pitch", "HBP", "N"), (11, "Sacrifice Hits", "SH", "N"),
              (12, "Ground into Double Play", "GDP", "N"), (13, "Hit into Double Play", "HDP", "N"),
              (14, "Ground Outs", "GO", "N"), (15, "Fly Outs", "FO", "N"), (16, "Putouts", "PO", "N"),
              (17, "Assists", "A", "N"), (18, "Errors", "E", "N"), (19, "Stolen Bases", "SB", "N"),
              (20, "Caught Stealing", "CS", "N"), (21, "Defensive Indifference", "DI", "N"),
              (22, "Games Started", "GS", "N"), (23, "Innings Pitched", "IP", "D1"), (24, "Pitching Strikeouts", "PSO", "N"),
              (25, "Pitching Walks", "PBB", "N"), (26, "Pitching Hits", "PH", "N"), (27, "Pitching Runs", "PR", "N"),
              (28, "Earned Runs", "ER", "N"), (29, "Pitches", "PIT", "N"), (30, "Doubles Allowed", "2BA", "N"),
              (31, "Intentional Walks", "IBB", "N"), (32, "Wild Pitches", "WP", "N"), (33, "Double Plays Induced", "DPI", "N"),
              (34, "Hit Batters", "HB", "N"), (35, "Pitching Ground Outs", "PGO", "N")]
BASKETBALL = [(1, "2 Point Attempts", "2PA", "N"), (2, "2 Points Made", "2PM", "N"), (3, "2 Point %", "2P%", "%"),
              (4, "3 Point Attempts", "3PA", "N"), (5, "3 Points Made", "3PM", "N"), (6, "3 Point %", "3P%", "%"),
              (7, "Personal Fouls", "PF", "N"), (8, "Technical Fouls", "TF", "N"), (9, "Assists", "AST", "N"),
              (10, "Blocks", "BLK", "N"), (11, "Steals", "STL", "N"), (12, "Turnovers", "TO", "N"),
              (13, "Offensive Rebounds", "OR", "N"), (14, "Defensive Rebounds", "DR", "N"),
              (15, "Free Throw Attempts", "FTA", "N"), (16, "Free Throws Made", "FTM", "N"),
              (17, "Free Throw %", "FT%", "%"), (20, "Minutes", "MIN", "D1"), (21, "Points", "PTS", "N"),
              (22, "Fouls Drawn", "FD", "N"), (23, "Blocks Received", "BLKR", "N"), (24, "Rebounds", "REB", "N"),
              (25, "Field Goal Attempts", "FGA", "N"), (26, "Field Goals Made", "FGM", "N"),
              (27, "Field Goal %", "FG%", "%"), (28, "Efficiency", "EFF", "N")]
PLAYER_STATS = {
    1: [(1, "Kicks", "K", "N"), (2, "Handballs", "HB", "N"), (3, "Marks", "M", "N"), (4, "Votes", "V", "N"),
        (5, "Tackles", "T", "N"), (6, "Hitouts", "HO", "N"), (7, "Goals", "G", "N"), (8, "Behinds", "B", "N"),
        (9, "Disposals", "D", "N"), (10, "Frees For", "FF", "N"), (11, "Frees Against", "FA", "N"),
        (12, "Inside 50s", "I50", "N"), (13, "Clearances", "CLR", "N"), (14, "Contested Possessions", "CP", "N"),
        (15, "Rebound 50s", "R50", "N"), (16, "Super Goals", "SG", "N")],
    2: BASEBALL_P,
    3: [(1, "Shots For", "SF", "N"), (2, "Shots Against", "SA", "N"), (3, "Ends Won", "EW", "N"), (4, "Rinks Won", "RW", "N")],
    4: BASEBALL_P,
    5: [(1, "Goals", "G", "N"), (2, "Goal Attempts", "GATT", "N"), (3, "Goal %", "G%", "%"), (4, "Votes", "V", "N"),
        (5, "Intercepts", "INT", "N"), (6, "Rebounds", "REB", "N"), (7, "Centre Pass Receives", "CPR", "N"),
        (8, "Feeds", "FD", "N"), (9, "Deflections", "DEF", "N"), (10, "Penalties", "PEN", "N"), (11, "Turnovers", "TO", "N")],
    6: BASKETBALL + [(29, "Votes", "V", "N")],
    8: [(1, "Tries", "T", "N"), (2, "Goals", "G", "N"), (3, "Field Goals", "FG", "N"), (4, "Points", "PTS", "N"),
        (5, "Tackles", "TK", "N"), (6, "Runs", "RUN", "N"), (7, "Run Metres", "MTR", "N"), (8, "Line Breaks", "LB", "N"),
        (9, "Errors", "ERR", "N"), (10, "Penalties Conceded", "PC", "N"), (11, "Votes", "V", "N"),
        (31, "Notes", "NOTES", "A")],
    9: [(1, "Tries", "T", "N"), (2, "Conversions", "C", "N"), (3, "Penalty Goals", "PG", "N"), (4, "Drop Goals", "DG", "N"),
        (5, "Points", "PTS", "N"), (6, "Tackles", "TK", "N"), (7, "Carries", "CAR", "N"), (8, "Metres", "MTR", "N"),
        (9, "Line Breaks", "LB", "N"), (10, "Turnovers Won", "TW", "N"), (11, "Yellow Cards", "YC", "N"),
        (12, "Red Cards", "RC", "N"), (13, "Votes", "V", "N")],
    10: [(1, "Goals", "G", "N"), (2, "Assists", "A", "N"), (3, "Shots", "SH", "N"), (4, "Shots on Target", "SOT", "N"),
         (5, "Yellow Cards", "YC", "N"), (6, "Second Yellow Cards", "2YC", "N"), (7, "Red Cards", "RC", "N"),
         (8, "Saves", "SV", "N"), (9, "Own Goals", "OG", "N"), (10, "Minutes", "MIN", "N"), (11, "Clean Sheets", "CS", "N"),
         (12, "Fouls Committed", "FC", "N"), (13, "Votes", "V", "N")],
    11: [(1, "Kills", "K", "N"), (2, "Attack Attempts", "ATT", "N"), (3, "Attack Errors", "AE", "N"), (4, "Aces", "ACE", "N"),
         (5, "Service Errors", "SE", "N"), (6, "Blocks", "BLK", "N"), (7, "Hitting %", "H%", "%"), (8, "Kill %", "K%", "%"),
         (9, "Digs", "DIG", "N"), (10, "Assists", "AST", "N"), (11, "Reception Errors", "RE", "N"),
         (12, "Serve %", "S%", "%"), (13, "Points", "PTS", "N"), (14, "Sets Played", "SP", "N")],
    12: [(1, "Touchdowns", "TD", "N"), (2, "Touches Made", "TM", "N"), (3, "Penalties", "PEN", "N"), (4, "Votes", "V", "N"),
         (31, "Sent Off", "SO", "A")],
    13: RACQUET_P,
    14: [(1, "Goals", "G", "N"), (2, "Points", "P", "N"), (3, "Total Score", "TOT", "N"), (4, "Frees Scored", "FS", "N"),
         (5, "Wides", "W", "N"), (6, "Yellow Cards", "YC", "N"), (7, "Black Cards", "BC", "N"), (8, "Red Cards", "RC", "N"),
         (9, "Votes", "V", "N")],
    15: RACQUET_P, 16: RACQUET_P, 17: RACQUET_P,
    18: [(1, "Goals", "G", "N"), (2, "Assists", "A", "N"), (3, "Shots", "SH", "N"), (4, "Green Cards", "GC", "N"),
         (5, "Yellow Cards", "YC", "N"), (6, "Red Cards", "RC", "N"), (7, "Saves", "SV", "N"),
         (8, "Penalty Corners", "PCN", "N"), (9, "Votes", "V", "N")],
    19: [(1, "Goals", "G", "N"), (2, "Shots", "SH", "N"), (3, "Shot %", "SH%", "%"), (4, "Exclusions", "EX", "N"),
         (5, "Exclusions Drawn", "EXD", "N"), (6, "Steals", "STL", "N"), (7, "Saves", "SV", "N"), (8, "Assists", "A", "N"),
         (9, "Penalties", "PEN", "N")],
    20: [(1, "Goals", "G", "N"), (2, "Assists", "A", "N"), (3, "Points", "PTS", "N"), (4, "Ground Balls", "GB", "N"),
         (5, "Shots", "SH", "N"), (6, "Umpire Votes", "UV", "N"), (7, "Coach Votes", "CV", "N"), (8, "Saves", "SV", "N"),
         (9, "Turnovers", "TO", "N"), (10, "Faceoffs Won", "FOW", "N"), (11, "Penalties", "PEN", "N"),
         (31, "Notes", "NOTES", "A")],
    21: [(1, "Kills", "K", "N"), (2, "Attack Attempts", "ATT", "N"), (3, "Aces", "ACE", "N"), (4, "Service Errors", "SE", "N"),
         (5, "Blocks", "BLK", "N"), (6, "Digs", "DIG", "N"), (7, "Points", "PTS", "N")],
    22: [(1, "Goals", "G", "N"), (2, "Shots", "SH", "N"), (3, "Shot %", "SH%", "%"), (4, "Assists", "A", "N"),
         (5, "Saves", "SV", "N"), (6, "Yellow Cards", "YC", "N"), (7, "Two-Minute Suspensions", "2MIN", "N"),
         (8, "Red Cards", "RC", "N"), (9, "Steals", "STL", "N"), (10, "Turnovers", "TO", "N")],
}
SCORE = (21, "Score", "SCORE", "N")
TEAM_STATS = {
    1: [(1, "Kicks", "K", "N"), (2, "Handballs", "HB", "N"), (3, "Marks", "M", "N"), (4, "Tackles", "T", "N"),
        (5, "Hitouts", "HO", "N"), (6, "Points", "PTS", "N"), (7, "Goals", "G", "N"), (8, "Behinds", "B", "N"),
        (16, "Super Goals", "SG", "N"), SCORE, (41, "Quarter 1 Score", "Q1", "A"), (42, "Half Time Score", "Q2", "A"),
        (43, "Three Quarter Time Score", "Q3", "A"), (44, "Final Score", "FINAL", "A")],
    2: BASEBALL_T, 3: [(1, "Shots", "SH", "N"), (2, "Rinks Won", "RW", "N"), (28, "Set 1 Score", "S1", "N"),
                       (29, "Set 2 Score", "S2", "N"), (30, "Set 3 Score", "S3", "N")],
    4: BASEBALL_T,
    5: [(1, "Goals", "G", "N"), (2, "Goal Attempts", "GATT", "N"), (3, "Goal %", "G%", "%"), SCORE],
    6: BASKETBALL + [(19, "Second Chance Points", "2CP", "N"), (32, "Points in the Paint", "PIP", "N"),
                     (33, "Points from Turnovers", "PTO", "N"), (34, "Fast Break Points", "FBP", "N")],
    8: [(1, "Tries", "T", "N"), (2, "Goals", "G", "N"), (3, "Field Goals", "FG", "N"), SCORE],
    9: [(1, "Tries", "T", "N"), (2, "Conversions", "C", "N"), (3, "Penalty Goals", "PG", "N"), (4, "Drop Goals", "DG", "N"), SCORE],
    10: [(1, "Shots", "SH", "N"), (2, "Corners", "CK", "N"), (3, "Fouls", "FC", "N"), (4, "Yellow Cards", "YC", "N"),
         (5, "Red Cards", "RC", "N"), (6, "Possession %", "POS%", "%"), SCORE],
    11: [(1, "Set 1 Points", "S1", "N"), (2, "Set 2 Points", "S2", "N"), (3, "Set 3 Points", "S3", "N"),
         (4, "Set 4 Points", "S4", "N"), (5, "Set 5 Points", "S5", "N"), (6, "Points For", "PF", "N"),
         (7, "Points Against", "PA", "N"), SCORE],
    12: [SCORE], 13: RACQUET_T,
    14: [(1, "Frees", "FR", "N"), (2, "Wides", "W", "N"), (3, "Goals", "G", "N"), (4, "Points", "P", "N"), SCORE],
    15: RACQUET_T, 16: RACQUET_T, 17: RACQUET_T,
    18: [(1, "Shots", "SH", "N"), (2, "Penalty Corners", "PCN", "N"), SCORE],
    19: [(1, "Shots", "SH", "N"), (2, "Exclusions", "EX", "N"), (3, "Shot %", "SH%", "%"), SCORE],
    20: [(1, "Shots", "SH", "N"), (2, "Ground Balls", "GB", "N"), (3, "Faceoffs Won", "FOW", "N"), SCORE],
    21: [(1, "Set 1 Points", "S1", "N"), (2, "Set 2 Points", "S2", "N"), (3, "Set 3 Points", "S3", "N"), SCORE],
    22: [(1, "Shots", "SH", "N"), (2, "Saves", "SV", "N"), (3, "Shot %", "SH%", "%"), SCORE],
}
# Season statistics computed from others: sport -> [(name, abbrev, numerator game stat, denominator game
# stat or None for "per game", factor, decimals)]; percentages of the game lists are computed this way.
SEASON_DERIVED = {
    1: [("Average Disposals", "AVD", 9, None, 1, 1), ("Average Goals", "AVG", 7, None, 1, 2)],
    2: [("Batting Average", "AVG", 4, 2, 1, 3), ("Earned Run Average", "ERA", 13, 7, 9, 2)],
    4: [("Batting Average", "AVG", 4, 2, 1, 3), ("Earned Run Average", "ERA", 13, 7, 7, 2)],
    5: [("Goal %", "G%", 1, 2, 100, 1), ("Average Goals", "AVG", 1, None, 1, 1)],
    8: [("Average Points", "AVP", 4, None, 1, 1)],
    9: [("Average Points", "AVP", 5, None, 1, 1)],
    10: [("Goals per Game", "GPG", 1, None, 1, 2)],
    11: [("Hitting %", "H%", 1, 2, 100, 1), ("Kills per Set", "KPS", 1, 14, 1, 2)],
    19: [("Shot %", "SH%", 1, 2, 100, 1)],
    22: [("Shot %", "SH%", 1, 2, 100, 1)],
}
# basketball season statistics have fixed columns (the warehouse exchange relies on them)
BASKETBALL_SEASON = [
    (1, "2 Point Attempts", "2PA", ("sum", 1)), (2, "2 Points Made", "2PM", ("sum", 2)),
    (3, "2 Point %", "2P%", ("pct", 2, 1)), (4, "3 Point Attempts", "3PA", ("sum", 4)),
    (5, "3 Points Made", "3PM", ("sum", 5)), (6, "3 Point %", "3P%", ("pct", 5, 4)),
    (7, "Personal Fouls", "PF", ("sum", 7)), (8, "Technical Fouls", "TF", ("sum", 8)), (9, "Assists", "AST", ("sum", 9)),
    (10, "Blocks", "BLK", ("sum", 10)), (11, "Steals", "STL", ("sum", 11)), (12, "Turnovers", "TO", ("sum", 12)),
    (13, "Offensive Rebounds", "OR", ("sum", 13)), (14, "Defensive Rebounds", "DR", ("sum", 14)),
    (15, "Free Throw Attempts", "FTA", ("sum", 15)), (16, "Free Throws Made", "FTM", ("sum", 16)),
    (17, "Free Throw %", "FT%", ("pct", 16, 15)), (20, "Minutes", "MIN", ("sum", 20)), (21, "Points", "PTS", ("sum", 21)),
    (22, "Efficiency", "EFF", ("sum", 28)), (23, "Average Points", "AVP", ("avg", 21)),
    (24, "Average Assists", "AVA", ("avg", 9)), (31, "Average Rebounds", "AVR", ("avg", 24)),
    (32, "Fouls Drawn", "FD", ("sum", 22)), (33, "Blocks Received", "BLKR", ("sum", 23)),
    (34, "Rebounds", "REB", ("sum", 24)), (35, "Field Goal Attempts", "FGA", ("sum", 25)),
    (36, "Field Goals Made", "FGM", ("sum", 26)), (37, "Field Goal %", "FG%", ("pct", 26, 25)),
    (39, "Votes", "V", ("sum", 29))]
BASKETBALL_TEAM_SEASON = [
    (1, "2PA", ("sum", 1)), (2, "2PM", ("sum", 2)), (3, "2P%", ("pct", 2, 1)), (4, "3PA", ("sum", 4)),
    (5, "3PM", ("sum", 5)), (6, "3P%", ("pct", 5, 4)), (7, "PF", ("sum", 7)), (9, "AST", ("sum", 9)),
    (10, "BLK", ("sum", 10)), (11, "STL", ("sum", 11)), (12, "TO", ("sum", 12)), (13, "OR", ("sum", 13)),
    (14, "DR", ("sum", 14)), (15, "FTA", ("sum", 15)), (16, "FTM", ("sum", 16)), (17, "FT%", ("pct", 16, 15)),
    (20, "MIN", ("sum", 20)), (21, "PTS", ("sum", 21)), (22, "FD", ("sum", 22)), (23, "BLKR", ("sum", 23)),
    (24, "REB", ("sum", 24)), (31, "FGA", ("sum", 25)), (32, "FGM", ("sum", 26)), (33, "FG%", ("pct", 26, 25)),
    (42, "AVP", ("avg", 21))]
# cricket season statistics over LINEUPTEMPPROCCRICKET / career over TEMPCSTATSPROC
CRICKET_SEASON = [
    (1, "Innings", "INN", "N", 0, "Select Sum(InningsBatted) from LineupTemp", "Select Sum(Stat1) from TempCStats"),
    (2, "Not Outs", "NO", "N", 0, "Select Sum(IIF(InningsBatted=1 and Dismissed=0,1,0)) from LineupTemp",
     "Select Sum(Stat2) from TempCStats"),
    (3, "Runs", "RUNS", "N", 0, "Select Sum(Runs_Scored) from LineupTemp", "Select Sum(Stat3) from TempCStats"),
    (4, "Batting Average", "AVG", "N", 2,
     "Select Cast(Sum(Runs_Scored) as Double Precision)/NullIf(Sum(Dismissed),0) from LineupTemp",
     "Select Cast(Sum(Stat3) as Double Precision)/NullIf(Sum(Stat1)-Sum(Stat2),0) from TempCStats"),
    (5, "Fifties", "50", "N", 0, "Select Sum(IIF(Runs_Scored>=50 and Runs_Scored<100,1,0)) from LineupTemp",
     "Select Sum(Stat5) from TempCStats"),
    (6, "Hundreds", "100", "N", 0, "Select Sum(IIF(Runs_Scored>=100,1,0)) from LineupTemp",
     "Select Sum(Stat6) from TempCStats"),
    (7, "Balls Faced", "BF", "N", 0, "Select Sum(Balls_Faced) from LineupTemp", "Select Sum(Stat7) from TempCStats"),
    (8, "Strike Rate", "SR", "N", 2,
     "Select 100*Cast(Sum(Runs_Scored) as Double Precision)/NullIf(Sum(Balls_Faced),0) from LineupTemp",
     "Select 100*Cast(Sum(Stat3) as Double Precision)/NullIf(Sum(Stat7),0) from TempCStats"),
    (9, "Fours", "4S", "N", 0, "Select Sum(Fours) from LineupTemp", "Select Sum(Stat9) from TempCStats"),
    (10, "Sixes", "6S", "N", 0, "Select Sum(Sixes) from LineupTemp", "Select Sum(Stat10) from TempCStats"),
    (11, "Overs", "OVS", "N", 1,
     "Select Trunc(Sum(BallsBowled)/6)+Mod(Sum(BallsBowled),6)/10.0 from LineupTemp",
     "Select Trunc(Sum(Stat22)/6)+Mod(Trunc(Sum(Stat22)),6)/10.0 from TempCStats"),
    (12, "Maidens", "MDN", "N", 0, "Select Sum(Maidens) from LineupTemp", "Select Sum(Stat12) from TempCStats"),
    (13, "Runs Conceded", "RC", "N", 0, "Select Sum(Runs_Conceded) from LineupTemp", "Select Sum(Stat13) from TempCStats"),
    (14, "Wickets", "WKTS", "N", 0, "Select Sum(Wkts) from LineupTemp", "Select Sum(Stat14) from TempCStats"),
    (15, "Bowling Average", "BAVG", "N", 2,
     "Select Cast(Sum(Runs_Conceded) as Double Precision)/NullIf(Sum(Wkts),0) from LineupTemp",
     "Select Cast(Sum(Stat13) as Double Precision)/NullIf(Sum(Stat14),0) from TempCStats"),
    (16, "Economy Rate", "ECON", "N", 2,
     "Select 6*Cast(Sum(Runs_Conceded) as Double Precision)/NullIf(Sum(BallsBowled),0) from LineupTemp",
     "Select 6*Cast(Sum(Stat13) as Double Precision)/NullIf(Sum(Stat22),0) from TempCStats"),
    (17, "Bowling Strike Rate", "BSR", "N", 1,
     "Select Cast(Sum(BallsBowled) as Double Precision)/NullIf(Sum(Wkts),0) from LineupTemp",
     "Select Cast(Sum(Stat22) as Double Precision)/NullIf(Sum(Stat14),0) from TempCStats"),
    (18, "Five Wicket Innings", "5W", "N", 0, "Select Sum(IIF(Wkts>=5,1,0)) from LineupTemp",
     "Select Sum(Stat18) from TempCStats"),
    (19, "Catches", "CT", "N", 0, "Select Sum(Catches) from LineupTemp", "Select Sum(Stat19) from TempCStats"),
    (20, "Stumpings", "ST", "N", 0, "Select Sum(Stumpings) from LineupTemp", "Select Sum(Stat20) from TempCStats"),
    (21, "Run Outs", "RO", "N", 0, "Select Sum(RunOuts) from LineupTemp", "Select Sum(Stat21) from TempCStats"),
    (22, "Balls Bowled", "BB", "N", 0, "Select Sum(BallsBowled) from LineupTemp", "Select Sum(Stat22) from TempCStats"),
    (25, "Highest Score", "HS", "A", 10,
     "Select First 1 Trim(Cast(Runs_Scored as Varchar(10))||IIF(Dismissed=0,'*','')) from LineupTemp "
     "where InningsBatted=1 "
     "order by Runs_Scored desc, Dismissed",
     "Select First 1 Stat25 from TempCStats where Stat25 is not null "
     "order by Cast(Replace(Stat25,'*','') as Integer) desc, IIF(Stat25 containing '*',0,1)"),
    (28, "Best Bowling", "BB", "A", 10,
     "Select First 1 Wkts||'/'||Runs_Conceded from LineupTemp where Bowled='T' order by Wkts desc, Runs_Conceded",
     "Select First 1 Stat28 from TempCStats where Stat28 containing '/' "
     "order by Cast(Substring(Stat28 from 1 for Position('/' in Stat28)-1) as Integer) desc, "
     "Cast(Substring(Stat28 from Position('/' in Stat28)+1) as Integer)"),
]
CRICKET_P = [(1, "Runs", "R", "N", "RUNS_SCORED"), (2, "Balls Faced", "BF", "N", "BALLS_FACED"),
             (3, "Fours", "4S", "N", "FOURS"), (4, "Sixes", "6S", "N", "SIXES"), (5, "Minutes", "MIN", "N", "MINUTES"),
             (6, "How Out", "HO", "A", "HOW_OUT_ID"), (7, "Overs", "O", "D1", "OVERS"), (8, "Maidens", "M", "N", "MAIDENS"),
             (9, "Runs Conceded", "RC", "N", "RUNS_CONCEDED"), (10, "Wickets", "W", "N", "WKTS"),
             (11, "Balls", "B", "N", "BALLS"), (12, "Batting Position", "BP", "N", "BAT_POSITION"),
             (13, "Bowling Position", "BWP", "N", "BOWL_POSITION"), (14, "Fall of Wicket", "FOW", "N", "FOW")]
CRICKET_T = [(1, "Score", "S", "N", "SCORE"), (2, "Wickets", "W", "N", "WKTS"), (3, "Finalisation", "FIN", "A", "FINALISATION_CODE"),
             (4, "Overs", "O", "D1", "OVERS"), (5, "Extras", "EXT", "N", "EXTRAS"), (6, "Byes", "B", "N", "BYES"),
             (7, "Leg Byes", "LB", "N", "LEG_BYES"), (8, "Wides", "WD", "N", "WIDES"), (9, "No Balls", "NB", "N", "NO_BALLS"),
             (10, "Penalties", "PEN", "N", "PENALTIES")]
# sports whose season list must put a statistic at a fixed code number: sport -> {game StatID: season CodeID}
FIXED_SEASON_CODES = {1: {4: 3}, 5: {4: 11}, 20: {7: 2, 6: 3}}
KBI_STAT_NAMES = {1: "sTwoPointersAttempted", 2: "sTwoPointersMade", 3: "sTwoPointersPercentage",
                  4: "sThreePointersAttempted", 5: "sThreePointersMade", 6: "sThreePointersPercentage",
                  7: "sFoulsPersonal", 8: "sFoulsTechnical", 9: "sAssists", 10: "sBlocks", 11: "sSteals",
                  12: "sTurnovers", 13: "sReboundsOffensive", 14: "sReboundsDefensive", 15: "sFreeThrowsAttempted",
                  16: "sFreeThrowsMade", 17: "sFreeThrowsPercentage", 19: "sPointsSecondChance", 20: "sMinutes",
                  21: "sPoints", 22: "sFoulsOn", 23: "sBlocksReceived", 24: "sReboundsTotal",
                  25: "sFieldGoalsAttempted", 26: "sFieldGoalsMade", 27: "sFieldGoalsPercentage", 28: "sEfficiency",
                  32: "sPointsInThePaint", 33: "sPointsFromTurnovers", 34: "sPointsFastBreaks"}

# basketball's percentages of a game, worked out from makes and attempts: StatID -> (made, attempted)
BASKETBALL_PCT = {3: (2, 1), 6: (5, 4), 17: (16, 15), 27: (26, 25)}

def game_formula(sport, n):
    """The formula of a worked-out game statistic (player or team), None for a typed one."""
    if sport == 6 and n in BASKETBALL_PCT:
        made, attempted = BASKETBALL_PCT[n]
        return f"STAT{made}/STAT{attempted}*100"
    return None

STAT_COLS = ["UNIQUEID", "CODETYPE", "CODEID", "SPORTID", "STATID", "NAME", "NAME_EN", "ABBREV", "ABBREV_EN",
             "IS_ACTIVE", "DATATYPE", "FIELDSIZE", "CNVCODE", "STATNAME", "EVALUATION", "CALCULATED", "CAREERSTAT",
             "ALLOWDELETE", "NAMEEDIT", "ABBREVEDIT", "SEASONSTATSQL", "CAREERSTATSQL"]

def season_kind_ok(n):
    return not (25 <= n <= 30)

def seed_stats():
    rows = []
    uid = [0]
    def add(ctype, codeid, sport, statid, name, abbrev, dtype="N", fsize=0, cnv="ST", statname=None, evaluation="S",
            career=False, season_sql=None, career_sql=None, editable=False):
        uid[0] += 1
        # a game statistic with a formula is worked out, not typed
        calculated = ctype in (-4, -5) and season_sql is not None
        rows.append([uid[0], ctype, codeid, sport, statid, name, name, abbrev, abbrev, True, dtype, fsize, cnv,
                     statname, evaluation, calculated, career, False, editable, editable, season_sql, career_sql])
        return uid[0]
    def kind(k):
        return {"N": ("N", 0, "S"), "%": ("N", 1, "N"), "A": ("A", 30, ""), "D1": ("N", 1, "S")}[k]
    # sport 0: the generic user-defined statistics
    add(-4, 0, 0, 0, "Player Number", "PlayNo", "A", 3, editable=True)
    for n in range(1, 31):
        add(-4, n, 0, n, f"Player Stat {n}", f"STAT{n}", editable=True)
        add(-5, n, 0, n, f"Team Stat {n}", f"STAT{n}", editable=True)
        add(-6, n, 0, n, f"Round Stat {n}", f"STAT{n}", editable=True)
        if n <= 24:
            add(-7, n, 0, n, f"Season Stat {n}", f"STAT{n}", career=True, editable=True,
                season_sql=f"Select sum(Stat{n}) from LineupTemp", career_sql=f"Select sum(Stat{n}) from TempCStats")
        elif n <= 28:
            add(-7, n, 0, n, f"Season Stat {n}", f"STAT{n}", "A", 40, career=True, editable=True)
        else:
            add(-7, n, 0, n, f"Season Stat {n}", f"STAT{n}", "D", 0, career=True, editable=True,
                season_sql=f"Select max(Stat{n}) from LineupTemp", career_sql=f"Select max(Stat{n}) from TempCStats")
    kbi = []
    for sport in SPORT_IDS[1:]:
        racquet = sport in (13, 15, 16, 17)
        if not racquet:
            add(-4, 0, sport, 0, "Player Number", "PlayNo", "A", 3)
            if sport == 6:
                add(-4, 0, sport, 0, "Player Number", "PlayNo", "A", 3, cnv="CWZ")
        if sport == 7:
            for n, name, ab, k, col in CRICKET_P:
                dt, fs, ev = kind(k)
                add(-4, n, sport, n, name, ab, dt, fs, statname=col, evaluation=ev)
                add(-6, n, sport, n, name, ab, dt, fs, statname=col, evaluation=ev)
            for n, name, ab, k, col in CRICKET_T:
                dt, fs, ev = kind(k)
                add(-5, n, sport, n, name, ab, dt, fs, statname=col, evaluation=ev)
            for i, (n, name, ab, dt, fs, ssql, csql) in enumerate(CRICKET_SEASON, 1):
                add(-7, i, sport, n, name, ab, dt, fs, evaluation="S" if dt == "N" else "", career=True,
                    season_sql=ssql, career_sql=csql)
            innings = ("from TeamInnings i join Matches m on m.Match_ID=i.Match_ID "
                       "where i.Team_ID=:TEAMID and m.Comp_ID=:COMPID and m.Played='T' and m.Recstatus=1")
            for i, (n, name, ab, k, col) in enumerate([t for t in CRICKET_T if t[3] != "A"], 1):
                if col == "OVERS":
                    # overs.balls do not add as decimals: add the balls, show overs.balls
                    sql = ("Select Trunc(Sum(b)/6)+Mod(Sum(b),6)/10.0 from (Select Cast(Trunc(i.OVERS)*6+"
                           f"Round((i.OVERS-Trunc(i.OVERS))*10) as Integer) as b {innings})")
                else:
                    sql = f"Select Sum(i.{col}) {innings}"
                add(-8, i, sport, n, name, ab, kind(k)[0], kind(k)[1], season_sql=sql)
            continue
        pstats = PLAYER_STATS.get(sport, [])
        for n, name, ab, k in pstats:
            dt, fs, ev = kind(k)
            add(-4, n, sport, n, name, ab, dt, fs, evaluation=ev, season_sql=game_formula(sport, n))
            if sport == 6 and n in KBI_STAT_NAMES:
                kbi.append((n, -4, KBI_STAT_NAMES[n]))
        for n, name, ab, k in pstats:
            dt, fs, ev = kind(k)
            if dt == "N":
                add(-6, n, sport, n, name, ab, dt, fs, evaluation=ev)
        for n, name, ab, k in TEAM_STATS.get(sport, []):
            dt, fs, ev = kind(k)
            add(-5, n, sport, n, name, ab, dt, fs, evaluation=ev, season_sql=game_formula(sport, n))
            if sport == 6 and n in KBI_STAT_NAMES:
                kbi.append((n, -5, KBI_STAT_NAMES[n]))
        # season statistics (-7)
        if sport == 6:
            season = []
            for n, name, ab, how in BASKETBALL_SEASON:
                season.append((n, n, name, ab, how))
        else:
            used = set()
            season = []
            free = iter([c for c in range(31, 51)])
            def col_for(n):
                if season_kind_ok(n) and n not in used:
                    return n
                c = next(free)
                while c in used:
                    c = next(free)
                return c
            for n, name, ab, k in pstats:
                if k in ("N", "D1"):
                    c = col_for(n); used.add(c)
                    season.append((None, c, name, ab, ("sum", n)))
            for name, ab, num, den, factor, dec in SEASON_DERIVED.get(sport, []):
                c = col_for(99); used.add(c)
                how = ("avg", num) if den is None else ("ratio", num, den, factor)
                season.append((None, c, name, ab, how + (dec,)))
            # code numbers: fixed ones first, the rest in order
            fixed = FIXED_SEASON_CODES.get(sport, {})
            taken = set(fixed.values())
            nxt = 1
            numbered = []
            for _, c, name, ab, how in season:
                code = fixed.get(how[1]) if how[0] == "sum" else None
                if code is None:
                    while nxt in taken:
                        nxt += 1
                    code = nxt; taken.add(code)
                numbered.append((code, c, name, ab, how))
            season = sorted(numbered)
        game_col = {}  # game stat -> season column holding its total
        for code, c, name, ab, how in season:
            if how[0] == "sum":
                game_col[how[1]] = c
        for code, c, name, ab, how in season:
            dec = 0
            if how[0] == "sum":
                ssql = f"Select Sum(Stat{how[1]}) from LineupTemp"
                csql = f"Select Sum(Stat{c}) from TempCStats"
                ev = "S"
                dec = 1 if any(p[0] == how[1] and p[3] == "D1" for p in pstats) else 0
            elif how[0] == "avg":
                ssql = f"Select Cast(Sum(Stat{how[1]}) as Double Precision)/NullIf(Count(*),0) from LineupTemp"
                tc = game_col.get(how[1])
                csql = (f"Select Cast(Sum(Stat{tc}) as Double Precision)/NullIf(Sum(GamesPlayed),0) from TempCStats"
                        if tc else None)
                ev, dec = "A", 2
            else:  # pct (basketball) or ratio
                if how[0] == "pct":
                    num, den, factor = how[1], how[2], 100
                else:
                    num, den, factor = how[1], how[2], how[3]
                ssql = (f"Select {factor}*Cast(Sum(Stat{num}) as Double Precision)/NullIf(Sum(Stat{den}),0) "
                        f"from LineupTemp")
                tn, td = game_col.get(num), game_col.get(den)
                csql = (f"Select {factor}*Cast(Sum(Stat{tn}) as Double Precision)/NullIf(Sum(Stat{td}),0) "
                        f"from TempCStats" if tn and td else None)
                ev, dec = "N", 1 if factor == 100 else 3 if factor == 1 else 2
            add(-7, code, sport, c, name, ab, "N", dec, evaluation=ev, career=True, season_sql=ssql, career_sql=csql)
        # team season statistics (-8)
        tstats = [t for t in TEAM_STATS.get(sport, []) if t[3] in ("N", "D1")]
        ts_where = ("from TeamStat t join Matches m on m.Match_ID=t.MatchID where t.TeamID=:TEAMID "
                    "and m.Comp_ID=:COMPID and t.PeriodNo=0 and m.Played='T' and m.Recstatus=1")
        # A team figure the players' lines also hold (the same statistic, by number and name) is, in a
        # match whose team line leaves it empty, the sum of the team's player lines (statistics entered
        # per player); other figures are the team lines'.
        from_lines = {n for n, name, _, k in pstats if k in ("N", "D1")
                      and any(t[0] == n and t[1] == name for t in TEAM_STATS.get(sport, []))}
        per_match = ("from Matches m left join TeamStat t on t.MatchID=m.Match_ID and t.TeamID=:TEAMID "
                     "and t.PeriodNo=0 where m.Comp_ID=:COMPID and (m.Team_1=:TEAMID or m.Team_2=:TEAMID) "
                     "and m.Played='T' and m.Recstatus=1")
        def figure(n):
            return (f"Coalesce(t.Stat{n},(Select Sum(g.Stat{n}) from GamePlayers g "
                    f"where g.MatchID=m.Match_ID and g.TeamID=:TEAMID))")
        def team_sql(how):
            if any(n in from_lines for n in how[1:3] if isinstance(n, int)):
                if how[0] == "sum":
                    return f"Select Sum({figure(how[1])}) {per_match}"
                if how[0] == "pct":
                    return (f"Select 100*Cast(Sum({figure(how[1])}) as Double Precision)/"
                            f"NullIf(Sum({figure(how[2])}),0) {per_match}")
                # An average over the games that have the figure: a game without
                # statistics is no game of nought.
                return (f"Select Cast(Sum({figure(how[1])}) as Double Precision)/"
                        f"NullIf(Count({figure(how[1])}),0) {per_match}")
            if how[0] == "sum":
                return f"Select Sum(t.Stat{how[1]}) {ts_where}"
            if how[0] == "pct":
                return f"Select 100*Cast(Sum(t.Stat{how[1]}) as Double Precision)/NullIf(Sum(t.Stat{how[2]}),0) {ts_where}"
            return f"Select Cast(Sum(t.Stat{how[1]}) as Double Precision)/NullIf(Count(*),0) {ts_where}"
        if sport == 6:
            for code, (c, ab, how) in enumerate(BASKETBALL_TEAM_SEASON, 1):
                name = next(t[1] for t in BASKETBALL if t[0] == how[1]) if how[0] != "avg" else "Average Points"
                add(-8, code, sport, c, name, ab, "N", 0 if how[0] == "sum" else 1, season_sql=team_sql(how))
        else:
            used = set()
            free = iter(range(31, 51))
            for code, (n, name, ab, k) in enumerate(tstats, 1):
                c = n if season_kind_ok(n) and n not in used else next(free)
                used.add(c)
                add(-8, code, sport, c, name, ab, "N", 1 if k == "D1" else 0, season_sql=team_sql(("sum", n)))
    return rows, kbi

def seed_profiles(stat_rows):
    prof, defs = [], []
    for pid, sport in enumerate(SPORT_IDS, 1):
        sname = next(s[1] for s in SPORTS if s[0] == sport)
        prof.append([pid, f"Standard {sname}", f"Standard {sname}", sport, False, True])
        order = {}
        first_season = True
        seen = set()
        for r in stat_rows:
            (uid, ctype, codeid, sp, statid, name, _, ab, _, _, dt, fs, cnv) = r[:13]
            calculated = r[15]
            if sp != sport or codeid <= 0 or (ctype, codeid) in seen:
                continue
            seen.add((ctype, codeid))
            o = order.get(ctype, 0); order[ctype] = o + 1
            default_sort = ctype == -7 and first_season
            if ctype == -7:
                first_season = False
            disp = f"{name} - Top 10" if ctype == -6 else name
            defs.append([pid, ctype, codeid, o, cnv, 10, disp[:50], calculated, default_sort, 1, True])
    return (ins("STATPROFILE", ["PROFILEID", "NAME", "NAME_EN", "SPORTID", "ADVANCED", "AUTOREBUILD"], prof) +
            ins("STATDEFINITION", ["PROFILEID", "CODETYPE", "CODEID", "DISPLAYORDER", "CNVCODE", "DISPLAYNO",
                                   "DISPLAYNAME", "CALC", "DEFAULTSORT", "SORTDIR", "UPLOADTOWEB"], defs))

# --------------------------------------------------------------------------
COUNTRIES = """AF AFG 004 Afghanistan|AL ALB 008 Albania|DZ DZA 012 Algeria|AS ASM 016 American Samoa|AD AND 020 Andorra
AO AGO 024 Angola|AI AIA 660 Anguilla|AG ATG 028 Antigua and Barbuda|AR ARG 032 Argentina|AM ARM 051 Armenia
AW ABW 533 Aruba|AU AUS 036 Australia|AT AUT 040 Austria|AZ AZE 031 Azerbaijan|BS BHS 044 Bahamas|BH BHR 048 Bahrain
BD BGD 050 Bangladesh|BB BRB 052 Barbados|BY BLR 112 Belarus|BE BEL 056 Belgium|BZ BLZ 084 Belize|BJ BEN 204 Benin
BM BMU 060 Bermuda|BT BTN 064 Bhutan|BO BOL 068 Bolivia|BA BIH 070 Bosnia and Herzegovina|BW BWA 072 Botswana
BR BRA 076 Brazil|BN BRN 096 Brunei Darussalam|BG BGR 100 Bulgaria|BF BFA 854 Burkina Faso|BI BDI 108 Burundi
CV CPV 132 Cabo Verde|KH KHM 116 Cambodia|CM CMR 120 Cameroon|CA CAN 124 Canada|KY CYM 136 Cayman Islands
CF CAF 140 Central African Republic|TD TCD 148 Chad|CL CHL 152 Chile|CN CHN 156 China|CO COL 170 Colombia
KM COM 174 Comoros|CG COG 178 Congo|CD COD 180 Congo, Democratic Republic of the|CK COK 184 Cook Islands
CR CRI 188 Costa Rica|CI CIV 384 Cote d'Ivoire|HR HRV 191 Croatia|CU CUB 192 Cuba|CY CYP 196 Cyprus|CZ CZE 203 Czechia
DK DNK 208 Denmark|DJ DJI 262 Djibouti|DM DMA 212 Dominica|DO DOM 214 Dominican Republic|EC ECU 218 Ecuador
EG EGY 818 Egypt|SV SLV 222 El Salvador|GQ GNQ 226 Equatorial Guinea|ER ERI 232 Eritrea|EE EST 233 Estonia
SZ SWZ 748 Eswatini|ET ETH 231 Ethiopia|FK FLK 238 Falkland Islands|FO FRO 234 Faroe Islands|FJ FJI 242 Fiji
FI FIN 246 Finland|FR FRA 250 France|GF GUF 254 French Guiana|PF PYF 258 French Polynesia|GA GAB 266 Gabon
GM GMB 270 Gambia|GE GEO 268 Georgia|DE DEU 276 Germany|GH GHA 288 Ghana|GI GIB 292 Gibraltar|GR GRC 300 Greece
GL GRL 304 Greenland|GD GRD 308 Grenada|GP GLP 312 Guadeloupe|GU GUM 316 Guam|GT GTM 320 Guatemala|GG GGY 831 Guernsey
GN GIN 324 Guinea|GW GNB 624 Guinea-Bissau|GY GUY 328 Guyana|HT HTI 332 Haiti|HN HND 340 Honduras|HK HKG 344 Hong Kong
HU HUN 348 Hungary|IS ISL 352 Iceland|IN IND 356 India|ID IDN 360 Indonesia|IR IRN 364 Iran|IQ IRQ 368 Iraq
IE IRL 372 Ireland|IM IMN 833 Isle of Man|IL ISR 376 Israel|IT ITA 380 Italy|JM JAM 388 Jamaica|JP JPN 392 Japan
JE JEY 832 Jersey|JO JOR 400 Jordan|KZ KAZ 398 Kazakhstan|KE KEN 404 Kenya|KI KIR 296 Kiribati
KP PRK 408 Korea, Democratic People's Republic of|KR KOR 410 Korea, Republic of|KW KWT 414 Kuwait
KG KGZ 417 Kyrgyzstan|LA LAO 418 Lao People's Democratic Republic|LV LVA 428 Latvia|LB LBN 422 Lebanon
LS LSO 426 Lesotho|LR LBR 430 Liberia|LY LBY 434 Libya|LI LIE 438 Liechtenstein|LT LTU 440 Lithuania
LU LUX 442 Luxembourg|MO MAC 446 Macao|MG MDG 450 Madagascar|MW MWI 454 Malawi|MY MYS 458 Malaysia|MV MDV 462 Maldives
ML MLI 466 Mali|MT MLT 470 Malta|MH MHL 584 Marshall Islands|MQ MTQ 474 Martinique|MR MRT 478 Mauritania
MU MUS 480 Mauritius|YT MYT 175 Mayotte|MX MEX 484 Mexico|FM FSM 583 Micronesia|MD MDA 498 Moldova|MC MCO 492 Monaco
MN MNG 496 Mongolia|ME MNE 499 Montenegro|MS MSR 500 Montserrat|MA MAR 504 Morocco|MZ MOZ 508 Mozambique
MM MMR 104 Myanmar|NA NAM 516 Namibia|NR NRU 520 Nauru|NP NPL 524 Nepal|NL NLD 528 Netherlands|NC NCL 540 New Caledonia
NZ NZL 554 New Zealand|NI NIC 558 Nicaragua|NE NER 562 Niger|NG NGA 566 Nigeria|NU NIU 570 Niue|NF NFK 574 Norfolk Island
MK MKD 807 North Macedonia|MP MNP 580 Northern Mariana Islands|NO NOR 578 Norway|OM OMN 512 Oman|PK PAK 586 Pakistan
PW PLW 585 Palau|PS PSE 275 Palestine, State of|PA PAN 591 Panama|PG PNG 598 Papua New Guinea|PY PRY 600 Paraguay
PE PER 604 Peru|PH PHL 608 Philippines|PN PCN 612 Pitcairn|PL POL 616 Poland|PT PRT 620 Portugal|PR PRI 630 Puerto Rico
QA QAT 634 Qatar|RE REU 638 Reunion|RO ROU 642 Romania|RU RUS 643 Russian Federation|RW RWA 646 Rwanda
KN KNA 659 Saint Kitts and Nevis|LC LCA 662 Saint Lucia|VC VCT 670 Saint Vincent and the Grenadines|WS WSM 882 Samoa
SM SMR 674 San Marino|ST STP 678 Sao Tome and Principe|SA SAU 682 Saudi Arabia|SN SEN 686 Senegal|RS SRB 688 Serbia
SC SYC 690 Seychelles|SL SLE 694 Sierra Leone|SG SGP 702 Singapore|SK SVK 703 Slovakia|SI SVN 705 Slovenia
SB SLB 090 Solomon Islands|SO SOM 706 Somalia|ZA ZAF 710 South Africa|SS SSD 728 South Sudan|ES ESP 724 Spain
LK LKA 144 Sri Lanka|SD SDN 729 Sudan|SR SUR 740 Suriname|SE SWE 752 Sweden|CH CHE 756 Switzerland
SY SYR 760 Syrian Arab Republic|TW TWN 158 Taiwan|TJ TJK 762 Tajikistan|TZ TZA 834 Tanzania|TH THA 764 Thailand
TL TLS 626 Timor-Leste|TG TGO 768 Togo|TK TKL 772 Tokelau|TO TON 776 Tonga|TT TTO 780 Trinidad and Tobago
TN TUN 788 Tunisia|TR TUR 792 Turkiye|TM TKM 795 Turkmenistan|TC TCA 796 Turks and Caicos Islands|TV TUV 798 Tuvalu
UG UGA 800 Uganda|UA UKR 804 Ukraine|AE ARE 784 United Arab Emirates|GB GBR 826 United Kingdom
US USA 840 United States of America|UY URY 858 Uruguay|UZ UZB 860 Uzbekistan|VU VUT 548 Vanuatu|VE VEN 862 Venezuela
VN VNM 704 Viet Nam|VG VGB 092 Virgin Islands (British)|VI VIR 850 Virgin Islands (U.S.)|WF WLF 876 Wallis and Futuna
EH ESH 732 Western Sahara|YE YEM 887 Yemen|ZM ZMB 894 Zambia|ZW ZWE 716 Zimbabwe"""

def seed_countries():
    rows = []
    for i, item in enumerate(sorted(x.strip() for x in COUNTRIES.replace("\n", "|").split("|") if x.strip())
                             , 1):
        pass
    items = [x.strip() for x in COUNTRIES.replace("\n", "|").split("|") if x.strip()]
    items.sort(key=lambda s: s.split(" ", 3)[3])
    for i, item in enumerate(items, 1):
        c2, c3, num, name = item.split(" ", 3)
        rows.append([i, name, name, c2, c3, num])
    return ins("COUNTRIES", ["COUNTRYID", "NAME", "NAME_EN", "CODE2", "CODE3", "ISOCODE"], rows)

# Security levels: LEVELSTR position n grants right n (1 add, 2 edit, 3 delete, 4 members, 5 clearances,
# 6 leagues, 7 competitions, 8 clubs, 9 teams, 10 voting, 11 fixtures, 12 results, 13 finals, 14 ladders,
# 15 grounds, 16 voting systems, 17 finals systems, 18 grades, 19 competition types, 20 associations,
# 21 sponsors, 22 custom fixtures, 23 regrading, 24 player stats, 25 configuration, 26 reports, 27 archives,
# 28 exception dates, 29 batch processing, 30 zones, 31 tribunal, 32 seasons, 33 sports, 34 security,
# 35 file types, 36 accreditations, 37 disciplines, 38 person types, 39 membership types, 40 venue types,
# 41 upload, 42 export, 43 e-mail, 44 age groups; 45-50 unused)
def levelstr(granted):
    return "".join("T" if i in granted else "F" for i in range(1, 51))

LEVELS = [
    (1, "Administrator", set(range(1, 51))),
    (2, "Competition Manager", {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 26,
                                28, 29, 30, 31, 32, 40, 41, 42, 43}),
    (3, "Registrar", {1, 2, 3, 4, 5, 8, 9, 26, 31, 36, 37, 38, 39, 42, 43, 44}),
    (4, "Results Entry", {2, 10, 12, 14, 24, 26}),
    (5, "Read Only", set(range(4, 45)) - {25, 27, 29, 34}),
]
ADMIN_PASSWORD = "tulivexo"

def seed_core():
    out = []
    out.append("INSERT INTO IDCTRL (DEFAULT_SPORT, RUNSETUPWIZARD, TRIBUNAL_REPORT_TITLE) VALUES (%d, 'T', '%s');\n"
               % (DEFAULT_SPORT, TRIBUNAL_REPORT))
    out.append("INSERT INTO VERSIONIB (BUILT_TO) VALUES (0);\n")
    out.append(ins("LEVELS", ["LEVEL_", "LEVELDESC", "LEVELSTR"], [[l, d, levelstr(g)] for l, d, g in LEVELS]))
    digest = hashlib.sha1(ADMIN_PASSWORD.lower().encode()).hexdigest().upper()
    out.append("/* the first user: \"admin\", built-in password (stored as the older SHA-1\n"
               "   digest; the first sign-in replaces it with a salted hash) */\n")
    out.append(ins("USERS", ["USER_ID", "PASSWORD_", "LEVEL_", "DESCRIPTION"], [["admin", digest, 1, "Administrator"]]))
    out.append(seed_sports())
    out.append(seed_countries())
    return "".join(out)

# --------------------------------------------------------------------------
def layout_rows(visible, hidden):
    """visible: 'field@pos:width' items; hidden: 'field@pos' items. Returns (pos, field, width) x 57."""
    rows = {}
    for item in visible.split():
        f, rest = item.split("@"); p, w = rest.split(":")
        rows[int(p)] = (int(f), int(w))
    for item in hidden.split():
        f, p = item.split("@")
        rows[int(p)] = (int(f), -1)
    assert sorted(rows) == list(range(57)), sorted(set(range(57)) - set(rows))
    assert sorted(f for f, _ in rows.values()) == list(range(57))
    return [(p, rows[p][0], rows[p][1]) for p in range(57)]

L1_VIS = "0@0:64 1@1:74 2@2:40 3@3:107 4@4:82 5@5:136 8@8:25 10@10:67 11@11:34 26@26:91"
L1_HID = " ".join(f"{f}@{f}" for f in range(57) if f not in (0, 1, 2, 3, 4, 5, 8, 10, 11, 26))
L2_VIS = ("0@0:64 2@2:40 5@3:116 4@4:82 6@5:136 10@8:25 3@9:34 11@10:67 12@11:34 13@12:81 17@13:181 18@14:135 "
          "19@15:73 20@16:104 23@18:171 9@26:59 22@52:89 14@54:67 15@55:61 16@56:51")
L2_HID = ("1@1 7@6 8@7 21@17 24@19 " + " ".join(f"{f}@{f - 5}" for f in range(25, 31)) + " " +
          " ".join(f"{f}@{f - 4}" for f in range(31, 56)) + " 56@53")
L3_VIS = ("0@0:64 1@1:74 2@2:40 5@3:116 4@4:82 6@5:136 10@8:25 3@9:34 11@10:67 12@11:34 25@19:45 26@20:70 27@21:47 "
          "28@22:71 29@23:42 30@24:42 31@25:43 9@26:59 33@28:56 34@29:173 35@30:91 36@31:103 37@32:42 38@33:51 "
          "39@34:46 40@35:42 41@36:72 24@37:92 56@53:112")
L3_HID = ("7@6 8@7 13@12 17@13 18@14 19@15 20@16 21@17 23@18 32@27 " +
          " ".join(f"{f}@{f - 4}" for f in range(42, 56)) + " 22@52 14@54 15@55 16@56")

def seed_members_org():
    out = []
    out.append(ins("LAYOUTS", ["LAYOUTID", "NAME", "ISACTIVE", "MAXIMISED", "SCREENTOP", "SCREENLEFT", "SCREENWIDTH",
                               "SCREENHEIGHT"],
                   [[1, "Basic View", True, False, 281, 411, 770, 550],
                    [2, "Contact Details", True, True, -30, -4, 1600, 1127],
                    [3, "Player Details", True, True, -30, 1127, 1600, 1127]]))
    rows = []
    for lid, (v, h) in enumerate([(L1_VIS, L1_HID), (L2_VIS, L2_HID), (L3_VIS, L3_HID)], 1):
        rows += [[lid, p, f, w] for p, f, w in layout_rows(v, h)]
    out.append(ins("LAYOUTDATA", ["LAYOUTID", "FIELDNO", "FIELDPOS", "WIDTH"], rows))
    cur = "(SELECT CURRENT_SEASON_ID FROM IDCTRL)"
    views = [
        [1, 1, "All Members", "", True],
        [2, 1, "Players this Season",
         f"p.Player_ID in (Select ms.Player_ID from MemberSeasons ms where ms.Player='T' and ms.Recstatus=1 and ms.Season_ID={cur})", True],
        [3, 1, "Match Officials this Season",
         f"p.Player_ID in (Select ms.Player_ID from MemberSeasons ms where ms.Umpire='T' and ms.Recstatus=1 and ms.Season_ID={cur})", True],
        [4, 1, "Coaches this Season",
         f"p.Player_ID in (Select ms.Player_ID from MemberSeasons ms where ms.Coach='T' and ms.Recstatus=1 and ms.Season_ID={cur})", True],
        [31, 1, "Financial Members", "p.Is_Active='T'", True],
    ]
    out.append(ins("VIEWS", ["VIEWID", "VIEWTYPE", "NAME", "FILTERTEXT", "ISACTIVE"], views))
    # captions of spare columns: PLAYRAW 0..45, TEAMS 46..90, CLUBS 91..135
    cf = [[0, "PLAYRAW", "NATIONALID", None, False, True, "A"]]
    fid = 0
    member = ([(f"CUSTOM{i}", "A") for i in range(1, 7)] + [(f"CUSTOM{i}", "N") for i in range(7, 11)] +
              [(f"CUSTOM{i}", "D") for i in (11, 12)] + [(f"CUSTOM{i}", "L") for i in (13, 14, 15)] +
              [(f"CUSTOMTF{i}", "A") for i in range(7, 16)] + [(f"CUSTOMNF{i}", "N") for i in range(5, 11)] +
              [(f"CUSTOMDTF{i}", "D") for i in range(3, 6)] + [(f"CUSTOMLUF{i}", "L") for i in range(4, 11)] +
              [(f"CUSTOMBF{i}", "B") for i in range(1, 6)])
    for name, dt in member:
        fid += 1
        cf.append([fid, "PLAYRAW", name, None, False, False, dt])
    org = ([(f"CUSTOMTF{i}", "A") for i in range(1, 16)] + [(f"CUSTOMNF{i}", "N") for i in range(1, 11)] +
           [(f"CUSTOMDTF{i}", "D") for i in range(1, 6)] + [(f"CUSTOMLUF{i}", "L") for i in range(1, 11)] +
           [(f"CUSTOMBF{i}", "B") for i in range(1, 6)])
    for table in ("TEAMS", "CLUBS"):
        for name, dt in org:
            fid += 1
            cf.append([fid, table, name, None, False, False, dt])
    assert fid == 135
    cols = ["FIELDID", "TABLENAME", "FIELDNAME", "CUSTOMNAME", "SHOWFIELD", "LOCKED", "DATATYPE"]
    out.append(ins("CUSTOMFIELDS", cols, cf))
    ncf = [[i, "PLAYRAW", "NAT" + name, None, False, False, dt] for i, (name, dt) in enumerate(member, 1)]
    out.append(ins("NATCUSTOMFIELDS", cols, ncf))
    # placeholders the matches join to, the generic club and the undecided member
    out.append(ins("CLUBS", ["CLUB_ID", "NAME", "ABBREVIATION", "RECSTATUS"], [[-1, "No Club", "NONE", 1]]))
    out.append(ins("TEAMS", ["TEAM_ID", "NAME", "LADDER_NAME", "NICKNAME", "CLUB_ID", "COMP_ID", "RECSTATUS"],
                   [[0, "Undecided", "Undecided", "Undecided", -1, 0, 1]] +
                   [[-i, "Bye", "Bye", "Bye", -1, 0, 1] for i in range(1, 5)]))
    out.append(ins("PLAYRAW", ["PLAYER_ID", "SURNAME", "FIRST_NAME", "CLUB_ID", "PLAYER", "IS_ACTIVE", "UPLOADTOWEB",
                               "RECSTATUS"], [[0, "Undecided", None, -1, False, False, False, 1]]))
    out.append(ins("MEMBERCLUBS", ["MEMBERCLUB_ID", "PLAYER_ID", "CLUB_ID", "RECSTATUS"], [[0, 0, -1, 1]]))
    out.append(ins("LEAGUE", ["ID", "NAME", "ABBREVIATION", "SPORT", "RECSTATUS"], [[1, "Association", "ASSOC", DEFAULT_SPORT, 1]]))
    out.append(ins("GRADES", ["GRADE_ID", "NAME", "SHORT_NAME", "LEVELNO", "RECSTATUS"], []))
    out.append(ins("COMPSTANDARDS", ["STANDARDID", "NAME", "REPRESENTATIONTYPE"],
                   [[1, "Club Competition", 1], [2, "Representative (Countries)", 0]]))
    # seeding systems: seed s goes to its place in the standard bracket order
    seeds, struct = [], []
    sid = 0
    for i, (n, k) in enumerate([(4, 2), (8, 4), (16, 4), (16, 8), (32, 8), (64, 16)], 1):
        seeds.append([i, f"{n} Competitors, {k} Seeds", n, k])
        order = [1, 2]
        while len(order) < n:
            m = len(order) * 2
            order = [y for x in order for y in (x, m + 1 - x)]
        for s in range(1, k + 1):
            sid += 1
            struct.append([sid, i, s, order.index(s) + 1])
    out.append(ins("SEEDINGSYSTEMS", ["ID", "NAME", "NUMCOMPETITORS", "NUMSEEDS"], seeds))
    out.append(ins("SEEDSTRUCT", ["STRUCTID", "ID", "SEEDNO", "DRAWPOS"], struct))
    out.append(ins("VOTESYS", ["ID", "NAME", "NUMBER_OF_VOTES", "METHOD"],
                   [[1, "3-2-1 Votes", 3, "3\r\n2\r\n1"], [2, "5-4-3-2-1 Votes", 5, "5\r\n4\r\n3\r\n2\r\n1"],
                    [3, "Best Player (1 Vote)", 1, "1"]]))
    return "".join(out)

# Cricket results: result types (1 won, 2 lost, 3 draw, 4 lost by forfeit, 5 won by forfeit as the result
# files give them) and templates with the points each type earns.
RESULT_TYPES = [(1, "Won", "W", 3), (2, "Lost", "L", 1), (3, "Drawn", "D", 3), (4, "Lost by Forfeit", "LF", 5),
                (5, "Won by Forfeit", "WF", 4), (6, "Won Outright", "WO", 7), (7, "Lost Outright", "LO", 6),
                (8, "Tie", "T", 8), (9, "Abandoned", "AB", 9), (10, "Won First Innings", "W1", 11),
                (11, "Lost First Innings", "L1", 10), (12, "No Result", "NR", 12)]
RESULT_TEMPLATES = [
    (1, "One Day (Limited Overs)", {1: 6, 2: 0, 3: 3, 4: 0, 5: 6, 6: 6, 7: 0, 8: 3, 9: 3, 10: 6, 11: 0, 12: 3}),
    (2, "Two Day (First Innings)", {1: 6, 2: 0, 3: 3, 4: 0, 5: 6, 6: 10, 7: 0, 8: 4, 9: 2, 10: 6, 11: 0, 12: 2}),
    (3, "Twenty20", {1: 4, 2: 0, 3: 2, 4: 0, 5: 4, 6: 4, 7: 0, 8: 2, 9: 2, 10: 4, 11: 0, 12: 2}),
]
HOWOUT = [("B", "Bowled"), ("C", "Caught"), ("L", "LBW"), ("R", "Run Out"), ("S", "Stumped"), ("D", "Did Not Bat"),
          ("N", "Not Out"), ("X", "Retired"), ("Y", "Retired Not Out"), ("Z", "Retired Hurt"), ("H", "Hit Wicket"),
          ("W", "Caught (Substitute)"), ("O", "Obstructing the Field"), ("A", "Handled the Ball"),
          ("T", "Hit the Ball Twice"), ("K", "Timed Out")]

def seed_results():
    out = [ins("RESULTTYPES", ["RESULT_TYPE_ID", "NAME", "ABBREVIATION", "POINTS", "OTHERTEAM"],
               [[i, n, a, 0, o] for i, n, a, o in RESULT_TYPES])]
    out.append(ins("RESULTTEMPLATES", ["RESULT_ID", "NAME"], [[i, n] for i, n, _ in RESULT_TEMPLATES]))
    rows = []
    for tid, _, pts in RESULT_TEMPLATES:
        for rtid, _, _, other in RESULT_TYPES:
            rows.append([tid, rtid, pts[rtid], other])
    out.append(ins("RESULTCTRL", ["RESULT_ID", "RESULT_TYPE_ID", "POINTS", "OTHERTEAM"], rows))
    out.append(ins("HOWOUT", ["CODE", "NAME"], HOWOUT))
    return "".join(out)

def seed_reports():
    cats = [(1, "Members/Players"), (2, "Clubs"), (3, "Match Officials"), (4, "Competition"), (5, "Fixtures"),
            (6, "Leagues/Associations"), (7, "Clearances"), (16, "Venues"), (17, "Results/Ladders")]
    out = [ins("REPCAT", ["CATEGORY_ID", "NAME", "NAME_EN"], [[i, n, n] for i, n in cats])]
    out.append(ins("APPS", ["APP_ID", "NAME"], [[1, "Word Processor"], [2, "Spreadsheet"], [3, "Text Editor"]]))
    params = [
        (1, "Competition", "Select Comp_ID,Name from Comp where Recstatus=1;2;Comp ID\r\nCompetition", "T", "Comp", "Comp_ID", None),
        (2, "Season", "Select Season_ID,SeasonName from Seasons where Recstatus=1;2;Season ID\r\nSeason", "T", "Seasons", "Season_ID", None),
        (3, "Club", "Select Club_ID,Name from Clubs where Recstatus=1 and Club_ID>0;2;Club ID\r\nClub", "T", "Clubs", "Club_ID", None),
        (4, "Team", "Select Team_ID,Name from Teams where Recstatus=1 and Team_ID>0;2;Team ID\r\nTeam", "T", "Teams", "Team_ID", None),
        (5, "Venue", "Select Ground_ID,Name from Grounds where Recstatus=1;2;Venue ID\r\nVenue", "T", "Grounds", "Ground_ID", None),
        (6, "Match Date", None, "D", "Matches", "Match_Date", None),
        (7, "Round", "Select Distinct RoundNo,RoundNo from Matches where Recstatus=1;1;Round\r\nRound", "T", "Matches", "RoundNo", None),
        (8, "Member Status", "Financial;Unfinancial", "C", "Playraw", "Is_Active", "B"),
        (9, "Grade", "Select Grade_ID,Name from Grades where Recstatus=1;2;Grade ID\r\nGrade", "T", "Grades", "Grade_ID", None),
        (10, "Date of Birth", None, "D", "Playraw", "Date_of_Birth", None),
    ]
    out.append(ins("REPORTPARAMS", ["PARAMID", "DISPLAYNAME", "DISPLAYNAME_EN", "SELECTION_TYPE", "SELECTION_TYPE_EN",
                                    "DISPLAYTYPE", "TABLENAME", "FIELDNAME", "DATATYPE"],
                   [[i, n, n, s, s, d, t, f, dt] for i, n, s, d, t, f, dt in params]))
    return "".join(out)

# --------------------------------------------------------------------------
# Ladder fields: (id, LADDERS2 column, caption, decimals, description); calculated fields carry a
# formula over LADDERS2 written into CALCn.
LADDER_FIELDS = [
    (1, "PLAYED", "P", 0, "Games played"), (2, "WON", "W", 0, "Games won"), (3, "LOST", "L", 0, "Games lost"),
    (4, "DRAWN", "D", 0, "Games drawn"), (5, "BYES", "B", 0, "Byes"), (6, "FORFEITS", "FF", 0, "Forfeits"),
    (7, "FORFEITWINS", "FW", 0, "Wins by forfeit"), (8, "WASHOUTS", "WO", 0, "Washouts"),
    (9, "FOR_", "For", 0, "Score for"), (10, "AGAINST", "Agst", 0, "Score against"),
    (11, "PERCENTAGE", "%", 2, "Score for x 100 / score against"), (12, "POINTS", "Pts", 0, "Ladder points"),
    (13, "BONUSPOINTS", "BP", 0, "Bonus points"), (14, "PENALTYPOINTS", "Pen", 0, "Penalty points"),
    (15, "FOR2", "WktsF", 0, "Wickets lost"), (16, "AGAINST2", "WktsA", 0, "Wickets lost by opponents"),
    (17, "INNINGSFOR", "InnF", 1, "Innings (overs) for"), (18, "INNINGSAGST", "InnA", 1, "Innings (overs) against"),
    (19, "SETSFORBOWLS", "SetsF", 0, "Sets won"), (20, "SETSAGSTBOWLS", "SetsA", 0, "Sets lost"),
    (21, "HOMEWINS", "HW", 0, "Home wins"), (22, "HOMELOSSES", "HL", 0, "Home losses"),
    (23, "WDLRECORD", "Form", 0, "Results in order (W, L, D, B)"), (24, "AWAYWINS", "AW", 0, "Away wins"),
    (25, "LAST5", "Last 5", 0, "Last five results"), (26, "AWAYLOSSES", "AL", 0, "Away losses"),
    (27, "STREAK", "Strk", 0, "Current streak (+ wins, - losses)"), (28, "LAST5WINS", "L5W", 0, "Wins in the last five"),
    (29, "LAST5DRAWS", "L5D", 0, "Draws in the last five"), (30, "LAST5LOSSES", "L5L", 0, "Losses in the last five"),
    (31, "POSN", "Pos", 0, "Position"), (32, "GROUPPOSITION", "GPos", 0, "Position in the pool"),
]
CALC_FIELDS = [
    (40, "CALC1", "Diff", 0, "FOR_-AGAINST", "{LADDERS2.FOR_}-{LADDERS2.AGAINST}", "Score difference"),
    (41, "CALC2", "Win%", 1, "100*Cast(WON as Double Precision)/NullIf(PLAYED-BYES,0)",
     "100*{LADDERS2.WON}/({LADDERS2.PLAYED}-{LADDERS2.BYES})", "Winning percentage"),
    (42, "CALC3", "Quot", 3, "(Cast(FOR_ as Double Precision)/NullIf(FOR2,0))/NullIf(Cast(AGAINST as Double Precision)/NullIf(AGAINST2,0),0)",
     "({LADDERS2.FOR_}/{LADDERS2.FOR2})/({LADDERS2.AGAINST}/{LADDERS2.AGAINST2})", "Runs per wicket for / against"),
    (43, "CALC4", "SetR", 3, "Cast(SETSFORBOWLS as Double Precision)/NullIf(SETSAGSTBOWLS,0)",
     "{LADDERS2.SETSFORBOWLS}/{LADDERS2.SETSAGSTBOWLS}", "Sets won / sets lost"),
    (44, "CALC5", "PtsR", 3, "Cast(FOR_ as Double Precision)/NullIf(AGAINST,0)",
     "{LADDERS2.FOR_}/{LADDERS2.AGAINST}", "Score for / score against"),
    (45, "CALC6", "AvgF", 1, "Cast(FOR_ as Double Precision)/NullIf(PLAYED-BYES,0)",
     "{LADDERS2.FOR_}/({LADDERS2.PLAYED}-{LADDERS2.BYES})", "Average score for"),
]
# ladder templates: id -> (description, abbreviation, [(field, caption override or None)], [(sort field, 'D'/'A')], sports)
LADDER_TYPES = {
    1: ("Percentage Ladder", "PCT", [1, 2, 3, 4, 5, 9, 10, 11, 12], [(12, "D"), (11, "D")], [1, 5]),
    2: ("Standard Ladder", "STD", [1, 2, 3, 4, 5, 9, 10, 11, 12], [(12, "D"), (11, "D"), (9, "D")], [0, 1, 5]),
    3: ("Goal Difference Ladder", "GD", [1, 2, 4, 3, 5, 9, 10, 40, 12], [(12, "D"), (40, "D"), (9, "D")],
        [10, 14, 18, 19, 20, 22]),
    4: ("Points Difference Ladder", "PD", [1, 2, 4, 3, 5, 9, 10, 40, 13, 12], [(12, "D"), (40, "D"), (9, "D")],
        [8, 9, 12]),
    5: ("Cricket Ladder", "CRK", [1, 2, 3, 4, 5, 13, 14, 42, 12], [(12, "D"), (42, "D")], [7]),
    6: ("Lawn Bowls Ladder", "BWL", [1, 2, 3, 4, 5, 9, 10, 40, 19, 12], [(12, "D"), (40, "D"), (9, "D")], [3]),
    7: ("Win Percentage Ladder", "WPCT", [1, 2, 3, 5, 41, 9, 10, 11, 12], [(12, "D"), (41, "D"), (11, "D")], [2, 4, 6]),
    8: ("Sets Ladder", "SET", [1, 2, 3, 19, 20, 43, 9, 10, 44, 12], [(12, "D"), (43, "D"), (44, "D")],
        [11, 13, 15, 16, 17, 21]),
}
KBI_LADDER = {1: "played", 2: "won", 3: "lost", 4: "drawn", 5: "byes", 6: "forfeits", 9: "scoreFor",
              10: "scoreAgainst", 11: "percentage", 12: "competitionPoints", 27: "streak", 31: "position",
              40: "scoreDifference", 41: "winPercentage"}

def seed_ladders():
    out = []
    rows = [[i, c, c, d, d, False, None, None, None, dp, True, desc, desc] for i, c, d, dp, desc in LADDER_FIELDS]
    rows += [[i, c, c, d, d, True, c, f, cf, dp, True, desc, desc] for i, c, d, dp, f, cf, desc in CALC_FIELDS]
    out.append(ins("LADDERFIELDS", ["FIELD_ID", "NAME", "NAME_EN", "DISPLAY_NAME", "DISPLAY_NAME_EN", "CALCULATED",
                                    "CALCFIELDNAME", "FORMULA", "CRYSTALFORMULA", "DECPTS", "ISACTIVE", "FIELDDESC",
                                    "FIELDDESC_EN"], rows))
    fields = {r[0]: r for r in rows}
    types, struct, sports, setup = [], [], [], []
    for lid, (desc, ab, flds, sort, sp) in LADDER_TYPES.items():
        types.append([lid, desc, desc, ab, True, "CustomLadderLdsc_O.rpt"])
        sortpos = {f: (i, d) for i, (f, d) in enumerate(sort, 1)}
        row = [lid, len(flds)]
        fl, ds, dp = [], [], []
        for order, f in enumerate(flds, 1):
            fr = fields[f]
            so, sd = sortpos.get(f, (0, "D"))
            struct.append([lid, f, order, f in sortpos, so, sd, fr[3], fr[3], fr[9]])
            fl.append(fr[6] if fr[5] else fr[1]); ds.append(fr[3]); dp.append(fr[9])
        fl += [None] * (20 - len(fl)); ds += [None] * (20 - len(ds)); dp += [None] * (20 - len(dp))
        setup.append(row + fl + ds + dp)
        sports += [[lid, s] for s in sp]
    out.append(ins("LADDERTYPES", ["LADDER_ID", "DESCRIPTION", "DESCRIPTION_EN", "ABBREVIATION", "LOCKED", "REPORT_NAME"], types))
    out.append(ins("LADDERSTRUCT", ["LADDER_ID", "FIELD_ID", "FIELD_ORDER", "SORT_FIELD", "SORT_ORDER", "SORT_DIRECTION",
                                    "DISPLAY", "DISPLAY_EN", "DECPTS"], struct))
    out.append(ins("LADDERSPORTS", ["LADDERID", "SPORTID"], sports))
    out.append(ins("LADDERSETUP", ["LADDER_ID", "NUMFIELDS"] + [f"FLD{i}" for i in range(1, 21)] +
                   [f"DSP{i}" for i in range(1, 21)] + [f"DP{i}" for i in range(1, 21)], setup))
    out.append(ins("KBILADDERFIELDS", ["LADDERID", "KBIFIELDNAME"], sorted(KBI_LADDER.items())))
    return "".join(out)

# --------------------------------------------------------------------------
# Player-match templates: one line per game, "<game no> <home players>v<away players>".
PLAYER_MATCH = [
    ("Singles (1 Game)", 1, ["1 1v1"]),
    ("Two Singles and a Doubles", 2, ["1 1v1", "2 2v2", "3 1,2v1,2"]),
    ("Team of Three (9 Singles, 1 Doubles)", 3,
     ["1 1v1", "2 2v2", "3 3v3", "4 1v2", "5 2v3", "6 3v1", "7 1v3", "8 2v1", "9 3v2", "10 1,2v1,2"]),
    ("Team of Four (4 Singles, 2 Doubles)", 4, ["1 1v1", "2 2v2", "3 3v3", "4 4v4", "5 1,2v1,2", "6 3,4v3,4"]),
]

def seed_fixtures():
    # Round robins (ids 1-23), knockouts (24-27) and finals systems (28-31, 36-38) come from
    # 56_seed_fixtures.sql, which the program's own pattern generator writes; only the
    # player-match templates (32-35) are seeded here.
    rows, fid = [], 31
    for name, n, games in PLAYER_MATCH:
        fid += 1
        rows.append([fid, name, name, n, 3, len(games), 0, "\r\n".join(games)])
    return ins("FIXTURES", ["FIXTUREID", "NAME", "NAME_EN", "COMPETITORNUMBER", "COMPSTYLE", "ROUNDINC", "BYES",
                            "METHOD"], rows)

# --------------------------------------------------------------------------
# Synchronisation: uploader profiles, upload items, membership sync areas and fields, warehouse areas.
SERVICE = "Kestrelby"

def seed_sync():
    out = []
    prof_cols = ["PROFILEID", "DESCRIPTION", "DESCRIPTION_EN", "UPLOADERTYPE", "ISACTIVE", "MESSAGESUBJECT",
                 "ATTACHFILENAME", "SERVERTYPE", "DEFAULT_SPORT", "SCORES", "PLAYERS", "PROMPTS", "REBUILDSTATS",
                 "REBUILDSTATSOPTION", "REBUILDLADDEROPTION", "IMPORTLOCKED"]
    out.append(ins("KBYUPLOADERPROFILES", prof_cols, [
        [1, "Competition Uploader", "Competition Uploader", 0, False, f"Competition Data for {SERVICE}", "webdata.txt",
         "S", DEFAULT_SPORT, None, None, None, None, None, None, None],
        [2, "Membership Synchronisation", "Membership Synchronisation", 1, False, f"Membership Data for {SERVICE}",
         "memberSync.txt", "S", DEFAULT_SPORT, None, None, None, None, None, None, None],
        [3, "Online Results", "Online Results", 2, False, f"Data for {SERVICE}", "membersync.txt", "S", DEFAULT_SPORT,
         True, True, True, True, 0, 0, True]]))
    # upload items of profile 1: per-sport statistics items and all-sport items (SPORTID -1)
    items = []
    per_sport = {11: "PlayerStats", 15: "TeamStats", 16: "RoundStats", 17: "SeasonStats"}
    common = {2: ("Clubs", "Select Club_ID,Name,Abbreviation,Phone,Internet from Clubs where Recstatus=1 and Club_ID>0"),
              3: ("Teams", "Select Team_ID,Name,Club_ID,Comp_ID from Teams where Recstatus=1 and Team_ID>0"),
              4: ("Venues", "Select Ground_ID,ParentID,Name,VenueName,Address1,Suburb,State,PostCode from Grounds where Recstatus=1"),
              5: ("Competitions", "Select Comp_ID,Name,Sport_ID,Season_ID_New,Start_Date from Comp where Recstatus=1 and UploadToWeb='T'"),
              8: ("Fixtures", None), 10: ("Results", None), 12: ("Ladders", None), 14: ("RoundNames", None),
              43: ("MatchOfficials", None), 61: ("Lineups", None)}
    for cid, (rpt, sql) in common.items():
        items.append([1, cid, -1, "L", True, rpt, "S" if sql else "R", sql])
    for sport in SPORT_IDS:
        for cid, rpt in per_sport.items():
            items.append([1, cid, sport, "C", True, f"{rpt}{sport}", "R", None])
    out.append(ins("KBYUPLOADER", ["PROFILEID", "CODEID", "SPORTID", "UPLOADERTYPE", "IS_ACTIVE", "RPTNAME",
                                   "COMPONENTTYPE", "SQLTEXT"], items))
    out.append(ins("KBYUPLOADERMEMB", ["PROFILEID", "UPLOADFIELDS", "UPLOADFIELDRIGHTS"], [[2, "T" * 100, "F" * 100]]))
    # membership synchronisation areas (profile 2)
    areas = [  # id, name, table, alias, key, generator, key field, fields [(desc, column, lookup formula)]
        (1, "Members", "Playraw", "p", "Player_ID", "GEN_PLAYER_ID", "Player_ID=:ID",
         [("Surname", "Surname", None), ("FirstName", "First_Name", None), ("MiddleName", "MiddleName", None),
          ("Title", "Title", None), ("Gender", "Sex", None), ("DateOfBirth", "Date_of_Birth", None),
          ("Address1", "Address_1", None), ("Address2", "Address_2", None), ("Suburb", "Suburb", None),
          ("State", "State", None), ("PostCode", "PostCode", None), ("Country", "Country", None),
          ("Phone", "Telephone", None), ("Mobile", "Mobile", None), ("Email", "Internet", None),
          ("NationalID", "NationalID", None), ("FederationNo", "ExtraID1", None),
          ("Club", "Club_ID", "Select Club_ID from Clubs where OnlineID=:VALUE"), ("Active", "Is_Active", None),
          ("RecStatus", "RecStatus", None)]),
        (2, "Clubs", "Clubs", "c", "Club_ID", "GEN_CLUB_ID", "Club_ID=:ID",
         [("Name", "Name", None), ("Abbreviation", "Abbreviation", None), ("Phone", "Phone", None),
          ("Email", "Internet", None), ("RecStatus", "RecStatus", None)]),
        (3, "Teams", "Teams", "t", "Team_ID", "GEN_TEAM_ID", "Team_ID=:ID",
         [("Name", "Name", None), ("Club", "Club_ID", "Select Club_ID from Clubs where OnlineID=:VALUE"),
          ("Gender", "Sex", None), ("RecStatus", "RecStatus", None)]),
        (4, "UmpireDetails", "UmpireDetails", "u", "", None, "UmpireID=:ID",
         [("Member", "UmpireID", "Select Player_ID from Playraw where OnlineID=:VALUE"), ("Active", "Umpire_Active", None)]),
        (5, "CoachDetails", "CoachDetails", "cd", "", None, "Player_ID=:ID",
         [("Member", "Player_ID", "Select Player_ID from Playraw where OnlineID=:VALUE"), ("Active", "Coach_Active", None),
          ("RegNo", "Coach_RegNo", None)]),
        (6, "PlayerDetails", "PlayerDetails", "pd", "", None, "Player_ID=:ID",
         [("Member", "Player_ID", "Select Player_ID from Playraw where OnlineID=:VALUE"), ("Active", "Player_Active", None)]),
        (7, "MemberClubs", "MemberClubs", "mc", "MemberClub_ID", "GEN_MEMBERCLUB_ID", "MemberClub_ID=:ID",
         [("Member", "Player_ID", "Select Player_ID from Playraw where OnlineID=:VALUE"),
          ("Club", "Club_ID", "Select Club_ID from Clubs where OnlineID=:VALUE"), ("RecStatus", "RecStatus", None)]),
        (8, "Permits", "Permits", "pm", "PermitID", "GEN_PERMITS_ID", "PermitID=:ID",
         [("Member", "PlayerID", "Select Player_ID from Playraw where OnlineID=:VALUE"),
          ("Club", "ClubID", "Select Club_ID from Clubs where OnlineID=:VALUE"), ("StartDate", "StartDate", None),
          ("EndDate", "EndDate", None)]),
        (9, "Officials", "Officials", "o", "OfficialID", "GEN_OFFICIALS_ID", "OfficialID=:ID",
         [("Member", "PlayerID", "Select Player_ID from Playraw where OnlineID=:VALUE"), ("EntityType", "EntityType", None),
          ("Position", "TypeID", "Select UniqueID from Codes where OnlineID=:VALUE"), ("Active", "IsActive", None)]),
        (10, "Grades", "Grades", "g", "Grade_ID", "GEN_GRADE_ID", "Grade_ID=:ID", [("Name", "Name", None)]),
        (11, "Competitions", "Comp", "c", "Comp_ID", "GEN_COMP_ID", "Comp_ID=:ID",
         [("Name", "Name", None), ("Sport", "Sport_ID", None),
          ("Season", "Season_ID_New", "Select Season_ID from Seasons where OnlineID=:VALUE")]),
        (12, "Accreditations", "Accreditations", "a", "AccreditationID", "GEN_ACCREDITATION_ID", "AccreditationID=:ID",
         [("Member", "PlayerID", "Select Player_ID from Playraw where OnlineID=:VALUE"),
          ("Type", "TypeID", "Select UniqueID from Codes where OnlineID=:VALUE"), ("StartDate", "StartDate", None),
          ("EndDate", "EndDate", None)]),
        (13, "Venues", "Grounds", "g", "Ground_ID", "GEN_GROUND_ID", "Ground_ID=:ID",
         [("Name", "Name", None), ("Address1", "Address1", None), ("Suburb", "Suburb", None)]),
        (14, "Codes", "Codes", "c", "UniqueID", "GEN_UNIQUEID", "UniqueID=:ID",
         [("CodeType", "CodeType", None), ("Name", "Name", None), ("Abbrev", "Abbrev", None)]),
        (15, "CustomFields", "CustomFields", "cf", "", None, "FieldID=:ID", [("CustomName", "CustomName", None)]),
        (16, "Competitors", "Competitors", "cp", "", None, "CompID=:ID1 and CompetitorID=:ID2 and GroupNo=:ID3",
         [("Competition", "CompID", "Select Comp_ID from Comp where OnlineID=:VALUE"),
          ("Team", "CompetitorID", "Select Team_ID from Teams where OnlineID=:VALUE"), ("Pool", "GroupNo", None)]),
        (17, "Registrations", "RegPlay", "r", "Regplay_ID", "GEN_REGPLAY_ID", "Regplay_ID=:ID",
         [("Member", "Player_ID", "Select Player_ID from Playraw where OnlineID=:VALUE"),
          ("Team", "Team_ID", "Select Team_ID from Teams where OnlineID=:VALUE"), ("PlayNo", "PlayNo", None)]),
        (18, "NationalCustomFields", "NatCustomFields", "nf", "", None, "FieldID=:ID", [("CustomName", "CustomName", None)]),
        (19, "MemberFinancials", "Playraw", "p", "", None, "Player_ID=:ID",
         [("MemberType", "MemberTypeID", "Select MemberTypeID from MemberType where OnlineID=:VALUE"),
          ("Paid", "Paid", None), ("DueDate", "Due_Date", None)]),
        (20, "MembershipTypes", "MemberType", "mt", "MemberTypeID", "GEN_MEMBERTYPE_ID", "MemberTypeID=:ID",
         [("Description", "Description", None), ("Fee", "Fee", None)]),
        (21, "Tags", "Tags", "tg", "Tag_ID", "GEN_TAGS_ID", "Tag_ID=:ID",
         [("Member", "EntityID", "Select Player_ID from Playraw where OnlineID=:VALUE"),
          ("Tag", "TagID", "Select UniqueID from Codes where OnlineID=:VALUE")]),
        (22, "Clearances", "Clearanc", "cl", "ID", "GEN_CLEARANCES_ID", "ID=:ID",
         [("Member", "Player_ID", "Select Player_ID from Playraw where OnlineID=:VALUE"), ("Status", "CStatus", None)]),
        (23, "Tribunal", "Tribunal", "tr", "Tribunal_ID", "GEN_TRIBUNAL_ID", "Tribunal_ID=:ID",
         [("Member", "Player_ID", "Select Player_ID from Playraw where OnlineID=:VALUE"), ("Offence", "Offence", None)]),
        (25, "Seasons", "Seasons", "s", "Season_ID", "GEN_SEASONS_ID", "Season_ID=:ID", [("Name", "SeasonName", None)]),
        (26, "AgeGroups", "AgeGroups", "ag", "AgeGroup_ID", "GEN_AGE_GROUPS_ID", "AgeGroup_ID=:ID",
         [("Name", "Name", None), ("DOBStart", "DOBStart", None), ("DOBEnd", "DOBEnd", None)]),
        (27, "MemberSeasons", "MemberSeasons", "ms", "MemberSeason_ID", "GEN_MEMBERSEASONS_ID", "MemberSeason_ID=:ID",
         [("Member", "Player_ID", "Select Player_ID from Playraw where OnlineID=:VALUE"),
          ("Season", "Season_ID", "Select Season_ID from Seasons where OnlineID=:VALUE"), ("Player", "Player", None)]),
    ]
    sd, sf = [], []
    sd.append([2, 0, "Changes", 0, None, None, None, None, None, None, None])
    for order, (aid, name, table, alias, key, gen, keyfield, fields) in enumerate(areas, 1):
        sd.append([2, aid, name, order, table, alias, f"where {alias}.LastUpdated>:LUD", key or None,
                   f"{alias}.OnlineID", gen, keyfield])
        for fid, (desc, col, lookup) in enumerate(fields, 1):
            sf.append([2, aid, fid, desc, col, True, lookup is not None, None, lookup])
    for aid, name in ((100, "NatConfigDefCodes"), (101, "NatConfigCompulsory"), (102, "NatConfig")):
        sd.append([2, aid, name, aid, None, None, None, None, None, None, None])
    out.append(ins("SYNCDATA", ["PROFILEID", "AREAID", "AREANAME", "PROCESSORDER", "TBLNAME", "TABLEALIAS",
                                "WHEREPART", "PRIMARYKEY", "EXTRAFIELDS", "GENERATORNAME", "KEYFIELD"], sd))
    out.append(ins("SYNCFIELDS", ["PROFILEID", "AREAID", "FIELDID", "FLDDESC", "FLDNAME", "ISACTIVE", "ISLOOKUP",
                                  "UPLOADFORMULA", "DOWNLOADFORMULA"], sf))
    # data warehouse areas (basketball)
    wh = [
        (2, "Venues", "Ground_ID", "Grounds g", "venues/{venueId}", "leagues/{leagueId}/venues", "venues/{venueId}",
         [("externalId", "g.Ground_ID"), ("venueName", "Coalesce(g.VenueName,g.Name) as VenueName"),
          ("venueNameShort", "g.Abbreviation"), ("address", "g.Address1"), ("suburb", "g.Suburb"),
          ("state", "g.State"), ("postalCode", "g.PostCode")]),
        (3, "Clubs", "Club_ID", "Clubs c", "clubs/{clubId}", "leagues/{leagueId}/clubs", "clubs/{clubId}",
         [("externalId", "c.Club_ID"), ("clubName", "c.Name"), ("clubNameShort", "c.Abbreviation"),
          ("email", "c.Internet"), ("phone", "c.Phone")]),
        (4, "Teams", "Team_ID", "Teams t", "teams/{teamId}", "leagues/{leagueId}/teams", "teams/{teamId}",
         [("externalId", "t.Team_ID"), ("teamName", "t.Name"), ("teamNameShort", "t.NickName"), ("teamCode", "t.TeamCode")]),
        (5, "Members", "Player_ID", "Playraw p", "persons/{personId}", "leagues/{leagueId}/persons", "persons/{personId}",
         [("externalId", "p.Player_ID"), ("firstName", "p.First_Name"), ("familyName", "p.Surname"),
          ("gender", "Upper(Substring(Coalesce(p.Sex,'M') from 1 for 1)) as Gender"), ("dob", "p.Date_of_Birth")]),
        (6, "Competitions", "Comp_ID", "Comp c", "competitions/{competitionId}", "leagues/{leagueId}/competitions",
         "competitions/{competitionId}",
         [("externalId", "c.Comp_ID"), ("competitionName", "c.Name"), ("competitionNameShort", "c.Abbreviation"),
          ("startDate", "c.Start_Date")]),
        (7, "Statistics Configuration", "CompID,CodeType", "ActiveStats a", "competitions/{competitionId}/statistics",
         "competitions/{competitionId}/statistics", "competitions/{competitionId}/statistics",
         [("statistic", "a.CodeID"), ("displayOrder", "a.DisplayOrder")]),
        (8, "Pools", "CompID,GroupNo", "CompGroups cg", "competitions/{competitionId}/pools/{poolNumber}",
         "competitions/{competitionId}/pools", "competitions/{competitionId}/pools/{poolNumber}",
         [("poolNumber", "cg.GroupNo"), ("poolName", "cg.GroupName"),
          ("competitionId", "(Select KBIDWHID from KBIDWHLookup where AreaID=6 and ID1=cg.CompID) as CompetitionId")]),
        (9, "Competitors", "CompID,CompetitorID", "Competitors cp", "competitions/{competitionId}/teams/{competitorId}",
         "competitions/{competitionId}/teams", "competitions/{competitionId}/teams/{competitorId}",
         [("poolNumber", "cp.GroupNo"), ("seed", "cp.SeedNo")]),
        # the record of each team entered in a competition, sent competition by competition
        (10, "Competition Records", "cp.CompID,cp.CompetitorID", "Competitors cp", "competitions/{competitionId}/records",
         "competitions/{competitionId}/records", "competitions/{competitionId}/records",
         [("competitionId", "(Select KBIDWHID from KBIDWHLookup where AreaID=6 and ID1=cp.CompID) as CompetitionId"),
          ("competitorId", "(Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=cp.CompetitorID) as CompetitorId"),
          ("teamId", "(Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=cp.CompetitorID) as TeamId"),
          ("competitorType", "'TEAM' as CompetitorType"), ("poolNumber", "cp.GroupNo"), ("seed", "cp.SeedNo")]),
        (11, "Matches", "Match_ID,Comp_ID", "Matches m", "matches/{matchId}", "competitions/{competitionId}/matches",
         "matches/{matchId}",
         [("externalId", "m.Match_ID"), ("matchNumber", "m.Match_Number"), ("roundNumber", "m.RoundNo"),
          ("poolNumber", "m.GroupNo"), ("matchTime", "m.Match_Date||' '||Coalesce(m.Match_Time,'00:00:00') as MatchTime"),
          ("matchStatus", "IIF(m.Played='T','COMPLETE','SCHEDULED') as MatchStatus")]),
        (12, "Match Officials", "MatchID,UmpireID", "MatchUmpires mu", "matches/{matchId}/staff/{staffType}/persons/{personId}",
         "leagues/{leagueId}/matchstaff", "matches/{matchId}/staff/{staffType}/persons/{personId}",
         [("staffType", "'UMPIRE' as OfficialType"), ("matchId", "(Select KBIDWHID from KBIDWHLookup where AreaID=11 and ID1=mu.MatchID) as MatchId"),
          ("personId", "(Select KBIDWHID from KBIDWHLookup where AreaID=5 and ID1=mu.UmpireID) as PersonId")]),
        (13, "Team Staff", "MatchID", "GameOfficials go", "matches/{matchId}/teamstaff", "leagues/{leagueId}/teamstaff",
         "matches/{matchId}/teamstaff", [("role", "go.OfficialPosn"), ("matchId", "(Select KBIDWHID from KBIDWHLookup where AreaID=11 and ID1=go.MatchID) as MatchId"),
          ("personId", "(Select KBIDWHID from KBIDWHLookup where AreaID=5 and ID1=go.PlayerID) as PersonId"), ("teamId", "(Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=go.TeamID) as TeamId")]),
        (14, "Match Actions", "MatchID,ActionNo", "MatchActions ma", "matches/{matchId}/actions/{actionNumber}",
         "matches/{matchId}/actions", "matches/{matchId}/actions/{actionNumber}",
         [("actionNumber", "ma.ActionNo"), ("periodNumber", "ma.PeriodNo"), ("clock", "ma.PeriodTime as Clock"),
          ("actionType", "ma.ActionType"), ("subType", "ma.SubType"), ("x", "ma.XPos as XPos"), ("y", "ma.YPos as YPos"),
          ("success", "ma.Success"), ("matchId", "(Select KBIDWHID from KBIDWHLookup where AreaID=11 and ID1=ma.MatchID) as MatchId")]),
        (15, "Team Statistics", "MatchID,TeamID,PeriodNo", "TeamStat ts",
         "statistics/teammatch/matches/{matchId}/teams/{teamId}/periods/{periodType}/{periodNumber}",
         "leagues/{leagueId}/statistics/teammatch",
         "statistics/teammatch/matches/{matchId}/teams/{teamId}/periods/{periodType}/{periodNumber}",
         [("periodNumber", "ts.PeriodNo"), ("sPoints", "ts.Stat21"), ("matchId", "(Select KBIDWHID from KBIDWHLookup where AreaID=11 and ID1=ts.MatchID) as MatchId"),
          ("teamId", "(Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=ts.TeamID) as TeamId")]),
        (16, "Person Statistics", "MatchID,TeamID,PlayerID", "GamePlayers gp",
         "statistics/personmatch/matches/{matchId}/teams/{teamId}/persons/{personId}/periods/{periodType}/{periodNumber}",
         "leagues/{leagueId}/statistics/personmatch",
         "statistics/personmatch/matches/{matchId}/teams/{teamId}/persons/{personId}/periods/{periodType}/{periodNumber}",
         [("shirtNumber", "gp.PlayNo"), ("isStarter", "gp.Started"), ("sPoints", "gp.Stat21"),
          ("sMinutes", "gp.Stat20"), ("matchId", "(Select KBIDWHID from KBIDWHLookup where AreaID=11 and ID1=gp.MatchID) as MatchId"),
          ("teamId", "(Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=gp.TeamID) as TeamId"), ("personId", "(Select KBIDWHID from KBIDWHLookup where AreaID=5 and ID1=gp.PlayerID) as PersonId")]),
        (17, "Person Period Statistics", "MatchID,TeamID,PlayerID,PeriodNo", "GamePeriodPlayers gpp",
         "statistics/personmatch/matches/{matchId}/teams/{teamId}/persons/{personId}/periods/{periodType}/{periodNumber}",
         "leagues/{leagueId}/statistics/personmatch",
         "statistics/personmatch/matches/{matchId}/teams/{teamId}/persons/{personId}/periods/{periodType}/{periodNumber}",
         [("periodNumber", "gpp.PeriodNo"), ("sPoints", "gpp.Stat21"), ("matchId", "(Select KBIDWHID from KBIDWHLookup where AreaID=11 and ID1=gpp.MatchID) as MatchId"),
          ("teamId", "(Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=gpp.TeamID) as TeamId"), ("personId", "(Select KBIDWHID from KBIDWHLookup where AreaID=5 and ID1=gpp.PlayerID) as PersonId")]),
        (18, "Competition Persons", "Comp_ID,Player_ID", "RegPlay r", "competitions/{competitionId}/persons/{personId}",
         "leagues/{leagueId}/competitionpersons", "competitions/{competitionId}/persons/{personId}",
         [("shirtNumber", "r.PlayNo"), ("competitionId", "(Select KBIDWHID from KBIDWHLookup where AreaID=6 and ID1=r.Comp_ID) as CompetitionId"),
          ("personId", "(Select KBIDWHID from KBIDWHLookup where AreaID=5 and ID1=r.Player_ID) as PersonId"), ("playerTeamId", "(Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=r.Team_ID) as PlayerTeamId")]),
        (19, "Competition Records by Id", "Comp_ID", "Comp c", "competitions/{competitionId}/records",
         "competitions/{competitionId}/records", "competitions/{competitionId}/records", [("externalId", "c.Comp_ID")]),
        (20, "Member Photos", "Player_ID", "PlayerPhoto pp", None, None, None, []),
        (21, "Association Logo", "ID", "IDCtrl i", None, None, None, []),
        (22, "Club Logos", "Club_ID", "ClubPhoto cp", None, None, None, []),
        (23, "Setup", "ID", "League l", None, "leagues/{leagueId}/setup", None, [("leagueName", "l.Name")]),
        (24, "Team Logos", "Team_ID", "TeamPhoto tp", None, None, None, []),
    ]
    wa, wf = [], []
    for aid, name, keys, table, put, post, delete, fields in wh:
        wa.append([aid, 6, name, keys, table, put, post, delete])
        for order, (k, expr) in enumerate(fields, 1):
            wf.append([aid, 6, order, k, expr])
    out.append(ins("KBIDWAREAS", ["AREAID", "SPORTID", "NAME", "KEYFIELDS", "PYCTABLE", "PUTSTR", "POSTSTR",
                                  "DELETESTR"], wa))
    out.append(ins("KBIDWFIELDS", ["AREAID", "SPORTID", "FIELDORDER", "KBIFIELDNAME", "PYCFIELDNAME"], wf))
    # spreadsheet import columns: 1 members, 2 fixtures, 4 postal codes
    club_lookup = "Select Club_ID from Clubs where Upper(Name)=Upper(?)"
    club_insert = "Insert into Clubs (Club_ID,Name,Recstatus) Values (Next Value for Gen_Club_ID,?,1)"
    members = [("First_Name", "First Name"), ("MiddleName", "Middle Name"), ("Surname", "Surname"),
               ("Title", "Title"), ("Sex", "Gender"), ("PreferredName", "Preferred Name"),
               ("Date_of_Birth", "Date of Birth"), ("Address_1", "Address 1"), ("Address_2", "Address 2"),
               ("Suburb", "Suburb"), ("State", "State"), ("PostCode", "Post Code"), ("Country", "Country"),
               ("Telephone", "Phone"), ("Work_Phone", "Work Phone"), ("Mobile", "Mobile"), ("Internet", "Email"),
               ("CLUB_ID", "Club"), ("Alternate_ID", "Alternate ID"), ("ExtraID1", "Federation No"),
               ("NationalID", "National ID"), ("Is_Active", "Financial"), ("First_Registered", "First Registered"),
               ("Notes", "Notes")]
    imp = []
    for i, (col, cap) in enumerate(members, 1):
        imp.append([1, i, col, cap, cap, club_lookup if col == "CLUB_ID" else None,
                    club_insert if col == "CLUB_ID" else None, None])
    fixtures = [("CompName", "Competition"), ("RoundNo", "Round"), ("MatchNumber", "Match Number"),
                ("Team1Name", "Team 1"), ("Team2Name", "Team 2"), ("Venue", "Venue"), ("MatchDate", "Match Date"),
                ("MatchTime", "Match Time"), ("GroupNo", "Pool Number"), ("MatchDesc", "Match Description"),
                ("RoundDesc", "Round Description"), ("PoolName", "Pool Name")]
    # The fixture export selects from Matches m: names, venue and descriptions come from their tables.
    fixture_exports = {
        "CompName": "(Select c.Name from Comp c where c.Comp_ID=m.Comp_ID)",
        "MatchNumber": "m.Match_Number",
        "Team1Name": "(Select t.Name from Teams t where t.Team_ID=m.Team_1)",
        "Team2Name": "(Select t.Name from Teams t where t.Team_ID=m.Team_2)",
        "Venue": "(Select g.VenueName from Grounds g where g.Ground_ID=m.Ground_ID)",
        "MatchDate": "m.Match_Date",
        "MatchTime": "m.Match_Time",
        "MatchDesc": "(Select c.Name from Codes c where c.UniqueID=m.Match_Type_ID and c.CodeType=-20)",
        "RoundDesc": "(Select r.RoundName from RoundDesc r where r.CompID=m.Comp_ID and r.GroupNo=m.GroupNo "
                     "and r.RoundNo=m.RoundNo)",
        "PoolName": "(Select g.GroupName from CompGroups g where g.CompID=m.Comp_ID and g.GroupNo=m.GroupNo)",
    }
    for i, (col, cap) in enumerate(fixtures, 1):
        imp.append([2, i, col, cap, cap, None, None, fixture_exports.get(col)])
    for i, (col, cap) in enumerate([("Name", "Suburb"), ("Postcode", "Post Code"), ("State", "State"),
                                    ("Region", "Region"), ("Abbrev", "Abbreviation")], 1):
        imp.append([4, i, col, cap, cap, None, None, None])
    out.append(ins("IMPORTFIELDS", ["IMPORTTYPE", "FIELDNO", "FLDNAME", "DISPLAYNAME", "DISPLAYNAME_EN",
                                    "LOOKUPFORMULA", "INSERTFORMULA", "EXPORTFORMULA"], imp))
    return "".join(out)

COUNTERS = """/* Bring every generator and IDCTRL key counter past the keys the seed rows use. */
SET TERM ^ ;
EXECUTE BLOCK
AS
  DECLARE VARIABLE N BIGINT;
  DECLARE VARIABLE GEN VARCHAR(31);
  DECLARE VARIABLE TAB VARCHAR(31);
  DECLARE VARIABLE COL VARCHAR(31);
BEGIN
  FOR SELECT G, T, C FROM (
        %s
      ) AS X (G, T, C)
      INTO :GEN, :TAB, :COL
  DO
  BEGIN
    EXECUTE STATEMENT 'SELECT COALESCE(MAX(' || COL || '), 0) FROM ' || TAB INTO :N;
    IF (N < 0) THEN N = 0;
    EXECUTE STATEMENT 'ALTER SEQUENCE ' || GEN || ' RESTART WITH ' || N;
  END
END^
SET TERM ; ^

UPDATE IDCTRL SET
  LEAGUES = (SELECT MAXVALUE(COALESCE(MAX(ID), 0), 0) + 1 FROM LEAGUE),
  TOFROMS = (SELECT MAXVALUE(COALESCE(MAX(ID), 0), 0) + 1 FROM TRANSFERLEAGUES),
  TOFROMCLUBS = (SELECT MAXVALUE(COALESCE(MAX(CLUB_ID), 0), 0) + 1 FROM TRANSFERCLUBS),
  FIXTURES = (SELECT MAXVALUE(COALESCE(MAX(FIXTUREID), 0), 0) + 1 FROM FIXTURES),
  CATEGORY = (SELECT MAXVALUE(COALESCE(MAX(CATEGORY_ID), 0), 0) + 1 FROM CATEGORY),
  REPORTS = (SELECT MAXVALUE(COALESCE(MAX(REPORT_ID), 0), 0) + 1 FROM REPORTS),
  VOTE_SYSTEMS = (SELECT MAXVALUE(COALESCE(MAX(ID), 0), 0) + 1 FROM VOTESYS),
  RESULTTYPE = (SELECT MAXVALUE(COALESCE(MAX(RESULT_ID), 0), 0) + 1 FROM RESULTTEMPLATES),
  RESULTFIELD = (SELECT MAXVALUE(COALESCE(MAX(RESULT_TYPE_ID), 0), 0) + 1 FROM RESULTTYPES),
  CLEARANCELOGID = (SELECT MAXVALUE(COALESCE(MAX(LOGID), 0), 0) + 1 FROM CLEARANCELOG),
  MEMACTIONS = (SELECT MAXVALUE(COALESCE(MAX(ACTION_ID), 0), 0) + 1 FROM MEMACTIONS),
  CLEARANCES = (SELECT MAXVALUE(COALESCE(MAX(ID), 0), 0) + 1 FROM CLEARANC),
  CLUBS = (SELECT MAXVALUE(COALESCE(MAX(CLUB_ID), 0), 0) + 1 FROM CLUBS),
  CODES = (SELECT MAXVALUE(COALESCE(MAX(UNIQUEID), 0), 0) + 1 FROM CODES),
  COMPS = (SELECT MAXVALUE(COALESCE(MAX(COMP_ID), 0), 0) + 1 FROM COMP),
  MATCHES = (SELECT MAXVALUE(COALESCE(MAX(MATCH_ID), 0), 0) + 1 FROM MATCHES),
  LADDERTYPE = (SELECT MAXVALUE(COALESCE(MAX(LADDER_ID), 0), 0) + 1 FROM LADDERTYPES),
  MEMBERTYPE = (SELECT MAXVALUE(COALESCE(MAX(MEMBERTYPEID), 0), 0) + 1 FROM MEMBERTYPE),
  MESSAGES = (SELECT MAXVALUE(COALESCE(MAX(MESSAGEID), 0), 0) + 1 FROM MAILBOX),
  PLAYERS = (SELECT MAXVALUE(COALESCE(MAX(PLAYER_ID), 0), 0) + 1 FROM PLAYRAW),
  TEAMS = (SELECT MAXVALUE(COALESCE(MAX(TEAM_ID), 0), 0) + 1 FROM TEAMS),
  TRIBUNAL = (SELECT MAXVALUE(COALESCE(MAX(TRIBUNAL_ID), 0), 0) + 1 FROM TRIBUNAL),
  GROUNDS = (SELECT MAXVALUE(COALESCE(MAX(GROUND_ID), 0), 0) + 1 FROM GROUNDS),
  VIEWS = (SELECT MAXVALUE(COALESCE(MAX(VIEWID), 0), 0) + 1 FROM VIEWS),
  GRADES = (SELECT MAXVALUE(COALESCE(MAX(GRADE_ID), 0), 0) + 1 FROM GRADES),
  STATSPROFILE = (SELECT MAXVALUE(COALESCE(MAX(PROFILEID), 0), 0) + 1 FROM STATPROFILE),
  COMP_TYPES = (SELECT MIN(UNIQUEID) FROM CODES WHERE CODETYPE = -21 AND CODEID = 1);
"""
GENERATORS = [("GEN_UNIQUEID", "CODES", "UNIQUEID"), ("GEN_PLAYER_ID", "PLAYRAW", "PLAYER_ID"),
              ("GEN_CLUB_ID", "CLUBS", "CLUB_ID"), ("GEN_TEAM_ID", "TEAMS", "TEAM_ID"), ("GEN_COMP_ID", "COMP", "COMP_ID"),
              ("GEN_MATCH_ID", "MATCHES", "MATCH_ID"), ("GEN_GROUND_ID", "GROUNDS", "GROUND_ID"),
              ("GEN_MEMBERCLUB_ID", "MEMBERCLUBS", "MEMBERCLUB_ID"), ("GEN_LADDERTYPE_ID", "LADDERTYPES", "LADDER_ID"),
              ("GEN_GRADE_ID", "GRADES", "GRADE_ID"), ("GEN_SEASONS_ID", "SEASONS", "SEASON_ID"),
              ("GEN_AGE_GROUPS_ID", "AGEGROUPS", "AGEGROUP_ID"), ("GEN_TOUR_ID", "TOUR", "TOURID"),
              ("GEN_MEMBERTYPE_ID", "MEMBERTYPE", "MEMBERTYPEID"), ("GEN_MESSAGE_ID", "MAILBOX", "MESSAGEID"),
              ("GEN_POSTCODE_ID", "POSTCODE", "NO_")]

def main():
    rows, kbi = seed_stats()
    write("50_seed_core.sql", "Seed rows: the settings row, the schema level, security levels, the first user, "
          "sports and countries.", seed_core())
    write("51_seed_codes.sql", "Seed rows: lookup code lists (code types, positions, match officials, match "
          "types, competition levels, roles, offences and the rest).", seed_codes())
    write("52_seed_stats.sql", "Seed rows: statistic codes of every sport, one statistics profile per sport, "
          "and the warehouse names of the basketball statistics.",
          ins("STATCODES", STAT_COLS, rows) + seed_profiles(rows) +
          ins("KBISTATCODES", ["STATID", "CODETYPE", "KBINAME"], kbi))
    write("53_seed_ladders.sql", "Seed rows: ladder fields and ladder templates, cricket result templates, "
          "how-out codes.", seed_ladders() + seed_results())
    write("54_seed_competitions.sql", "Seed rows: fixture templates (round robin 2-24, knockouts, finals, player "
          "matches), member-grid layouts and views, custom field captions, placeholder teams and members, the "
          "association, seeding and voting systems.", seed_fixtures() + seed_members_org())
    write("55_seed_sync.sql", "Seed rows: report categories and parameters, uploader profiles and items, "
          "membership synchronisation areas, data-warehouse areas and spreadsheet import columns.",
          seed_reports() + seed_sync())
    sel = "\n        UNION ALL ".join(f"SELECT '{g}', '{t}', '{c}' FROM RDB$DATABASE" for g, t, c in GENERATORS)
    (HERE / "59_seed_counters.sql").write_text(COUNTERS % sel + "\nCOMMIT;\n")

if __name__ == "__main__":
    main()
