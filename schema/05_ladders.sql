/* Ladders and statistics: ladder rows and adjustments, ladder templates and
   fields, statistic codes, statistics profiles, active statistics of a
   competition, season, career, team-season and round statistics.

   Season-type statistic tables (SEASONSTATS, CAREERSTATS, TEAMSEASONSTATS)
   carry STAT1 to STAT50, the widest range any statistic code or formula uses.
   The kind of a column follows its number: STAT25 to STAT28 hold text (up to
   50 characters), STAT29 and STAT30 date-times, every other column a number. */

SET AUTODDL OFF;

/* Computed ladder: one row per competition, team, round and group. */
CREATE TABLE LADDERS2 (
  COMPID          INTEGER NOT NULL,
  TEAMID          INTEGER NOT NULL,
  ROUNDNO         INTEGER NOT NULL,
  GROUPNO         INTEGER NOT NULL,
  POSN            INTEGER DEFAULT 0,
  GROUPPOSITION   INTEGER,
  PLAYED          INTEGER DEFAULT 0,
  WON             INTEGER DEFAULT 0,
  LOST            INTEGER DEFAULT 0,
  DRAWN           INTEGER DEFAULT 0,
  BYES            INTEGER DEFAULT 0,
  FORFEITS        INTEGER DEFAULT 0,
  FORFEITWINS     INTEGER DEFAULT 0,
  WASHOUTS        INTEGER DEFAULT 0,
  FOR_            DOUBLE PRECISION DEFAULT 0,
  AGAINST         DOUBLE PRECISION DEFAULT 0,
  FOR2            INTEGER DEFAULT 0,
  AGAINST2        INTEGER DEFAULT 0,
  INNINGSFOR      DOUBLE PRECISION DEFAULT 0,
  INNINGSAGST     DOUBLE PRECISION DEFAULT 0,
  SETSFORBOWLS    DOUBLE PRECISION DEFAULT 0,
  SETSAGSTBOWLS   DOUBLE PRECISION DEFAULT 0,
  POINTS          DOUBLE PRECISION DEFAULT 0,
  BONUSPOINTS     DOUBLE PRECISION DEFAULT 0,
  PENALTYPOINTS   DOUBLE PRECISION DEFAULT 0,
  PERCENTAGE      NUMERIC(18,5) DEFAULT 0,
  HOMEWINS        INTEGER DEFAULT 0,
  HOMELOSSES      INTEGER DEFAULT 0,
  AWAYWINS        INTEGER DEFAULT 0,
  AWAYLOSSES      INTEGER DEFAULT 0,
  CONFWINS        INTEGER DEFAULT 0,
  CONFLOSSES      INTEGER DEFAULT 0,
  WDLRECORD       VARCHAR(255) DEFAULT ' ',
  INCLUDEINLADDER TF_BOOLEAN DEFAULT 'T',
  LAST5           VARCHAR(5),
  LAST5WINS       INTEGER DEFAULT 0,
  LAST5DRAWS      INTEGER DEFAULT 0,
  LAST5LOSSES     INTEGER DEFAULT 0,
  STREAK          INTEGER DEFAULT 0,
  TSTAT1                   DOUBLE PRECISION,
  TSTAT2                   DOUBLE PRECISION,
  TSTAT3                   DOUBLE PRECISION,
  TSTAT4                   DOUBLE PRECISION,
  TSTAT5                   DOUBLE PRECISION,
  TSTAT6                   DOUBLE PRECISION,
  TSTAT7                   DOUBLE PRECISION,
  TSTAT8                   DOUBLE PRECISION,
  TSTAT9                   DOUBLE PRECISION,
  TSTAT10                  DOUBLE PRECISION,
  TSTAT11                  DOUBLE PRECISION,
  TSTAT12                  DOUBLE PRECISION,
  CALC1                    DOUBLE PRECISION,
  CALC2                    DOUBLE PRECISION,
  CALC3                    DOUBLE PRECISION,
  CALC4                    DOUBLE PRECISION,
  CALC5                    DOUBLE PRECISION,
  CALC6                    DOUBLE PRECISION,
  CALC7                    DOUBLE PRECISION,
  CALC8                    DOUBLE PRECISION,
  CALC9                    DOUBLE PRECISION,
  CALC10                   DOUBLE PRECISION,
  CALC11                   DOUBLE PRECISION,
  CALC12                   DOUBLE PRECISION,
  CALC13                   DOUBLE PRECISION,
  CALC14                   DOUBLE PRECISION,
  CALC15                   DOUBLE PRECISION,
  CONSTRAINT PK_LADDERS2 PRIMARY KEY (COMPID, TEAMID, ROUNDNO, GROUPNO)
);
CREATE INDEX LADDERS2_ROUND ON LADDERS2 (COMPID, GROUPNO, ROUNDNO);
CREATE INDEX LADDERS2_COMPROUND ON LADDERS2 (COMPID, ROUNDNO);

