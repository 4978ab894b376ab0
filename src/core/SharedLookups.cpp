/*
 * Picks the select text a lookup data set runs, from its component name and the interface
 * language, and vets the one configured text that is pasted into such a statement.
 * LookupSelectText tries the table of CODES lookups first, then a chain of single names. Its
 * sports branch passes the filter through CheckedClientSportFilter, which turns a finding of
 * ClientSportFilterProblem into an exception, so no statement is built around a rejected filter.
 * Apart from constant tables filled on first use, no state is kept between calls.
 */
#include "core/SharedLookups.h"

#include "core/EPYCException.h"
#include "core/Language.h"

#include <QMap>

namespace pennant {

namespace {
struct CodeLookup {
    int codeType;
    bool emptyRow;
};

// Keys must be upper case, because LookupSelectText upper-cases the name before it searches. Two
// names may share a code type: FIBCOMPLEVELQUERY and FIBTEAMLEVELQUERY both read -21 and differ
// only in the empty row.
const QMap<QString, CodeLookup> &codeLookups()
{
    static const QMap<QString, CodeLookup> map = [] {
        QMap<QString, CodeLookup> m = {
            {"FIBREFUSALQUERY", {-27, false}}, {"FIBREASONQUERY", {-26, false}},
            {"FIBCOMPLEVELQUERY", {-21, false}}, {"FIBTEAMLEVELQUERY", {-21, true}},
            {"FIBDOCTYPEQUERY", {-31, true}},   {"FIBOCCUPATIONQUERY", {-9, true}},
            {"FIBETHNICITYQUERY", {-8, true}},  {"FIBPREFERREDLANGQUERY", {-91, true}},
            {"FIBUMPIRETYPEQUERY", {-17, true}}, {"FIBSTATETEAMQUERY", {-33, true}},
            {"FIBNATTEAMQUERY", {-34, true}},   {"FIBVENUETYPEQUERY", {-3, true}},
            {"FIBZONEQUERY", {-7, true}},       {"FIBEYECOLOURQUERY", {-11, true}},
            {"FIBHAIRCOLOURQUERY", {-10, true}}, {"FIBSEASONQUERY", {-5, true}},
            {"FIBFINALSTYPEQUERY", {-20, true}}, {"FIBCOMPTYPEQUERY", {-36, true}},
            {"FIBLOOKUPSUBVENUEQUERY", {-37, true}}, {"FIBSPONSORQUERY", {-4, true}},
        };
        for (int n = 1; n <= 10; ++n) {
            // The numbering jumps after the third lookup: n = 1 to 3 gives -50 to -52, n = 4 to 10
            // gives -57 to -63. The national ones below do the same with -53 to -55 and -64 to
            // -70, while teams run from -71 to -80 and clubs from -81 to -90, so no two families
            // share a type.
            m.insert(QStringLiteral("FIBLOOKUP%1QUERY").arg(n), {n <= 3 ? -49 - n : -53 - n, true});
            m.insert(QStringLiteral("FIBNATLOOKUP%1QUERY").arg(n), {n <= 3 ? -52 - n : -60 - n, true});
            m.insert(QStringLiteral("FIBTEAMLOOKUP%1QUERY").arg(n), {-70 - n, true});
            m.insert(QStringLiteral("FIBCLUBLOOKUP%1QUERY").arg(n), {-80 - n, true});
        }
        return m;
    }();
    return map;
}
} // namespace

QString BuildCodeLookupSQL(int codeType, bool withEmptyRow, const QString &language)
{
    // The language becomes part of a column name, which cannot be a bound parameter, so it goes
    // through LanguageCode even when the caller has done that already.
    const QString L = LanguageCode(language);
    QString sql = QStringLiteral("Select UniqueID,CodeID,Coalesce(Name_%1,Name) as DisplayName,Coalesce(Abbrev_%1,Abbrev) "
                                 "as DisplayAbbrev,SportID\nfrom Codes\nwhere CodeType=%2 and RecStatus=1\n")
                      .arg(L)
                      .arg(codeType);
    // The row must match the five columns above in number and order, hence the casts that give the
    // nulls a type. A plain union drops duplicates, so the row appears once however many rows
    // IDCtrl has; "union all" would repeat it for each of them.
    if (withEmptyRow)
        sql += QStringLiteral("union\nSelect Cast(Null as Integer),Cast(Null as Integer),'','',-1\nfrom IDCtrl\n");
    // Position 2 is CodeID both in the plain select and in the union.
    return sql + QStringLiteral("order by 2");
}

QString LookupSelectText(const QString &componentName, const QString &language, const QString &clientSportFilter)
{
    const QString name = componentName.toUpper();
    const QString L = LanguageCode(language);
    const auto code = codeLookups().constFind(name);
    if (code != codeLookups().constEnd())
        return BuildCodeLookupSQL(code->codeType, code->emptyRow, L);
    if (name == QLatin1String("FIBMASTERCODESQUERY"))
        return QStringLiteral("Select Coalesce(Name_%1,Name) as DisplayName,Codes.*\nFrom Codes\nWhere CodeType = -99\n"
                              "Order By 1")
            .arg(L);
    // Column 6 is CountryName, so the row with empty texts sorts together with the names instead
    // of needing a place of its own.
    if (name == QLatin1String("FIBCOUNTRYQUERY"))
        return QStringLiteral("Select Code2,Code3,CountryID,Dial_Prefix,IsoCode,Coalesce(Name_%1,Name) as CountryName\n"
                              "From Countries\nUnion\nSelect '','',Cast(Null as Integer), '','',''\nfrom IDCTRL\n"
                              "Order By 6")
            .arg(L);
    if (name == QLatin1String("FIBREPCATQUERY"))
        return QStringLiteral("Select Category_ID,Coalesce(Name_%1,Name) as DisplayName\nFrom Repcat\nOrder by 2").arg(L);
    if (name == QLatin1String("FIBFINSYSQUERY"))
        return QStringLiteral("Select Coalesce(f.Name_%1,f.Name) as FixtureName,f.*\nFrom Fixtures f where CompStyle in "
                              "(2,4)")
            .arg(L);
    if (name == QLatin1String("FIBMATCHFIXTUREQUERY"))
        return QStringLiteral("Select Coalesce(f.Name_%1,f.Name) as FixtureName,f.*\nFrom Fixtures f\nwhere CompStyle=3")
            .arg(L);
    if (name == QLatin1String("FIBCOMPPROFILESQUERY"))
        return QStringLiteral("Select ProfileID,Coalesce(Description_%1,Description) as DisplayName\n"
                              "From KBYUploaderProfiles\nwhere UploaderType=0\nOrder by 2")
            .arg(L);
    if (name == QLatin1String("FIBSPORTQUERY")) {
        // Checked before any text is put together; an unfit filter leaves by exception here.
        const QString filter = CheckedClientSportFilter(clientSportFilter);
        // The language is filled in before the filter is appended. Were arg() applied to the whole
        // text, a "%1" inside the filter, as in a like pattern, would be replaced by the language
        // code.
        return QStringLiteral("Select Coalesce(Name_%1,Alternate_Name,Name) as SportName,ID, NAME, WIN_PTS,LOSS_PTS "
                              ",DRAW_PTS ,BYE_PTS , FORFEIT_PTS ,SPORT_GUID ,FORFEIT_PTS_AG\n,VIEW_REPORTS ,HIGHLIGHTS1 , "
                              "HIGHLIGHTS1_CAPTION,HIGHLIGHTS2 ,HIGHLIGHTS2_CAPTION,HIGHLIGHTS3 ,HIGHLIGHTS3_CAPTION,"
                              "HIGHLIGHTS4  , HIGHLIGHTS4_CAPTION,\nALTERNATE_NAME,FORFEIT_WIN_FOR,FORFEIT_WIN_AGST\n"
                              "from Sports\n")
                   .arg(L) +
               (filter.isEmpty() ? QString() : filter + QLatin1Char('\n')) +
               QStringLiteral("order by 1");
    }
    return {};
}

// Scans the filter once, character by character: letters gather into words, quoted stretches are
// skipped whole, and parentheses move the depth. "where ID in (select ID from X order by 1)"
// passes because ORDER stands at depth 1, whereas "where ID=1 order by 1" is refused at depth 0.
QString ClientSportFilterProblem(const QString &filter)
{
    const QString t = filter.trimmed();
    if (t.isEmpty())
        return {};
    // Compared with whole words only, so a column named ORDER_NO is accepted: the underscore
    // belongs to the word.
    static const QStringList endingWords = {
        QStringLiteral("WHERE"), QStringLiteral("UNION"), QStringLiteral("ORDER"),  QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("PLAN"), QStringLiteral("ROWS"),   QStringLiteral("FETCH"),
        QStringLiteral("OFFSET"), QStringLiteral("FOR"),  QStringLiteral("INTO"),   QStringLiteral("WITH"),
        QStringLiteral("WINDOW"), QStringLiteral("RETURNING"),
    };
    int depth = 0;
    int words = 0;  // words seen outside quotes
    QString word;
    // Judges the word gathered so far, empties it, and returns the problem or an empty text. The
    // first word is handled apart because WHERE is also in endingWords, where it catches a second
    // one.
    auto endWord = [&]() -> QString {
        if (word.isEmpty())
            return {};
        const QString w = word.toUpper();
        word.clear();
        if (words++ == 0)
            return w == QLatin1String("WHERE") ? QString() : QStringLiteral("it does not begin with WHERE");
        if (depth == 0 && endingWords.contains(w))
            return QStringLiteral("it holds %1 outside parentheses").arg(w);
        return {};
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            if (words == 0 && word.isEmpty() && c.isDigit())
                return QStringLiteral("it does not begin with WHERE");
            word += c;
            continue;
        }
        // Has to come before endWord(), which would clear the Q that marks this quoting.
        if (c == QLatin1Char('\'') && word.compare(QLatin1String("Q"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("it uses the q'...' quoting");  // its end is not the next quote
        // The word is judged before its following character changes the depth. In "where ID=1
        // union(select" UNION is therefore still seen at depth 0.
        if (const QString p = endWord(); !p.isEmpty())
            return p;
        // Without this test "(where ID=1)" would pass, since its first word is WHERE and its
        // parentheses balance.
        if (words == 0 && !c.isSpace())
            return QStringLiteral("it does not begin with WHERE");
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or name; a doubled quote stands for itself.
            qsizetype j = i + 1;
            // Stops with j on the closing quote, and the outer loop then steps past it. In
            // 'O''Brien' the doubled quote is jumped over as a pair, so the text ends at the last
            // quote.
            for (;; ++j) {
                if (j >= t.size())
                    return QStringLiteral("a quote is not closed");
                if (t.at(j) == c) {
                    if (j + 1 < t.size() && t.at(j + 1) == c)
                        ++j;
                    else
                        break;
                }
            }
            i = j;
        } else if (c == QLatin1Char(';')) {
            return QStringLiteral("it holds \";\"");
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('/')) && i + 1 < t.size()
                   && t.at(i + 1) == (c == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*'))) {
            // A single minus or slash is arithmetic and passes: "5 - -1" is accepted, "5--1" is
            // not.
            return QStringLiteral("it holds a comment");
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Tested at each closing, not just at the end: "where a=1) or (b=2" balances to 0 but
            // would close a parenthesis it never opened.
            if (--depth < 0)
                return QStringLiteral("a parenthesis is closed that was not opened");
        }
    }
    // A word at the very end has no character after it to trigger the check in the loop, as UNION
    // in "where ID=1 union".
    if (const QString p = endWord(); !p.isEmpty())
        return p;
    // WHERE itself counts as one word, so a bare "where" stops here.
    if (words < 2)
        return QStringLiteral("it has no condition");
    if (depth != 0)
        return QStringLiteral("a parenthesis is not closed");
    return {};
}

// An empty or blank filter has no problem and comes back empty, which the sports lookup takes as
// "no where clause".
QString CheckedClientSportFilter(const QString &filter)
{
    const QString problem = ClientSportFilterProblem(filter);
    if (!problem.isEmpty())
        throw EPYCException(QStringLiteral("The sport filter of the client configuration file cannot be used: %1.\n"
                                           "Filter: %2")
                                .arg(problem, filter.trimmed()));
    return filter.trimmed();
}

// Positions count from 1: for "FTF" position 2 gives 'T', while 0 and 4 give 'F'. A null text has
// size 0, so the range test covers it too.
QChar LevelRightColumn(const QString &levelStr, int position)
{
    if (position < 1 || position > levelStr.size())
        return QLatin1Char('F');
    return levelStr.at(position - 1);
}

} // namespace pennant
