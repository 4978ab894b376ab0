/*
 * Builds a fixed-size dialog around one row of a caller's data set and either posts that row or
 * gives it up. OpenCareerStats does the set-up: it opens the look-up lists in the row's own
 * transaction, binds the general fields, and adds an editor for each statistic column it shows.
 * The bindings collected in bindings_ are what editor() searches and what OK submits, so a field
 * bound elsewhere would be missed by both. Names picked from a list go straight into the data set,
 * while typed text reaches it through the bindings.
 */
#include "members/forms/EditCareerStats.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "members/MemberCareer.h"
#include "members/MemberServices.h"
#include "members/forms/MemberDialogParts.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant {

namespace {

// The names are offered by CareerNameChoicesSql(field).
struct NamePick {
    // field is both the data set's column and the tail of the button's object name; caption labels
    // the editor, and column and prompt are handed to the pick list.
    const char *field, *caption, *column, *prompt;
};
// OpenCareerStats takes these entries by index: 0 and 1 go under the club, 2 to 4 fill the third
// column. Reordering them moves the editors.
const NamePick namePicks[] = {
    {"SEASONNAME", "Season", "Season Name", "Please select a season"},
    {"GRADENAME", "Grade", "Grade Name", "Please select a grade"},
    {"COMPNAME", "Competition", "Competition Name", "Please select a competition"},
    {"TEAMNAME", "Team ", "Team Name", "Please select team"},
    {"LEAGUENAME", "League", "League Name", "Please select a league"},
};

bool isDateField(const db::FieldInfo &f)
{
    return f.type == db::FieldType::Date || f.type == db::FieldType::Timestamp;
}

} // namespace

// Sets the name and a title without a member; the controls do not exist until OpenCareerStats
// runs.
TEditCareerStats::TEditCareerStats(QWidget *parent) : Form(parent)
{
    setObjectName(QStringLiteral("EditCareerStats"));
    setWindowTitle(QStringLiteral("Career Stats for %1").arg(QString()));
}

// The bindings go first, while the look-up sets they read and the group boxes holding their panels
// still exist.
TEditCareerStats::~TEditCareerStats() { bindings_.clear(); }

QWidget *TEditCareerStats::editor(const QString &field) const { return ui::EditorOf(bindings_, field); }

// Finds the button by the object name OpenCareerStats gave it, hence the upper case; null for a
// field without a button or before the dialog is opened.
QPushButton *TEditCareerStats::pickButton(const QString &field) const
{
    return findChild<QPushButton *>(QStringLiteral("btnPick") + field.toUpper());
}

