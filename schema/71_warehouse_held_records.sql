/* Records the warehouse holds without a creation of ours, and the copy of a
   competition.

   - KBIDWH_HELD marks a record as held by the warehouse: the lines of a game
     the warehouse gave us (team, person and person-period statistics) are
     written without the change-log triggers, and this row is what tells
     the change log that the warehouse has them, so that a later change of
     such a line is sent as a change and its deletion as a deletion. A
     record with no row gets a row that went out now; the last row of a
     record takes the time it went out (a change waiting for it is
     superseded by what the warehouse gave). Only the transfer's own
     columns are written, so the row is not made pending.
   - COMP_BU2 leaves the columns of a competition as written when the
     transaction sets PENNANT_SKIP_FILLS: the copy of a competition keeps
     the source's ladder name and display order, while the change log of
     the copy still runs.
   One transaction; every object is created or altered, so the script can
   run again. */
SET AUTODDL OFF;

SET TERM ^ ;

CREATE OR ALTER PROCEDURE KBIDWH_HELD (
  AREAID  INTEGER,
  ID1     BIGINT,
  ID2     BIGINT,
  ID3     BIGINT,
  ID4     BIGINT)
AS
  DECLARE VARIABLE LOGID INTEGER;
  DECLARE VARIABLE GIVEN TIMESTAMP;
BEGIN
  GIVEN = CAST('NOW' AS TIMESTAMP);
  LOGID = NULL;
  SELECT FIRST 1 LOGID
    FROM KBIDWHLOG
   WHERE AREAID = :AREAID
     AND ID1 IS NOT DISTINCT FROM :ID1 AND ID2 IS NOT DISTINCT FROM :ID2
     AND ID3 IS NOT DISTINCT FROM :ID3 AND ID4 IS NOT DISTINCT FROM :ID4
   ORDER BY LOGID DESC
    INTO :LOGID;
  IF (LOGID IS NULL) THEN
    INSERT INTO KBIDWHLOG (LOGID, AREAID, ACTIONTYPE, ID1, ID2, ID3, ID4, LASTUPDATED, UPLOADED, POSTED)
    VALUES (NEXT VALUE FOR GEN_KBIDWHLOG_ID, :AREAID, 1, :ID1, :ID2, :ID3, :ID4, :GIVEN, :GIVEN, :GIVEN);
  ELSE
    UPDATE KBIDWHLOG
       SET UPLOADED = MAXVALUE(COALESCE(LASTUPDATED, :GIVEN), :GIVEN),
           POSTED = COALESCE(POSTED, :GIVEN),
           ERRORDESC = NULL
     WHERE LOGID = :LOGID;
END^

CREATE OR ALTER TRIGGER COMP_BU2 FOR COMP ACTIVE BEFORE UPDATE POSITION 2
AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS') = '1') THEN EXIT;
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'PENNANT_SKIP_FILLS') = '1') THEN EXIT;
  IF (COALESCE(TRIM(NEW.LADDER_NAME), '') = '') THEN
    NEW.LADDER_NAME = NEW.NAME;
  IF (NEW.DISPLAYORDER IS NULL) THEN
    NEW.DISPLAYORDER = NEW.COMP_ID;
END^

SET TERM ; ^

GRANT EXECUTE ON PROCEDURE KBIDWH_HELD TO EVERYDAYUSER;

COMMIT;
