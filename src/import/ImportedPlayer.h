#pragma once
// A player of an imported game who is not among the members registered for
// his team in the competition: the user matches him to one of them, adds him
// as a new member registered in the team, or leaves his statistics out
// ("Match Imported Player", import/forms/MatchImportedPlayerForm.h).
#include <platform/db/Transaction.h>

#include <QDate>
#include <QString>

#include <functional>

namespace pennant::gameimport {

struct TImportedPlayerCall
{
    QString surname, firstName;
    int teamId = 0, compId = 0;
    int clubId = -1;       // the team's club, -1 when it has none
    QString playNo;        // the playing number in the file
    QDate matchDate;
};

struct TImportedPlayerChoice
{
    enum Kind { Ignore, Match, AddNew };
    Kind kind = Ignore;
    int playerId = 0;      // Match: the chosen registration's member (0 on an empty list)
};

// The window that asks (an import's TImportChoices::matchImportedPlayer).
using ImportedPlayerWindow = std::function<TImportedPlayerChoice(const TImportedPlayerCall &call)>;

// The dialog's list: the team's registrations (status 1) in the competition,
// by surname, then first name (parameters TID, CID).
QString ImportedPlayerListSelect();
// "Select Name from Teams where Team_ID=:TID"
QString TeamNameSelect();
// The dialog's header text.
QString ImportedPlayerHeader(const QString &firstName, const QString &surname, const QString &teamName);

// "Add as New Player" inside the import's transaction: a new member (first
// registered on the match date) in the team's club, his member-season rows
// for the competition's season marked as a player, registered in the team
// with the file's playing number, and an empty season statistics row marked
// for rebuilding. Returns the new member number. A failure is thrown and
// fails the import: no statistics are stored under a member that was not made.
int AddImportedPlayer(db::Transaction &tr, const TImportedPlayerCall &call);

// The choice made into a member number: the matched member, a new member, or
// -1 when the player is left out.
int ResolveImportedPlayer(db::Transaction &tr, const TImportedPlayerCall &call, const TImportedPlayerChoice &choice);

} // namespace pennant::gameimport
