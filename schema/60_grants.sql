/* The role everyday users work under: every right on every table and view,
   the use of every generator and the execution of every procedure. Tables
   made later (upgrade lines, working tables) are granted when they are made.

   The script is one transaction and can be run again: the role is made only
   when it is missing, and a right granted again is no change. Run on a
   database where it was once cut off half-way, it finishes the work. */

SET AUTODDL OFF;

SET TERM ^ ;

EXECUTE BLOCK
AS
  DECLARE VARIABLE NAME VARCHAR(63);
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$ROLES WHERE RDB$ROLE_NAME = 'EVERYDAYUSER')) THEN
    EXECUTE STATEMENT 'CREATE ROLE EVERYDAYUSER';

  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
       WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
       ORDER BY RDB$RELATION_NAME
        INTO :NAME
  DO
    EXECUTE STATEMENT 'GRANT ALL ON "' || NAME || '" TO EVERYDAYUSER';

  FOR SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES
       WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
       ORDER BY RDB$PROCEDURE_NAME
        INTO :NAME
  DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || NAME || '" TO EVERYDAYUSER';

  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS
       WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
       ORDER BY RDB$GENERATOR_NAME
        INTO :NAME
  DO
    EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || NAME || '" TO EVERYDAYUSER';
END^

SET TERM ; ^

/* Everyday users log in as PYCUSER and work under the role: Firebird 3
   refuses a login that bears a role's name. */
GRANT EVERYDAYUSER TO PYCUSER;
COMMIT;