/* Manual ladder adjustments of a team in a competition and group. */
CREATE TABLE LADDADJ (
  TEAM_ID         INTEGER NOT NULL,
  COMP_ID         INTEGER NOT NULL,
  GROUPNO         INTEGER NOT NULL,
  ROUNDNO         INTEGER,
  PLAYED          INTEGER DEFAULT 0,
  WON             INTEGER DEFAULT 0,
  LOST            INTEGER DEFAULT 0,
  DRAWN           INTEGER DEFAULT 0,
  BYES            INTEGER DEFAULT 0,
  FORFEITS        INTEGER DEFAULT 0,
  FORFEITWINS     INTEGER DEFAULT 0,
  WASHOUTS        INTEGER DEFAULT 0,
  FOR_            INTEGER DEFAULT 0,
  AGAINST         INTEGER DEFAULT 0,
  FOR2            INTEGER DEFAULT 0,
  AGAINST2        INTEGER DEFAULT 0,
  INNINGS_FOR     INTEGER DEFAULT 0,
  INNINGS_AGST    INTEGER DEFAULT 0,
  PENALTY_POINTS  DOUBLE PRECISION DEFAULT 0,
  BONUSPOINTS     DOUBLE PRECISION DEFAULT 0,
  POINTS          DOUBLE PRECISION DEFAULT 0,
  WDLRECORD       VARCHAR(255),
  CONSTRAINT PK_LADDADJ PRIMARY KEY (TEAM_ID, COMP_ID, GROUPNO)
);

/* History of ladder adjustments (same columns, any number of rows). */
CREATE TABLE LADADJHI (
  TEAM_ID         INTEGER,
  COMP_ID         INTEGER,
  GROUPNO         INTEGER,
  ROUNDNO         INTEGER,
  PLAYED          INTEGER,
  WON             INTEGER,
  LOST            INTEGER,
  DRAWN           INTEGER,
  BYES            INTEGER,
  FORFEITS        INTEGER,
  FORFEITWINS     INTEGER,
  WASHOUTS        INTEGER,
  FOR_            INTEGER,
  AGAINST         INTEGER,
  FOR2            INTEGER,
  AGAINST2        INTEGER,
  INNINGS_FOR     INTEGER,
  INNINGS_AGST    INTEGER,
  PENALTY_POINTS  DOUBLE PRECISION,
  BONUSPOINTS     DOUBLE PRECISION,
  POINTS          DOUBLE PRECISION,
  WDLRECORD       VARCHAR(255),
  ADJUSTED        TIMESTAMP DEFAULT 'NOW'
);
CREATE INDEX LADADJHI_TEAM ON LADADJHI (TEAM_ID, COMP_ID);

