/* The warehouse's competition records (area 10): one record for each team
   entered in a competition, carrying the warehouse ids of the competition and
   of the team that a record needs before it can be sent. A database that
   still holds the map first shipped (the competition's own id alone, which
   never made a record complete) gets the new map; a map changed since is
   left as it is. */
SET TERM ^ ;
EXECUTE BLOCK
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM KBIDWAREAS WHERE AREAID = 10 AND SPORTID = 6
                 AND KEYFIELDS = 'Comp_ID' AND PYCTABLE = 'Comp c')
      AND (SELECT COUNT(*) FROM KBIDWFIELDS WHERE AREAID = 10 AND SPORTID = 6) = 1
      AND EXISTS (SELECT 1 FROM KBIDWFIELDS WHERE AREAID = 10 AND SPORTID = 6 AND FIELDORDER = 1
                     AND KBIFIELDNAME = 'externalId' AND PYCFIELDNAME = 'c.Comp_ID')) THEN
  BEGIN
    UPDATE KBIDWAREAS SET KEYFIELDS = 'cp.CompID,cp.CompetitorID', PYCTABLE = 'Competitors cp'
     WHERE AREAID = 10 AND SPORTID = 6;
    DELETE FROM KBIDWFIELDS WHERE AREAID = 10 AND SPORTID = 6;
    INSERT INTO KBIDWFIELDS (AREAID, SPORTID, FIELDORDER, KBIFIELDNAME, PYCFIELDNAME) VALUES (10, 6, 1, 'competitionId', '(Select KBIDWHID from KBIDWHLookup where AreaID=6 and ID1=cp.CompID) as CompetitionId');
    INSERT INTO KBIDWFIELDS (AREAID, SPORTID, FIELDORDER, KBIFIELDNAME, PYCFIELDNAME) VALUES (10, 6, 2, 'competitorId', '(Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=cp.CompetitorID) as CompetitorId');
    INSERT INTO KBIDWFIELDS (AREAID, SPORTID, FIELDORDER, KBIFIELDNAME, PYCFIELDNAME) VALUES (10, 6, 3, 'teamId', '(Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=cp.CompetitorID) as TeamId');
    INSERT INTO KBIDWFIELDS (AREAID, SPORTID, FIELDORDER, KBIFIELDNAME, PYCFIELDNAME) VALUES (10, 6, 4, 'competitorType', '''TEAM'' as CompetitorType');
    INSERT INTO KBIDWFIELDS (AREAID, SPORTID, FIELDORDER, KBIFIELDNAME, PYCFIELDNAME) VALUES (10, 6, 5, 'poolNumber', 'cp.GroupNo');
    INSERT INTO KBIDWFIELDS (AREAID, SPORTID, FIELDORDER, KBIFIELDNAME, PYCFIELDNAME) VALUES (10, 6, 6, 'seed', 'cp.SeedNo');
  END
END^
SET TERM ; ^

COMMIT;