// Call it once for each dialog, since it creates the layout and all controls. The address of
// career is kept, so the data set must outlive the dialog.
void TEditCareerStats::OpenCareerStats(db::DataSet &career, const QString &memberName, const QStringList &statCaptions)
{
    career_ = &career;
    setWindowTitle(QStringLiteral("Career Stats for %1").arg(memberName));
    // The statistics typed are never dropped unasked; the question's Yes is OK.
    registerTypedData(QStringLiteral("CareerStatsQuery"), career,
                      [memberName] { return QStringLiteral("the career statistics of %1").arg(memberName); });
    // OKBtnClick returns nothing, but it closes the dialog only after a successful post. A dialog
    // still visible therefore means that the row was not saved.
    setTypedWorkSave([this] {
        OKBtnClick();
        return !isVisible();
    });
    db::Transaction &tr = career.transaction();
    sports_ = std::make_unique<db::DataSet>(tr);
    sports_->setSelectSql(SportDisplayChoicesSql());
    levels_ = std::make_unique<db::DataSet>(tr);
    levels_->setSelectSql(CodeChoicesSql());
    levels_->setParam(QStringLiteral("TYPE"), -21);
    clubs_ = std::make_unique<db::DataSet>(tr);
    clubs_->setSelectSql(CareerClubChoicesSql());
    for (db::DataSet *ds : {sports_.get(), levels_.get(), clubs_.get()}) {
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
        RunCommand(QStringLiteral("opening the career stats"), [&] {
            ds->open();
        });
    }

    auto *main = new QVBoxLayout(this);
    using ui::FieldKind;
    // General details: three columns of fields.
    generalGroup_ = new QGroupBox(QStringLiteral("General Details"), this);
    auto *general = new QHBoxLayout(generalGroup_);
    general->setContentsMargins(6, 2, 6, 2);
    // Each column is a binding of its own on the same data set, and the equal stretch shares the
    // width between them.
    auto addColumn = [&](QList<ui::FieldDef> defs) {
        auto b = std::make_unique<ui::FieldBindings>(career, std::move(defs), generalGroup_);
        b->panel()->layout()->setContentsMargins(0, 0, 0, 0);
        b->panel()->layout()->setSpacing(2);
        general->addWidget(b->panel(), 1);
        bindings_.push_back(std::move(b));
    };
    QList<ui::FieldDef> first{
        {"SPORTID", "Sport", FieldKind::Lookup,
         ui::Lookup::fromDataSet(*sports_, QStringLiteral("ID"), QStringLiteral("DISPLAYNAME")), -1,
         ui::ReadOnlyRule::ReadOnly},
        {"LEVELNO", "Level", FieldKind::Lookup,
         ui::Lookup::fromDataSet(*levels_, QStringLiteral("UNIQUEID"), QStringLiteral("DISPLAYNAME"))},
        {"GAMESPLAYED", "Games", FieldKind::Number, {}, 0},
        {"FINALSGAMESPLAYED", "Finals Games", FieldKind::Number, {}, 0}};
    addColumn(first);
    addColumn({{"CLUB_ID", "Club", FieldKind::Lookup,
                ui::Lookup::fromDataSet(*clubs_, QStringLiteral("CLUB_ID"), QStringLiteral("NAME"))},
               {namePicks[0].field, namePicks[0].caption, FieldKind::Text},
               {namePicks[1].field, namePicks[1].caption, FieldKind::Text}});
    addColumn({{namePicks[2].field, namePicks[2].caption, FieldKind::Text},
               {namePicks[3].field, namePicks[3].caption, FieldKind::Text},
               {namePicks[4].field, namePicks[4].caption, FieldKind::Text}});
    // The ellipsis beside each name field.
    for (const NamePick &p : namePicks) {
        QWidget *e = editor(QString::fromLatin1(p.field));
        if (!e || !e->parentWidget())
            continue;
        // The editor is taken out of its form row and put into a small box together with the
        // button; the box then takes over the field cell, so the label stays where it was.
        auto *form = e->parentWidget()->layout();
        auto *box = new QWidget(e->parentWidget());
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(1);
        const int index = form->indexOf(e);
        auto *button = new QPushButton(QStringLiteral("..."), box);
        button->setObjectName(QStringLiteral("btnPick") + QString::fromLatin1(p.field));
        button->setFixedWidth(24);
        // Otherwise Enter in a field could press this button instead of OK.
        button->setAutoDefault(false);
        button->setToolTip(QStringLiteral("Choose from the list: ") + QString::fromLatin1(p.caption));
        const QString field = QString::fromLatin1(p.field);
        connect(button, &QPushButton::clicked, this, [this, field] { pickName(field); });
        if (auto *fl = qobject_cast<QFormLayout *>(form)) {
            int r = 0;
            QFormLayout::ItemRole role;
            // The row has to be read before the editor is removed, because the index no longer
            // stands for it afterwards.
            fl->getItemPosition(index, &r, &role);
            fl->removeWidget(e);
            e->setParent(box);
            row->addWidget(e, 1);
            row->addWidget(button);
            fl->setWidget(r, QFormLayout::FieldRole, box);
        }
    }
    main->addWidget(generalGroup_);

    // Statistics: five label and editor pairs to a row.
    statsGroup_ = new QGroupBox(QStringLiteral("Statistics"), this);
    auto *stats = new QGridLayout(statsGroup_);
    stats->setContentsMargins(6, 2, 6, 2);
    // A data set of 26 columns gives 26 - 21 = 5 statistics; one with fewer than 21 gives 0
    // instead of a negative count. Anything beyond MaxStatistics gets no editor.
    const int statisticColumns = std::max(0, career.fieldCount() - GeneralColumns);
    shown_ = std::min(statisticColumns, MaxStatistics);
    int dates = 0;
    for (int k = 1; k <= shown_; ++k) {
        const db::FieldInfo &info = career.field(GeneralColumns + k - 1);
        const QString caption = statCaptions.value(k - 1, info.name);
        const bool date = isDateField(info);
        // One binding for each statistic lets the grid place each panel separately; wrapping all
        // rows puts the label above its editor.
        auto b = std::make_unique<ui::FieldBindings>(
            career, QList<ui::FieldDef>{{info.name, caption, date ? FieldKind::Date : FieldKind::Auto}}, statsGroup_);
        b->panel()->layout()->setContentsMargins(0, 0, 0, 0);
        if (auto *fl = qobject_cast<QFormLayout *>(b->panel()->layout()))
            fl->setRowWrapPolicy(QFormLayout::WrapAllRows);
        if (date && ++dates <= 2)
            if (QWidget *e = b->editor(info.name))
                e->setToolTip(QStringLiteral("Enter ") + caption);
        // k counts from 1, so the seventh statistic lands in row 6 / 5 = 1, column 6 % 5 = 1.
        stats->addWidget(b->panel(), (k - 1) / 5, (k - 1) % 5);
        bindings_.push_back(std::move(b));
    }
    // Rounds up to whole rows: 12 statistics need (12 + 4) / 5 = 3 rows, which makes the group 3 *
    // 56 + 17 = 185 high and the dialog 3 * 56 + 208 = 376. The two heights must change together.
    const int rows = (shown_ + 4) / 5;
    statsGroup_->setFixedHeight(rows * 56 + 17);
    statsGroup_->setVisible(rows > 0);
    main->addWidget(statsGroup_);
    main->addStretch();
    const DialogButtons b = AddDialogButtons(this, main, [this] { OKBtnClick(); }, [this] { CancelBtnClick(); });
    ok_ = b.ok;
    cancel_ = b.cancel;
    main->setContentsMargins(8, 4, 8, 8);
    setFixedSize(760, rows * 56 + 208);
    settleTypedWork();
}