CREATE TABLE LADDERNOTES (
  COMPID   INTEGER NOT NULL,
  ROUNDNO  INTEGER NOT NULL,
  GROUPNO  INTEGER NOT NULL,
  NOTES    BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_LADDERNOTES PRIMARY KEY (COMPID, ROUNDNO, GROUPNO)
);

/* Ladders whose rebuild is pending (REBUILT 'F') after an import run. */
CREATE TABLE LADDERSTATUS (
  LOG_ID   INTEGER NOT NULL,
  COMP_ID  INTEGER NOT NULL,
  ROUNDNO  INTEGER NOT NULL,
  GROUPNO  INTEGER NOT NULL,
  REBUILT  TF_BOOLEAN DEFAULT 'F',
  CONSTRAINT PK_LADDERSTATUS PRIMARY KEY (LOG_ID, COMP_ID, ROUNDNO, GROUPNO)
);

/* Catalogue of the fields a ladder can show. NAME: the LADDERS2 column holding
   the value; a calculated field computes FORMULA (SQL over LADDERS2) into
   CALCFIELDNAME. */
CREATE TABLE LADDERFIELDS (
  FIELD_ID          INTEGER NOT NULL,
  NAME              VARCHAR(31),
  NAME_EN           VARCHAR(31),
  NAME_FR           VARCHAR(31),
  NAME_ES           VARCHAR(31),
  DISPLAY_NAME      VARCHAR(50),
  DISPLAY_NAME_EN   VARCHAR(50),
  DISPLAY_NAME_FR   VARCHAR(50),
  DISPLAY_NAME_ES   VARCHAR(50),
  CALCULATED        TF_BOOLEAN DEFAULT 'F',
  CALCFIELDNAME     VARCHAR(31),
  FORMULA           VARCHAR(500),
  CRYSTALFORMULA    VARCHAR(500),
  DECPTS            INTEGER DEFAULT 0,
  ISACTIVE          TF_BOOLEAN DEFAULT 'T',
  FIELDDESC         VARCHAR(200),
  FIELDDESC_EN      VARCHAR(200),
  FIELDDESC_FR      VARCHAR(200),
  FIELDDESC_ES      VARCHAR(200),
  CONSTRAINT PK_LADDERFIELDS PRIMARY KEY (FIELD_ID)
);

/* Ladder templates, their fields and sort order, and the sports they suit. */
CREATE GENERATOR GEN_LADDERTYPE_ID;
CREATE TABLE LADDERTYPES (
  LADDER_ID       INTEGER NOT NULL,
  DESCRIPTION     VARCHAR(50),
  DESCRIPTION_EN  VARCHAR(50),
  DESCRIPTION_FR  VARCHAR(50),
  DESCRIPTION_ES  VARCHAR(50),
  ABBREVIATION    VARCHAR(5),
  LOCKED          TF_BOOLEAN DEFAULT 'F',
  REPORT_NAME     VARCHAR(30),
  CONSTRAINT PK_LADDERTYPES PRIMARY KEY (LADDER_ID)
);
CREATE TABLE LADDERSTRUCT (
  LADDER_ID       INTEGER NOT NULL,
  FIELD_ID        INTEGER NOT NULL,
  FIELD_ORDER     INTEGER,
  SORT_FIELD      TF_BOOLEAN DEFAULT 'F',
  SORT_ORDER      INTEGER DEFAULT 0,
  SORT_DIRECTION  CHAR(1) DEFAULT 'D',
  DISPLAY         VARCHAR(50),
  DISPLAY_EN      VARCHAR(50),
  DISPLAY_FR      VARCHAR(50),
  DISPLAY_ES      VARCHAR(50),
  DECPTS          INTEGER,
  CONSTRAINT PK_LADDERSTRUCT PRIMARY KEY (LADDER_ID, FIELD_ID)
);
CREATE TABLE LADDERSPORTS (
  LADDERID  INTEGER NOT NULL,
  SPORTID   INTEGER NOT NULL,
  CONSTRAINT PK_LADDERSPORTS PRIMARY KEY (LADDERID, SPORTID)
);
/* One row per template, rebuilt from LADDERSTRUCT: FLDn the column or formula,
   DSPn the caption, DPn the decimal places of the n-th ladder column. */
