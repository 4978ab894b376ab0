/* Match results: player lines and team statistics of a match, periods, match
   actions, games of a racquet/bowls match, cricket innings, votes.

   Numbered statistic columns: every statistic table carries STAT1 to STAT50
   (the widest range any statistic code or formula uses; formulas may name up
   to STAT50). In the game tables STAT31 of a player line and STAT41 to STAT45
   of a team line are text; all others are numbers. Which statistic a column
   holds is configured per sport in STATCODES (StatID = column number). */

SET AUTODDL OFF;

/* One player's line in a match. PLAYERID -999 is the team's own row. */
CREATE TABLE GAMEPLAYERS (
  MATCHID              INTEGER NOT NULL,
  PLAYERID             INTEGER NOT NULL,
  TEAMID               INTEGER NOT NULL,
  PLAYERNAME           VARCHAR(102),
  PLAYNO               VARCHAR(3),
  PLAYPOS              INTEGER,
  STARTED              TF_BOOLEAN DEFAULT 'T',
  BENCH                TF_BOOLEAN DEFAULT 'F',
  PAYMENT              NUMERIC(15,2),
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
  STAT25                   DOUBLE PRECISION,
  STAT26                   DOUBLE PRECISION,
  STAT27                   DOUBLE PRECISION,
  STAT28                   DOUBLE PRECISION,
  STAT29                   DOUBLE PRECISION,
  STAT30                   DOUBLE PRECISION,
  STAT31                   VARCHAR(30),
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
  CONSTRAINT PK_GAMEPLAYERS PRIMARY KEY (MATCHID, PLAYERID, TEAMID)
);
CREATE INDEX GAMEPLAYERS_PLAYER ON GAMEPLAYERS (PLAYERID, TEAMID);

/* A player's line for one period of a match (basketball downloads). */
CREATE TABLE GAMEPERIODPLAYERS (
  MATCHID              INTEGER NOT NULL,
  TEAMID               INTEGER NOT NULL,
  PLAYERID             INTEGER NOT NULL,
  PERIODNO             INTEGER NOT NULL,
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
  STAT25                   DOUBLE PRECISION,
  STAT26                   DOUBLE PRECISION,
  STAT27                   DOUBLE PRECISION,
  STAT28                   DOUBLE PRECISION,
  STAT29                   DOUBLE PRECISION,
  STAT30                   DOUBLE PRECISION,
  STAT31                   VARCHAR(30),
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
  CONSTRAINT PK_GAMEPERIODPLAYERS PRIMARY KEY (MATCHID, TEAMID, PLAYERID, PERIODNO)
);

/* Positions (CODES -1) and game roles (CODES -30) of a player in a match. */
CREATE TABLE GAMEPLAYERROLES (
  MATCHID   INTEGER NOT NULL,
  TEAMID    INTEGER NOT NULL,
  PLAYERID  INTEGER NOT NULL,
  UNIQUEID  INTEGER NOT NULL,
  CONSTRAINT PK_GAMEPLAYERROLES PRIMARY KEY (MATCHID, TEAMID, PLAYERID, UNIQUEID)
);

/* Team officials (coach, manager ...) of a team in a match. */
CREATE TABLE GAMEOFFICIALS (
  MATCHID       INTEGER NOT NULL,
  PLAYERID      INTEGER NOT NULL,
  TEAMID        INTEGER NOT NULL,
  OFFICIALPOSN  INTEGER,
  PAYMENT       NUMERIC(15,2),
  CONSTRAINT PK_GAMEOFFICIALS PRIMARY KEY (MATCHID, PLAYERID, TEAMID)
);

/* Team statistics of a match: PERIODNO 0 the whole match, 1-4 quarters,
   5-10 extra periods. HIGHLIGHTS: goal scorers, HIGHLIGHTS2: best players. */
CREATE TABLE TEAMSTAT (
  MATCHID              INTEGER NOT NULL,
  TEAMID               INTEGER NOT NULL,
  PERIODNO             INTEGER NOT NULL,
  HIGHLIGHTS           BLOB SUB_TYPE TEXT,
  HIGHLIGHTS2          BLOB SUB_TYPE TEXT,
  HIGHLIGHTS3          BLOB SUB_TYPE TEXT,
  HIGHLIGHTS4          BLOB SUB_TYPE TEXT,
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
  STAT25                   DOUBLE PRECISION,
  STAT26                   DOUBLE PRECISION,
  STAT27                   DOUBLE PRECISION,
  STAT28                   DOUBLE PRECISION,
  STAT29                   DOUBLE PRECISION,
  STAT30                   DOUBLE PRECISION,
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
  STAT41                   VARCHAR(20),
  STAT42                   VARCHAR(20),
  STAT43                   VARCHAR(20),
  STAT44                   VARCHAR(20),
  STAT45                   VARCHAR(20),
  STAT46                   DOUBLE PRECISION,
  STAT47                   DOUBLE PRECISION,
  STAT48                   DOUBLE PRECISION,
  STAT49                   DOUBLE PRECISION,
  STAT50                   DOUBLE PRECISION,
  CONSTRAINT PK_TEAMSTAT PRIMARY KEY (MATCHID, TEAMID, PERIODNO)
);