// A field that is not in namePicks does nothing, and leaving the list without a name keeps the row
// as it was.
void TEditCareerStats::pickName(const QString &field)
{
    if (!career_)
        return;
    for (const NamePick &p : namePicks) {
        if (field != QLatin1String(p.field))
            continue;
        RunCommand(QStringLiteral("reading the names"), [&] {
            const std::optional<QString> name = PickName(career_->transaction(), CareerNameChoicesSql(field),
                                                         QString::fromLatin1(p.column), QString::fromLatin1(p.prompt));
            if (!name)
                return;
            if (!IsEditing(*career_))
                career_->edit();
            career_->setValue(field, *name);
        });
        return;
    }
}

// Works in three stages: submit the editors, check the required fields, post. A failure in any of
// them returns before done, which keeps the dialog open.
void TEditCareerStats::OKBtnClick()
{
    if (!career_)
        return;
    // The checks below read the data set, so what was typed has to be moved there first. The first
    // problem stops the rest.
    for (const auto &b : bindings_)
        if (const QString problem = b->submit(); !problem.isEmpty()) {
            ShowErrorMessage(problem);
            return;
        }
    if (!RunCommand(EveryFailureIn(QStringLiteral("updating base career stats")), [&] {
            // Null and blank count as missing, but a typed 0 does not: a player with 0 games
            // passes.
            auto empty = [this](const char *f) {
                const QVariant v = career_->value(QString::fromLatin1(f));
                return v.isNull() || v.toString().trimmed().isEmpty();
            };
            // Each throw leaves the command before the post, so one missing field is reported at a
            // time, in the order level, games, club.
            if (empty("LEVELNO"))
                throw EPYCException(QStringLiteral("You must select a level for these stats"));
            if (empty("GAMESPLAYED"))
                throw EPYCException(QStringLiteral("You must enter the number of games played"));
            if (empty("CLUB_ID"))
                throw EPYCException(QStringLiteral("You must enter the club"));
            if (!IsEditing(*career_))
                career_->edit();
            career_->setValue(QStringLiteral("LASTUPDATEDATE"), QDate::currentDate());
            career_->post();
        }))
        return;
    // 1 is QDialog::Accepted; Cancel ends with 2, so a caller can tell a saved row from a dropped
    // one.
    done(1);
}

// The question comes before CancelEditing, because a refusal must leave the typed row untouched.
void TEditCareerStats::CancelBtnClick()
{
    const ui::TypedWorkConsent consent = typedWorkConsent();
    if (!consent)
        return;
    if (career_)
        CancelEditing(*career_);
    done(2);
}

// Escape arrives here; passing it to Cancel keeps the dialog from closing with the row still being
// edited.
void TEditCareerStats::reject() { CancelBtnClick(); }

} // namespace pennant
