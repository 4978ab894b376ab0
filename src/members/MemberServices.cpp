/*
 * Does the shared work behind the member windows: defaults for a new member, duplicate, photo and
 * e-mail checks, postcode and code lookups, tags, mailing groups, capitalisation and match
 * official pay. Functions that take a Transaction leave the commit to their caller, while those
 * that take a Connection go through helpers such as db::readOnly and db::inAction.
 * ReadNewMemberSettings has to run before InitNewMemberRecord if the stored defaults are to reach
 * the record. Failures are treated differently from function to function: some pass a database
 * error on, others turn it into false or 0, so check this before moving a call.
 */
#include "members/MemberServices.h"

#include "core/DateHelpers.h"
#include "core/EPYCException.h"
#include "core/Language.h"
#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"
#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "core/WaitProgress.h"
#include "members/MemberOuterWindows.h"
#include "members/MemberWaitWindow.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <platform/db/Statements.h>
#include "platform/db/UpperCase.h"
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include "platform/sys/TypedDates.h"

namespace pennant {

namespace {

// The statement must take the id as its first parameter and return IMAGETYPE and PHOTO. Apart from
// type 3, a stored row is not enough: the bytes have to decode into an image.
bool photoHasPicture(db::Connection &conn, const QString &sql, int id)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, sql);
        q.setParam(0, id);
        q.open();
        if (q.eof() || q.isNull(QStringLiteral("IMAGETYPE")))
            return false;
        const QByteArray data = q.asBytes(QStringLiteral("PHOTO"));
        const int type = q.asInt(QStringLiteral("IMAGETYPE"));
        if (data.isEmpty())
            return false;
        // A metafile: no reader for it here; stored data is a picture.
        if (type == 3)
            return true;
        // The stored type is just a first hint. The second attempt, without a format, lets Qt
        // recognise the data itself, so a JPG stored under type 1 still counts as a picture.
        const char *format = type == 1 ? "BMP" : type == 2 ? "ICO" : type == 4 ? "JPG" : nullptr;
        QImage image;
        return (image.loadFromData(data, format) || image.loadFromData(data)) && !image.isNull();
    });
}

// Atom characters of an e-mail address: 32..255 but the blank, DEL and the specials.
bool isAtomChar(char16_t c)
{
    if (c < 32 || c > 255 || c == u' ' || c == 127)
        return false;
    // The dot and the @ are among the specials because IsValidEmailAddress treats them as
    // separators. Letters such as é lie below 256 and pass.
    static const QString specials = QStringLiteral("\"(),./:;<>@[\\]");
    return !specials.contains(QChar(c));
}

// Used for the domain part, which is stricter than isAtomChar: é is accepted before the @ but not
// after it.
bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Lowers the word after its first letter and then restores the inner capitals: O'BRIEN gives
// O'Brien, smith-jones gives Smith-Jones, and macdonald and mcdonald give MacDonald and McDonald.
QString titleCaseWord(const QString &word)
{
    if (word.isEmpty())
        return word;
    if (word.size() == 1)
        return word.toUpper();
    QString w = word.left(1).toUpper() + word.mid(1).toLower();
    // Acts on the first occurrence of the character; when it ends the word there is no letter to
    // raise.
    const auto upperAfter = [&w](QChar c) {
        const int at = w.indexOf(c);
        if (at >= 0 && at + 1 < w.size())
            w[at + 1] = w.at(at + 1).toUpper();
    };
    upperAfter(QLatin1Char('\''));
    upperAfter(QLatin1Char('-'));
    // The length tests keep the index inside the word: "mac" alone has three characters and
    // becomes Mac, with no fourth letter to raise.
    if (w.startsWith(QLatin1String("mac"), Qt::CaseInsensitive) && w.size() >= 4)
        w[3] = w.at(3).toUpper();
    else if (w.startsWith(QLatin1String("mc"), Qt::CaseInsensitive) && w.size() >= 3)
        w[2] = w.at(2).toUpper();
    return w;
}

// Table and column names as the schema stores them; empty when not there.
QString schemaTable(db::Transaction &tr, const QString &table)
{
    // Firebird stores unquoted names in upper case and pads them with blanks, hence toUpper on the
    // way in and Trim on the way out. The RDB$VIEW_BLR test leaves out views.
    return db::scalarString(tr,
                            QStringLiteral("Select Trim(RDB$RELATION_NAME) from RDB$RELATIONS"
                                           " where RDB$RELATION_NAME=:T and RDB$VIEW_BLR is null"),
                            {table.trimmed().toUpper()});
}

bool schemaColumn(db::Transaction &tr, const QString &table, const QString &column)
{
    // The table name is compared as given, so it must be the one schemaTable returned; the column
    // name is trimmed and upper-cased here.
    return db::exists(tr,
                      QStringLiteral("Select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME=:T"
                                     " and RDB$FIELD_NAME=:C"),
                      {table, column.trimmed().toUpper()});
}

