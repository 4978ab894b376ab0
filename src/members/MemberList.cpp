/*
 * Holds the numbered field table behind the member list and builds from it the SQL the list runs:
 * select list, joins, where line and sort order. A field's number is its place in the table, and
 * it ties together column positions, sort clause, filters and stored grid columns. Filters from
 * views, cells, searches and tags gather in a TMemberFilterState; ComposeMemberFilter merges them,
 * and MemberQueryWhere then adds record status and season. Values typed for searches reach the SQL
 * as bound parameters. The rest keeps the grid's settings and applies its filter row, either as
 * SQL or to one value.
 */
#include "members/MemberList.h"

#include "core/Language.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/UpperCase.h"
#include "platform/db/Transaction.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/TypedDates.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace pennant::members {

namespace {

// clang-format off
const std::array<TMemberListField, MemberListFieldCount> Fields = {{
    {"PLAYER_ID", "Member ID", MF::Integer, true, "p.Player_ID", ""}, // 1
    {"ALTERNATE_ID", "Alternate ID", MF::Text, false, "p.Alternate_ID", ""}, // 2
    {"SURNAME", "Surname", MF::Text, false, "p.Surname", ""}, // 3
    {"FIRST_NAME", "First Name", MF::Text, false, "p.First_Name", ""}, // 4
    {"CLUBNAME", "Club Name", MF::Text, true, "c.Name as ClubName", ""}, // 5
    {"MEMBERTYPE", "Membership Package", MF::Text, true, "m.Description as MemberType", ""}, // 6
    {"GRADENAME", "Default Grade", MF::Text, true, "g.Name as GradeName", ""}, // 7
    {"SEX", "Sex", MF::Text, false, "p.Sex", ""}, // 8
    {"TITLE", "Title", MF::Text, false, "p.Title", ""}, // 9
    {"AGE", "Age", MF::Integer, true, "p.Age", ""}, // 10
    {"DATE_OF_BIRTH", "Date of Birth", MF::Date, false, "p.Date_of_Birth", ""}, // 11
    {"TELEPHONE", "Phone No", MF::Text, false, "p.Telephone", ""}, // 12
    {"ADDRESS_1", "Address 1", MF::Text, false, "p.Address_1", ""}, // 13
    {"SUBURB", "Suburb", MF::Text, false, "p.Suburb", ""}, // 14
    {"POSTCODE", "Postal Code", MF::Text, false, "p.Postcode", ""}, // 15
    {"STATE", "State", MF::Text, false, "p.State", ""}, // 16
    {"TOTAL_FINANCIAL_BALANCE", "Financial Balance", MF::Float, true, "p.Total_Financial_Balance", ""}, // 17
    {"INTERNET", "Email Address", MF::Text, false, "p.Internet", ""}, // 18
    {"PLAYER", "Player", MF::Text, true, "p.Player", ""}, // 19
    {"PLAYER_ACTIVE", "Player Active", MF::Text, true, "d.Player_Active", ""}, // 20
    {"COACH", "Coach", MF::Text, true, "p.Coach", ""}, // 21
    {"COACH_ACTIVE", "Coach Active", MF::Text, true, "c2.Coach_Active", ""}, // 22
    {"UMPIRE", "Match Off", MF::Text, true, "p.Umpire", ""}, // 23
    {"OFFICIAL", "Official", MF::Text, false, "p.Official", ""}, // 24
    {"MISC", "Misc", MF::Text, false, "p.Misc", ""}, // 25
    {"MAI", "Major Area", MF::Text, true, "p.MAI", ""}, // 26
    {"MIDDLENAME", "Middle Name", MF::Text, false, "p.MiddleName", ""}, // 27
    {"ON_PERMIT", "On Permit", MF::Text, true, "p.On_Permit", ""}, // 28
    {"LAST_RECD_GAME", "Last Game", MF::Date, true, "d.Last_Recd_Game", ""}, // 29
    {"UPLOADTOWEB", "Upload", MF::Text, false, "p.UploadToWeb", ""}, // 30
    {"SENIOR", "Senior", MF::Text, true, "d.Senior", ""}, // 31
    {"JUNIOR", "Junior", MF::Text, true, "d.Junior", ""}, // 32
    {"VETERAN", "Veteran", MF::Text, true, "d.Veteran", ""}, // 33
    {"CAREERGAMES", "Career Games", MF::Integer, true, "d.CareerGames", ""}, // 34
    {"FIRST_REGISTERED", "First Registered", MF::Date, false, "p.First_Registered", ""}, // 35
    {"LAST_REGISTERED", "Last Registered", MF::Date, false, "p.Last_Registered", ""}, // 36
    {"CUSTOM1", "Custom Text Field 1", MF::Text, false, "p.Custom1", ""}, // 37
    {"CUSTOM2", "Custom Text Field 2", MF::Text, false, "p.Custom2", ""}, // 38
    {"CUSTOM3", "Custom Text Field 3", MF::Text, false, "p.Custom3", ""}, // 39
    {"CUSTOM4", "Custom Text Field 4", MF::Text, false, "p.Custom4", ""}, // 40
    {"CUSTOM5", "Custom Text Field 5", MF::Text, false, "p.custom5", ""}, // 41
    {"CUSTOM6", "Custom Text Field 6", MF::Text, false, "p.Custom6", ""}, // 42
    {"CUSTOM7", "Custom Number Field 1", MF::Float, false, "p.Custom7", ""}, // 43
    {"CUSTOM8", "Custom Number Field 2", MF::Float, false, "p.Custom8", ""}, // 44
    {"CUSTOM9", "Custom Number Field 3", MF::Float, false, "p.Custom9", ""}, // 45
    {"CUSTOM10", "Custom Number Field 4", MF::Float, false, "p.Custom10", ""}, // 46
    {"CUSTOM11", "Custom Date Field 1", MF::Date, false, "p.Custom11", ""}, // 47
    {"CUSTOM12", "Custom Date Field 2", MF::Date, false, "p.Custom12", ""}, // 48
    {"NATIONALID", "National ID", MF::Text, true, "p.NationalID", ""}, // 49
    {"MemCountry", "Country", MF::Text, false, "Coalesce(ct1.Name_%L,ct1.Name) as MemCountry", "ct1"}, // 50
    {"SUSPENDED_UNTIL", "Suspended Until", MF::Date, true, "d.Suspended_Until", ""}, // 51
    {"MOBILE", "Mobile", MF::Text, false, "p.Mobile", ""}, // 52
    {"WORK_PHONE", "Business No", MF::Text, false, "p.Work_Phone", ""}, // 53
    {"FACSIMILE", "Fax No", MF::Text, false, "p.Facsimile", ""}, // 54
    {"BIRTHCERTNO", "Birth Cert No", MF::Text, false, "p.BirthCertNo", ""}, // 55
    {"PASSPORTNO", "Passport No", MF::Text, false, "p.PassportNo", ""}, // 56
    {"MemPassportCountry", "Passport Country", MF::Text, false, "Coalesce(ct3.Name_%L,ct3.Name) as MemPassportCountry", "ct3"}, // 57
    {"CITYOFRESIDENCE", "City of Residence", MF::Text, false, "p.CityofResidence", ""}, // 58
    {"HEIGHT", "Height", MF::Text, false, "p.Height", ""}, // 59
    {"WEIGHT", "Weight", MF::Text, false, "p.Weight", ""}, // 60
    {"OCCUPATION", "Occupation", MF::Text, false, "c3.Name_%L as Occupation", "c3"}, // 61
    {"ETHNICITY", "Ethnicity", MF::Text, false, "c4.Name_%L as Ethnicity", "c4"}, // 62
    {"MAIDENNAME", "Maiden Name", MF::Text, false, "p.MaidenName", ""}, // 63
    {"MemCountryofB", "Country of Birth", MF::Text, false, "Coalesce(ct2.Name_%L,ct2.Name) as MemCountryofB", "ct2"}, // 64
    {"PASSPORTEXPDATE", "Passport Exp Date", MF::Date, false, "p.PassportExpDate", ""}, // 65
    {"LASTUPDATED", "Last Updated", MF::DateTime, true, "p.LastUpdated", ""}, // 66
    {"RE_REGISTERED", "Re-Registered", MF::Date, false, "p.Re_Registered", ""}, // 67
    {"ADDRESS_2", "Address 2", MF::Text, false, "p.Address_2", ""}, // 68
    {"IS_ACTIVE", "Financial", MF::Text, false, "p.Is_Active", ""}, // 69
    {"MAILINGLIST", "Mailing List", MF::Text, false, "p.MailingList", ""}, // 70
    {"IMAGETYPE", "Has Photo", MF::Integer, true, "f.ImageType", ""}, // 71
    {"STATUS", "Status", MF::Text, true, "%S Status", ""}, // 72
    {"POLICECHECKDATE", "Police Check Date", MF::Date, false, "p.PoliceCheckDate", ""}, // 73
    {"POLICECHECKEXPDATE", "Police Check Exp Date", MF::Date, false, "p.PoliceCheckExpDate", ""}, // 74
    {"POLICECHECKID", "Police Check No", MF::Text, false, "p.PoliceCheckID", ""}, // 75
    {"STATETEAM", "Fav State Team", MF::Text, false, "c5.Name_%L as StateTeam", "c5"}, // 76
    {"NATTEAM", "Fav Nat Team", MF::Text, false, "c6.Name_%L as NatTeam", "c6"}, // 77
    {"CUSTOMLOOKUP1", "Custom Lookup Field 1", MF::Text, false, "c7.Name_%L as CustomLookup1", "c7"}, // 78
    {"CUSTOMLOOKUP2", "Custom Lookup Field 2", MF::Text, false, "c8.Name_%L as CustomLookup2", "c8"}, // 79
    {"CUSTOMLOOKUP3", "Custom Lookup Field 3", MF::Text, false, "c9.Name_%L as CustomLookup3", "c9"}, // 80
    {"NOTES", "Member Notes", MF::Memo, false, "p.Notes", ""}, // 81
    {"REG_UNTIL_DATE", "Registered Until", MF::Date, false, "p.Reg_Until_Date", ""}, // 82
    {"SUSPENDED_FROM", "Suspended From", MF::Date, false, "d.Suspended_From", ""}, // 83
    {"VOLUNTEER", "Volunteer", MF::Text, false, "p.Volunteer", ""}, // 84
    {"CUSTOMTF7", "Custom Text Field 7", MF::Text, false, "p.CustomTF7", ""}, // 85
    {"CUSTOMTF8", "Custom Text Field 8", MF::Text, false, "p.CustomTF8", ""}, // 86
    {"CUSTOMTF9", "Custom Text Field 9", MF::Text, false, "p.CustomTF9", ""}, // 87
    {"CUSTOMTF10", "Custom Text Field 10", MF::Text, false, "p.CustomTF10", ""}, // 88
    {"CUSTOMTF11", "Custom Text Field 11", MF::Text, false, "p.CustomTF11", ""}, // 89
    {"CUSTOMTF12", "Custom Text Field 12", MF::Text, false, "p.CustomTF12", ""}, // 90
    {"CUSTOMTF13", "Custom Text Field 13", MF::Text, false, "p.CustomTF13", ""}, // 91
    {"CUSTOMTF14", "Custom Text Field 14", MF::Text, false, "p.CustomTF14", ""}, // 92
    {"CUSTOMTF15", "Custom Text Field 15", MF::Text, false, "p.CustomTF15", ""}, // 93
    {"CUSTOMNF5", "Custom Number Field 5", MF::Float, false, "p.CustomNF5", ""}, // 94
    {"CUSTOMNF6", "Custom Number Field 6", MF::Float, false, "p.CustomNF6", ""}, // 95
    {"CUSTOMNF7", "Custom Number Field 7", MF::Float, false, "p.CustomNF7", ""}, // 96
    {"CUSTOMNF8", "Custom Number Field 8", MF::Float, false, "p.CustomNF8", ""}, // 97
    {"CUSTOMNF9", "Custom Number Field 9", MF::Float, false, "p.CustomNF9", ""}, // 98
    {"CUSTOMNF10", "Custom Number Field 10", MF::Float, false, "p.CustomNF10", ""}, // 99
    {"CUSTOMDTF3", "Custom Date Field 3", MF::Date, false, "p.CustomDTF3", ""}, // 100
    {"CUSTOMDTF4", "Custom Date Field 4", MF::Date, false, "p.CustomDTF4", ""}, // 101
    {"CUSTOMDTF5", "Custom Date Field 5", MF::Date, false, "p.CustomDTF5", ""}, // 102
    {"CUSTOMLOOKUP4", "Custom Lookup Field 4", MF::Text, false, "c10.Name_%L as CustomLookup4", "c10"}, // 103
    {"CUSTOMLOOKUP5", "Custom Lookup Field 5", MF::Text, false, "c11.Name_%L as CustomLookup5", "c11"}, // 104
    {"CUSTOMLOOKUP6", "Custom Lookup Field 6", MF::Text, false, "c12.Name_%L as CustomLookup6", "c12"}, // 105
    {"CUSTOMLOOKUP7", "Custom Lookup Field 7", MF::Text, false, "c13.Name_%L as CustomLookup7", "c13"}, // 106
    {"CUSTOMLOOKUP8", "Custom Lookup Field 8", MF::Text, false, "c14.Name_%L as CustomLookup8", "c14"}, // 107
    {"CUSTOMLOOKUP9", "Custom Lookup Field 9", MF::Text, false, "c15.Name_%L as CustomLookup9", "c15"}, // 108
    {"CUSTOMLOOKUP10", "Custom Lookup Field 10", MF::Text, false, "c16.Name_%L as CustomLookup10", "c16"}, // 109
    {"CUSTOMBF1", "Custom T/F Field 1", MF::Text, false, "p.CustomBF1", ""}, // 110
    {"CUSTOMBF2", "Custom T/F Field 2", MF::Text, false, "p.CustomBF2", ""}, // 111
    {"CUSTOMBF3", "Custom T/F Field 3", MF::Text, false, "p.CustomBF3", ""}, // 112
    {"CUSTOMBF4", "Custom T/F Field 4", MF::Text, false, "p.CustomBF4", ""}, // 113
    {"CUSTOMBF5", "Custom T/F Field 5", MF::Text, false, "p.CustomBF5", ""}, // 114
    {"EXTRAID1", "Extra ID 1", MF::Text, true, "p.ExtraID1", ""}, // 115
    {"EXTRAID2", "Extra ID 2", MF::Text, true, "p.ExtraID2", ""}, // 116
    {"EXTRAID3", "Extra ID 3", MF::Text, true, "p.ExtraID3", ""}, // 117
    {"EXTRAID4", "Extra ID 4", MF::Text, true, "p.ExtraID4", ""}, // 118
    {"RECSTATUS", "Status", MF::SmallInt, false, "p.RecStatus", ""}, // 119
    {"DEFAULT_GRADE", "", MF::Integer, false, "d.Default_Grade", ""}, // 120
    {"CLUB_ID", "Club ID", MF::Integer, false, "p.Club_ID", ""}, // 121
    {"MEMBERTYPEID", "", MF::Integer, false, "p.MemberTypeID", ""}, // 122
    {"OCCUPATIONID", "", MF::Integer, false, "p.OccupationID", ""}, // 123
    {"ETHNICITYID", "", MF::Integer, false, "p.EthnicityID", ""}, // 124
    {"FAVTEAM1", "Fav State Team", MF::Integer, false, "p.Favteam1", ""}, // 125
    {"FAVTEAM2", "", MF::Integer, false, "p.FavTeam2", ""}, // 126
    {"CUSTOM13", "", MF::Integer, false, "p.Custom13", ""}, // 127
    {"CUSTOM14", "", MF::Integer, false, "p.Custom14", ""}, // 128
    {"CUSTOM15", "", MF::Integer, false, "p.Custom15", ""}, // 129
    {"COUNTRYID", "", MF::Integer, false, "p.CountryID", ""}, // 130
    {"PASSPORTCOUNTRYID", "", MF::Integer, false, "p.PassportCountryID", ""}, // 131
    {"COUNTRYOBID", "", MF::Integer, false, "p.CountryOBID", ""}, // 132
    {"Season_ID", "", MF::Integer, false, "ms.Season_ID", ""}, // 133
    {"CUSTOMLUF4", "", MF::Integer, false, "p.CustomLUF4", ""}, // 134
    {"CUSTOMLUF5", "", MF::Integer, false, "p.CustomLUF5", ""}, // 135
    {"CUSTOMLUF6", "", MF::Integer, false, "p.CustomLUF6", ""}, // 136
    {"CUSTOMLUF7", "", MF::Integer, false, "p.CustomLUF7", ""}, // 137
    {"CUSTOMLUF8", "", MF::Integer, false, "p.CustomLUF8", ""}, // 138
    {"CUSTOMLUF9", "", MF::Integer, false, "p.CustomLUF9", ""}, // 139
    {"CUSTOMLUF10", "", MF::Integer, false, "p.CustomLUF10", ""}, // 140
}};
// clang-format on

bool textMatchField(int no)
{
    // Decides which fields ApplyFilterSearch compares as text. Field 1 is the one that matters
    // here: it is an integer, but SearchExpression casts it to text so that part of a member
    // number can be searched. The other numbers listed are text fields in the table as well.
    return no == 1 || no == 5 || no == 6 || no == 7 || no == 61 || no == 62 || (no >= 76 && no <= 80) ||
           IsTextField(no);
}

QString expressionText(int fieldNo, const QString &language)
{
    // Fills in the two placeholders of the table. With the language code EN, field 61 becomes
    // "c3.Name_EN as Occupation". The alias is still there; MemberFieldColumn takes it off for use
    // in a condition.
    QString e = QString::fromUtf8(MemberListField(fieldNo).expression);
    e.replace(QStringLiteral("%L"), LanguageCode(language));
    // Asked for without the alias, because the table entry already writes " Status" after the
    // placeholder.
    e.replace(QStringLiteral("%S"), MemberStatusExpression(false));
    return e;
}

// A number typed by the person that fits the column of a field of that type,
// or an invalid QVariant: whole numbers within an integer column's range,
// and finite numbers no larger than the narrowest number column holds
// (NUMERIC(18,4)). "nan", "inf" and "1e308" fit no column of the list.
QVariant typedNumber(const QString &text, MF type)
{
    // The last limit is the largest 64-bit integer divided by 10000, cut to a whole number, since
    // NUMERIC(18,4) keeps four decimals in such an integer.
    const double largest = type == MF::SmallInt ? 32767.0 : type == MF::Integer ? 2147483647.0 : 922337203685477.0;
    // Integer columns reach one further below zero, so SmallInt allows -32768 but not 32768; the
    // limit for Float is the same on both sides.
    const double smallest = type == MF::Float ? -largest : -largest - 1;
    bool ok = false;
    // Whole numbers are tried first so that "17" stays an integer. "17.5" falls through to the
    // double below and is accepted for an integer column too: a comparison such as "above 17.5"
    // still makes sense, and NumberParam keeps its fraction.
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return double(whole) >= smallest && double(whole) <= largest ? QVariant(whole) : QVariant();
    const double d = text.toDouble(&ok);
    return ok && std::isfinite(d) && d >= smallest && d <= largest ? QVariant(d) : QVariant();
}

QStringList splitSearchList(const QString &text)
{
    // A space decides before a comma does: "10,12" and "10 12" both give two entries, but "10,12
    // 14" gives "10,12" and "14". Two separators in a row give an empty entry, which typedNumber
    // does not accept. An empty text gives no entries at all.
    if (text.contains(QLatin1Char(' ')))
        return text.split(QLatin1Char(' '));
    if (text.contains(QLatin1Char(',')))
        return text.split(QLatin1Char(','));
    return text.isEmpty() ? QStringList() : QStringList{text};
}

// Null, invalid and an empty string all count as "no value" for the cell and grid filters. A zero
// is a value.
bool isEmptyValue(const QVariant &v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// The longest text one parameter takes (a UTF-8 VARCHAR holds 8191 characters).
constexpr qsizetype LongestSearchText = 8191;

// A typed search text as a parameter as long as the text. Left to itself the
// engine gives a parameter compared with a column that column's length and
// refuses a longer text; cast, a text longer than the column matches nothing.
// A text longer than any parameter gives the condition "1=0".
QString searchTextCondition(TBoundSql &where, const QString &prefix, const QString &text,
                            const std::function<QString(const QString &param)> &condition)
{
    // Tested before the bind, so that the condition "1=0" does not leave behind a parameter the
    // statement never mentions.
    if (text.size() > LongestSearchText)
        return QStringLiteral("1=0");
    const QString p = where.bind(prefix, text);
    // "SMITH" gives Varchar(5). An empty text still needs a length of 1, as a Varchar of length 0
    // is not a valid type.
    return condition(QStringLiteral("Cast(%1 as Varchar(%2))").arg(p).arg(std::max<qsizetype>(1, text.size())));
}

// Puts a text in quotes for a report formula and doubles the quotes inside it, so that A"B becomes
// "A""B" and does not end the literal early.
QString formulaText(const QString &text)
{
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

// Trims the text and applies the range of the field's own type: 40000 is valid for an Integer
// field and invalid for a SmallInt one. An invalid QVariant means the text cannot be used; a field
// number outside the table throws.
QVariant TypedFilterNumber(const QString &text, int fieldNo)
{
    return typedNumber(text.trimmed(), MemberListField(fieldNo).type);
}

// Binds a number and gives the SQL to write in its place. The number must be finite and fit 64
// bits, because a whole double is converted to an integer without a check; what typedNumber
// returns meets this.
QString NumberParam(TBoundSql &sql, const QString &prefix, const QVariant &number)
{
    if (number.typeId() == QMetaType::Double || number.typeId() == QMetaType::Float) {
        const double d = number.toDouble();
        // The cast keeps the fraction: a bare parameter would take the type of the column it is
        // compared with, and 17.5 against an integer column would lose its half. A whole double
        // such as 17.0 is bound as the integer 17.
        if (d != std::trunc(d))
            return QStringLiteral("Cast(") + sql.bind(prefix, d) + QStringLiteral(" as Double Precision)");
        return sql.bind(prefix, qlonglong(d));
    }
    return sql.bind(prefix, number);
}

QString SearchTextCondition(TBoundSql &where, const QString &prefix, const QString &text,
                            const std::function<QString(const QString &param)> &condition)
{
    return searchTextCondition(where, prefix, text, condition);
}

const std::array<TMemberListField, MemberListFieldCount> &MemberListFields()
{
    return Fields;
}

// Field numbers start at 1, so field 3 is entry 2 of the table. A new field inserted in the middle
// would shift the numbers after it, and with them the fixed numbers used throughout this code, the
// sort positions and the stored grid columns.
const TMemberListField &MemberListField(int fieldNo)
{
    if (fieldNo < 1 || fieldNo > MemberListFieldCount)
        throw std::out_of_range("member list field number out of range");
    return Fields[std::size_t(fieldNo - 1)];
}

// The table mixes cases ("SURNAME", "MemCountry", "Season_ID"), so names are compared without
// regard to case. Gives 0 for an unknown name, which is no valid field number, so a caller must
// check before it passes the result to MemberListField.
int MemberFieldNo(const QString &name)
{
    for (int i = 0; i < MemberListFieldCount; ++i)
        if (name.compare(QLatin1String(Fields[std::size_t(i)].name), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

bool IsDateField(int fieldNo)
{
    const MF t = MemberListField(fieldNo).type;
    return t == MF::Date || t == MF::DateTime;
}

bool IsNumberField(int fieldNo)
{
    const MF t = MemberListField(fieldNo).type;
    return t == MF::Integer || t == MF::SmallInt || t == MF::Float;
}

// Also true for the 'T'/'F' columns, which the table lists as text. Code that treats flags
// differently must ask IsFlagField first.
bool IsTextField(int fieldNo)
{
    return MemberListField(fieldNo).type == MF::Text;
}

bool IsFlagField(int fieldNo)
{
    // The table has no type for flags, so the columns holding 'T' or 'F' are listed here by
    // number. A new one that is left out would be filtered as ordinary text. Unlike the type tests
    // above, this one does not throw for a number outside the table.
    static const int flags[] = {19, 20, 21, 22, 23, 24, 25, 28, 30, 31, 32, 33, 69, 70, 84, 110, 111, 112, 113, 114};
    for (int f : flags)
        if (f == fieldNo)
            return true;
    return false;
}

// The field's expression as a condition can use it. An alias is valid in a select list but not
// inside a where line, so "m.Description as MemberType" is cut to "m.Description".
QString MemberFieldColumn(int fieldNo, const QString &language)
{
    QString e = expressionText(fieldNo, language);
    // An alias follows the expression; an " as " inside it (a cast's) is no alias.
    const int as = e.lastIndexOf(QLatin1String(" as "), -1, Qt::CaseInsensitive);
    // An alias stands after the last closing bracket. "Coalesce(ct1.Name_EN,ct1.Name) as
    // MemCountry" is cut, while in the status expression the last " as " lies inside "Cast(... as
    // Varchar(20))" and stays.
    if (as > 0 && as > e.lastIndexOf(QLatin1Char(')')))
        return e.left(as);
    // The status alias is written without "as", so it is taken off by its 7 characters, the space
    // included.
    if (e.endsWith(QLatin1String(" Status")))
        return e.chopped(7);
    return e;
}

QString MemberSeasonRowsSql()
{
    // The season rows of one member, for parameter PID. A row whose season is neither current nor
    // historical drops out through the inner join, but one without such a club stays and shows
    // "League" as its club name.
    return QStringLiteral(
        "Select ms.*,s.SeasonName,Coalesce(c.Name,'League') as Clubname,mt.Description as Memberpackage,a.Name as AgeGroup,\n"
        "Case ms.Recstatus when 0 then 'Historical' when 1 then 'Current' end Status\n"
        "from MemberSeasons ms\n"
        "join Seasons s on ms.Season_ID=s.Season_ID and s.Recstatus in (0,1)\n"
        "left outer join Clubs c on ms.Club_ID=c.Club_ID and c.Recstatus in (0,1)\n"
        "left outer join membertype mt on ms.Member_Package_ID=mt.MemberTypeID\n"
        "left outer join ageGroups a on ms.Age_Group_ID=a.AgeGroup_ID\n"
        "where ms.Recstatus in (0,1) and ms.Player_ID=:PID\n"
        "order by ms.Player_ID");
}

QString MemberStatusExpression(bool withAlias)
{
    auto quoted = [](const QString &t) { return QLatin1Char('\'') + QString(t).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\''); };
    // The cast gives the three texts one column type. A record status other than 1, 0 and -1 gives
    // null. MemberFieldColumn relies on the closing bracket of the cast coming after its "as".
    return QStringLiteral("Cast(Case p.RecStatus when 1 then ") + quoted(QStringLiteral("Record Active")) +
           QStringLiteral(" when 0 then ") + quoted(QStringLiteral("Record Inactive")) +
           QStringLiteral(" when -1 then ") + quoted(QStringLiteral("Deleted")) +
           QStringLiteral(" end as Varchar(20))") + (withAlias ? QStringLiteral(" Status") : QString());
}

// Writes the fields in number order, since BuildOrderByClause sorts by column position: "Order by
// 3" means the surname because it is the third column. When the season field is left out of the
// single-member view, the columns behind it move up by one.
QString BuildMemberSelectList(bool seasonView, const QString &language)
{
    QString s = QStringLiteral("SELECT ");
    for (int no = 1; no <= MemberListFieldCount; ++no) {
        if (no == MemberSeasonIdField && !seasonView)
            continue; // a calculated field that stays empty in the single-member view
        QString e = expressionText(no, language);
        // In the season view the joined club is that of the season row, so the id must come from
        // there too, or Club ID and Club Name could speak of different clubs.
        if (no == 121 && seasonView)
            e = QStringLiteral("ms.Club_ID");
        if (no > 1)
            s += no == 9 ? QStringLiteral(", ") : QStringLiteral(",");
        s += e;
    }
    // Added after the numbered fields, so that their positions stay as they are.
    if (seasonView)
        s += QStringLiteral(",ms.Player as SeasonPlayer,ms.Coach as SeasonCoach,ms.Umpire as SeasonMatchOfficial");
    return s + QStringLiteral(" From Playraw p");
}

QString MemberListJoinsText(bool seasonView)
{
    // In the season view both joins are inner ones: a member has one line for each current season
    // row and none without such a row. In the other view the outer join keeps members who have no
    // club. Alias c names a different club in each view, the season's or the member's own.
    QString j = seasonView ? QStringLiteral(" Join MemberSeasons ms on p.Player_ID=ms.Player_ID and ms.Recstatus=1"
                                            " Join Clubs c on ms.Club_ID=c.Club_ID")
                           : QStringLiteral(" left outer Join Clubs c on p.Club_ID=c.Club_ID");
    // These are outer joins, and their Recstatus tests stand in the "on" part on purpose. Moved to
    // the where line they would drop a member whose grade or code is deleted, instead of leaving
    // that one column empty.
    j += QStringLiteral(" left outer join PlayerDetails d on p.Player_ID=d.Player_ID"
                        " left outer join Grades g on g.Grade_ID=d.Default_Grade and g.Recstatus=1"
                        " left outer join CoachDetails c2 on c2.Player_ID=p.Player_ID and c2.Recstatus=1"
                        " left outer join UmpireDetails u on u.UmpireID=p.Player_ID"
                        " left outer join MemberType m on p.MemberTypeID=m.MemberTypeID and m.Recstatus=1"
                        " Left outer join Codes c3 on c3.UniqueID=p.OccupationID and c3.Codetype=-9 and c3.Recstatus=1"
                        " Left outer join Codes c4 on c4.UniqueID=p.EthnicityID and c4.CodeType=-8 and c4.Recstatus=1"
                        " Left outer join PlayerPhoto f on f.Player_ID=p.Player_ID"
                        " left outer join Codes c5 on c5.Uniqueid=p.FavTeam1 and c5.Codetype=-33 and c5.Recstatus=1"
                        " left outer join Codes c6 on c6.Uniqueid=p.FavTeam2 and c6.Codetype=-34 and c6.Recstatus=1");
    // k runs over three look-ups: c7 joins Custom13 with code type -50, and c9 joins Custom15 with
    // -52. The aliases must match those the field table uses for fields 78 to 80.
    for (int k = 0; k < 3; ++k)
        j += QStringLiteral(" left outer join Codes c%1 on c%1.Uniqueid=p.Custom%2 and c%1.Codetype=%3 and c%1.Recstatus=1")
                 .arg(7 + k)
                 .arg(13 + k)
                 .arg(-50 - k);
    // Here c10 joins CustomLUF4 with code type -57, and so on up to c16 with CustomLUF10 and -63,
    // for fields 103 to 109.
    for (int k = 0; k < 7; ++k)
        j += QStringLiteral(" left outer join Codes c%1 on c%1.Uniqueid=p.CustomLUF%2 and c%1.Codetype=%3 and c%1.Recstatus=1")
                 .arg(10 + k)
                 .arg(4 + k)
                 .arg(-57 - k);
    // One table joined three times: ct1 for the member's country, ct2 for the country of birth and
    // ct3 for the passport country.
    j += QStringLiteral(" left outer join Countries ct1 on p.CountryID=ct1.CountryID"
                        " left outer join Countries ct2 on p.CountryOBID=ct2.CountryID"
                        " left outer join Countries ct3 on p.PassportCountryID=ct3.CountryID");
    return j;
}

QString MemberListSelectText(const QString &selectList, const QString &joins, const QString &where,
                             const QString &orderBy)
{
    // An empty where line or sort order leaves a blank line, which does not matter to SQL.
    return selectList + QLatin1Char('\n') + joins + QLatin1Char('\n') + where + QLatin1Char('\n') + orderBy;
}

// ----------------------------------------------------------------- sort order

QString BuildOrderByClause(const TSortFields &levels)
{
    // Sorts by column position, so the clause fits a select list from BuildMemberSelectList.
    // Unused levels hold field 0 and are skipped wherever they stand: levels 3 ascending, 0, and
    // 10 descending give "Order by 3 ASC,10 DESC". Without a used level the clause is empty.
    QString clause;
    for (const TSortLevel &level : levels) {
        if (level.FieldNo == 0)
            continue;
        clause += clause.isEmpty() ? QStringLiteral("Order by ") : QStringLiteral(",");
        // Only 1 means descending; another stored value sorts ascending.
        clause += QString::number(level.FieldNo) + (level.Descending == 1 ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    return clause;
}

void SortByHeader(TSortFields &levels, int fieldNo)
{
    // Worked out before the level is overwritten. The first click on a column sorts it ascending,
    // a second one descending and a third ascending again, while a click on another column starts
    // ascending. Levels two and three stay as they were.
    const bool shownAscending = levels[0].FieldNo == fieldNo && levels[0].Descending == 0;
    levels[0].Descending = shownAscending ? 1 : 0;
    levels[0].FieldNo = fieldNo;
}

// The settings key shared by the sort order and the grid columns. With another key, what users
// have stored under this one would no longer be found.
QString MemberGridKey()
{
    return ProductKey + QStringLiteral("\\v7");
}

TSortFields LoadSortOrder(int lastMemberOrder)
{
    TSortFields levels;
    for (int l = 0; l < 3; ++l) {
        const QString n = QString::number(l + 1);
        // Where nothing is stored yet, the first level starts with the caller's last order, and
        // levels two and three start with 0, which means unused.
        levels[std::size_t(l)].FieldNo =
            ReadSetting(QStringLiteral("MemberGrid\\Orderby") + n, l == 0 ? lastMemberOrder : 0, QStringLiteral("I"),
                        false, MemberGridKey())
                .toInt();
        levels[std::size_t(l)].Descending =
            ReadSetting(QStringLiteral("MemberGrid\\OrderbyDir") + n, 0, QStringLiteral("I"), false, MemberGridKey())
                .toInt();
    }
    return levels;
}

void SaveSortOrder(const TSortFields &levels)
{
    // The names must match those LoadSortOrder reads. Unused levels are written as 0 as well, so
    // that a level taken away does not come back from an earlier save.
    for (int l = 0; l < 3; ++l) {
        const QString n = QString::number(l + 1);
        WriteSetting(QStringLiteral("MemberGrid\\Orderby") + n, levels[std::size_t(l)].FieldNo, QStringLiteral("I"),
                     false, MemberGridKey());
        WriteSetting(QStringLiteral("MemberGrid\\OrderbyDir") + n, levels[std::size_t(l)].Descending,
                     QStringLiteral("I"), false, MemberGridKey());
    }
}

QStringList SortChoiceList(const QStringList &searchEntries)
{
    QStringList list{QStringLiteral("(None)")};
    // The last 21 search entries are not offered, so 30 entries give 9 after "(None)". The floor
    // of 0 matters for a short list: 20 entries would ask mid for a length of -1, which it takes
    // as "up to the end".
    list += searchEntries.mid(0, std::max<qsizetype>(0, searchEntries.size() - 21));
    return list;
}

TSortChoice SortChoiceFromFields(const TSortFields &levels, const QList<int> &entryFields)
{
    // A choice is a position in the list of SortChoiceList: 0 is "(None)" and 1 the first entry. A
    // field that is not among the entries has index -1, which becomes 0, so it also shows as
    // "(None)".
    auto choice = [&](int fieldNo) { return fieldNo == 0 ? 0 : int(entryFields.indexOf(fieldNo)) + 1; };
    TSortChoice s;
    s.Field1 = choice(levels[0].FieldNo);
    s.Order1 = levels[0].Descending;
    s.Field2 = choice(levels[1].FieldNo);
    s.Order2 = levels[1].Descending;
    s.Field3 = choice(levels[2].FieldNo);
    s.Order3 = levels[2].Descending;
    return s;
}

TSortFields SortFieldsFromChoice(const TSortChoice &sortChoice, const QList<int> &entryFields)
{
    // The way back from a choice to its field: choice 1 reads entry 0. A choice beyond the entries
    // gives field 0, an unused level, instead of reading past the list.
    auto field = [&](int choice) { return choice <= 0 ? 0 : entryFields.value(choice - 1, 0); };
    TSortFields l;
    l[0] = {field(sortChoice.Field1), sortChoice.Order1};
    l[1] = {field(sortChoice.Field2), sortChoice.Order2};
    l[2] = {field(sortChoice.Field3), sortChoice.Order3};
    return l;
}

// ----------------------------------------------------------------- where line

TBoundSql MemberQueryWhere(const TBoundSql &filter, const TMemberQueryOptions &o)
{
    // Expects a filter that is empty or already begins with "where", as ComposeMemberFilter leaves
    // it. The tests below are joined with "and", which binds tighter than "or", so a filter with
    // an "or" at its top level must come in brackets.
    TBoundSql where = filter;
    // A custom filter is the full where line: neither status nor season is added to it.
    if (o.customFilter)
        return where;
    // Picked by the number of the status, so the order here and in the second table must follow
    // the values of that enum. Member numbers of 0 and below are kept out of the list in all of
    // them.
    static const char *const empty[] = {"Where (p.Player_ID>0 and p.RecStatus=1)",
                                        "Where (p.Player_ID>0 and p.RecStatus=0)",
                                        "Where (p.Player_ID>0 and p.RecStatus in (0,1))"};
    static const char *const more[] = {" and (p.Player_ID>0 and p.RecStatus =1)",
                                       " and (p.Player_ID>0 and p.RecStatus=0)",
                                       " and (p.Player_ID>0 and p.RecStatus in (0,1))"};
    const int s = int(o.status);
    if (where.isEmpty())
        where.Text = QString::fromLatin1(empty[s]);
    else
        where.Text += QString::fromLatin1(more[s]);
    if (o.seasonId > 0) {
        TBoundSql season;
        const QString sid = season.bind(QStringLiteral("SS"), o.seasonId);
        QString role;
        // View kinds 2, 3 and 4 limit the season to one role; the texts are column names of
        // MemberSeasons. Other kinds ask for the season alone.
        switch (o.viewKind) {
        case 2: role = QStringLiteral("Player"); break;
        case 3: role = QStringLiteral("Umpire"); break;
        case 4: role = QStringLiteral("Coach"); break;
        default: break;
        }
        // The season view has the season row joined as ms and tests it directly. The other view
        // has no such join and uses a sub-select, so a member with several rows in that season
        // still appears once.
        if (o.seasonView)
            season.Text = role.isEmpty() ? QStringLiteral(" and ms.Season_ID=") + sid
                          : role == QLatin1String("Coach")
                              ? QStringLiteral(" and ms.Coach='T'  and ms.Season_ID=") + sid
                              : QStringLiteral(" and ms.%1='T' and ms.Season_ID=").arg(role) + sid;
        else
            season.Text = QStringLiteral(" and p.Player_ID in (Select Player_ID from MemberSeasons where Recstatus=1 and ") +
                          (role.isEmpty() ? QString() : role + QStringLiteral("='T' and ")) +
                          QStringLiteral("Season_ID=") + sid + QLatin1Char(')');
        where.append(season);
    }
    return where;
}

// ----------------------------------------------------------------- filters

void ComposeMemberFilter(TMemberFilterState &s)
{
    // A custom condition replaces all other parts. It is taken over unchanged, without the "where
    // " added at the end of this method, and the title and report formula stay as they are.
    if (!s.CustomWhere.isEmpty()) {
        s.MemberListWhere = s.CustomWhere;
        return;
    }
    const bool view = !s.ViewWhere.isEmpty(), field = !s.FieldFilterWhere.isEmpty();
    if (!view && !field) {
        s.ListFilterTitle = QStringLiteral("All Members");
        s.MemberListWhere.clear();
        s.MemberReportFilter.clear();
    } else if (!view) {
        s.MemberListWhere = s.FieldFilterWhere;
        s.MemberReportFilter = s.FieldFilterReportFilter;
    } else if (!field) {
        s.MemberListWhere = s.ViewWhere;
        s.ListFilterTitle = s.ViewName;
        s.MemberReportFilter = s.ViewReportFilter;
    } else {
        s.MemberListWhere = s.ViewWhere;
        // View and cell filters must both hold. The report formulas are joined separately below,
        // since either side may have SQL but no formula.
        s.MemberListWhere.append(s.FieldFilterWhere, QStringLiteral(" and "));
        s.ListFilterTitle = s.ViewName;
        s.MemberReportFilter = s.ViewReportFilter;
        if (!s.FieldFilterReportFilter.isEmpty())
            s.MemberReportFilter += (s.MemberReportFilter.isEmpty() ? QString() : QStringLiteral(" and ")) +
                                    s.FieldFilterReportFilter;
    }
    // A search narrows the SQL only and adds nothing to the report formula.
    if (!s.SearchWhere.isEmpty()) {
        if (s.MemberListWhere.isEmpty())
            s.MemberListWhere = s.SearchWhere;
        else
            s.MemberListWhere.append(s.SearchWhere, QStringLiteral("  and "));
    }
    if (s.TagFilterActive) {
        if (s.MemberListWhere.isEmpty())
            s.MemberListWhere = s.TagWhere;
        else
            s.MemberListWhere.append(s.TagWhere, QStringLiteral(" and "));
        s.ListFilterTitle += QStringLiteral(" (Tag: ") + s.TagFilterText + QLatin1Char(')');
        // The member reports have no tag join to test: the tag filter adds no formula.
    }
    // Must follow the joins above, so that the "Not" covers their whole result, and precede the
    // "where " below. Status and season are added later by MemberQueryWhere and are not reversed:
    // a reversed list of current members still shows current members.
    if (s.Invert && !s.MemberListWhere.isEmpty()) {
        s.MemberListWhere.wrap(QStringLiteral("Not("), QStringLiteral(")"));
        if (!s.MemberReportFilter.isEmpty())
            s.MemberReportFilter = QStringLiteral("Not(") + s.MemberReportFilter + QLatin1Char(')');
        s.ListFilterTitle += QStringLiteral(" (Reversed)");
    }
    // Added last, because the parts can be wrapped and joined only while they are bare conditions.
    // An empty filter stays empty, which tells MemberQueryWhere to begin the where line itself.
    if (!s.MemberListWhere.isEmpty())
        s.MemberListWhere.wrap(QStringLiteral("where "), {});
}

void ResetViewAndTagFilters(TMemberFilterState &s)
{
    // Clears the sources, not the merged result: MemberListWhere and the title change when
    // ComposeMemberFilter runs next. The report formula and text of the cell filters keep their
    // old values; they are not used while FieldFilterWhere is empty, and AddFieldFilter overwrites
    // them with its first new condition.
    s.ViewWhere.clear();
    s.ViewKind = 0;
    s.ViewName.clear();
    s.FieldFilterWhere.clear();
    s.SearchWhere.clear();
    s.TagWhere.clear();
    s.TagFilterActive = false;
    s.TagFilterText.clear();
}

QString SearchExpression(int fieldNo, const QString &language)
{
    // As text, so that "12" with "starts with" finds members 12, 120 and 1250.
    if (fieldNo == 1)
        return QStringLiteral("Cast(p.Player_ID as Varchar(20))");
    // Fields with a look-up table are searched by the name in the interface language, in the
    // joined table that the alias stands for.
    const char *alias = MemberListField(fieldNo).lookupAlias;
    if (alias && *alias)
        return QString::fromUtf8(alias) + QStringLiteral(".Name_") + LanguageCode(language);
    // Every other field by its own column (the status expression without its alias).
    return MemberFieldColumn(fieldNo, language);
}

// For an age list "10,12" the result has the form "(p.Age in (a,b))" with two bound values. One
// entry that is not a number makes the whole clause empty, so that a mistyped list does not
// quietly search for a part of it. The expression must belong to the field, whose type sets the
// range.
TBoundSql BuildInListClause(int fieldNo, const QString &expression, const QStringList &lines)
{
    if (lines.isEmpty())
        return {};
    TBoundSql clause;
    QStringList names;
    for (const QString &line : lines) {
        const QVariant n = typedNumber(line, MemberListField(fieldNo).type);
        if (!n.isValid())
            return {};
        names << NumberParam(clause, QStringLiteral("SR"), n);
    }
    clause.Text = QStringLiteral("(") + expression + QStringLiteral(" in (") + names.join(QLatin1Char(',')) +
                  QStringLiteral("))");
    return clause;
}

// Sets searchWhere from a typed search. The result is false only for a date field, whose search is
// built by DateSearchCondition; true does not mean that a condition was set. An empty text or an
// unreadable number clears the earlier search, while an operator that does not suit the field
// leaves it standing. ComposeMemberFilter must run afterwards for the change to reach the list.
bool ApplyFilterSearch(int fieldNo, const QString &text, int op, const QString &language, TBoundSql &searchWhere)
{
    if (IsDateField(fieldNo))
        return false;
    const QString e = SearchExpression(fieldNo, language);
    if (textMatchField(fieldNo)) {
        if (text.isEmpty()) {
            searchWhere.clear();
            return true;
        }
        // In the database's own upper case; "%" and "_" keep their pattern meaning.
        const QString t = db::upperCase(text);
        QString pattern;
        // "smi" becomes "SMI%", "%SMI%" or "%SMI". The parameter is as long as the finished
        // pattern, so "SMI%" is cast to Varchar(4).
        switch (op) {
        case StartsWith: pattern = t + QLatin1Char('%'); break;
        case Contains: pattern = QLatin1Char('%') + t + QLatin1Char('%'); break;
        case EndsWith: pattern = QLatin1Char('%') + t; break;
        case EqualTo: pattern = t; break;
        default: return true;
        }
        TBoundSql w;
        // "Equal to" compares with "=", so a "%" typed there is an ordinary character; the other
        // operators use "like". Building in a new TBoundSql keeps parameters of the earlier search
        // out of this one.
        w.Text = searchTextCondition(w, QStringLiteral("SR"), pattern, [&](const QString &p) {
            return QStringLiteral("UPPER(") + e + (op == EqualTo ? QStringLiteral(") = ") : QStringLiteral(") like ")) + p;
        });
        searchWhere = w;
        return true;
    }
    if (!IsNumberField(fieldNo))
        return true; // member notes: unchanged
    switch (op) {
    case InTheList:
        searchWhere = BuildInListClause(fieldNo, e, splitSearchList(text));
        break;
    case Between: {
        const QStringList lines = splitSearchList(text);
        // The value -99 marks a bound that is missing or not a number; asking for an entry the
        // list does not have gives an empty text, which counts as such.
        auto bound = [&](int i) {
            const QVariant v = typedNumber(lines.value(i), MemberListField(fieldNo).type);
            return v.isValid() ? v.toDouble() : -99.0;
        };
        const double low = bound(0), high = bound(1);
        searchWhere.clear();
        // Both bounds are needed, or the search stays cleared. They are used in the order typed:
        // 10 to 20 includes both ends, whereas 20 to 10 matches nothing, as "between" does not
        // swap them.
        if (low != -99.0 && high != -99.0) {
            const QString a = NumberParam(searchWhere, QStringLiteral("SR"), low);
            const QString b = NumberParam(searchWhere, QStringLiteral("SR"), high);
            searchWhere.Text = e + QStringLiteral(" between ") + a + QStringLiteral(" and ") + b;
        }
        break;
    }
    case EqualTo:
    case LessThan:
    case GreaterThan:
    case NotEqualTo: {
        const QVariant n = typedNumber(text, MemberListField(fieldNo).type);
        searchWhere.clear();
        if (n.isValid()) {
            // Indexed by the distance from EqualTo, so EqualTo, LessThan, GreaterThan and
            // NotEqualTo must keep consecutive numbers in this order.
            const char *ops[] = {"=", "<", ">", "<>"};
            const QString p = NumberParam(searchWhere, QStringLiteral("SR"), n);
            searchWhere.Text = e + QLatin1String(ops[op - EqualTo]) + p;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// The birth dates, both ends included, of people who are the given age today. On 10 March, age 17
// runs from 11 March eighteen years ago, whose 18th birthday is tomorrow, to 10 March seventeen
// years ago, whose 17th birthday is today.
TDateRange AgeBirthDateRange(int age, const QDate &today)
{
    const int y = today.year(), m = today.month();
    // The years counted back to may have no 29 February, and QDate would then be invalid, so the
    // 28th stands in for it.
    const int d = (m == 2 && today.day() == 29) ? 28 : today.day();
    return {QDate(y - age - 1, m, d).addDays(1), QDate(y - age, m, d)};
}

// Builds "show only members like this one" from a cell of the current row, as SQL and as a report
// formula. The row function gives a value by column name. Some cells are not compared by what they
// show: club, package and grade go by their id, and the age by the birth date, so v and e may name
// another column than the clicked one.
TCellFilter CellFilterCondition(int fieldNo, const std::function<QVariant(const QString &)> &row, bool seasonView,
                                const QString &language, const QDate &today)
{
    const QString lang = LanguageCode(language);
    QString v = QString::fromUtf8(MemberListField(fieldNo).name), e;
    const char *alias = MemberListField(fieldNo).lookupAlias;
    switch (fieldNo) {
    case 5: v = QStringLiteral("Club_ID"); e = seasonView ? QStringLiteral("ms.Club_ID") : QStringLiteral("p.Club_ID"); break;
    case 6: v = QStringLiteral("MemberTypeID"); e = QStringLiteral("p.MemberTypeID"); break;
    case 7: v = QStringLiteral("Default_Grade"); e = QStringLiteral("d.Default_Grade"); break;
    case 10: v = QStringLiteral("Date_of_Birth"); e = QStringLiteral("p.Date_of_Birth"); break;
    default:
        // Look-ups compare the name in the interface language they show.
        e = (alias && *alias) ? QString::fromUtf8(alias) + QStringLiteral(".Name_") + lang
                              : MemberFieldColumn(fieldNo, lang);
        break;
    }
    // From here on the type is that of the column compared. A click on Club Name, a text field, is
    // handled as a number because v is now Club_ID.
    const int vNo = MemberFieldNo(v);
    const MF type = MemberListField(vNo).type;
    const QVariant value = row(v);
    const QString n = v;
    const QString isNullFormula = QStringLiteral("IsNull({Playraw.") + n + QStringLiteral("})");
    TCellFilter f;
    if (type == MF::Text || type == MF::Memo) {
        if (isEmptyValue(value)) {
            f.where.Text = e + QStringLiteral(" is null");
            f.report = isNullFormula;
            // An unset flag may be stored as null or as 'F', so both are looked for.
            if (IsFlagField(vNo)) {
                f.where.Text = QStringLiteral("(") + f.where.Text + QStringLiteral(" or ") + e + QStringLiteral("='F')");
                f.report = QStringLiteral("(") + isNullFormula + QStringLiteral(" or {Playraw.") + n + QStringLiteral("}=\"F\")");
            }
        } else {
            const QString x = value.toString();
            const QString p = f.where.bind(QStringLiteral("FF"), db::upperCase(x));
            f.where.Text = (fieldNo == 3 || fieldNo == 4)
                               ? QStringLiteral("Cast(Upper(") + e + QStringLiteral(") as Varchar(50) Character Set NONE)=") + p
                               : QStringLiteral("Upper(") + e + QStringLiteral(")=") + p;
            f.report = QStringLiteral("{Playraw.") + n + QStringLiteral("}=") + formulaText(x);
            // The counterpart of the empty case above: a cell with 'F' also finds members whose
            // flag is null, so a click on either kind of cell selects the same members.
            if (x == QLatin1String("F") && IsFlagField(vNo)) {
                f.where.Text = QStringLiteral("(") + f.where.Text + QStringLiteral(" or ") + e + QStringLiteral(" is null)");
                f.report = QStringLiteral("(") + isNullFormula + QStringLiteral(" or {Playraw.") + n + QStringLiteral("}=\"F\")");
            }
        }
    } else if (type == MF::Date || type == MF::DateTime) {
        if (isEmptyValue(value)) {
            f.where.Text = e + QStringLiteral(" is null");
            f.report = isNullFormula;
        } else {
            // The range comes from the row's AGE, not from the date read above. No report formula
            // is set here, so AddFieldFilter leaves the reports' formula unchanged by this
            // condition.
            const TDateRange r = AgeBirthDateRange(row(QStringLiteral("AGE")).toInt(), today);
            const QString a = f.where.bind(QStringLiteral("FF"), r.from);
            const QString b = f.where.bind(QStringLiteral("FF"), r.to);
            f.where.Text = e + QStringLiteral(" Between ") + a + QStringLiteral(" and ") + b;
        }
    } else {
        if (isEmptyValue(value)) {
            f.where.Text = e + QStringLiteral(" is null");
            f.report = isNullFormula;
        } else {
            f.where.Text = e + QLatin1Char('=') + f.where.bind(QStringLiteral("FF"), value);
            // The SQL binds the value, but a report formula has no parameters, so the number is
            // written into it.
            f.report = QStringLiteral("{Playraw.") + n + QStringLiteral("}=") + value.toString();
        }
    }
    return f;
}

TBoundSql DateCellCondition(int fieldNo, const QString &op, const QVariant &value, const QString &language)
{
    const QString f = MemberFieldColumn(fieldNo, language);
    TBoundSql w;
    // Without a value the operator is ignored and the test is for null. Otherwise the operator
    // goes into the SQL as it is, so it must be a valid comparison such as ">=".
    if (isEmptyValue(value))
        w.Text = f + QStringLiteral(" is null");
    else
        w.Text = f + op + w.bind(QStringLiteral("FF"), value);
    return w;
}

void AddFieldFilter(TMemberFilterState &s, const TCellFilter &filter, const QString &text)
{
    // Reversing is switched off, since ComposeMemberFilter would otherwise turn round the new
    // condition together with the earlier ones.
    s.Invert = false;
    if (!s.FieldFilterWhere.isEmpty()) {
        s.FieldFilterWhere.append(filter.where, QStringLiteral(" and "));
        // A filter without a report formula, such as one on age, still narrows the list; the
        // formula then keeps just the parts it had.
        if (!filter.report.isEmpty())
            s.FieldFilterReportFilter +=
                (s.FieldFilterReportFilter.isEmpty() ? QString() : QStringLiteral(" and ")) + filter.report;
        s.FieldFilterText += QStringLiteral(" and ") + text;
    } else {
        s.FieldFilterWhere = filter.where;
        s.FieldFilterReportFilter = filter.report;
        s.FieldFilterText = text;
    }
}

TBoundSql DateSearchCondition(DateSearch kind, int fieldNo, const QDate &start, const QDate &end,
                              const QString &language)
{
    // The end date is used by Between and Outside only. Members without a date in the column are
    // found by none of the kinds, Outside included, because a comparison with null is not true.
    const QString f = MemberFieldColumn(fieldNo, language);
    TBoundSql w;
    switch (kind) {
    case DateSearch::On: w.Text = f + QLatin1Char('=') + w.bind(QStringLiteral("SR"), start); break;
    case DateSearch::After: w.Text = f + QLatin1Char('>') + w.bind(QStringLiteral("SR"), start); break;
    case DateSearch::Before: w.Text = f + QLatin1Char('<') + w.bind(QStringLiteral("SR"), start); break;
    case DateSearch::Between:
    case DateSearch::Outside: {
        // Start is bound before end, which the text below relies on. Between includes both dates,
        // so Outside leaves both out.
        const QString a = w.bind(QStringLiteral("SR"), start), b = w.bind(QStringLiteral("SR"), end);
        w.Text = f + (kind == DateSearch::Between ? QStringLiteral(" BETWEEN ") : QStringLiteral(" NOT BETWEEN ")) + a +
                 QStringLiteral(" AND ") + b;
        break;
    }
    case DateSearch::Birthday: {
        // The year is ignored: 5 May finds those born on that day in whichever year.
        const QString m = w.bind(QStringLiteral("SR"), start.month()), d = w.bind(QStringLiteral("SR"), start.day());
        w.Text = QStringLiteral("Extract(Month From ") + f + QStringLiteral(")=") + m + QStringLiteral(" and Extract(Day from ") +
                 f + QStringLiteral(")=") + d;
        break;
    }
    }
    return w;
}

TBoundSql TagFilterWhere(const QVariantList &tagIds)
{
    TBoundSql w;
    QStringList parts;
    // A member qualifies with one of the tags; carrying them all is not required. Each tag has its
    // own sub-select, so a member with several tags is not repeated in the list.
    for (const QVariant &id : tagIds)
        parts << QStringLiteral("p.player_ID in (Select EntityID from Tags t where t.RecStatus=1 and t.TagID =") +
                     w.bind(QStringLiteral("TG"), id) + QLatin1Char(')');
    // The brackets hold the "or" parts together when ComposeMemberFilter joins them with "and".
    // Without tags the condition stays empty.
    if (!parts.isEmpty())
        w.Text = QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return w;
}

TViewFilter ParseViewFilter(const QString &filterText)
{
    TViewFilter v;
    // Without a colon the view has no value to pick, and the whole text is the condition,
    // semicolons included.
    if (!filterText.contains(QLatin1Char(':'))) {
        v.condition = filterText;
        return v;
    }
    v.hasPick = true;
    // With a pick the text reads before:pick SQL:after;captions;sort column;description. From
    // "p.Club_ID=:Select Club_ID,Name from Clubs:;No,Name;Name;Club" come the start "p.Club_ID=",
    // the select, an empty end, two captions, the sort column "Name" and the description "Club".
    // The semicolons are split first, so the pick SQL cannot contain one. Missing trailing pieces
    // are left empty.
    const QStringList lines = filterText.split(QLatin1Char(';'));
    const QString line1 = lines.value(0);
    const int first = int(line1.indexOf(QLatin1Char(':')));
    const int second = int(line1.indexOf(QLatin1Char(':'), first + 1));
    v.before = line1.left(first);
    // Without a second colon the rest of the piece is the pick SQL and nothing follows the value.
    v.pickSql = second < 0 ? line1.mid(first + 1) : line1.mid(first + 1, second - first - 1);
    v.after = second < 0 ? QString() : line1.mid(second + 1).remove(QLatin1Char(':'));
    v.captions = lines.value(1).replace(QLatin1Char(','), QLatin1Char('\n'));
    v.sortColumn = lines.value(2);
    v.description = lines.value(3);
    return v;
}

TBoundSql ViewWhereForKey(const TViewFilter &view, const QVariant &key)
{
    // A view without a pick ignores the key. Otherwise the picked key is bound and its parameter
    // set between the two halves, as in "p.Club_ID=" followed by the parameter.
    if (!view.hasPick)
        return TBoundSql(view.condition);
    TBoundSql w;
    const QString p = w.bind(QStringLiteral("VW"), key);
    w.Text = view.before + p + view.after;
    return w;
}

QString ViewReportFilterForKey(const QString &crystalFilter, const QVariant &key)
{
    // What follows the first colon is dropped and the key is put at the end as plain text, so the
    // part before the colon must end where the value belongs. Without a colon the key follows the
    // whole formula.
    const int colon = int(crystalFilter.indexOf(QLatin1Char(':')));
    return (colon < 0 ? crystalFilter : crystalFilter.left(colon)) + key.toString();
}

QString CheckReadOnlySql(db::Connection &conn, const QString &sql)
{
    // Gives an empty text when the statement ran, else the message to show. It is executed and not
    // just prepared, so errors that arise on running are caught too. The database error is caught
    // first for the sake of its own message.
    try {
        db::readOnly(conn, [&](db::Transaction &tr) {
            db::Query q(tr, sql);
            q.prepare();
            q.execute();
        });
        return {};
    } catch (const db::DbError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

QString MergeNamesMessage(const QString &surname1, const QString &firstName1, const QString &surname2,
                          const QString &firstName2)
{
    QString message;
    // Compared exactly, so "Smith" and "SMITH" count as different. An empty result means that both
    // names agree and nothing needs to be asked.
    if (surname1 != surname2) {
        message = QStringLiteral("The surnames do not match");
        if (firstName1 != firstName2)
            message += QStringLiteral(" and the first names do not match.");
    } else if (firstName1 != firstName2) {
        message = QStringLiteral("The first names do not match.");
    }
    if (!message.isEmpty())
        message += QStringLiteral(" Do you wish to continue to merge these members?");
    return message;
}

// ----------------------------------------------------------------- grid

QList<TGridColumnSetting> ReadMemberGridColumns(int columnCount)
{
    QList<TGridColumnSetting> columns;
    for (int n = 1; n <= columnCount; ++n) {
        TGridColumnSetting c;
        // The defaults -1 and -2 tell "never stored" from real values: field 0 is the first field
        // of the table and width 0 a hidden column.
        c.field = ReadSetting(QStringLiteral("MemberGrid\\Field%1").arg(n), -1, QStringLiteral("I"), false, MemberGridKey()).toInt();
        c.width = ReadSetting(QStringLiteral("MemberGrid\\Width%1").arg(n), -2, QStringLiteral("I"), false, MemberGridKey()).toInt();
        columns << c;
    }
    return columns;
}

void WriteMemberGrid(const QList<TGridColumnSetting> &columns, int width, int height, int left, int top,
                     bool maximised)
{
    const QString I = QStringLiteral("I");
    // Setting names count from 1, as ReadMemberGridColumns expects, although the list counts from
    // 0.
    for (int n = 0; n < columns.size(); ++n) {
        WriteSetting(QStringLiteral("MemberGrid\\Width%1").arg(n + 1), columns[n].width, I, false, MemberGridKey());
        WriteSetting(QStringLiteral("MemberGrid\\Field%1").arg(n + 1), columns[n].field, I, false, MemberGridKey());
    }
    WriteSetting(QStringLiteral("MemberGrid\\ScreenWidth"), width, I, false, MemberGridKey());
    WriteSetting(QStringLiteral("MemberGrid\\ScreenHeight"), height, I, false, MemberGridKey());
    WriteSetting(QStringLiteral("MemberGrid\\ScreenLeft"), left, I, false, MemberGridKey());
    WriteSetting(QStringLiteral("MemberGrid\\ScreenTop"), top, I, false, MemberGridKey());
    WriteSetting(QStringLiteral("MemberGrid\\Maximised"), maximised ? 1 : 0, I, false, MemberGridKey());
}

QList<TGridColumnSetting> DefaultMemberGridColumns()
{
    struct D {
        const char *field;
        int width;
    };
    // The columns of a grid without stored settings, from left to right; width 0 hides one. The
    // order is not quite that of the field table, as the birth date stands before the age.
    static const D order[] = {
        {"PLAYER_ID", 0}, {"ALTERNATE_ID", 87}, {"SURNAME", 120}, {"FIRST_NAME", 120}, {"CLUBNAME", 150},
        {"MEMBERTYPE", 120}, {"GRADENAME", 120}, {"SEX", 30}, {"TITLE", 0}, {"DATE_OF_BIRTH", 83}, {"AGE", 39},
        {"TELEPHONE", 87}, {"ADDRESS_1", 181}, {"SUBURB", 135}, {"POSTCODE", 73}, {"STATE", 104},
        {"TOTAL_FINANCIAL_BALANCE", 103}, {"INTERNET", 181}, {"PLAYER", 50}, {"PLAYER_ACTIVE", 50}, {"COACH", 50},
        {"COACH_ACTIVE", 50}, {"UMPIRE", 50}, {"OFFICIAL", 50}, {"MISC", 54}, {"MAI", 50}, {"MIDDLENAME", 84},
        {"ON_PERMIT", 0}, {"LAST_RECD_GAME", 103}, {"UPLOADTOWEB", 0}, {"SENIOR", 51}, {"JUNIOR", 46},
        {"VETERAN", 0}, {"CAREERGAMES", 75}, {"FIRST_REGISTERED", 106}, {"LAST_REGISTERED", 84},
        {"CUSTOM1", 120}, {"CUSTOM2", 120}, {"CUSTOM3", 120}, {"CUSTOM4", 120}, {"CUSTOM5", 120}, {"CUSTOM6", 120},
        {"CUSTOM7", 120}, {"CUSTOM8", 120}, {"CUSTOM9", 120}, {"CUSTOM10", 120}, {"CUSTOM11", 120}, {"CUSTOM12", 120},
        {"NATIONALID", 83}, {"MemCountry", 150}, {"SUSPENDED_UNTIL", 80}, {"MOBILE", 120}, {"WORK_PHONE", 120},
        {"FACSIMILE", 120}, {"BIRTHCERTNO", 100}, {"PASSPORTNO", 100}, {"MemPassportCountry", 150},
        {"CITYOFRESIDENCE", 150}, {"HEIGHT", 0}, {"WEIGHT", 0}, {"OCCUPATION", 125}, {"ETHNICITY", 0},
        {"MAIDENNAME", 120}, {"MemCountryofB", 183}, {"PASSPORTEXPDATE", 94}, {"LASTUPDATED", 110},
        {"RE_REGISTERED", 84}, {"ADDRESS_2", 150}, {"IS_ACTIVE", 50}, {"MAILINGLIST", 0}, {"IMAGETYPE", 0},
        {"STATUS", 120}, {"POLICECHECKDATE", 0}, {"POLICECHECKEXPDATE", 81}, {"POLICECHECKID", 82},
        {"STATETEAM", 150}, {"NATTEAM", 150}, {"CUSTOMLOOKUP1", 120}, {"CUSTOMLOOKUP2", 120}, {"CUSTOMLOOKUP3", 120},
        {"NOTES", 203}, {"REG_UNTIL_DATE", 0}, {"SUSPENDED_FROM", 123}, {"VOLUNTEER", 0}};
    QList<TGridColumnSetting> columns;
    // The grid stores a field as its 0-based index, one less than its number. A name here that is
    // not in the table would give -1.
    for (const D &d : order)
        columns << TGridColumnSetting{MemberFieldNo(QString::fromLatin1(d.field)) - 1, d.width};
    // The rest in field order: custom fields 7 and on, lookups 4 to 10, T/F fields, extra IDs.
    for (int no = 85; no <= MemberGridFieldCount; ++no)
        columns << TGridColumnSetting{no - 1, 0};
    return columns;
}

// Maps a FieldID of the custom field table to a list field: 0 is the National ID, 1 to 12 give 37
// to 48, 13 to 15 give 78 to 80, and 16 to 45 give 85 to 114. FieldID 16, for example, is 69 + 16
// = 85, "Custom Text Field 7". It holds only while those blocks keep their places in the field
// table; other ids give 0.
int CustomFieldListField(int fieldId)
{
    if (fieldId == 0)
        return 49;
    if (fieldId >= 1 && fieldId <= 12)
        return 36 + fieldId;
    if (fieldId >= 13 && fieldId <= 15)
        return 65 + fieldId;
    if (fieldId >= 16 && fieldId <= 45)
        return 69 + fieldId;
    return 0;
}

QList<TCustomFieldCaption> ReadCustomFieldCaptions(db::Transaction &tr)
{
    db::Query q(tr, QStringLiteral("Select FieldID,CustomName,ShowField from CustomFields\n"
                                   "where Upper(Tablename)='PLAYRAW' and FieldID<=45 order by FieldID"));
    QList<TCustomFieldCaption> list;
    for (q.open(); !q.eof(); q.next()) {
        const int id = q.asInt(0);
        const int no = CustomFieldListField(id);
        // The query sets no lower limit, so a negative FieldID arrives here and is passed over.
        if (no == 0)
            continue;
        TCustomFieldCaption c;
        c.fieldNo = no;
        c.caption = q.asString(1);
        c.captionOnly = id == 0;
        // The row with FieldID 0 just renames the National ID column, so its ShowField is not
        // looked at.
        c.visible = id == 0 || VarIsTrue(q.asVariant(2));
        list << c;
    }
    return list;
}

// ----------------------------------------------------------------- the grid's filter row

namespace {

// Must agree with the codes in MajorAreaText and with the "not in" list of GridFilterCondition; a
// code missing there would count as unknown.
const char *const MajorAreaCodes[] = {"P", "O", "C", "U", "M"};

QDate typedDate(const QString &text) { return sys::ReadTypedDate(text); }

bool hasWildcard(const QString &text)
{
    // With one of these characters the filter row uses the text as a pattern for the whole value;
    // without them it looks for values that start with it.
    return text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_'));
}

// The typed "like" pattern as a regular expression over the whole value,
// both in the database's upper case (as the filter's SQL compares them).
QRegularExpression likePattern(const QString &text)
{
    // "S_M%" becomes "S.M.*". Other characters are escaped, so a typed dot or bracket stands for
    // itself. The pattern is anchored at both ends because "like" covers the whole value, and the
    // dot is allowed to match line breaks.
    QString re;
    for (const QChar c : db::upperCase(text)) {
        if (c == u'%')
            re += QStringLiteral(".*");
        else if (c == u'_')
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

bool yesText(const QString &t)
{
    // True for "y", "Ye" and "yes", but also for a blank text, as noText is. Callers therefore
    // accept an answer only when one of the two is true and the other is not.
    return QStringLiteral("Yes").startsWith(t.trimmed(), Qt::CaseInsensitive);
}

bool noText(const QString &t)
{
    return QStringLiteral("No").startsWith(t.trimmed(), Qt::CaseInsensitive);
}

} // namespace

QString MajorAreaText(const QString &code)
{
    const char *text = code == QLatin1String("P")   ? "Player"
                       : code == QLatin1String("O") ? "Official"
                       : code == QLatin1String("C") ? "Coach"
                       : code == QLatin1String("U") ? "Match Official"
                       : code == QLatin1String("M") ? "Miscellaneous"
                                                    : "Unknown";
    // The club's own terms are put in last, so the filter row compares what a person types with
    // the names as the grid shows them.
    return ApplyTerminology(QString::fromLatin1(text));
}

// One condition from the cells of the grid's filter row, joined with "and". A cell whose text
// cannot be read, such as half a date, adds nothing, so the list does not change while someone is
// still typing; MemberFilterCondition throws in that case. GridFilterCellMatches applies the same
// cells to a single value, so a change to one belongs in the other.
TBoundSql GridFilterCondition(const QList<TGridFilterCell> &cells, const QString &language)
{
    TBoundSql all;
    for (const TGridFilterCell &cell : cells) {
        const int no = cell.fieldNo;
        if (no < 1 || no > MemberListFieldCount || cell.text.trimmed().isEmpty())
            continue;
        const QString e = no == 1 ? QStringLiteral("p.Player_ID") : MemberFieldColumn(no, language);
        const QString t = cell.text;
        TBoundSql c;
        // Fields 69, 71 and 26 show something other than what they store, so they come before the
        // tests by type. The other flags are not translated here and are filtered as text.
        if (no == 69) { // Financial: 'T' shows "Yes", anything else "No"
            if (yesText(t) && !noText(t))
                c.Text = e + QStringLiteral("=") + c.bind(QStringLiteral("GF"), QStringLiteral("T"));
            else if (noText(t) && !yesText(t))
                c.Text = QStringLiteral("(") + e + QStringLiteral(" is null or ") + e + QStringLiteral("<>") +
                         c.bind(QStringLiteral("GF"), QStringLiteral("T")) + QLatin1Char(')');
        } else if (no == 71) { // Has Photo: above 0 shows "Yes"
            if (yesText(t) && !noText(t))
                c.Text = e + QStringLiteral(">0");
            else if (noText(t) && !yesText(t))
                c.Text = QStringLiteral("(") + e + QStringLiteral(" is null or ") + e + QStringLiteral("<=0)");
        } else if (no == 26) { // Major Area: the codes whose shown name starts with the text
            // If the names are shown unchanged, "m" matches both "Match Official" and
            // "Miscellaneous" and gives the codes U and M.
            QStringList names;
            for (const char *code : MajorAreaCodes)
                if (MajorAreaText(QString::fromLatin1(code)).startsWith(t.trimmed(), Qt::CaseInsensitive))
                    names << c.bind(QStringLiteral("GF"), QString::fromLatin1(code));
            // "Unknown" is what the grid shows for an empty or unlisted code, so a text that
            // starts this word must look for null and for codes outside the list.
            const bool unknown = MajorAreaText(QString()).startsWith(t.trimmed(), Qt::CaseInsensitive);
            QStringList parts;
            if (!names.isEmpty())
                parts << e + QStringLiteral(" in (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
            if (unknown)
                parts << QStringLiteral("(") + e + QStringLiteral(" is null or ") + e +
                             QStringLiteral(" not in ('P','O','C','U','M'))");
            // A text that starts none of the names can match no row, so the condition is false,
            // rather than left out as for an unreadable date.
            c.Text = parts.isEmpty() ? QStringLiteral("1=0") : QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
        } else if (IsDateField(no)) {
            const QDate d = typedDate(t);
            if (d.isValid())
                c.Text = (MemberListField(no).type == MF::DateTime ? QStringLiteral("Cast(") + e + QStringLiteral(" as Date)") : e) +
                         QStringLiteral("=") + c.bind(QStringLiteral("GF"), d);
        } else if (IsNumberField(no)) {
            const QVariant n = typedNumber(t.trimmed(), MemberListField(no).type);
            if (n.isValid())
                c.Text = e + QStringLiteral("=") + NumberParam(c, QStringLiteral("GF"), n);
        } else {
            // Text: the value as typed, compared without regard to case.
            c.Text = searchTextCondition(c, QStringLiteral("GF"), t, [&](const QString &p) {
                // "sm" finds values that start with it, while "%sm" must fit the whole value and
                // finds those that end with it. The text is not trimmed, so a typed space counts.
                return QStringLiteral("Upper(") + e +
                       (hasWildcard(t) ? QStringLiteral(") like ") : QStringLiteral(") starting with ")) +
                       QStringLiteral("Upper(") + p + QLatin1Char(')');
            });
        }
        // Still empty when the cell's text could not be read.
        if (!c.isEmpty())
            all.append(c, all.isEmpty() ? QString() : QStringLiteral(" and "));
    }
    if (!all.isEmpty())
        all.wrap(QStringLiteral("("), QStringLiteral(")"));
    return all;
}

bool GridFilterCellMatches(const TGridFilterCell &cell, const QVariant &value)
{
    const int no = cell.fieldNo;
    const QString t = cell.text;
    // A cell that is blank or has no valid field lets each row through, as it adds no condition to
    // the SQL.
    if (no < 1 || no > MemberListFieldCount || t.trimmed().isEmpty())
        return true;
    if (no == 69 || no == 71) {
        // Financial is yes for 'T' alone, and Has Photo for a number above 0; an empty value
        // counts as no in both.
        const bool yes = no == 69 ? value.toString() == QLatin1String("T") : (!isEmptyValue(value) && value.toInt() > 0);
        if (yesText(t) && !noText(t))
            return yes;
        if (noText(t) && !yesText(t))
            return !yes;
        return true;
    }
    // An empty or unlisted code turns into "Unknown" here, which covers the extra null test that
    // the SQL needs.
    if (no == 26)
        return MajorAreaText(value.toString()).startsWith(t.trimmed(), Qt::CaseInsensitive);
    if (IsDateField(no)) {
        const QDate d = typedDate(t);
        if (!d.isValid())
            return true;
        // The time is dropped, as the SQL does with its cast. A row without a date does not match,
        // since d is valid at this point.
        const QDate v = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return v == d;
    }
    if (IsNumberField(no)) {
        const QVariant n = typedNumber(t.trimmed(), MemberListField(no).type);
        if (!n.isValid())
            return true;
        // The empty test comes first because an empty value converts to 0 and would otherwise
        // match a typed 0.
        return !isEmptyValue(value) && value.toDouble() == n.toDouble();
    }
    const QString v = isEmptyValue(value) ? QString() : db::upperCase(value.toString());
    if (hasWildcard(t))
        return likePattern(t).match(v).hasMatch();
    // An empty value does not match here, just as null does not pass "starting with" in the SQL.
    return !isEmptyValue(value) && v.startsWith(db::upperCase(t));
}

} // namespace pennant::members
