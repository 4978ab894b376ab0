/* Organisation: clubs, teams, leagues (associations, 3x3 tournaments), tours,
   seasons, age groups, grades, officials of clubs/teams/venues/competitions,
   the tribunal, sponsor logos, postal codes and the clubs and leagues known to
   clearances. */

SET AUTODDL OFF;

/* Clubs. CLUB_ID -1 is the generic unassigned club. KBYUSERNAME/KBYPASSWORD:
   the club's account with the online results service. */
CREATE GENERATOR GEN_CLUB_ID;
CREATE TABLE CLUBS (
  CLUB_ID                    INTEGER NOT NULL,
  NAME                       VARCHAR(60),
  ABBREVIATION               VARCHAR(10),
  CONTACT                    VARCHAR(100),
  ADDRESS1                   VARCHAR(100),
  ADDRESS2                   VARCHAR(100),
  SUBURB                     VARCHAR(100),
  STATE                      VARCHAR(50),
  POSTCODE                   VARCHAR(15),
  COUNTRY                    VARCHAR(60),
  PHONE                      VARCHAR(30),
  ALT_PHONE                  VARCHAR(30),
  FACSIMILE                  VARCHAR(30),
  PAGER                      VARCHAR(30),
  INTERNET                   VARCHAR(200),
  ESTAB_YEAR                 INTEGER,
  INCORPORATED               TF_BOOLEAN DEFAULT 'F',
  INC_DATE                   DATE,
  ACN                        VARCHAR(30),
  NOTES                      BLOB SUB_TYPE TEXT,
  LEAGUE_ID                  INTEGER,
  BOND                       NUMERIC(18,4),
  BOND_EXPIRY                DATE,
  CLUB_GUID                  VARCHAR(38),
  ABN                        VARCHAR(30),
  CONTACTNAME                VARCHAR(100),
  MANAGER                    VARCHAR(100),
  SECRETARY                  VARCHAR(100),
  PRESIDENT                  VARCHAR(100),
  KBYUSERNAME                VARCHAR(100),
  KBYPASSWORD                VARCHAR(200),
  EMAIL2                     VARCHAR(200),
  LOGO                       BLOB SUB_TYPE 0,
  CHAMPPTS                   DOUBLE PRECISION,
  CUSTOMTF1                  VARCHAR(50),
  CUSTOMTF2                  VARCHAR(50),
  CUSTOMTF3                  VARCHAR(50),
  CUSTOMTF4                  VARCHAR(50),
  CUSTOMTF5                  VARCHAR(50),
  CUSTOMTF6                  VARCHAR(50),
  CUSTOMTF7                  VARCHAR(50),
  CUSTOMTF8                  VARCHAR(50),
  CUSTOMTF9                  VARCHAR(50),
  CUSTOMTF10                 VARCHAR(50),
  CUSTOMTF11                 VARCHAR(50),
  CUSTOMTF12                 VARCHAR(50),
  CUSTOMTF13                 VARCHAR(50),
  CUSTOMTF14                 VARCHAR(50),
  CUSTOMTF15                 VARCHAR(50),
  CUSTOMNF1                  DOUBLE PRECISION,
  CUSTOMNF2                  DOUBLE PRECISION,
  CUSTOMNF3                  DOUBLE PRECISION,
  CUSTOMNF4                  DOUBLE PRECISION,
  CUSTOMNF5                  DOUBLE PRECISION,
  CUSTOMNF6                  DOUBLE PRECISION,
  CUSTOMNF7                  DOUBLE PRECISION,
  CUSTOMNF8                  DOUBLE PRECISION,
  CUSTOMNF9                  DOUBLE PRECISION,
  CUSTOMNF10                 DOUBLE PRECISION,
  CUSTOMDTF1                 DATE,
  CUSTOMDTF2                 DATE,
  CUSTOMDTF3                 DATE,
  CUSTOMDTF4                 DATE,
  CUSTOMDTF5                 DATE,
  CUSTOMLUF1                 INTEGER,
  CUSTOMLUF2                 INTEGER,
  CUSTOMLUF3                 INTEGER,
  CUSTOMLUF4                 INTEGER,
  CUSTOMLUF5                 INTEGER,
  CUSTOMLUF6                 INTEGER,
  CUSTOMLUF7                 INTEGER,
  CUSTOMLUF8                 INTEGER,
  CUSTOMLUF9                 INTEGER,
  CUSTOMLUF10                INTEGER,
  CUSTOMBF1                  TF_BOOLEAN,
  CUSTOMBF2                  TF_BOOLEAN,
  CUSTOMBF3                  TF_BOOLEAN,
  CUSTOMBF4                  TF_BOOLEAN,
  CUSTOMBF5                  TF_BOOLEAN,
  CONTACT2TITLE              VARCHAR(30),
  CONTACT2NAME               VARCHAR(100),
  CONTACT2EMAIL              VARCHAR(200),
  CONTACT3TITLE              VARCHAR(30),
  CONTACT3NAME               VARCHAR(100),
  CONTACT3EMAIL              VARCHAR(200),
  CLUBTYPE                   INTEGER DEFAULT 1,
  CLUBAGETYPE                INTEGER DEFAULT 3,
  WEBURL                     VARCHAR(200),
  HOMEGROUNDNAME             VARCHAR(60),
  GROUNDADDRESS              VARCHAR(100),
  GROUNDSUBURB               VARCHAR(100),
  GROUNDPOSTCODE             VARCHAR(15),
  CLUBCOLOURS                VARCHAR(60),
  ONLINEID                   BIGINT,
  LASTUPDATED                TIMESTAMP DEFAULT 'NOW',
  RECSTATUS                  SMALLINT DEFAULT 1,
  CONSTRAINT PK_CLUBS PRIMARY KEY (CLUB_ID)
);

