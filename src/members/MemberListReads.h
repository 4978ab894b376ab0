#pragma once
// What "Members Administration" reads besides its member rows: the hidden
// fields and captions of the settings row, the season and view choosers, the
// tag pick list, the names compared before a merge. Each takes the caller's
// (read-only) transaction and throws db::DbError.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace pennant::db {
class Transaction;
}

namespace pennant::members {

// The settings row's HiddenFields, upper-cased, one name a line (blank lines left out).
QStringList ReadHiddenFieldNames(db::Transaction &tr);

// The season chooser: the current seasons and " No Season Filter" (-1), by name.
QList<std::pair<int, QString>> ReadSeasonChoices(db::Transaction &tr);

// The active member views (VIEWTYPE 1) by their name in Language.
struct TMemberListView
{
    int id = 0;
    QString name, displayName, filterText, crystalFilter;
};
QList<TMemberListView> ReadMemberListViews(db::Transaction &tr, const QString &language);

// The alternate ID's caption and the name (in Language) of the level the
// career games count; Found false without a settings row.
struct TMemberListCaptions
{
    bool found = false;
    QString alternateIdLabel;
    QString careerLevelName;
};
TMemberListCaptions ReadMemberListCaptions(db::Transaction &tr, const QString &language);

// The tag filter's pick list: UniqueID, the tag's name and abbreviation in Language.
QString TagFilterPickSql(const QString &language);

// The member's surname and first name in upper case (empty when there is no such member).
std::pair<QString, QString> ReadUpperNames(db::Transaction &tr, int memberId);

// The settings row's UseUnusedMemberIDs is 'T'.
bool UsesUnusedMemberIds(db::Transaction &tr);

// At least one national custom field has been given a name.
bool HasNationalCustomFields(db::Transaction &tr);

// The "Financial Members" view (31) is offered among the active views; the
// opening of a database sets it so.
void ActivateFinancialMembersView(db::Transaction &tr);

} // namespace pennant::members