CREATE TABLE LADDERSETUP (
  LADDER_ID  INTEGER NOT NULL,
  NUMFIELDS  INTEGER,
  FLD1                     VARCHAR(500),
  FLD2                     VARCHAR(500),
  FLD3                     VARCHAR(500),
  FLD4                     VARCHAR(500),
  FLD5                     VARCHAR(500),
  FLD6                     VARCHAR(500),
  FLD7                     VARCHAR(500),
  FLD8                     VARCHAR(500),
  FLD9                     VARCHAR(500),
  FLD10                    VARCHAR(500),
  FLD11                    VARCHAR(500),
  FLD12                    VARCHAR(500),
  FLD13                    VARCHAR(500),
  FLD14                    VARCHAR(500),
  FLD15                    VARCHAR(500),
  FLD16                    VARCHAR(500),
  FLD17                    VARCHAR(500),
  FLD18                    VARCHAR(500),
  FLD19                    VARCHAR(500),
  FLD20                    VARCHAR(500),
  DSP1                     VARCHAR(50),
  DSP2                     VARCHAR(50),
  DSP3                     VARCHAR(50),
  DSP4                     VARCHAR(50),
  DSP5                     VARCHAR(50),
  DSP6                     VARCHAR(50),
  DSP7                     VARCHAR(50),
  DSP8                     VARCHAR(50),
  DSP9                     VARCHAR(50),
  DSP10                    VARCHAR(50),
  DSP11                    VARCHAR(50),
  DSP12                    VARCHAR(50),
  DSP13                    VARCHAR(50),
  DSP14                    VARCHAR(50),
  DSP15                    VARCHAR(50),
  DSP16                    VARCHAR(50),
  DSP17                    VARCHAR(50),
  DSP18                    VARCHAR(50),
  DSP19                    VARCHAR(50),
  DSP20                    VARCHAR(50),
  DP1                      INTEGER,
  DP2                      INTEGER,
  DP3                      INTEGER,
  DP4                      INTEGER,
  DP5                      INTEGER,
  DP6                      INTEGER,
  DP7                      INTEGER,
  DP8                      INTEGER,
  DP9                      INTEGER,
  DP10                     INTEGER,
  DP11                     INTEGER,
  DP12                     INTEGER,
  DP13                     INTEGER,
  DP14                     INTEGER,
  DP15                     INTEGER,
  DP16                     INTEGER,
  DP17                     INTEGER,
  DP18                     INTEGER,
  DP19                     INTEGER,
  DP20                     INTEGER,
  CONSTRAINT PK_LADDERSETUP PRIMARY KEY (LADDER_ID)
);

/* Statistic codes of every sport. CODETYPE: -4 player game, -5 team game,
   -6 player round (top-N lists), -7 player season, -8 team season.
   STATID: the storage column STAT<n>. SEASONSTATSQL / CAREERSTATSQL: a
   one-value select over the pseudo-tables "lineuptemp" / "tempcstats", which
   the program replaces by the procedures LINEUPTEMPPROC(...) (or
   LINEUPTEMPPROCCRICKET(...)) and TEMPCSTATSPROC(...). DATATYPE: 'N' number,
   'A' text, 'D' date, 'B' yes/no, 'T' time. EVALUATION: 'S' sum, 'A' average. */