/* The club logo. IMAGETYPE: 0 none, 1 bitmap, 2 icon, 3 metafile, 4 JPEG. */
CREATE TABLE CLUBPHOTO (
  CLUB_ID    INTEGER NOT NULL,
  PHOTO      BLOB SUB_TYPE 0,
  IMAGETYPE  SMALLINT DEFAULT 0,
  CONSTRAINT PK_CLUBPHOTO PRIMARY KEY (CLUB_ID)
);

/* Teams. TEAM_ID 0 to -4 are named placeholders (undecided, byes) that match
   rows join to. A player team (TEAMISPLAYER 'T') carries its players in
   PLAYERID/PLAYER2ID. */
CREATE GENERATOR GEN_TEAM_ID;
CREATE TABLE TEAMS (
  TEAM_ID                    INTEGER NOT NULL,
  CLUB_ID                    INTEGER DEFAULT -1,
  COMP_ID                    INTEGER DEFAULT 0,
  NAME                       VARCHAR(50),
  GROUND_ID                  INTEGER,
  GROUND2_ID                 INTEGER,
  GROUND3_ID                 INTEGER,
  TEAM_NUMBER                INTEGER,
  LADDER_NAME                VARCHAR(30),
  NICKNAME                   VARCHAR(20),
  START_PREF                 TIME,
  START_PREF2                TIME,
  START_PREF3                TIME,
  END_PREF                   TIME,
  TEAM_NUMBER_LOCKED         TF_BOOLEAN DEFAULT 'F',
  ALTERNATE_ID               VARCHAR(20),
  TEAMCODE                   VARCHAR(20),
  CONTACTNAME                VARCHAR(100),
  PHONE                      VARCHAR(30),
  MOBILE                     VARCHAR(30),
  FACSIMILE                  VARCHAR(30),
  INTERNET                   VARCHAR(200),
  ADDRESS1                   VARCHAR(100),
  ADDRESS2                   VARCHAR(100),
  SUBURB                     VARCHAR(100),
  STATE                      VARCHAR(50),
  POSTCODE                   VARCHAR(15),
  COUNTRY                    VARCHAR(60),
  COACHID                    INTEGER,
  COMP_TYPE_ID               INTEGER,
  GRADE_ID                   INTEGER,
  SEX                        VARCHAR(10),
  KBYUSERNAME                VARCHAR(100),
  KBYPASSWORD                VARCHAR(200),
  TEAMLEVEL                  INTEGER,
  TEAMISPLAYER               TF_BOOLEAN DEFAULT 'F',
  PLAYERID                   INTEGER DEFAULT 0,
  PLAYER2ID                  INTEGER DEFAULT 0,
  INCLUDEINCHAMP             TF_BOOLEAN DEFAULT 'F',
  POINTSPERWIN               DOUBLE PRECISION,
  TEAMCHAMPPTS               DOUBLE PRECISION,
  CUSTOMTF1                  VARCHAR(50),
  CUSTOMTF2                  VARCHAR(50),
  CUSTOMTF3                  VARCHAR(50),
  CUSTOMTF4                  VARCHAR(50),
  CUSTOMTF5                  VARCHAR(50),
  CUSTOMTF6                  VARCHAR(50),
  CUSTOMTF7                  VARCHAR(50),
  CUSTOMTF8                  VARCHAR(50),
  CUSTOMTF9                  VARCHAR(50),
  CUSTOMTF10                 VARCHAR(50),
  CUSTOMTF11                 VARCHAR(50),
  CUSTOMTF12                 VARCHAR(50),
  CUSTOMTF13                 VARCHAR(50),
  CUSTOMTF14                 VARCHAR(50),
  CUSTOMTF15                 VARCHAR(50),
  CUSTOMNF1                  DOUBLE PRECISION,
  CUSTOMNF2                  DOUBLE PRECISION,
  CUSTOMNF3                  DOUBLE PRECISION,
  CUSTOMNF4                  DOUBLE PRECISION,
  CUSTOMNF5                  DOUBLE PRECISION,
  CUSTOMNF6                  DOUBLE PRECISION,
  CUSTOMNF7                  DOUBLE PRECISION,
  CUSTOMNF8                  DOUBLE PRECISION,
  CUSTOMNF9                  DOUBLE PRECISION,
  CUSTOMNF10                 DOUBLE PRECISION,
  CUSTOMDTF1                 DATE,
  CUSTOMDTF2                 DATE,
  CUSTOMDTF3                 DATE,
  CUSTOMDTF4                 DATE,
  CUSTOMDTF5                 DATE,
  CUSTOMLUF1                 INTEGER,
  CUSTOMLUF2                 INTEGER,
  CUSTOMLUF3                 INTEGER,
  CUSTOMLUF4                 INTEGER,
  CUSTOMLUF5                 INTEGER,
  CUSTOMLUF6                 INTEGER,
  CUSTOMLUF7                 INTEGER,
  CUSTOMLUF8                 INTEGER,
  CUSTOMLUF9                 INTEGER,
  CUSTOMLUF10                INTEGER,
  CUSTOMBF1                  TF_BOOLEAN,
  CUSTOMBF2                  TF_BOOLEAN,
  CUSTOMBF3                  TF_BOOLEAN,
  CUSTOMBF4                  TF_BOOLEAN,
  CUSTOMBF5                  TF_BOOLEAN,
  CONTACT2TITLE              VARCHAR(30),
  CONTACT2NAME               VARCHAR(100),
  CONTACT2EMAIL              VARCHAR(200),
  CONTACT3TITLE              VARCHAR(30),
  CONTACT3NAME               VARCHAR(100),
  CONTACT3EMAIL              VARCHAR(200),
  UNIFORMTOPCOLOUR           VARCHAR(30),
  UNIFORMBOTTOMCOLOUR        VARCHAR(30),
  UNIFORMNUMBER              VARCHAR(30),
  ALTUNIFORMTOPCOLOUR        VARCHAR(30),
  ALTUNIFORMBOTTOMCOLOUR     VARCHAR(30),
  ALTUNIFORMNUMBER           VARCHAR(30),
  NOTES                      BLOB SUB_TYPE TEXT,
  WEBURL                     VARCHAR(200),
  TAVRIXID                   VARCHAR(50),
  ONLINEID                   BIGINT,
  LASTUPDATED                TIMESTAMP DEFAULT 'NOW',
  RECSTATUS                  SMALLINT DEFAULT 1,
  CONSTRAINT PK_TEAMS PRIMARY KEY (TEAM_ID)
);
CREATE INDEX TEAMS_CLUB ON TEAMS (CLUB_ID);
CREATE INDEX TEAMS_COMP ON TEAMS (COMP_ID);
CREATE INDEX TEAMS_ONLINEID ON TEAMS (ONLINEID);

