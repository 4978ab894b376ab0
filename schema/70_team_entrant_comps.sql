/* The competitions whose entrants are teams: all but a knockout of single
   players (competitor type 2, style 2, 'S'), which enters members. A
   competition of players otherwise enters player-teams (a team row of one,
   two or three members). An empty style or competitor type counts 1. The
   program's lists of a team's or a club's competitions, the mailing groups
   and the report templates read this one rule. */
SET AUTODDL OFF;

CREATE OR ALTER VIEW TEAMENTRANTCOMPS (COMP_ID) AS
SELECT c.COMP_ID
  FROM COMP c
 WHERE NOT (COALESCE(c.COMPSTYLE, 1) = 2 AND COALESCE(c.COMPETITORTYPE, 1) = 2
            AND UPPER(TRIM(COALESCE(c.SINGLESORDOUBLES, ''))) = 'S');

GRANT ALL ON TEAMENTRANTCOMPS TO EVERYDAYUSER;

COMMIT;
