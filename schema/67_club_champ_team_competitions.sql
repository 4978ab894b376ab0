/* The club championship table of an older database counts only the team
   competitions: a competition of players enters members, whose ids may equal
   a team's, and their ladder rows were counted for that team's club. One
   transaction. */
SET AUTODDL OFF;

SET TERM ^ ;
/* The club championship table: per current club, the latest ladder figures of
   its teams in the current team competitions that count for the championship
   (the competitor's INCLUDEINCHAMP, else the competition's; a competition of
   players, whose competitors are members, has no team), and the club's
   championship points (CLUBS.CHAMPPTS, computed by the program). Ordered by
   championship points, best first; RECNO is the place. */
CREATE OR ALTER PROCEDURE GETCLUBCHAMPPTS
RETURNS (
  RECNO      INTEGER,
  CLUBNAME   VARCHAR(60),
  PLAYED     INTEGER,
  WINS       INTEGER,
  LOSSES     INTEGER,
  DRAWS      INTEGER,
  SCOREFOR   DOUBLE PRECISION,
  SCOREAGST  DOUBLE PRECISION,
  POINTS     DOUBLE PRECISION,
  CLUBPTS    DOUBLE PRECISION)
AS
BEGIN
  RECNO = 0;
  FOR SELECT cl.NAME, COALESCE(SUM(x.PLAYED), 0), COALESCE(SUM(x.WON), 0), COALESCE(SUM(x.LOST), 0),
             COALESCE(SUM(x.DRAWN), 0), COALESCE(SUM(x.FOR_), 0), COALESCE(SUM(x.AGAINST), 0),
             COALESCE(SUM(x.POINTS), 0), COALESCE(cl.CHAMPPTS, 0)
        FROM CLUBS cl
        LEFT JOIN (SELECT t.CLUB_ID, l2.PLAYED, l2.WON, l2.LOST, l2.DRAWN, l2.FOR_, l2.AGAINST, l2.POINTS
                     FROM LADDERS2 l2
                     JOIN COMP c ON c.COMP_ID = l2.COMPID AND c.RECSTATUS = 1 AND c.COMPETITORTYPE = 1
                     JOIN COMPETITORS cp ON cp.COMPID = l2.COMPID AND cp.COMPETITORID = l2.TEAMID
                                        AND cp.GROUPNO = l2.GROUPNO AND cp.RECSTATUS = 1
                     JOIN TEAMS t ON t.TEAM_ID = l2.TEAMID
                    WHERE l2.GROUPNO < 1000
                      AND COALESCE(cp.INCLUDEINCHAMP, c.INCLUDEINCHAMP, 'F') IN ('T', 'Y')
                      AND l2.ROUNDNO = (SELECT MAX(l3.ROUNDNO) FROM LADDERS2 l3
                                         WHERE l3.COMPID = l2.COMPID AND l3.TEAMID = l2.TEAMID
                                           AND l3.GROUPNO = l2.GROUPNO)) x ON x.CLUB_ID = cl.CLUB_ID
       WHERE cl.RECSTATUS = 1 AND cl.CLUB_ID > 0
       GROUP BY cl.CLUB_ID, cl.NAME, cl.CHAMPPTS
      HAVING cl.CHAMPPTS IS NOT NULL OR COUNT(x.CLUB_ID) > 0
       ORDER BY 9 DESC, 1
        INTO :CLUBNAME, :PLAYED, :WINS, :LOSSES, :DRAWS, :SCOREFOR, :SCOREAGST, :POINTS, :CLUBPTS
  DO
  BEGIN
    RECNO = RECNO + 1;
    SUSPEND;
  END
END^
SET TERM ; ^

COMMIT;