CREATE TABLE TEAMPHOTO (
  TEAM_ID    INTEGER NOT NULL,
  PHOTO      BLOB SUB_TYPE 0,
  IMAGETYPE  SMALLINT DEFAULT 0,
  CONSTRAINT PK_TEAMPHOTO PRIMARY KEY (TEAM_ID)
);

/* Leagues: the association(s) and, for 3x3 events, tournaments. */
CREATE TABLE LEAGUE (
  ID                         INTEGER NOT NULL,
  NAME                       VARCHAR(60),
  ABBREVIATION               VARCHAR(10),
  CONTACT                    INTEGER,
  ADDRESS1                   VARCHAR(100),
  ADDRESS2                   VARCHAR(100),
  SUBURB                     VARCHAR(100),
  STATE                      VARCHAR(50),
  POSTCODE                   VARCHAR(15),
  COUNTRY                    VARCHAR(60),
  PHONE                      VARCHAR(30),
  ALT_PHONE                  VARCHAR(30),
  FACSIMILE                  VARCHAR(30),
  PAGER                      VARCHAR(30),
  INTERNET                   VARCHAR(200),
  ESTAB_YEAR                 INTEGER,
  INCORPORATED               TF_BOOLEAN DEFAULT 'F',
  INC_DATE                   DATE,
  ACN                        VARCHAR(30),
  ABN                        VARCHAR(30),
  SPORT                      INTEGER,
  SEASON                     INTEGER,
  NOTES                      BLOB SUB_TYPE TEXT,
  ZONE_ID                    INTEGER,
  CONTACTNAME                VARCHAR(100),
  MANAGER                    VARCHAR(100),
  SECRETARY                  VARCHAR(100),
  PRESIDENT                  VARCHAR(100),
  LOGO                       BLOB SUB_TYPE 0,
  ONLINEID                   BIGINT,
  RECSTATUS                  SMALLINT DEFAULT 1,
  TRANSFERLIMIT              INTEGER,
  WORKINGDAYS                TF_BOOLEAN DEFAULT 'F',
  LASTUPDATED                TIMESTAMP DEFAULT 'NOW',
  TAVRIXID                   VARCHAR(50),
  STARTDATE                  DATE,
  ENDDATE                    DATE,
  STATUS                     VARCHAR(30),
  URL                        VARCHAR(200),
  LEVELNAME                  VARCHAR(60),
  ISTOURFINAL                TF_BOOLEAN DEFAULT 'F',
  ISDIRECTWORLDQUALIFIER     TF_BOOLEAN DEFAULT 'F',
  PUBLISHDATE                DATE,
  TOURID                     INTEGER DEFAULT 0,
  REGISTRATIONSTARTDATE      DATE,
  REGISTRATIONENDDATE        DATE,
  CONSTRAINT PK_LEAGUE PRIMARY KEY (ID)
);