CREATE TABLE STATCODES (
  UNIQUEID       INTEGER NOT NULL,
  CODETYPE       INTEGER,
  CODEID         INTEGER,
  SPORTID        INTEGER,
  STATID         INTEGER,
  NAME           VARCHAR(50),
  NAME_EN        VARCHAR(50),
  NAME_FR        VARCHAR(50),
  NAME_ES        VARCHAR(50),
  ABBREV         VARCHAR(15),
  ABBREV_EN      VARCHAR(15),
  ABBREV_FR      VARCHAR(15),
  ABBREV_ES      VARCHAR(15),
  IS_ACTIVE      TF_BOOLEAN DEFAULT 'T',
  DATATYPE       CHAR(1) DEFAULT 'N',
  FIELDSIZE      INTEGER DEFAULT 0,
  CNVCODE        VARCHAR(10),
  STATNAME       VARCHAR(31),
  EVALUATION     VARCHAR(20),
  MAPPEDSTAT     INTEGER DEFAULT 0,
  CALCULATED     TF_BOOLEAN DEFAULT 'F',
  CAREERSTAT     TF_BOOLEAN DEFAULT 'F',
  ALLOWDELETE    TF_BOOLEAN DEFAULT 'F',
  NAMEEDIT       TF_BOOLEAN DEFAULT 'F',
  ABBREVEDIT     TF_BOOLEAN DEFAULT 'F',
  SEASONSTATSQL  BLOB SUB_TYPE TEXT,
  CAREERSTATSQL  BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_STATCODES PRIMARY KEY (UNIQUEID)
);
CREATE INDEX STATCODES_SPORT ON STATCODES (SPORTID, CODETYPE, CODEID);

/* Statistics profiles: named per-sport sets of active statistics. */
CREATE TABLE STATPROFILE (
  PROFILEID   INTEGER NOT NULL,
  NAME        VARCHAR(60),
  NAME_EN     VARCHAR(60),
  NAME_FR     VARCHAR(60),
  NAME_ES     VARCHAR(60),
  SPORTID     INTEGER DEFAULT 0,
  ADVANCED    TF_BOOLEAN DEFAULT 'F',
  AUTOREBUILD TF_BOOLEAN DEFAULT 'T',
  CONSTRAINT PK_STATPROFILE PRIMARY KEY (PROFILEID)
);
CREATE TABLE STATDEFINITION (
  PROFILEID     INTEGER NOT NULL,
  CODETYPE      INTEGER NOT NULL,
  CODEID        INTEGER NOT NULL,
  DISPLAYORDER  INTEGER,
  CNVCODE       VARCHAR(10),
  DISPLAYNO     INTEGER DEFAULT 10,
  DISPLAYNAME   VARCHAR(50),
  CALC          TF_BOOLEAN DEFAULT 'F',
  DEFAULTSORT   TF_BOOLEAN DEFAULT 'F',
  SORTDIR       INTEGER DEFAULT 1,
  UPLOADTOWEB   TF_BOOLEAN DEFAULT 'T',
  CONSTRAINT PK_STATDEFINITION PRIMARY KEY (PROFILEID, CODETYPE, CODEID)
);

/* The statistics a competition records and shows. */
CREATE TABLE ACTIVESTATS (
  COMPID        INTEGER NOT NULL,
  CODETYPE      INTEGER NOT NULL,
  UNIQUEID      INTEGER NOT NULL,
  CODEID        INTEGER,
  DISPLAYORDER  INTEGER,
  DISPLAYNO     INTEGER DEFAULT 10,
  DISPLAYNAME   VARCHAR(50),
  CALC          TF_BOOLEAN DEFAULT 'F',
  DEFAULTSORT   TF_BOOLEAN DEFAULT 'F',
  SORTDIR       INTEGER,
  UPLOADTOWEB   TF_BOOLEAN,
  CONSTRAINT PK_ACTIVESTATS PRIMARY KEY (COMPID, CODETYPE, UNIQUEID)
);

