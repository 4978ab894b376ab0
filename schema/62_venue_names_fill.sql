/* Fills the display names of the venues stored before the database kept
   them (their last-updated stamps and the change log stay as they were). */
SET TERM ^ ;
EXECUTE BLOCK
AS
  DECLARE VARIABLE DONE INTEGER;
BEGIN
  DONE = RDB$SET_CONTEXT('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS', '1');
  UPDATE GROUNDS SET NAME = NAME;
END^
SET TERM ; ^

COMMIT;
