/* The lines of the games the warehouse gave us are held there.

   A game downloaded from the warehouse (live-scored, imported, and held
   there under its warehouse id) had its team, person and person-period
   lines written without any change-log row, so nothing told the change log
   that the warehouse holds them:
   - a line of such a game with no row at all gets a row that went out
     (KBIDWH_HELD): its next change goes as a change, its deletion as a
     deletion;
   - a creation of such a line still waiting (never delivered) becomes a
     change: the warehouse gave the game, and a creation of a line it holds
     is refused every run. These are the corrections that an earlier
     upgrade turned into creations, and the lines of such a game saved
     again (deleted and written anew) before this upgrade.
   Nothing is logged without a warehouse profile. One transaction. */
SET TERM ^ ;
EXECUTE BLOCK
AS
  DECLARE VARIABLE MID BIGINT;
  DECLARE VARIABLE TID BIGINT;
  DECLARE VARIABLE PID BIGINT;
  DECLARE VARIABLE PNO BIGINT;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM KBYUPLOADERPROFILES WHERE UPLOADERTYPE = 6)) THEN
    EXIT;
  FOR SELECT m.MATCH_ID
        FROM MATCHES m
        JOIN COMP c ON c.COMP_ID = m.COMP_ID AND c.SPORT_ID = 6
       WHERE m.IMPORTED2 = 'T' AND m.UPLOADTOPTX = 'T'
         AND EXISTS (SELECT 1 FROM KBIDWHLOOKUP k WHERE k.AREAID = 11 AND k.ID1 = m.MATCH_ID AND k.KBIDWHID > 0)
        INTO :MID
  DO
  BEGIN
    UPDATE KBIDWHLOG l
       SET l.ACTIONTYPE = 1
     WHERE l.AREAID IN (15, 16, 17) AND l.ID1 = :MID AND l.ACTIONTYPE = 0 AND l.UPLOADED IS NULL;

    FOR SELECT t.TEAMID, t.PERIODNO FROM TEAMSTAT t
         WHERE t.MATCHID = :MID AND t.TEAMID > 0
           AND NOT EXISTS (SELECT 1 FROM KBIDWHLOG l WHERE l.AREAID = 15 AND l.ID1 = t.MATCHID
                              AND l.ID2 = t.TEAMID AND l.ID3 IS NOT DISTINCT FROM t.PERIODNO AND l.ID4 IS NULL)
          INTO :TID, :PNO
    DO
      EXECUTE PROCEDURE KBIDWH_HELD(15, :MID, :TID, :PNO, NULL);

    FOR SELECT g.TEAMID, g.PLAYERID FROM GAMEPLAYERS g
         WHERE g.MATCHID = :MID AND g.TEAMID > 0 AND g.PLAYERID <> 0
           AND NOT EXISTS (SELECT 1 FROM KBIDWHLOG l WHERE l.AREAID = 16 AND l.ID1 = g.MATCHID
                              AND l.ID2 = g.TEAMID AND l.ID3 = g.PLAYERID AND l.ID4 IS NULL)
          INTO :TID, :PID
    DO
      EXECUTE PROCEDURE KBIDWH_HELD(16, :MID, :TID, :PID, NULL);

    FOR SELECT g.TEAMID, g.PLAYERID, g.PERIODNO FROM GAMEPERIODPLAYERS g
         WHERE g.MATCHID = :MID AND g.TEAMID > 0 AND g.PLAYERID <> 0
           AND NOT EXISTS (SELECT 1 FROM KBIDWHLOG l WHERE l.AREAID = 17 AND l.ID1 = g.MATCHID
                              AND l.ID2 = g.TEAMID AND l.ID3 = g.PLAYERID
                              AND l.ID4 IS NOT DISTINCT FROM g.PERIODNO)
          INTO :TID, :PID, :PNO
    DO
      EXECUTE PROCEDURE KBIDWH_HELD(17, :MID, :TID, :PID, :PNO);
  END
END^
SET TERM ; ^

COMMIT;