QString quotedIdentifier(const QString &name)
{
    // Doubling an inner quote keeps the name a single identifier. A quoted name is case-sensitive
    // in Firebird, so the caller has to pass it in the stored case.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

// New members and lookups -------------------------------------------------------------

void ReadNewMemberSettings(db::Transaction &tr, NewMemberSettings &s)
{
    // The values are fetched by position below, so a column added or moved here shifts the indexes
    // 0 to 8.
    db::Query q(tr, QStringLiteral("Select PlayerbyDefault, CoachbyDefault, UmpirebyDefault, OfficialbyDefault,"
                                   " MiscbyDefault, VolunteerbyDefault, Other1byDefault, Other2byDefault, MAIDefault"
                                   " from IDCTRL"));
    q.open();
    // Without an IDCTRL row the settings keep the values the caller gave them.
    if (q.eof())
        return;
    s.PlayerbyDefault = VarIsTrue(q.asVariant(0));
    s.CoachbyDefault = VarIsTrue(q.asVariant(1));
    s.UmpirebyDefault = VarIsTrue(q.asVariant(2));
    s.OfficialbyDefault = VarIsTrue(q.asVariant(3));
    s.MiscbyDefault = VarIsTrue(q.asVariant(4));
    s.VolunteerbyDefault = VarIsTrue(q.asVariant(5));
    s.Other1byDefault = VarIsTrue(q.asVariant(6));
    s.Other2byDefault = VarIsTrue(q.asVariant(7));
    s.MAIDefault = q.asString(8);
    q.close();
}

void InitNewMemberRecord(NewMemberRecord &rec, const NewMemberSettings &s)
{
    rec.ClubID = -1;
    rec.SeasonID = s.RegistrationSeasonID;
    rec.MemberTypeID = -1;
    rec.AgeGroupID = -1;
    rec.IsPlayer = s.PlayerbyDefault;
    rec.IsCoach = s.CoachbyDefault;
    // Match official mode sets this role even when the stored default does not.
    rec.IsUmpire = s.UmpirebyDefault || s.MatchOfficialMode;
    rec.IsOfficial = s.OfficialbyDefault;
    rec.IsMisc = s.MiscbyDefault;
    rec.IsVolunteer = s.VolunteerbyDefault;
    rec.IsOther1 = s.Other1byDefault;
    rec.IsOther2 = s.Other2byDefault;
    // The first character is taken as it stands, without a change of case, and a blank setting
    // gives 'P'.
    const QString mai = s.MAIDefault.trimmed();
    rec.MAI = mai.isEmpty() ? QLatin1Char('P') : mai.at(0);
    rec.Title = s.PlayerTitleDefault;
    // Case, dots and outer blanks are ignored, so "Mrs." is compared as MRS and gives 'F'. Titles
    // outside these three, and an empty one, give 'M'.
    const QString bare = s.PlayerTitleDefault.toUpper().remove(QLatin1Char('.')).trimmed();
    rec.Sex = (bare == QLatin1String("MRS") || bare == QLatin1String("MS") || bare == QLatin1String("MISS"))
                  ? QLatin1Char('F')
                  : QLatin1Char('M');
}

int FindDuplicateMember(db::Connection &conn, const QString &surname, const QString &firstName, int excludeId,
                        const QDate &dateOfBirth, bool &isArchived)
{
    // Set before the search so that the caller gets a defined value when nobody is found.
    isArchived = false;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // The names are compared with upper-case columns, so the parameters are raised with
        // db::upperCase to match whatever the typed case. Excluding the member's own key lets a
        // stored member be checked without finding itself. Members with status -1 are not
        // considered.
        db::Query q(tr, QStringLiteral("Select Player_ID, RecStatus from Playraw"
                                       " where UpperSurName=:Surname and UpperFirst_Name=:FirstName"
                                       " and Date_of_Birth=:DOB and Player_ID<>:ExcludeID and RecStatus in (0,1)"));
        q.setParam(QStringLiteral("Surname"), db::upperCase(surname));
        q.setParam(QStringLiteral("FirstName"), db::upperCase(firstName));
        q.setParam(QStringLiteral("DOB"), dateOfBirth);
        q.setParam(QStringLiteral("ExcludeID"), excludeId);
        q.open();
        if (q.eof())
            return 0;
        // The first row decides both results: status 0 means archived, and the key returned
        // belongs to the same member.
        isArchived = q.asInt(1) == 0;
        return q.asInt(0);
    });
}

bool IsInRegistrationSeason(db::Connection &conn, int playerId, int registrationSeasonId)
{
    // The key itself serves as the sign that a row exists: no row converts to 0 and so to false.
    return db::scalar(conn,
                     QStringLiteral("Select Player_ID from MemberSeasons where Recstatus=1 and Player_ID=:PID"
                                    " and Season_ID=:SID"),
                     {playerId, registrationSeasonId})
               .toInt() > 0;
}

