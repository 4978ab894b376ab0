/* Game and data import: the column maps of the member, fixture and postal-code
   spreadsheets, and the log of online-results import runs. */

SET AUTODDL OFF;

/* IMPORTTYPE 1 members, 2 fixtures, 4 postal codes; FIELDNO the 1-based column.
   FLDNAME: the target column. LOOKUPFORMULA turns a cell into a key (one
   parameter); INSERTFORMULA adds a missing lookup value; EXPORTFORMULA is
   selected instead of the column when exporting. */
CREATE TABLE IMPORTFIELDS (
  IMPORTTYPE      INTEGER NOT NULL,
  FIELDNO         INTEGER NOT NULL,
  FLDNAME         VARCHAR(31),
  DISPLAYNAME     VARCHAR(50),
  DISPLAYNAME_EN  VARCHAR(50),
  DISPLAYNAME_FR  VARCHAR(50),
  DISPLAYNAME_ES  VARCHAR(50),
  LOOKUPFORMULA   BLOB SUB_TYPE TEXT,
  INSERTFORMULA   BLOB SUB_TYPE TEXT,
  EXPORTFORMULA   BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_IMPORTFIELDS PRIMARY KEY (IMPORTTYPE, FIELDNO)
);

/* Runs of the online-results import; LOG_ID from the IDCTRL counter ImportLogID. */
CREATE TABLE IMPORTLOG (
  LOG_ID         INTEGER NOT NULL,
  IMPORTDATE     TIMESTAMP,
  IMPORTLOGFILE  VARCHAR(255),
  IMPORTFILE     VARCHAR(255),
  SCORES         TF_BOOLEAN,
  PLAYERS        TF_BOOLEAN,
  REIMPORTID     INTEGER DEFAULT 0,
  CONSTRAINT PK_IMPORTLOG PRIMARY KEY (LOG_ID)
);

/* The rows of a fixture spreadsheet while its import runs: rows private to the
   connection, kept until it detaches; the run empties it when it starts and ends. */
CREATE GLOBAL TEMPORARY TABLE TEMPEDITFIXTURE (
  COMPNAME     VARCHAR(60),
  COMPID       INTEGER,
  ROUNDNO      INTEGER,
  MATCHNUMBER  INTEGER,
  TEAM1NAME    VARCHAR(50),
  TEAM2NAME    VARCHAR(50),
  TEAM1        INTEGER,
  TEAM2        INTEGER,
  VENUE        VARCHAR(50),
  GROUNDID     INTEGER,
  MATCHDATE    DATE,
  MATCHTIME    TIME,
  GROUPNO      INTEGER,
  MATCHDESC    VARCHAR(50),
  MATCHTYPEID  INTEGER,
  ROUNDDESC    VARCHAR(50),
  POOLNAME     VARCHAR(50)
) ON COMMIT PRESERVE ROWS;

COMMIT;