/* A member's season statistics in one team and competition. */
CREATE TABLE SEASONSTATS (
  PLAYERID           INTEGER NOT NULL,
  TEAMID             INTEGER NOT NULL,
  COMPID             INTEGER NOT NULL,
  NEEDSREBUILD       TF_BOOLEAN DEFAULT 'T',
  SEASONID           INTEGER,
  GRADEID            INTEGER,
  GAMESPLAYED        INTEGER DEFAULT 0,
  TEAMGAMES          INTEGER DEFAULT 0,
  FINALSGAMESPLAYED  INTEGER DEFAULT 0,
  LASTPLAYEDDATE     DATE,
  TEAMLEVEL          INTEGER,
  COMPLEVEL          INTEGER,
  STAT1                    DOUBLE PRECISION,
  STAT2                    DOUBLE PRECISION,
  STAT3                    DOUBLE PRECISION,
  STAT4                    DOUBLE PRECISION,
  STAT5                    DOUBLE PRECISION,
  STAT6                    DOUBLE PRECISION,
  STAT7                    DOUBLE PRECISION,
  STAT8                    DOUBLE PRECISION,
  STAT9                    DOUBLE PRECISION,
  STAT10                   DOUBLE PRECISION,
  STAT11                   DOUBLE PRECISION,
  STAT12                   DOUBLE PRECISION,
  STAT13                   DOUBLE PRECISION,
  STAT14                   DOUBLE PRECISION,
  STAT15                   DOUBLE PRECISION,
  STAT16                   DOUBLE PRECISION,
  STAT17                   DOUBLE PRECISION,
  STAT18                   DOUBLE PRECISION,
  STAT19                   DOUBLE PRECISION,
  STAT20                   DOUBLE PRECISION,
  STAT21                   DOUBLE PRECISION,
  STAT22                   DOUBLE PRECISION,
  STAT23                   DOUBLE PRECISION,
  STAT24                   DOUBLE PRECISION,
  STAT25                   VARCHAR(50),
  STAT26                   VARCHAR(50),
  STAT27                   VARCHAR(50),
  STAT28                   VARCHAR(50),
  STAT29                   TIMESTAMP,
  STAT30                   TIMESTAMP,
  STAT31                   DOUBLE PRECISION,
  STAT32                   DOUBLE PRECISION,
  STAT33                   DOUBLE PRECISION,
  STAT34                   DOUBLE PRECISION,
  STAT35                   DOUBLE PRECISION,
  STAT36                   DOUBLE PRECISION,
  STAT37                   DOUBLE PRECISION,
  STAT38                   DOUBLE PRECISION,
  STAT39                   DOUBLE PRECISION,
  STAT40                   DOUBLE PRECISION,
  STAT41                   DOUBLE PRECISION,
  STAT42                   DOUBLE PRECISION,
  STAT43                   DOUBLE PRECISION,
  STAT44                   DOUBLE PRECISION,
  STAT45                   DOUBLE PRECISION,
  STAT46                   DOUBLE PRECISION,
  STAT47                   DOUBLE PRECISION,
  STAT48                   DOUBLE PRECISION,
  STAT49                   DOUBLE PRECISION,
  STAT50                   DOUBLE PRECISION,
  CONSTRAINT PK_SEASONSTATS PRIMARY KEY (PLAYERID, TEAMID, COMPID)
);
CREATE INDEX SEASONSTATS_COMP ON SEASONSTATS (COMPID, TEAMID);

/* Matches whose players' statistics an import rebuilds after its commit: the
   row is written with the import and removed once the rebuild has ended, so
   that a rebuild cut off (the program killed) is finished at the next opening.
   MEMBERDETAILS 'T': the rebuild also brings the members' career details up
   to date. */
CREATE TABLE PENDINGSTATREBUILDS (
  MATCHID        INTEGER NOT NULL,
  MEMBERDETAILS  TF_BOOLEAN DEFAULT 'F',
  CONSTRAINT PK_PENDINGSTATREBUILDS PRIMARY KEY (MATCHID)
);

/* Career statistics. STATUS 'C' a competition row (from the season rebuild),
   'B' a row entered by hand, 'A' an aggregate row per level (and the overall
   level: CODES type -21 with CodeID -1). */
