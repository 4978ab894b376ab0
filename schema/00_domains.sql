/* Domains shared by every table.

   TF_BOOLEAN is the one-letter flag of the whole system: 'T' true, 'F' false,
   NULL when not set. The readers treat any text starting with T or Y as true,
   so 'Y' and 'N' (found in imported and older data) are accepted as well; the
   program itself writes 'T' and 'F'. */

SET AUTODDL OFF;

CREATE DOMAIN TF_BOOLEAN AS CHAR(1)
  CHECK (VALUE IS NULL OR VALUE IN ('T', 'F', 'Y', 'N'));

COMMIT;
