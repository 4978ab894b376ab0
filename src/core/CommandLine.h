#pragma once
// The command line of the administration program.
//
// Switches (case ignored in the switch, the value kept as typed and trimmed;
// later arguments overwrite earlier ones):
//   "/u=<user>" "/p=<password>"  sign in automatically as this program user
//   "/login=system"              connect with the administrator's credentials
//   "/beta" "/nobeta"            beta marks
//   "/clientid=<id>"             the customer edition (found anywhere in an argument)
//   "/reportdir=<folder>" "/customreportdir=<folder>"  (found anywhere in an argument)
//   "/b=<y|t...>"                force the database upgrade
//   "/w"                         accepted, no effect
//   "/testmode"                  test mode colours
//   "/db=<database>"             open this database (tried once)
//   "/odbc=<name>"               the report engine's data source
//   "hm" after "-" or "/"        the memory display in the caption
// A bare two-letter language code (optionally "_" and a country code) picks
// the interface language.
//
// The password given with "/p=" is never written to a log: Describe() masks it.

#include <QString>
#include <QStringList>

namespace pennant {

struct TCommandLine {
    QString CommandLineUser;
    QString CommandLinePassword;
    QString CredentialsFileName = QStringLiteral("pennantry.ini");
    bool UseAdminCredentials = true;
    bool BetaSwitch = false;
    bool NoBetaSwitch = false;
    QString ClientID;
    QString ReportDir;
    QString CustomReportDir;
    bool ForceUpgrade = false;
    bool TestMode = false;
    QString CommandLineDBName;
    QString OdbcDataSourceName;
    bool MemoryDisplay = false;
    QString LanguageCode; // "es", "fr_CA": the first bare language argument; empty when none
};

// Reads Arguments (the program path excluded).
TCommandLine ParseCommandLine(const QStringList &arguments);

// The arguments as one line for a log, with every "/p=" value masked.
QString DescribeCommandLine(const QStringList &arguments);

} // namespace pennant
