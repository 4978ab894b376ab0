/* The warehouse change log and the records the warehouse was never given.

   - A record that has no row in the change log yet (it was there before
     the warehouse profile, and the first synchronisation has not queued
     it) was never given to the warehouse, unless the id map holds it: its
     first change is logged as a creation, so that the record goes whole
     in the next run, before what waits under it (the first-sync script
     leaves out a record that has a row of any kind). Its deletion is no
     request: nothing is logged.
   - The competition records by competition id (area 19) are changes only,
     whatever the log holds.
   One transaction; the procedure is created or altered, so the script can
   run again. */
SET AUTODDL OFF;

SET TERM ^ ;

CREATE OR ALTER PROCEDURE KBIDWH_LOGCHANGE (
  AREAID      INTEGER,
  ACTIONTYPE  INTEGER,
  ID1         BIGINT,
  ID2         BIGINT,
  ID3         BIGINT,
  ID4         BIGINT)
AS
  DECLARE VARIABLE LOGID INTEGER;
  DECLARE VARIABLE OLDACTION INTEGER;
  DECLARE VARIABLE OLDUPLOADED TIMESTAMP;
  DECLARE VARIABLE OLDPOSTED TIMESTAMP;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM KBYUPLOADERPROFILES WHERE UPLOADERTYPE = 6)) THEN
    EXIT;
  /* the placeholder teams and member */
  IF ((AREAID IN (4, 24) AND ID1 <= 0) OR (AREAID IN (5, 20) AND ID1 = 0)
      OR (AREAID IN (9, 10, 15, 16, 17) AND ID2 <= 0) OR (AREAID IN (12, 18) AND ID2 = 0)
      OR (AREAID IN (16, 17) AND ID3 = 0)) THEN
    EXIT;
  LOGID = NULL;
  SELECT FIRST 1 LOGID, ACTIONTYPE, UPLOADED, POSTED
    FROM KBIDWHLOG
   WHERE AREAID = :AREAID
     AND ID1 IS NOT DISTINCT FROM :ID1 AND ID2 IS NOT DISTINCT FROM :ID2
     AND ID3 IS NOT DISTINCT FROM :ID3 AND ID4 IS NOT DISTINCT FROM :ID4
   ORDER BY LOGID DESC
    INTO :LOGID, :OLDACTION, :OLDUPLOADED, :OLDPOSTED;
  IF (LOGID IS NULL) THEN
  BEGIN
    /* no row: the warehouse was never given the record, unless the id map
       holds it */
    IF (AREAID <> 19 AND NOT EXISTS (SELECT 1 FROM KBIDWHLOOKUP k
                                      WHERE k.AREAID = :AREAID AND k.ID1 = :ID1 AND k.KBIDWHID > 0
                                        AND (:AREAID <> 7 OR k.ID2 = :ID2))) THEN
    BEGIN
      IF (ACTIONTYPE = 2) THEN
        EXIT;
      ACTIONTYPE = 0;
    END
    INSERT INTO KBIDWHLOG (LOGID, AREAID, ACTIONTYPE, ID1, ID2, ID3, ID4, LASTUPDATED)
    VALUES (NEXT VALUE FOR GEN_KBIDWHLOG_ID, :AREAID, :ACTIONTYPE, :ID1, :ID2, :ID3, :ID4, 'NOW');
  END
  ELSE IF (ACTIONTYPE = 2 AND OLDACTION = 0 AND OLDUPLOADED IS NULL AND OLDPOSTED IS NULL) THEN
    /* never sent: the warehouse cannot hold it */
    DELETE FROM KBIDWHLOG WHERE LOGID = :LOGID;
  ELSE
  BEGIN
    IF (ACTIONTYPE = 1 AND OLDACTION = 0 AND OLDUPLOADED IS NULL) THEN
      ACTIONTYPE = 0;
    ELSE IF (ACTIONTYPE = 0 AND OLDUPLOADED IS NOT NULL AND AREAID <> 23) THEN
      ACTIONTYPE = 1;
    UPDATE KBIDWHLOG
       SET ACTIONTYPE = :ACTIONTYPE,
           LASTUPDATED = 'NOW',
           ERRORDESC = NULL
     WHERE LOGID = :LOGID;
  END
END^

SET TERM ; ^

COMMIT;