bool HasPlayerPhoto(db::Connection &conn, int playerId)
{
    return photoHasPicture(conn, QStringLiteral("Select ImageType, Photo from PlayerPhoto where Player_ID=?"),
                           playerId);
}

bool HasClubPhoto(db::Connection &conn, int clubId)
{
    return photoHasPicture(conn, QStringLiteral("Select ImageType, Photo from ClubPhoto where Club_ID=?"), clubId);
}

bool IsValidEmailAddress(const QString &text)
{
    int state = 0;
    int domains = 1;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (state) {
        case 0:
            if (isAtomChar(c))
                state = 1;
            else if (c == u'"')
                state = 2;
            else
                return false;
            break;
        case 1:
            if (c == u'@')
                state = 6;
            else if (c == u'.')
                state = 5;
            else if (isAtomChar(c))
                state = 1;
            else
                return false;
            break;
        // Inside quotes a blank or an @ is ordinary text; a bare carriage return is refused.
        case 2:
            if (c == u'\\')
                state = 3;
            else if (c == u'"')
                state = 4;
            else if (c == 13)
                return false;
            break;
        // The character after a backslash is taken unseen, so an escaped quote does not close the
        // quoted part.
        case 3:
            state = 2;
            break;
        case 4:
            if (c == u'@')
                state = 6;
            else if (c == u'.')
                state = 5;
            else
                return false;
            break;
        case 5:
            if (isAtomChar(c))
                state = 1;
            else if (c == u'"')
                state = 2;
            else
                return false;
            break;
        case 6:
            if (isAsciiLetterOrDigit(c) || c == u'-')
                state = 7;
            else
                return false;
            break;
        case 7:
            if (c == u'.') {
                // Back to state 6, which is not an accepting state, so a dot at the very end makes
                // the address invalid.
                state = 6;
                ++domains;
            } else if (c == u'-') {
                state = 8;
            } else if (!isAsciiLetterOrDigit(c)) {
                return false;
            }
            break;
        // A label cannot end in a hyphen: a@my-club.au passes, while in a@club-.au the dot arrives
        // in this state and is refused.
        case 8:
            if (isAsciiLetterOrDigit(c))
                state = 7;
            else if (c != u'-')
                return false;
            break;
        }
    }
    // Empty text is still in state 0 here and fails, as does an unclosed quote or a missing
    // domain.
    return state == 7 && domains >= 2;
}

void LookupPostcode(db::Connection &conn, const QString &suburb, const QString &state, QString &postCode)
{
    QString st = state;
    QList<std::pair<QString, QString>> rows;
    db::readOnly(conn, [&](db::Transaction &tr) {
        // An empty state is replaced by the default of IDCTRL. If that is empty too, the first
        // postcode by No_ is used below.
        if (st.isEmpty())
            st = db::scalarString(tr, QStringLiteral("Select Default_State from IDCTRL"));
        db::Query q(tr, QStringLiteral("Select PostCode, State from Postcode where Upper(Name)=:Suburb order by No_"));
        q.setParam(0, db::upperCase(suburb));
        for (q.open(); !q.eof(); q.next())
            rows.append({q.asString(0), q.asString(1)});
    });

    if (st.isEmpty()) {
        postCode = rows.isEmpty() ? QString() : rows.first().first;
        return;
    }
    if (rows.isEmpty()) {
        postCode.clear();
    } else if (rows.size() == 1) {
        // A single hit is taken whatever its state, even when it differs from the one asked for.
        postCode = rows.first().first;
    } else {
        // The given state needs to be just the beginning of the stored one, so "vic" finds
        // "Victoria". When several rows exist and none fits, postCode keeps the value the caller
        // passed in.
        for (const auto &row : rows)
            if (row.second.startsWith(st, Qt::CaseInsensitive)) {
                postCode = row.first;
                return;
            }
    }
}

// Lookup codes ------------------------------------------------------------------------

EditCodesRequest EditCodesDialogRequest(db::Connection &conn, int codeType, bool selectMode, bool coaching,
                                        const QString &interfaceLanguage)
{
    // The language picks one of the code table's own name columns.
    const QString lang = LanguageCode(interfaceLanguage);
    // A code type is itself the UniqueID of a row in Codes, and that row's name titles the dialog.
    // The language is part of a column name, which cannot be a bound parameter.
    const QString name =
        db::scalar(conn,
                  QStringLiteral("Select Coalesce(Name_%1,Name) as CodeName from Codes where UniqueID=:ID").arg(lang),
                  {codeType})
            .toString();
    EditCodesRequest r;
    r.CodeType = codeType;
    r.SelectMode = selectMode;
    r.Coaching = coaching;
    r.CodeTypeChooserVisible = false;
    r.Caption = QStringLiteral("Editing") + QLatin1Char(' ') + name;
    // Selecting replaces the editing caption and adds a label; the coaching suffix appears in this
    // mode only.
    if (selectMode) {
        r.Caption = QStringLiteral("Please select from the list of") + QLatin1Char(' ') + name;
        if (coaching)
            r.Caption += QStringLiteral(" (") + QStringLiteral("Coaching Positions") + QLatin1Char(')');
        r.NameLabel = QStringLiteral("Selecting") + QLatin1Char(' ') + name;
    }
    return r;
}

