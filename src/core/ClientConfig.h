#pragma once
// The client configuration file "config.sll": a string-list container of
// named texts, one per customer edition. The workstation's client id chooses
// one text, whose sections set the edition's title, words, pictures, sports,
// defaults and rights in memory and rewrite lookup codes, statistic codes,
// profiles, points, custom fields, report menu entries, member type defaults
// and ladder fields in the working database.
//
// The container reader accepts any bytes: a file that is not a container, or
// that ends early or claims more than it holds, is refused with a message that
// says what and where (EPYCException).

#include "core/GlobalState.h"
#include "core/SllContainer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pennant {

namespace db { class Connection; }

// The section's lines, each followed by CR LF, as one text; the start marker,
// the lines and the end marker are removed from Lines. Empty (and nothing
// removed) when the section is missing, has no end marker, or is empty.
QString ExtractConfigBlock(QStringList &lines, const QString &section);

// The trimmed text after the first ':' of the first line that holds Key
// followed by ':' (case-sensitive); empty when none.
QString ReadConfigValue(const QString &key, const QString &text);

// The TERMINOLOGY section's REPLACETEXT pairs for Language ("EN", "FR", "ES"),
// one per line (line feeds between them).
QString ReadClientTerminology(const QString &text, const QString &language);

// The number on the first line that begins with "SPORT "; 0 when none or not
// a whole number.
int ReadClientSport(const QString &text);

// The whole number after the first '=' of a line that holds "CODETYPE" (any
// case); 0 otherwise.
int ParseCodeTypeLine(const QString &line);

// The IMAGES section's lines into the pictures and the logo display mode.
void LoadClientLogos(const QString &sectionText, TClientLogo &logo, int &displayLogoMode);

// A line of a section that could not be applied: its section, its line number
// within the section (1 = the first line after the start marker) and why.
struct TClientConfigProblem {
    QString Section;
    int Line = 0;
    QString Reason;
};

// Applies the client text in the fixed order of sections. With ImagesOnly only
// IMAGES and NEWDBDEFAULTS (memory only; Connection may then be null).
// Otherwise every database write runs in one transaction on Connection, each
// statement under a savepoint of its own: a failing line is rolled back to its
// savepoint, recorded in the result and skipped, and the rest commits once at
// the end. A failure to commit throws (nothing is written).
QList<TClientConfigProblem> ApplyClientConfig(db::Connection *connection, const QString &text, bool imagesOnly);

// Where the configuration of ClientId is looked for: "config.sll" in
// ProgramFolder, else "Config Files/<ClientId>/config.sll" there. A client id
// that is not a plain name has no such folder.
QString ClientConfigPathFor(const QString &programFolder, const QString &clientId);

// The steps at the creation of the main window: window title, default sport,
// terminology, report texts, pictures and new-database defaults; the icon's
// path is returned (empty when none). Silent when there is no client, file or
// item; a container that cannot be read is logged and skipped.
QString ApplyClientConfigAtMainWindow(const QString &programFolder);

// The steps at the opening of a database for ClientId: the file, all
// sections, the client ids' own fixed rules ("0002": code type -8 locked).
// Returns the text of the one error box that the window shows listing the
// lines that could not be applied (empty: none was skipped). What fails the
// opening is thrown as a refusal (EPYCException) for the window to show: a
// missing file ("You appear to be missing ..."), a file without the client's
// text ("... doesn't seem to contain ..."), a container that cannot be read
// (its message), a failure to apply ("The client configuration could not be
// applied: ...").
[[nodiscard]] QString ApplyClientConfigAtOpening(db::Connection &connection, const QString &clientId,
                                                 const QString &programFolder = {});

} // namespace pennant
