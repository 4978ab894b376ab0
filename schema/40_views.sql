/* Views. */

SET AUTODDL OFF;

/* Per day with current matches: the date, the number of matches and the
   number of them not yet played (byes are not matches and are left out). */
CREATE VIEW GamesbyDay (MATCH_DATE, GAMES, UNPLAYED) AS
SELECT m.MATCH_DATE,
       COUNT(*),
       SUM(IIF(COALESCE(m.PLAYED, 'F') = 'T', 0, 1))
  FROM MATCHES m
  JOIN COMP c ON c.COMP_ID = m.COMP_ID AND c.RECSTATUS = 1
 WHERE m.RECSTATUS = 1
   AND m.MATCH_DATE IS NOT NULL
   AND m.TEAM_1 >= 0 AND m.TEAM_2 >= 0
 GROUP BY m.MATCH_DATE;

COMMIT;
