/*
 * Copies the first row of IDCTRL into a TIdctrlCopies. LoadIdctrlCopies gathers the row under
 * upper-case column names, the only form ApplyIdctrlRow looks up, and then fetches the season name
 * in the same read-only transaction. An empty table gives an empty map, which is applied like a
 * row of nulls.
 */
#include "core/IdctrlCopies.h"

#include "core/SqlHelpers.h"

#include <platform/db/Statements.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

namespace pennant {

void ApplyIdctrlRow(const QVariantMap &row, TIdctrlCopies &c)
{
    auto v = [&](const char *name) { return row.value(QString::fromLatin1(name)); };
    auto asInt = [&](const char *name) { return v(name).isNull() ? 0 : v(name).toInt(); };
    c.JuniorAge = static_cast<qint16>(asInt("JUNIORAGE"));
    c.JuniorDate = v("JUNIORDATE").toDate();
    c.CareerLevel = asInt("COMP_TYPES");
    c.NoClubAllowed = VarIsTrue(v("NO_CLUB_ALLOWED"));
    c.AutoApprovedClearances = VarIsTrue(v("AUTO_APPROVED_CLEARANCES"));
    c.MonitorSuspensions = VarIsTrue(v("MONITOR_SUSPENSIONS"));
    c.RollingResults = VarIsTrue(v("ROLLING_RESULTS"));
    c.NameOrder = asInt("NAME_ORDER");
    c.CheckForDuplicates = VarIsTrue(v("CHECKFORDUPLICATES"));
    c.UseTeamsAsUmpires = VarIsTrue(v("USETEAMSASUMPIRES"));
    c.UseClubsAsUmpires = VarIsTrue(v("USECLUBSASUMPIRES"));
    c.DoCareer = VarIsTrue(v("DOCAREER"));
    c.DefaultCountry = v("DEFAULTCOUNTRY").toString();
    c.Enable3x3 = VarIsTrue(v("ENABLE3X3"));
    c.DefaultState = v("DEFAULT_STATE").toString();
    // Null, text that is no number and a value such as 3 leave what an earlier load or the initial
    // 0 put there.
    if (!v("USECLEARANCES").isNull()) {
        bool ok = false;
        const int u = v("USECLEARANCES").toInt(&ok);
        if (ok && u >= 0 && u <= 2)
            c.UseClearances = static_cast<quint8>(u);
    }
    c.PlayerTitleDefault = v("PLAYERTITLEDEFAULT").toString();
    // Stricter than VarIsTrue: "t" or "Yes" gives false, and so does null, although the member
    // starts as true.
    c.UseUmpirePayments = v("USEUMPIREPAYMENTS").toString() == QLatin1String("T");
    const QVariant crop = v("CROPOPTION");
    // Trimmed so that a padded "M " still counts as "M"; the case must match.
    const QString cropText = crop.toString().trimmed();
    if (crop.isNull() || cropText == QLatin1String("N"))
        c.CropOption = 2;
    else if (cropText == QLatin1String("M"))
        c.CropOption = 1;
    else if (cropText == QLatin1String("A"))
        c.CropOption = 0;
    c.CropRatio = v("CROPRATIO").isNull() ? 0.0 : v("CROPRATIO").toDouble();
    c.CurrentSeasonID = asInt("CURRENT_SEASON_ID");
    // Needs CurrentSeasonID from the line above: with 12 there and a null here, both become 12. A
    // stored 0 is not null and stays 0.
    c.NewRegSeasonID = v("NEW_REG_SEASON_ID").isNull() ? c.CurrentSeasonID : v("NEW_REG_SEASON_ID").toInt();
    c.SpecialClashMode = v("SPECIALCLASHMODE").toString() != QLatin1String("F");
}

void LoadIdctrlCopies(db::Connection &connection, TIdctrlCopies &copies)
{
    db::readOnly(connection, [&](db::Transaction &tr) {
        QVariantMap row;
        {
            // The inner block ends this query's life before the season lookup runs.
            db::Query q(tr, QStringLiteral("Select * from IDCtrl"));
            q.open();
            if (!q.eof())
                for (int i = 0; i < q.fieldCount(); ++i)
                    row.insert(q.field(i).name.toUpper(), q.asVariant(i));
        }
        // Must precede the lookup below, which takes NewRegSeasonID with its fallback already
        // applied.
        ApplyIdctrlRow(row, copies);
        copies.NewRegSeasonName = db::scalarString(
            tr, QStringLiteral("Select SeasonName from Seasons where Season_ID=:SID"), {copies.NewRegSeasonID});
    });
}

} // namespace pennant