/* Clubs and leagues outside the association, known to clearances: the same
   columns as CLUBS up to EMAIL2 and as LEAGUE up to WORKINGDAYS. */
CREATE TABLE TRANSFERCLUBS (
  CLUB_ID                    INTEGER NOT NULL,
  NAME                       VARCHAR(60),
  ABBREVIATION               VARCHAR(10),
  CONTACT                    VARCHAR(100),
  ADDRESS1                   VARCHAR(100),
  ADDRESS2                   VARCHAR(100),
  SUBURB                     VARCHAR(100),
  STATE                      VARCHAR(50),
  POSTCODE                   VARCHAR(15),
  COUNTRY                    VARCHAR(60),
  PHONE                      VARCHAR(30),
  ALT_PHONE                  VARCHAR(30),
  FACSIMILE                  VARCHAR(30),
  PAGER                      VARCHAR(30),
  INTERNET                   VARCHAR(200),
  ESTAB_YEAR                 INTEGER,
  INCORPORATED               TF_BOOLEAN DEFAULT 'F',
  INC_DATE                   DATE,
  ACN                        VARCHAR(30),
  NOTES                      BLOB SUB_TYPE TEXT,
  LEAGUE_ID                  INTEGER,
  BOND                       NUMERIC(18,4),
  BOND_EXPIRY                DATE,
  CLUB_GUID                  VARCHAR(38),
  ABN                        VARCHAR(30),
  CONTACTNAME                VARCHAR(100),
  MANAGER                    VARCHAR(100),
  SECRETARY                  VARCHAR(100),
  PRESIDENT                  VARCHAR(100),
  KBYUSERNAME                VARCHAR(100),
  KBYPASSWORD                VARCHAR(200),
  EMAIL2                     VARCHAR(200),
  CONSTRAINT PK_TRANSFERCLUBS PRIMARY KEY (CLUB_ID)
);
CREATE TABLE TRANSFERLEAGUES (
  ID                         INTEGER NOT NULL,
  NAME                       VARCHAR(60),
  ABBREVIATION               VARCHAR(10),
  CONTACT                    INTEGER,
  ADDRESS1                   VARCHAR(100),
  ADDRESS2                   VARCHAR(100),
  SUBURB                     VARCHAR(100),
  STATE                      VARCHAR(50),
  POSTCODE                   VARCHAR(15),
  COUNTRY                    VARCHAR(60),
  PHONE                      VARCHAR(30),
  ALT_PHONE                  VARCHAR(30),
  FACSIMILE                  VARCHAR(30),
  PAGER                      VARCHAR(30),
  INTERNET                   VARCHAR(200),
  ESTAB_YEAR                 INTEGER,
  INCORPORATED               TF_BOOLEAN DEFAULT 'F',
  INC_DATE                   DATE,
  ACN                        VARCHAR(30),
  ABN                        VARCHAR(30),
  SPORT                      INTEGER,
  SEASON                     INTEGER,
  NOTES                      BLOB SUB_TYPE TEXT,
  ZONE_ID                    INTEGER,
  CONTACTNAME                VARCHAR(100),
  MANAGER                    VARCHAR(100),
  SECRETARY                  VARCHAR(100),
  PRESIDENT                  VARCHAR(100),
  LOGO                       BLOB SUB_TYPE 0,
  ONLINEID                   BIGINT,
  RECSTATUS                  SMALLINT DEFAULT 1,
  TRANSFERLIMIT              INTEGER,
  WORKINGDAYS                TF_BOOLEAN DEFAULT 'F',
  CONSTRAINT PK_TRANSFERLEAGUES PRIMARY KEY (ID)
);