int EditCodesDialog(db::Connection &conn, int codeType, bool selectMode, bool coaching)
{
    const EditCodesRequest request =
        EditCodesDialogRequest(conn, codeType, selectMode, coaching, Globals().InterfaceLanguage);
    const int chosen = MemberWindows().editCodes(request);
    // Editing has no choice to report, so it gives 0 whatever the window returned.
    return selectMode ? chosen : 0;
}

EditCodesRequest AreaCodesEditorRequest(const QString &area)
{
    EditCodesRequest r;
    // Code types are negative, so the list counts down: range(-50, -52) gives -50, -51, -52. A
    // start below the end gives an empty list.
    const auto range = [](int from, int to) {
        QList<int> list;
        for (int t = from; t >= to; --t)
            list << t;
        return list;
    };
    if (area == QLatin1String("Members")) {
        r.CodeType = -50;
        // Two ranges, because -53 to -56 are left out of the Members area.
        r.AreaRestriction = range(-50, -52) + range(-57, -63);
    } else if (area == QLatin1String("Teams")) {
        r.CodeType = -71;
        r.AreaRestriction = range(-71, -80);
    } else if (area == QLatin1String("Clubs")) {
        r.CodeType = -81;
        r.AreaRestriction = range(-81, -90);
    }
    // An unknown area returns the request with its default values.
    return r;
}

void ShowAreaCodesEditor(const QString &area, const TUserRights &rights)
{
    // The right is checked before the window opens, so this call has to stay first.
    CheckWrite(rights, raConfig);
    MemberWindows().editCodes(AreaCodesEditorRequest(area));
}

int GetTribunalVenueCodeID(db::Connection &conn)
{
    // Upper(Name) is compared with a text already in upper case, so the stored case does not
    // matter; 0 means that there is no such code.
    return db::scalar(conn, QStringLiteral("Select UniqueID from Codes where CodeType=-3 and Upper(Name)=:UN"),
                     {QStringLiteral("TRIBUNAL VENUE")})
        .toInt();
}

QString NewMemberRecordSql()
{
    // The statement returns the bound defaults as one row without reading a member table. Firebird
    // cannot infer the type of a parameter in a select list, hence a cast for each.
    QString sql = QStringLiteral("select cast(:ClubID as integer) as CLUBID, cast(:SeasonID as integer) as SEASONID, "
                                 "cast(:AgeGroupID as integer) as AGEGROUPID, cast(:MemberTypeID as integer) as MEMBERTYPEID");
    // One name serves as both parameter and column, since arg replaces both places of %1: ISCOACH
    // adds "cast(:ISCOACH as char(1)) as ISCOACH".
    for (const char *f : {"ISPLAYER", "ISCOACH", "ISUMPIRE", "ISOFFICIAL", "ISMISC", "ISVOLUNTEER", "ISOTHER1", "ISOTHER2"})
        sql += QStringLiteral(", cast(:%1 as char(1)) as %1").arg(QLatin1String(f));
    return sql + QStringLiteral(", cast(:MAI as char(1)) as MAI, cast(:Sex as char(1)) as SEX, "
                                "cast(:Title as varchar(30)) as TITLE from RDB$DATABASE");
}

QString NewMemberClubChoicesSql()
{
    // Clubs are listed whatever their status, whereas the season choices are limited to current,
    // unlocked seasons.
    return QStringLiteral("select Club_ID, Name from Clubs order by Name");
}

QString NewMemberSeasonChoicesSql()
{
    return QStringLiteral("select Season_ID, SeasonName from Seasons where RecStatus = 1 and Locked = 'F' order by SeasonName");
}

QString CodeChoicesSql()
{
    // The language is one of a fixed list, never outside text.
    return QStringLiteral("select UniqueID, coalesce(Name_%1, Name) as DisplayName from Codes "
                          "where Recstatus = 1 and CodeType = :TYPE order by 2")
        .arg(InterfaceLanguageCode());
}

QString SportDisplayChoicesSql()
{
    // The alternate name is preferred where there is one, yet the order follows the key and not
    // the name shown.
    return QStringLiteral("select ID, coalesce(Alternate_Name, Name) as DisplayName from Sports order by ID");
}

QString CodeListSql()
{
    // Unlike CodeChoicesSql this tests no status and shows the untranslated name, so deleted codes
    // are listed too.
    return QStringLiteral("select UNIQUEID, NAME from CODES where CODETYPE = :T order by NAME");
}

QString CodeName(db::Transaction &tr, const QVariant &uniqueId)
{
    // A null key equals no UniqueID, so it gives the same result as an unknown code.
    return db::scalarString(tr,
                            QStringLiteral("Select Coalesce(Name_%1,Name) from Codes where UniqueID=?")
                                .arg(InterfaceLanguageCode()),
                            {uniqueId});
}

