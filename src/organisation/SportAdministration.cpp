/*
 * Builds the SQL and short texts for the list of sports, and runs the editing of one sport
 * together with its statistic lists. The constructor only prepares the data sets; open() must run
 * before anything is edited, because it reads the rows and sets the two flags that
 * statFieldEditable() answers from. Posting a player match statistic copies it to the round list
 * through the post handlers, so both lists reach save() in step. The sport row and the lists share
 * one transaction, while formulas are translated in a second, read-only one.
 */
#include "organisation/SportAdministration.h"
#include "core/Language.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/SharedLookups.h"
#include "core/SqlHelpers.h"
#include "ladders/StatValues.h"

#include <platform/db/DbError.h>

namespace pennant::organisation {

namespace {

// What each saved list's failure is called.
const char *const ListPhrases[SavedStatPages] = {"updating player match stats", "updating team match stats",
                                                 "updating round stats", "updating competition stats"};

// Positions in stats_ and StatPageCodeTypes, not code types: 0 stands for code type -4 and 2 for
// -6.
constexpr int PlayerPage = 0;
constexpr int RoundPage = 2;

} // namespace

QString SportLanguage(const QString &language)
{
    return LanguageCode(language);
}

// The language goes into the column name, because a column cannot be a bound parameter;
// SportLanguage limits it to known codes. "FR" gives Coalesce(Name_FR,Name), so a sport without a
// French name shows its base name.
QString SportListSql(const QString &language, const QString &clientSportFilter)
{
    // The filter is joined on after arg() has run, so a percent sign inside it is not taken for a
    // placeholder. It lands between the from and the order clauses and must be valid there.
    const QString filter = CheckedClientSportFilter(clientSportFilter);
    return QStringLiteral("Select Coalesce(Name_%1,Name) as SportName,"
                          "ID,NAME,WIN_PTS,LOSS_PTS,DRAW_PTS,BYE_PTS,FORFEIT_PTS,SPORT_GUID,FORFEIT_PTS_AG,VIEW_REPORTS,"
                          "FORFEIT_WIN_FOR,FORFEIT_WIN_AGST\n"
                          ",HIGHLIGHTS1,HIGHLIGHTS1_CAPTION,HIGHLIGHTS2,HIGHLIGHTS2_CAPTION,HIGHLIGHTS3,"
                          "HIGHLIGHTS3_CAPTION,HIGHLIGHTS4,HIGHLIGHTS4_CAPTION,ALTERNATE_NAME\n"
                          "from Sports\n")
               .arg(SportLanguage(language))
           + (filter.isEmpty() ? QString() : filter + QLatin1Char('\n')) + QStringLiteral("Order by ID");
}

// Case and surrounding blanks are ignored, so " n " gives "Number".
QString StatTypeText(const QString &dataType)
{
    const QString t = dataType.trimmed().toUpper();
    if (t == QLatin1String("D"))
        return QStringLiteral("Date");
    if (t == QLatin1String("N"))
        return QStringLiteral("Number");
    if (t == QLatin1String("A"))
        return QStringLiteral("Text");
    if (t == QLatin1String("B"))
        return QStringLiteral("Yes/No");
    return {};
}

// The data sets are built on tr_, so tr_ has to stay declared before sport_ and stats_ in the
// class. language_ holds the normalised code, which makes it fit to be put into column names
// below.
TSportEditor::TSportEditor(db::Connection &connection, int sportId, const QString &language)
    : connection_(connection), sportId_(sportId), language_(SportLanguage(language)), tr_(connection),
      formulaTr_(connection, db::TransactionOptions::readOnlyCommitted()), sport_(tr_)
{
    sport_.setName(QStringLiteral("FIBSportQuery"));
    sport_.setSelectSql(QStringLiteral("Select Coalesce(s.Name_%1,s.name) as SportName,s.* from Sports s\n"
                                       "Where s.ID=:SportID")
                            .arg(language_));
    sport_.setParam(QStringLiteral("SportID"), sportId_);
    sport_.setUpdateTable(QStringLiteral("SPORTS"), {QStringLiteral("ID")});
    sport_.setUpdateMode(db::UpdateMode::Edit);
    sport_.setCachedUpdates(true);

    for (size_t page = 0; page < stats_.size(); ++page) {
        const int codeType = StatPageCodeTypes[page];
        auto ds = std::make_unique<db::DataSet>(tr_);
        ds->setName(QStringLiteral("FIBStatsQuery%1").arg(page + 1));
        ds->setSelectSql(QStringLiteral("Select Coalesce(s.name_%1,s.name) as Displayname,s.* from StatCodes s\n"
                                        "where SportID=:SportID and  CodeType=%2\n"
                                        "Order by CodeID")
                             .arg(language_)
                             .arg(codeType));
        ds->setParam(QStringLiteral("SportID"), sportId_);
        ds->setUpdateTable(QStringLiteral("STATCODES"), {QStringLiteral("UNIQUEID")});
        // The round page is writable although statPageEditable() refuses it to the user:
        // copyToRoundStat() posts into it. For a sport other than 0 all five lists are read-only.
        const bool writable = sportId_ == 0 && (int(page) == PlayerPage || int(page) == RoundPage);
        ds->setUpdateMode(writable ? db::UpdateMode::Edit : db::UpdateMode::ReadOnly);
        ds->setCachedUpdates(true);
        ds->setCalculatedFields(
            {QStringLiteral("FORMULA")},
            [this, codeType](db::CalcRow &row) {
                // The match statistics show their formula; the other pages have none to show.
                const QVariant formula = row.value(QStringLiteral("SEASONSTATSQL"));
                QString shown;
                if ((codeType == -4 || codeType == -5) && !formula.isNull() && !formula.toString().isEmpty()) {
                    // A formula that cannot be translated is shown as stored, in capitals, so one
                    // bad formula does not keep the list from opening.
                    try {
                        shown = StatFormulaToAbbrevs(formulaTr_, formula.toString(), sportId_, codeType,
                                                     QStringLiteral("{}"), language_);
                    } catch (const std::exception &) {
                        shown = formula.toString().toUpper();
                    }
                }
                row.setValue(QStringLiteral("FORMULA"), shown);
            },
            db::FieldType::VarChar, 2000);
        stats_[page] = std::move(ds);
    }

    db::DataSet &player = *stats_[PlayerPage];
    // A name typed is the name shown in every language column the list reads.
    player.beforePost = [this](db::DataSet &ds) {
        // Only a changed name is carried over, so posting another field leaves a differing
        // translation alone. With "FR", a new NAME also goes to NAME_FR.
        if (ds.value(QStringLiteral("NAME")) != ds.oldValue(QStringLiteral("NAME"))) {
            const QString lang = QStringLiteral("NAME_") + language_;
            if (ds.fieldIndex(lang) >= 0)
                ds.setValue(lang, ds.value(QStringLiteral("NAME")));
            // DISPLAYNAME is computed by the select, so it would keep the old text on screen
            // unless it is set here.
            ds.setValue(QStringLiteral("DISPLAYNAME"), ds.value(QStringLiteral("NAME")));
        }
        if (ds.value(QStringLiteral("ABBREV")) != ds.oldValue(QStringLiteral("ABBREV"))) {
            const QString lang = QStringLiteral("ABBREV_") + language_;
            if (ds.fieldIndex(lang) >= 0)
                ds.setValue(lang, ds.value(QStringLiteral("ABBREV")));
        }
    };
    // Runs after the post, when beforePost has already filled the language columns that are copied
    // on.
    player.afterPost = [this](db::DataSet &) { copyToRoundStat(); };
}

TSportEditor::~TSportEditor() = default;

void TSportEditor::open()
{
    tr_.ensureStarted();
    sport_.open();
    if (sport_.isEmpty())
        throw EPYCException(QStringLiteral("Sport %1 is not in the list of sports.").arg(sportId_));
    for (auto &ds : stats_)
        ds->open();
    // Opening the lists may have started this transaction through the FORMULA calculation; it is
    // ended here so that it does not stay open while the user edits.
    if (formulaTr_.isActive())
        formulaTr_.commit();
    const db::DataSet &player = *stats_[PlayerPage];
    // The lists are ordered by CodeID, so row 0 is the statistic with the lowest number, and its
    // flags decide for the whole page. An empty list allows neither field.
    abbrevEdit_ = !player.isEmpty() && VarIsTrue(player.value(0, player.fieldIndex(QStringLiteral("ABBREVEDIT"))));
    nameEdit_ = !player.isEmpty() && VarIsTrue(player.value(0, player.fieldIndex(QStringLiteral("NAMEEDIT"))));
    sport_.edit();
}

bool TSportEditor::statFieldEditable(int page, const QString &field) const
{
    if (!statPageEditable(page))
        return false;
    const QString f = field.toUpper();
    if (f == QLatin1String("ABBREV"))
        return abbrevEdit_;
    if (f == QLatin1String("NAME"))
        return nameEdit_;
    return f == QLatin1String("FIELDSIZE") || f == QLatin1String("CALCULATED");
}

void TSportEditor::copyToRoundStat()
{
    db::DataSet &player = *stats_[PlayerPage];
    db::DataSet &round = *stats_[RoundPage];
    if (sportId_ != 0 || !round.isOpen())
        return;
    const QVariant code = player.value(QStringLiteral("CODEID"));
    // Moves the round list to the row with the same CODEID. Without such a row nothing is copied
    // and no row is added.
    if (code.isNull() || !round.locate(QStringLiteral("CODEID"), code))
        return;
    round.edit();
    for (const char *name : {"ABBREV", "NAME", "FIELDSIZE"}) {
        const QString field = QString::fromLatin1(name);
        round.setValue(field, player.value(field));
    }
    // The round list has no beforePost handler of its own, so the language columns and DISPLAYNAME
    // must be set here too.
    for (const QString &field : {QStringLiteral("NAME_") + language_, QStringLiteral("ABBREV_") + language_})
        if (round.fieldIndex(field) >= 0 && player.fieldIndex(field) >= 0)
            round.setValue(field, player.value(field));
    round.setValue(QStringLiteral("DISPLAYNAME"), player.value(QStringLiteral("NAME")));
    round.post();
}

TSportSave TSportEditor::save()
{
    TSportSave result;
    const auto fail = [&](const QString &phrase, const std::exception &e) {
        result.ok = false;
        result.phrase = phrase;
        result.message = FailureMessage(e);
        // A failing rollback is swallowed so that the first error, already stored in the result,
        // is the one reported.
        try {
            if (tr_.isActive())
                tr_.rollback();
        } catch (const std::exception &) {
        }
        return result;
    };
    try {
        // After a failed save the rollback has ended the transaction, so a second attempt needs it
        // started again.
        tr_.ensureStarted();
        sport_.applyUpdates();
    } catch (const std::exception &e) {
        return fail(QStringLiteral("Saving sport data"), e);
    }
    // Stops before page 4, the team season statistics, which have no entry in ListPhrases either.
    for (int page = 0; page < SavedStatPages; ++page) {
        try {
            stats_[size_t(page)]->applyUpdates();
        } catch (const std::exception &e) {
            return fail(QString::fromLatin1(ListPhrases[page]), e);
        }
    }
    try {
        tr_.commit();
    } catch (const std::exception &e) {
        return fail(QStringLiteral("Saving sport data"), e);
    }
    return result;
}

void TSportEditor::cancel()
{
    try {
        if (sport_.isOpen()) {
            // An edit still under way is dropped first, then the changes already posted to memory.
            if (sport_.state() == db::DataSetState::Edit)
                sport_.cancel();
            sport_.cancelUpdates();
        }
        for (auto &ds : stats_)
            if (ds->isOpen()) {
                if (ds->state() != db::DataSetState::Browse)
                    ds->cancel();
                ds->cancelUpdates();
            }
    } catch (const std::exception &) {
    }
    // Stands outside the try block so that the transaction is ended even when clearing a data set
    // failed.
    if (tr_.isActive())
        tr_.rollback();
}

} // namespace pennant::organisation