/* Lawn bowls: shots per rink of a side. */
CREATE TABLE TEAMSTATBOWLS (
  MATCH_ID    INTEGER NOT NULL,
  TEAM_ID     INTEGER NOT NULL,
  RINK_1      DOUBLE PRECISION,
  RINK_2      DOUBLE PRECISION,
  RINK_3      DOUBLE PRECISION,
  RINK_4      DOUBLE PRECISION,
  RINK_5      DOUBLE PRECISION,
  AGGREGATE   DOUBLE PRECISION,
  RINKS_WON   INTEGER,
  RINKS_LOST  INTEGER,
  RINKS_TIED  INTEGER,
  CONSTRAINT PK_TEAMSTATBOWLS PRIMARY KEY (MATCH_ID, TEAM_ID)
);

/* Games of a match between players (racquet sports, bowls singles ...).
   P..T.. are member ids (-1 none), S<set>T<side> set scores.
   MATCHSTATUS: N not played, D side 1 wins, L side 2 wins, X side 1 by
   forfeit, Y side 2 by forfeit, I incomplete. */
CREATE TABLE MATCHSCORES (
  MATCHID      INTEGER NOT NULL,
  GAMENO       INTEGER NOT NULL,
  GAMETYPE     CHAR(1) DEFAULT 'S',
  P1T1                INTEGER,
  P2T1                INTEGER,
  P3T1                INTEGER,
  P1T2                INTEGER,
  P2T2                INTEGER,
  P3T2                INTEGER,
  P1T1NO               INTEGER,
  P2T1NO               INTEGER,
  P3T1NO               INTEGER,
  P1T2NO               INTEGER,
  P2T2NO               INTEGER,
  P3T2NO               INTEGER,
  S1T1                INTEGER,
  S1T2                INTEGER,
  S2T1                INTEGER,
  S2T2                INTEGER,
  S3T1                INTEGER,
  S3T2                INTEGER,
  S4T1                INTEGER,
  S4T2                INTEGER,
  S5T1                INTEGER,
  S5T2                INTEGER,
  S6T1                INTEGER,
  S6T2                INTEGER,
  S7T1                INTEGER,
  S7T2                INTEGER,
  S8T1                INTEGER,
  S8T2                INTEGER,
  S9T1                INTEGER,
  S9T2                INTEGER,
  MATCHSTATUS  CHAR(1) DEFAULT 'N',
  T1HCP        DOUBLE PRECISION,
  T2HCP        DOUBLE PRECISION,
  T1PTS        DOUBLE PRECISION,
  T2PTS        DOUBLE PRECISION,
  CONSTRAINT PK_MATCHSCORES PRIMARY KEY (MATCHID, GAMENO)
);

/* Cricket: a side's innings. FINALISATION_CODE: A/O all out, C/C closed,
   DEC declared, N/I not in, U/F unfinished. */
CREATE TABLE TEAMINNINGS (
  MATCH_ID           INTEGER NOT NULL,
  TEAM_ID            INTEGER NOT NULL,
  INNINGS_NUM        INTEGER NOT NULL,
  SCORE              INTEGER DEFAULT 0,
  WKTS               INTEGER DEFAULT 0,
  OVERS              DOUBLE PRECISION DEFAULT 0,
  FINALISATION_CODE  VARCHAR(3) DEFAULT 'N/I',
  EXTRAS             INTEGER DEFAULT 0,
  LEG_BYES           INTEGER DEFAULT 0,
  BYES               INTEGER DEFAULT 0,
  WIDES              INTEGER DEFAULT 0,
  NO_BALLS           INTEGER DEFAULT 0,
  PENALTIES          INTEGER DEFAULT 0,
  MINUTES            INTEGER DEFAULT 0,
  HIGHLIGHTS         BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_TEAMINNINGS PRIMARY KEY (MATCH_ID, TEAM_ID, INNINGS_NUM)
);