// Tags ----------------------------------------------------------------------------------

void AddMemberTag(db::Transaction &tr, int playerId, int /*flag*/, int tagId)
{
    // Counts rows in force only. A tag that RemoveMemberTag marked -1 does not count, so adding it
    // again inserts a new row beside the old one. The flag parameter has no effect.
    db::Query count(tr, QStringLiteral("Select Count(EntityID) from Tags where Recstatus=1 and EntityID=:EID"
                                       " and TagID=:TID"));
    count.setParams({playerId, tagId});
    count.open();
    const int held = count.asInt(0);
    count.close();
    if (held == 0) {
        db::exec(tr,
                 QStringLiteral("Insert into Tags (EntityID,TagID,Recstatus) Values(:EID,:TID,1)"),
                 {playerId, tagId});
    }
}

void AddMemberTags(db::Run &run, const QList<int> &playerIds, int tagId)
{
    // Firebird takes at most 1500 values in one IN list. A slice's list is
    // its length rounded up to 50 values, the last member repeated, so that
    // slices of like sizes run one prepared statement.
    for (qsizetype from = 0; from < playerIds.size(); from += 500) {
        const QList<int> slice = playerIds.mid(from, 500);
        // 120 members give a width of 150, with the last member filling places 120 to 149. The
        // repeats do no harm, because a row matches an IN list once however often its value occurs
        // there.
        const qsizetype width = (slice.size() + 49) / 50 * 50;
        QStringList marks;
        // The values are bound in the order of the question marks: the tag to insert, the tag to
        // look for, then the members.
        QVariantList params{tagId, tagId};
        for (qsizetype i = 0; i < width; ++i) {
            marks << QStringLiteral("?");
            params << slice.at(std::min(i, slice.size() - 1));
        }
        // The not exists test does for a whole slice what the count in AddMemberTag does for one
        // member. Since the rows come from Playraw, a key without a member there gets no tag.
        db::Query &q = run(QStringLiteral("Insert into Tags (EntityID,TagID,Recstatus) Select p.Player_ID,?,1 "
                                          "from Playraw p where not exists (select 1 from Tags t where "
                                          "t.Recstatus=1 and t.EntityID=p.Player_ID and t.TagID=?) and "
                                          "p.Player_ID in (%1)")
                               .arg(marks.join(QLatin1Char(','))));
        q.setParams(params);
        q.execute();
    }
}

