/* The key generator of statistics profiles: workstations adding profiles at
   the same time each get an id of their own. */
SET AUTODDL OFF;
CREATE SEQUENCE GEN_STATPROFILE_ID;
GRANT USAGE ON SEQUENCE GEN_STATPROFILE_ID TO EVERYDAYUSER;
COMMIT;
