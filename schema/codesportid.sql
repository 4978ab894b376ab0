/* The sport ids of the codes, run by the fix-up UpdateCodes on a database
   brought up from an older version: a code that names no sport is a code of
   every sport (-1). It can run any number of times. */

UPDATE CODES SET SPORTID = -1 WHERE SPORTID IS NULL;
UPDATE CODES SET IS_ACTIVE = 'T' WHERE IS_ACTIVE IS NULL;
COMMIT;