// Turns a database error into false; exceptions of other types still reach the caller.
bool AddMemberTag(db::Connection &conn, int playerId, int flag, int tagId)
{
    try {
        db::inAction(conn, [&](db::Transaction &tr) { AddMemberTag(tr, playerId, flag, tagId); });
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

void RemoveMemberTag(db::Transaction &tr, int playerId, int /*flag*/, int tagId)
{
    // Marks the tag's rows instead of deleting them; afterwards MemberTagsSql, CountTagUses and
    // AddMemberTag take no notice of them.
    db::exec(tr, QStringLiteral("Update Tags Set RecStatus=-1 Where EntityID=:EID and TagID=:TID"), {playerId, tagId});
}

QString MemberTagsSql()
{
    // The inner join leaves out a tag whose code row no longer exists.
    return QStringLiteral("Select t.*,Coalesce(c.Name_%1,c.Name) as DisplayName from Tags t join Codes c on "
                          "c.UniqueID=t.TagID where t.EntityID=:PlayerID and t.RecStatus=1")
        .arg(InterfaceLanguageCode());
}

QString GroupChoicesSql()
{
    return QStringLiteral("Select * From Category Order By Name");
}

QString MemberGroupsSql()
{
    // Type 4 stands for a member in GroupMembers; without that test a club or team with the same
    // number would be picked up.
    return QStringLiteral("Select g.*,c.Name,c.Is_Active From GroupMembers g join Category c on g.CategoryID = "
                          "c.Category_ID Where g.EntityType=4 and g.EntityID= :PlayerID");
}

void AddMemberToGroup(db::Transaction &tr, int playerId, int categoryId, const QDate &day)
{
    // Inserts without looking for an existing membership, in contrast to AddMemberTag.
    db::exec(tr,
             QStringLiteral("Insert into GroupMembers (EntityID,EntityType,CategoryID,CatDate) values "
                            "(:EID,4,:CID,:CDATE)"),
             {playerId, categoryId, day});
}

void RemoveFromGroup(db::Transaction &tr, const QVariant &entityId, const QVariant &entityType, const QVariant &categoryId)
{
    // A club, a team and a member can share a number, so the type is needed to hit the right row.
    // Group rows are really deleted, while tags are only marked.
    db::exec(tr,
             QStringLiteral("Delete from GroupMembers where EntityID=:EID and EntityType=:ETYPE and "
                            "CategoryID=:CID"),
             {entityId, entityType, categoryId});
}

void RemoveMemberTag(db::Connection &conn, int playerId, int flag, int tagId)
{
    // A failure goes through FailureShownAs with the update error text, whereas the same form of
    // AddMemberTag reports it as false.
    FailureShownAs(UpdateErrorText, [&] {
        db::inAction(conn, [&](db::Transaction &tr) { RemoveMemberTag(tr, playerId, flag, tagId); });
    });
}

int CountTagUses(db::Connection &conn, int tagId)
{
    return db::scalar(conn, QStringLiteral("Select Count(TagID) from Tags where TagID=:TID and RecStatus=1"), {tagId})
        .toInt();
}

// Mailing groups ---------------------------------------------------------------------

int GroupMemberCount(db::Connection &conn, int categoryId)
{
    // Counts entries of every entity type, with or without an address, so the result can exceed
    // the number of addresses from GroupMemberEmails.
    return db::scalar(conn, QStringLiteral("Select Count(CategoryID) from Groupmembers where CategoryID=:CID"),
                     {categoryId})
        .toInt();
}

void GroupMemberEmails(db::Connection &conn, int categoryId, QString &text)
{
    // Cleared before the read, so that a failure leaves no earlier list behind.
    text.clear();
    const QStringList emails = db::readOnly(conn, [&](db::Transaction &tr) {
        // One branch per entity type: 2 clubs, 3 teams, 4 members. A club's Email2 stands in when
        // its internet column is null. The category is bound three times because each branch has
        // its own parameter. Union merges wholly equal rows only, so an address shared by two
        // members, whose EntityID differs, appears twice.
        db::Query q(tr, QStringLiteral(
                            "Select g.*,Coalesce(c.internet,c.Email2) as Email from GroupMembers g join Clubs c on"
                            " c.Club_ID = g.EntityID and g.EntityType=2"
                            " where Coalesce(c.internet,c.Email2,'') <>'' and g.CategoryID=:C1"
                            " union "
                            "Select g.*,t.internet as Email from GroupMembers g join Teams t on t.team_id = g.EntityID"
                            " and g.EntityType=3 where Coalesce(t.internet,'') <>'' and g.CategoryID=:C2"
                            " union "
                            "Select g.*,p.internet as Email from GroupMembers g join PlayRaw p on P.Player_id ="
                            " g.EntityID and g.EntityType=4 where Coalesce(p.internet,'')<>'' and g.CategoryID=:C3"));
        q.setParams({categoryId, categoryId, categoryId});
        QStringList found;
        for (q.open(); !q.eof(); q.next())
            found << q.asString(QStringLiteral("EMAIL"));
        return found;
    });
    text = emails.join(QLatin1Char(','));
}

// Text helpers ------------------------------------------------------------------------------

void JoinWithCommas(const QStringList &list, QString &text) { text = list.join(QLatin1Char(',')); }

QString ReplaceAllNoCase(const QString &s, const QString &from, const QString &to)
{
    // In Qt an empty search text matches between all characters, so replacing it would scatter the
    // new text through the string.
    if (from.isEmpty())
        return s;
    QString out = s;
    return out.replace(from, to, Qt::CaseInsensitive);
}

void TitleCaseText(const QString &text, QString &result)
{
    // Blank text is handed back unchanged, with its blanks and line breaks.
    if (text.trimmed().isEmpty()) {
        result = text;
        return;
    }
    QStringList words;
    QString word;
    // Every blank or line break ends a word, so two blanks in a row produce an empty word and the
    // join puts both back. Line breaks return as blanks: "john", two blanks, "SMITH" and a CR LF
    // give "John  Smith".
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // A CR LF pair is one line break.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    // After a final separator word is empty and is not added, so that last blank or break is
    // dropped.
    if (!word.isEmpty())
        words << word;
    for (QString &w : words)
        w = titleCaseWord(w);
    result = words.join(QLatin1Char(' '));
}

QString TitleCaseText(const QString &text)
{
    QString result;
    TitleCaseText(text, result);
    return result;
}

void UpperCaseCharAt(int position, const QString &text, QString &result)
{
    // Positions count from 1; one outside the text leaves the copy as it was.
    result = text;
    if (position >= 1 && position <= text.size())
        result[position - 1] = text.at(position - 1).toUpper();
}

int TitleCaseColumn(db::Connection &conn, const QString &table, const QString &column, const QString &keyColumn,
                    WaitProgress *progress)
{
    return db::inAction(conn,
                        [&](db::Transaction &tr) { return TitleCaseColumn(tr, table, column, keyColumn, progress); });
}

int TitleCaseColumn(db::Transaction &tr, const QString &table, const QString &column, const QString &keyColumn,
                    WaitProgress *progress)
{
    // Table and column names cannot be bound as parameters, so they are checked against the
    // catalogue before they go into a statement. A wrong name ends here with an exception, before
    // a row is read.
    const QString t = schemaTable(tr, table);
    if (t.isEmpty())
        throw EPYCException(QStringLiteral("The table %1 does not exist.").arg(table));
    for (const QString &c : {column, keyColumn})
        if (!schemaColumn(tr, t, c))
            throw EPYCException(QStringLiteral("The table %1 has no column %2.").arg(table, c));
    // schemaColumn compared the names trimmed and in upper case, so they must be quoted in that
    // same form.
    const QString col = quotedIdentifier(column.trimmed().toUpper());
    const QString key = quotedIdentifier(keyColumn.trimmed().toUpper());
    const QString tab = quotedIdentifier(t);

    struct Row {
        QVariant key;
        QString value;
        bool isNull = true;
    };
    QList<Row> rows;
    {
        // The rows are read into memory and the query is closed before the first update, so the
        // updates cannot disturb the reading. A null key is kept as an invalid QVariant, which the
        // loop below uses to skip the row.
        db::Query sel(tr, QStringLiteral("Select %1,%2 from %3").arg(col, key, tab));
        for (sel.open(); !sel.eof(); sel.next())
            rows.append({sel.isNull(1) ? QVariant() : sel.asVariant(1), sel.asString(0), sel.isNull(0)});
        sel.close();
    }
    ScopedMemberWait wait(progress);
    WaitProgress &p = wait.progress();
    p.setLine(0, QStringLiteral("Updating data, please wait.."));
    p.setRange(int(rows.size()));

    // Prepared once and run again for each changed row with new parameter values.
    db::Query upd(tr, QStringLiteral("Update %1 Set %2= :FV where %3= :KV").arg(tab, col, key));
    upd.prepare();
    int counter = 0, written = 0;
    for (const Row &row : rows) {
        // Counts skipped rows too, so that the progress reaches its full range; written counts
        // just the updates made.
        ++counter;
        p.setLine(1, QStringLiteral("%1 of %2").arg(counter).arg(rows.size()));
        p.setPosition(counter);
        p.processEvents();
        // Null values (and rows without a key) are left alone.
        if (row.isNull || !row.key.isValid())
            continue;
        // A value that is already as it should be is not written, which keeps it out of the
        // returned count.
        const QString titled = TitleCaseText(row.value);
        if (titled == row.value)
            continue;
        upd.setParam(0, titled);
        upd.setParam(1, row.key);
        upd.run();
        ++written;
    }
    return written;
}

void ReadLineValue(const QString &text, int index, QChar typeChar, QVariant &value, const QVariant &defaultValue)
{
    // Splitting at LF and dropping a trailing CR treats both kinds of line ending alike.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A text ending in a line break has no further line after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The index counts from 0; a negative index or one past the last line counts as no line.
    const bool has = index >= 0 && index < lines.size();
    const QString line = has ? lines.at(index) : QString();
    // The letter's case is ignored. A letter other than D, I, N or S leaves value untouched.
    switch (typeChar.toUpper().unicode()) {
    case u'D': {
        QDate d;
        if (has)
            d = sys::ReadTypedDate(line);
        value = d.isValid() ? QVariant(d) : defaultValue;
        break;
    }
    // A missing line gives the default as it is, but an unreadable one gives the default as an
    // integer: "abc" with the default text "7" yields the number 7.
    case u'I': {
        bool ok = false;
        const int n = has ? line.trimmed().toInt(&ok) : 0;
        if (!has)
            value = defaultValue;
        else
            value = ok ? QVariant(n) : QVariant(defaultValue.toInt());
        break;
    }
    // Here a missing and an unreadable line end alike: ok stays false and the default is returned
    // unchanged.
    case u'N': {
        bool ok = false;
        const double n = has ? line.trimmed().toDouble(&ok) : 0;
        value = ok ? QVariant(n) : defaultValue;
        break;
    }
    case u'S': {
        if (!has) {
            value = defaultValue;
            break;
        }
        // Tabs and other control characters become blanks, and an empty line that exists gives
        // empty text, not the default.
        QString s = line;
        for (QChar &c : s)
            if (c.unicode() < 32)
                c = QLatin1Char(' ');
        value = s;
        break;
    }
    default:
        break;
    }
}

void TeamPlayersText(db::Connection &conn, int teamId, int compId, QChar separator, bool initials, bool surnameOnly,
                     QString &text)
{
    text.clear();
    struct Player {
        QString surname, firstName;
    };
    QList<Player> players;
    db::readOnly(conn, [&](db::Transaction &tr) {
        // Shirt numbers are sorted as text, so a single digit gets a leading zero: 2 becomes 02
        // and comes before 10. A missing number becomes 999 and sorts after the two-digit ones.
        // The number is the fourth column, which order by 4 refers to.
        QString sql = QStringLiteral(
            "Select r.Player_ID,p.Surname,p.First_Name"
            ",case when r.PlayNo is Null then '999' when char_length(r.PlayNo)=1 and r.PlayNo in"
            " ('0','1','2','3','4','5','6','7','8','9') then '0'||r.PlayNo else r.PlayNo end PlayerNo "
            "From Regplay r join Playraw p on r.Player_ID=p.Player_ID "
            "where r.Recstatus=1 and r.Is_Active='T' and r.Team_ID=:TID ");
        // With compId 0 or less the team's players from all competitions are listed; the parameter
        // is then absent and must not be bound below.
        if (compId > 0)
            sql += QStringLiteral("and r.Comp_ID=:CID ");
        sql += QStringLiteral("order by 4");
        db::Query q(tr, sql);
        q.setParam(QStringLiteral("TID"), teamId);
        if (compId > 0)
            q.setParam(QStringLiteral("CID"), compId);
        for (q.open(); !q.eof(); q.next())
            players.append({q.asString(1), q.asString(2)});
    });
    // Each pass rebuilds the text, starting from the form asked for and moving from full names to
    // initials to surnames while it exceeds 50 characters. If surnames are still too long, the
    // text is cut at 50. The flags only ever turn on, so the loop ends after three passes at most.
    for (;;) {
        QStringList items;
        for (const Player &p : players) {
            if (surnameOnly)
                items << p.surname;
            else if (initials)
                items << (p.firstName.isEmpty() ? p.surname : p.surname + QStringLiteral(", ") + p.firstName.left(1));
            else
                items << p.surname + QStringLiteral(", ") + p.firstName;
        }
        // The separator gets a blank before it and none after: with a semicolon two entries read
        // "Lee, A ;Ray, B".
        text = items.join(QLatin1Char(' ') + QString(separator));
        if (text.size() <= 50)
            return;
        if (!initials) {
            initials = true;
        } else if (!surnameOnly) {
            surnameOnly = true;
        } else {
            text = text.left(50);
            return;
        }
    }
}

// Queries -----------------------------------------------------------------------------------

qint64 GetSQLInt64(db::Connection &conn, const QString &sql, const QVariantList &params)
{
    // A null value and a database error both come back as 0, so the caller cannot tell them from a
    // real 0.
    try {
        const QVariant v = db::scalar(conn, sql, params);
        return v.isNull() ? 0 : v.toLongLong();
    } catch (const db::DbError &) {
        return 0;
    }
}

int ExpireOfficialsAndAccreditations(db::Transaction &tr, const TUserRights &rights)
{
    // Without the right to edit members nothing is changed and the result is 0, not an error.
    if (!MayWrite(rights, raPlayers, wkEdit))
        return 0;
    // An end date of today already counts as expired. A row without an end date is not touched,
    // since a comparison with null is not true.
    db::Query officials(
        tr, QStringLiteral("Update Officials Set IsActive='F' where Isactive='T' and EndDate<=Current_Date"));
    db::Query accreditations(
        tr, QStringLiteral("Update Accreditations Set IsActive='F' where Isactive='T' and EndDate<=Current_Date"));
    // The two row counts are added, so the result does not show which table changed.
    return int(officials.execute() + accreditations.execute());
}

int ExpireOfficialsAndAccreditations(db::Connection &conn, const TUserRights &rights)
{
    return db::inAction(conn, [&](db::Transaction &tr) { return ExpireOfficialsAndAccreditations(tr, rights); });
}

void LookupOfficialPayRate(db::Connection &conn, int umpireType, int /*umpireId*/, int matchId,
                           OfficialPayRecord &pay)
{
    db::readOnly(conn, [&](db::Transaction &tr) {
        // The grade comes from the match's competition, and a null grade is looked up as grade 0.
        // The match official's own id plays no part in the rate.
        const int gradeId = db::scalarInt(tr, QStringLiteral("Select Coalesce(Grade,0) from Comp where Comp_ID=(Select"
                                                             " Comp_ID from Matches where Match_ID=:MID)"),
                                          {matchId});
        // The rate depends on the pair of type and grade. When no row exists for it, PayRate is
        // set to 0 instead of keeping an earlier value.
        db::Query rate(tr, QStringLiteral("Select Coalesce(Payrate,0) from OfficialPay where UmpireType=:UT and"
                                          " GradeID=:GID"));
        rate.setParams({umpireType, gradeId});
        rate.open();
        // Currency: four decimals.
        pay.PayRate = rate.eof() ? 0.0 : rate.asNumeric(0).toDouble();
    });
}

int GetSendOffTribunalID(db::Connection &conn, int matchId, int playerId)
{
    // Max returns the highest key when several cases fit, and coalesce turns no case into 0. A
    // null RecStatus is read as 1, so such a case counts as recorded.
    return db::scalar(conn,
                     // a deleted case (-1) is no recorded send off
                     QStringLiteral("Select Coalesce(Max(Tribunal_ID),0) from Tribunal where Player_ID=:PID and"
                                    " Match_ID=:MID and Upper(Result)='SEND OFF' and Coalesce(RecStatus,1)<>-1"),
                     {playerId, matchId})
        .toInt();
}

} // namespace pennant
