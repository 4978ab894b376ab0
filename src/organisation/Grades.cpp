/*
 * Supplies the grade form with its two selects and the test of the grade's name.
 */
#include "organisation/Grades.h"

#include "organisation/SystemCodes.h"

namespace pennant::organisation {

QString GradeRecordSql()
{
    return QStringLiteral("SELECT GRADE_ID, NAME, SHORT_NAME, DIVISION, LEVELNO, MATCHDURATION, LOYALTYPTS, UMPIREPAYRATE "
                          "FROM GRADES WHERE GRADE_ID = :GradeID");
}

QString GradeLevelsSql(const QString &language)
{
    // The language picks a column, which SQL cannot take as a parameter, so CodeNameColumn's
    // result goes into the text.
    return QStringLiteral("SELECT UNIQUEID, CODEID, COALESCE(%1, NAME) AS SHOWNAME FROM CODES "
                          "WHERE CODETYPE = -21 AND RECSTATUS = 1 AND CODEID > 0 ORDER BY CODEID")
        .arg(CodeNameColumn(language));
}

std::optional<QString> CheckGradeName(const QString &name)
{
    // A name of spaces alone is refused too.
    if (name.trimmed().isEmpty())
        return QStringLiteral("You must enter a name for this grade");
    return std::nullopt;
}

} // namespace pennant::organisation