CREATE GENERATOR GEN_TOUR_ID;
CREATE TABLE TOUR (
  TOURID     INTEGER NOT NULL,
  NAME       VARCHAR(60),
  STARTDATE  DATE,
  ENDDATE    DATE,
  STATUS     VARCHAR(30),
  TAVRIXID   VARCHAR(50),
  RECSTATUS  SMALLINT DEFAULT 1,
  CONSTRAINT PK_TOUR PRIMARY KEY (TOURID)
);

/* Seasons. LOCKED 'F' lets competitions and registrations use the season. */
CREATE GENERATOR GEN_SEASONS_ID;
CREATE TABLE SEASONS (
  SEASON_ID       INTEGER NOT NULL,
  SEASONNAME      VARCHAR(60),
  SEASONORDER     INTEGER,
  CLEARANCESTART  DATE,
  CLEARANCEEND    DATE,
  LOCKED          TF_BOOLEAN DEFAULT 'F',
  ASSOCID         INTEGER,
  ONLINEID        BIGINT,
  RECSTATUS       SMALLINT DEFAULT 1,
  LASTUPDATED     TIMESTAMP DEFAULT 'NOW',
  CONSTRAINT PK_SEASONS PRIMARY KEY (SEASON_ID)
);

/* Age groups by birth date range. GENDER 0 none specified, 1 male, 2 female, 3 mixed. */
CREATE GENERATOR GEN_AGE_GROUPS_ID;
CREATE TABLE AGEGROUPS (
  AGEGROUP_ID  INTEGER NOT NULL,
  NAME         VARCHAR(60),
  DOBSTART     DATE,
  DOBEND       DATE,
  GENDER       INTEGER DEFAULT 0,
  ONLINEID     BIGINT,
  RECSTATUS    SMALLINT DEFAULT 1,
  LASTUPDATED  TIMESTAMP DEFAULT 'NOW',
  CONSTRAINT PK_AGEGROUPS PRIMARY KEY (AGEGROUP_ID)
);

/* Grades (divisions) of competitions. LEVELNO: competition level (CODES -21). */
CREATE GENERATOR GEN_GRADE_ID;
CREATE TABLE GRADES (
  GRADE_ID       INTEGER NOT NULL,
  NAME           VARCHAR(60),
  SHORT_NAME     VARCHAR(20),
  DIVISION       VARCHAR(30),
  LEVELNO        INTEGER,
  MATCHDURATION  INTEGER,
  LOYALTYPTS     DOUBLE PRECISION,
  UMPIREPAYRATE  NUMERIC(18,4),
  ONLINEID       BIGINT,
  RECSTATUS      SMALLINT DEFAULT 1,
  LASTUPDATED    TIMESTAMP DEFAULT 'NOW',
  CONSTRAINT PK_GRADES PRIMARY KEY (GRADE_ID)
);