/* Cricket: a player's batting and bowling in one innings of a match. */
CREATE TABLE PLAYERINNINGS (
  MATCH_ID       INTEGER NOT NULL,
  PLAYER_ID      INTEGER NOT NULL,
  TEAM_ID        INTEGER NOT NULL,
  INNINGS_NUM    INTEGER NOT NULL,
  BATTED         TF_BOOLEAN DEFAULT 'F',
  BAT_POSITION   INTEGER DEFAULT 0,
  RUNS_SCORED    INTEGER DEFAULT 0,
  NOT_OUT        TF_BOOLEAN DEFAULT 'F',
  HOW_OUT_ID     CHAR(1) DEFAULT 'D',
  FOW            INTEGER,
  BOWLER_ID      INTEGER,
  ASSISTOR_ID    INTEGER,
  BALLS_FACED    INTEGER DEFAULT 0,
  MINUTES        INTEGER DEFAULT 0,
  FOURS          INTEGER DEFAULT 0,
  SIXES          INTEGER DEFAULT 0,
  BOWLED         TF_BOOLEAN DEFAULT 'F',
  BOWL_POSITION  INTEGER DEFAULT 0,
  OVERS          DOUBLE PRECISION DEFAULT 0,
  BALLS          INTEGER DEFAULT 0,
  MAIDENS        INTEGER DEFAULT 0,
  RUNS_CONCEDED  INTEGER DEFAULT 0,
  WKTS           INTEGER DEFAULT 0,
  PAYMENT        NUMERIC(15,2),
  CONSTRAINT PK_PLAYERINNINGS PRIMARY KEY (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM)
);
CREATE INDEX PLAYERINNINGS_PLAYER ON PLAYERINNINGS (PLAYER_ID, TEAM_ID);

/* Cricket how-out codes (PLAYERINNINGS.HOW_OUT_ID). */
CREATE TABLE HOWOUT (
  CODE   CHAR(1) NOT NULL,
  NAME   VARCHAR(50),
  CONSTRAINT PK_HOWOUT PRIMARY KEY (CODE)
);

/* Best-and-fairest votes and sponsor votes of a match. */
CREATE TABLE VOTES (
  MATCH_ID   INTEGER NOT NULL,
  PLAYER_ID  INTEGER NOT NULL,
  VOTES      INTEGER,
  COMP_ID    INTEGER,
  TEAM_ID    INTEGER,
  CONSTRAINT PK_VOTES PRIMARY KEY (MATCH_ID, PLAYER_ID)
);
CREATE TABLE SPONVOTE (
  MATCH_ID   INTEGER NOT NULL,
  PLAYER_ID  INTEGER NOT NULL,
  VOTES      INTEGER,
  COMP_ID    INTEGER,
  TEAM_ID    INTEGER,
  CONSTRAINT PK_SPONVOTE PRIMARY KEY (MATCH_ID, PLAYER_ID)
);

/* Play-by-play of a match from the game files (GAMEACTIONS) and from live
   scoring (MATCHACTIONS). */
CREATE TABLE GAMEACTIONS (
  MATCHID     INTEGER NOT NULL,
  ACTIONNO    INTEGER NOT NULL,
  TEAMID      INTEGER,
  ACTIONTYPE  VARCHAR(30),
  PERIOD      INTEGER,
  PERIODTIME  TIME,
  ACTIONDESC  VARCHAR(100),
  PLAYERID    INTEGER,
  SCORE1      INTEGER,
  SCORE2      INTEGER,
  REPORT      BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_GAMEACTIONS PRIMARY KEY (MATCHID, ACTIONNO)
);
CREATE TABLE MATCHACTIONS (
  MATCHID     INTEGER NOT NULL,
  ACTIONNO    INTEGER NOT NULL,
  PERIODNO    SMALLINT,
  PERIODTIME  TIME,
  ACTUALTIME  TIMESTAMP,
  TEAMID      INTEGER,
  PLAYERID    INTEGER,
  XPOS        INTEGER,
  YPOS        INTEGER,
  SIDE        INTEGER,
  AREA        INTEGER,
  SCORE1      INTEGER,
  SCORE2      INTEGER,
  ACTIONTYPE  VARCHAR(30),
  SUBTYPE     VARCHAR(30),
  QUALIFIER   VARCHAR(30),
  PREVACTION  INTEGER DEFAULT 0,
  SUCCESS     TF_BOOLEAN,
  CONSTRAINT PK_MATCHACTIONS PRIMARY KEY (MATCHID, ACTIONNO)
);

COMMIT;