CREATE GENERATOR GEN_CAREERSTATS_ID;
CREATE TABLE CAREERSTATS (
  CAREERID           INTEGER NOT NULL,
  PLAYERID           INTEGER,
  TEAMID             INTEGER DEFAULT 0,
  COMPID             INTEGER DEFAULT 0,
  SPORTID            INTEGER,
  LEVELNO            INTEGER DEFAULT 0,
  STATUS             CHAR(1) DEFAULT 'B',
  TEAMNAME           VARCHAR(60),
  COMPNAME           VARCHAR(60),
  GRADEID            INTEGER,
  GRADENAME          VARCHAR(60),
  SEASONID           INTEGER,
  SEASONNAME         VARCHAR(60),
  LEAGUENAME         VARCHAR(60),
  CLUB_ID            INTEGER,
  GAMESPLAYED        INTEGER DEFAULT 0,
  TEAMGAMES          INTEGER DEFAULT 0,
  FINALSGAMESPLAYED  INTEGER DEFAULT 0,
  LASTPLAYEDDATE     DATE,
  LASTUPDATEDATE     DATE,
  STAT1                    DOUBLE PRECISION,
  STAT2                    DOUBLE PRECISION,
  STAT3                    DOUBLE PRECISION,
  STAT4                    DOUBLE PRECISION,
  STAT5                    DOUBLE PRECISION,
  STAT6                    DOUBLE PRECISION,
  STAT7                    DOUBLE PRECISION,
  STAT8                    DOUBLE PRECISION,
  STAT9                    DOUBLE PRECISION,
  STAT10                   DOUBLE PRECISION,
  STAT11                   DOUBLE PRECISION,
  STAT12                   DOUBLE PRECISION,
  STAT13                   DOUBLE PRECISION,
  STAT14                   DOUBLE PRECISION,
  STAT15                   DOUBLE PRECISION,
  STAT16                   DOUBLE PRECISION,
  STAT17                   DOUBLE PRECISION,
  STAT18                   DOUBLE PRECISION,
  STAT19                   DOUBLE PRECISION,
  STAT20                   DOUBLE PRECISION,
  STAT21                   DOUBLE PRECISION,
  STAT22                   DOUBLE PRECISION,
  STAT23                   DOUBLE PRECISION,
  STAT24                   DOUBLE PRECISION,
  STAT25                   VARCHAR(50),
  STAT26                   VARCHAR(50),
  STAT27                   VARCHAR(50),
  STAT28                   VARCHAR(50),
  STAT29                   TIMESTAMP,
  STAT30                   TIMESTAMP,
  STAT31                   DOUBLE PRECISION,
  STAT32                   DOUBLE PRECISION,
  STAT33                   DOUBLE PRECISION,
  STAT34                   DOUBLE PRECISION,
  STAT35                   DOUBLE PRECISION,
  STAT36                   DOUBLE PRECISION,
  STAT37                   DOUBLE PRECISION,
  STAT38                   DOUBLE PRECISION,
  STAT39                   DOUBLE PRECISION,
  STAT40                   DOUBLE PRECISION,
  STAT41                   DOUBLE PRECISION,
  STAT42                   DOUBLE PRECISION,
  STAT43                   DOUBLE PRECISION,
  STAT44                   DOUBLE PRECISION,
  STAT45                   DOUBLE PRECISION,
  STAT46                   DOUBLE PRECISION,
  STAT47                   DOUBLE PRECISION,
  STAT48                   DOUBLE PRECISION,
  STAT49                   DOUBLE PRECISION,
  STAT50                   DOUBLE PRECISION,
  CONSTRAINT PK_CAREERSTATS PRIMARY KEY (CAREERID)
);
CREATE INDEX CAREERSTATS_PLAYER ON CAREERSTATS (PLAYERID, SPORTID, LEVELNO, STATUS);
CREATE INDEX CAREERSTATS_COMP ON CAREERSTATS (COMPID, STATUS);