/* Officials (positions held by members) of a league (ENTITYTYPE 1), club (2),
   team (3), competition (4), venue (5) or match (6). TYPEID: position code of
   CODETYPE (-14, -16, -56, -92, -93). */
CREATE GENERATOR GEN_OFFICIALS_ID;
CREATE TABLE OFFICIALS (
  OFFICIALID      INTEGER NOT NULL,
  PLAYERID        INTEGER,
  ENTITYID        INTEGER,
  ENTITYTYPE      INTEGER,
  TYPEID          INTEGER DEFAULT 0,
  CODETYPE        INTEGER,
  ISACTIVE        TF_BOOLEAN DEFAULT 'T',
  STARTDATE       DATE,
  ENDDATE         DATE,
  REGNO           VARCHAR(30),
  ONLINEID        BIGINT,
  MEMBERONLINEID  BIGINT,
  RECSTATUS       SMALLINT DEFAULT 1,
  LASTUPDATED     TIMESTAMP DEFAULT 'NOW',
  CONSTRAINT PK_OFFICIALS PRIMARY KEY (OFFICIALID)
);
CREATE INDEX OFFICIALS_ENTITY ON OFFICIALS (ENTITYTYPE, ENTITYID);
CREATE INDEX OFFICIALS_PLAYER ON OFFICIALS (PLAYERID);

/* Tribunal cases. PENALTY_TYPE / SUSP_PENALTY_TYPE: 'Match', 'Weeks',
   'Point', 'Fine'. EXPIRY_DATE drives PLAYERDETAILS.SUSPENDED_UNTIL. */
CREATE GENERATOR GEN_TRIBUNAL_ID;
CREATE TABLE TRIBUNAL (
  TRIBUNAL_ID          INTEGER NOT NULL,
  PLAYER_ID            INTEGER,
  TEAM_ID              INTEGER,
  MATCH_ID             INTEGER,
  COMP_ID              INTEGER,
  CHARGE_DATE          DATE,
  HEARING_DATE         DATE,
  HEARINGTIME          TIME,
  OFFENCE              VARCHAR(50),
  RESULT               VARCHAR(30),
  PENALTY_MATCHES      DOUBLE PRECISION,
  PENALTY_TYPE         VARCHAR(10),
  SUSPENDED_PENALTY    DOUBLE PRECISION,
  SUSP_PENALTY_TYPE    VARCHAR(10),
  SPECIAL_PENALTY      VARCHAR(100),
  EXPIRY_DATE          DATE,
  PENALTY_EXPIRY_DATE  DATE,
  WITNESS              INTEGER,
  VENUE                INTEGER,
  REPORTER             VARCHAR(60),
  NOTES                BLOB SUB_TYPE TEXT,
  ONLINEID             BIGINT,
  RECSTATUS            SMALLINT DEFAULT 1,
  LASTUPDATED          TIMESTAMP DEFAULT 'NOW',
  CONSTRAINT PK_TRIBUNAL PRIMARY KEY (TRIBUNAL_ID)
);
CREATE INDEX TRIBUNAL_PLAYER ON TRIBUNAL (PLAYER_ID);
CREATE INDEX TRIBUNAL_COMP ON TRIBUNAL (COMP_ID);

/* Logo of a sponsor (SPONSOR_ID = the sponsor's CODES UniqueID, type -4). */
CREATE TABLE SPONSORLOGO (
  SPONSOR_ID  INTEGER NOT NULL,
  PHOTO       BLOB SUB_TYPE 0,
  IMAGETYPE   SMALLINT DEFAULT 0,
  CONSTRAINT PK_SPONSORLOGO PRIMARY KEY (SPONSOR_ID)
);

/* Postal codes: place, code, state, region (country name), abbreviation. */
CREATE GENERATOR GEN_POSTCODE_ID;
CREATE TABLE POSTCODE (
  NO_       INTEGER NOT NULL,
  NAME      VARCHAR(30),
  POSTCODE  VARCHAR(15),
  STATE     VARCHAR(30),
  REGION    VARCHAR(30),
  ABBREV    VARCHAR(10),
  CONSTRAINT PK_POSTCODE PRIMARY KEY (NO_)
);
CREATE INDEX POSTCODE_NAME ON POSTCODE (NAME);
CREATE INDEX POSTCODE_CODE ON POSTCODE (POSTCODE);

COMMIT;