/* A team's season statistics in a competition. */
CREATE TABLE TEAMSEASONSTATS (
  TEAMID             INTEGER NOT NULL,
  COMPID             INTEGER NOT NULL,
  GAMESPLAYED        INTEGER DEFAULT 0,
  FINALSGAMESPLAYED  INTEGER DEFAULT 0,
  LASTPLAYEDDATE     DATE,
  STAT1                    DOUBLE PRECISION,
  STAT2                    DOUBLE PRECISION,
  STAT3                    DOUBLE PRECISION,
  STAT4                    DOUBLE PRECISION,
  STAT5                    DOUBLE PRECISION,
  STAT6                    DOUBLE PRECISION,
  STAT7                    DOUBLE PRECISION,
  STAT8                    DOUBLE PRECISION,
  STAT9                    DOUBLE PRECISION,
  STAT10                   DOUBLE PRECISION,
  STAT11                   DOUBLE PRECISION,
  STAT12                   DOUBLE PRECISION,
  STAT13                   DOUBLE PRECISION,
  STAT14                   DOUBLE PRECISION,
  STAT15                   DOUBLE PRECISION,
  STAT16                   DOUBLE PRECISION,
  STAT17                   DOUBLE PRECISION,
  STAT18                   DOUBLE PRECISION,
  STAT19                   DOUBLE PRECISION,
  STAT20                   DOUBLE PRECISION,
  STAT21                   DOUBLE PRECISION,
  STAT22                   DOUBLE PRECISION,
  STAT23                   DOUBLE PRECISION,
  STAT24                   DOUBLE PRECISION,
  STAT25                   VARCHAR(50),
  STAT26                   VARCHAR(50),
  STAT27                   VARCHAR(50),
  STAT28                   VARCHAR(50),
  STAT29                   TIMESTAMP,
  STAT30                   TIMESTAMP,
  STAT31                   DOUBLE PRECISION,
  STAT32                   DOUBLE PRECISION,
  STAT33                   DOUBLE PRECISION,
  STAT34                   DOUBLE PRECISION,
  STAT35                   DOUBLE PRECISION,
  STAT36                   DOUBLE PRECISION,
  STAT37                   DOUBLE PRECISION,
  STAT38                   DOUBLE PRECISION,
  STAT39                   DOUBLE PRECISION,
  STAT40                   DOUBLE PRECISION,
  STAT41                   DOUBLE PRECISION,
  STAT42                   DOUBLE PRECISION,
  STAT43                   DOUBLE PRECISION,
  STAT44                   DOUBLE PRECISION,
  STAT45                   DOUBLE PRECISION,
  STAT46                   DOUBLE PRECISION,
  STAT47                   DOUBLE PRECISION,
  STAT48                   DOUBLE PRECISION,
  STAT49                   DOUBLE PRECISION,
  STAT50                   DOUBLE PRECISION,
  CONSTRAINT PK_TEAMSEASONSTATS PRIMARY KEY (TEAMID, COMPID)
);

/* Leaders of a round (top-N lists); ties share POSN. */
CREATE TABLE ROUNDSTATS (
  COMPID        INTEGER,
  GROUPNO       INTEGER,
  ROUNDNO       INTEGER,
  STATID        INTEGER,
  POSN          INTEGER,
  PLAYERID      INTEGER,
  TEAMID        INTEGER,
  MATCHID       INTEGER,
  STATVALUE     DOUBLE PRECISION,
  DISPLAYVALUE  VARCHAR(30)
);
CREATE INDEX ROUNDSTATS_COMP ON ROUNDSTATS (COMPID, GROUPNO, ROUNDNO, STATID);
CREATE INDEX ROUNDSTATS_PLAYER ON ROUNDSTATS (PLAYERID);

COMMIT;
