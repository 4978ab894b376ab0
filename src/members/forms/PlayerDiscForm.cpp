/*
 * Edits one ACCREDITATIONS row through editors bound to a data set, while five read-only data sets
 * feed the drop-down lists. The constructor opens the data sets and builds the widgets;
 * OpenAccreditation must then be called to load a row or append a new one. OK submits the editors,
 * checks the type and posts, closing with result 1; Cancel drops the pending edit and closes with
 * 2. No commit is made here, so a posted row lasts only if the owner of the transaction commits
 * it.
 */
#include "members/forms/PlayerDiscForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Rights.h"
#include "members/MemberRoles.h"
#include "members/MemberServices.h"
#include "members/forms/MemberDialogParts.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant {

TPlayerDiscForm::TPlayerDiscForm(db::Transaction &tr, QWidget *parent)
    : Form(parent), tr_(tr), FIBAccreditationQuery(tr), FIBSportsQuery(tr), FIBTypeQuery(tr), FIBLevelQuery(tr),
      FIBProviderQuery(tr), FIBClassQuery(tr)
{
    setObjectName(QStringLiteral("PlayerDiscForm"));
    setWindowTitle(QStringLiteral("Assign Disciplines and Accreditations"));
    FIBAccreditationQuery.setName(QStringLiteral("FIBAccreditationQuery"));
    FIBAccreditationQuery.setSelectSql(AccreditationRecordSql());
    FIBAccreditationQuery.setUpdateTable(QStringLiteral("ACCREDITATIONS"), {QStringLiteral("ACCREDITATIONID")});
    // The same -1 that callers pass for a new record; it lets the set be opened for binding before
    // a real key is known.
    FIBAccreditationQuery.setParam(QStringLiteral("AID"), -1);
    registerDataSet(QStringLiteral("FIBAccreditationQuery"), FIBAccreditationQuery);
    FIBSportsQuery.setSelectSql(SportDisplayChoicesSql());
    // The four code lists share one statement and differ by TYPE. The same negative numbers key
    // codeList() and the quick-add buttons, so they have to be changed together.
    const std::pair<db::DataSet *, int> codes[] = {
        {&FIBTypeQuery, -35}, {&FIBLevelQuery, -15}, {&FIBProviderQuery, -32}, {&FIBClassQuery, -2}};
    for (const auto &[ds, type] : codes) {
        ds->setSelectSql(CodeChoicesSql());
        ds->setParam(QStringLiteral("TYPE"), type);
    }
    for (db::DataSet *ds : {&FIBAccreditationQuery, &FIBSportsQuery, &FIBTypeQuery, &FIBLevelQuery, &FIBProviderQuery,
                            &FIBClassQuery}) {
        if (ds != &FIBAccreditationQuery)
            ds->setUpdateMode(db::UpdateMode::ReadOnly);
        RunCommand(QStringLiteral("opening the accreditation"), [&] {
            ds->open();
        });
    }

    auto *main = new QVBoxLayout(this);
    member_ = new QLabel(this);
    member_->setObjectName(QStringLiteral("lblMember"));
    main->addWidget(member_);
    using ui::FieldKind;
    auto codeLookup = [](db::DataSet &ds) {
        return ui::Lookup::fromDataSet(ds, QStringLiteral("UNIQUEID"), QStringLiteral("DISPLAYNAME"));
    };
    bindings_ = std::make_unique<ui::FieldBindings>(
        FIBAccreditationQuery,
        QList<ui::FieldDef>{
            {"SPORTID", "Sport", FieldKind::Lookup,
             ui::Lookup::fromDataSet(FIBSportsQuery, QStringLiteral("ID"), QStringLiteral("DISPLAYNAME"))},
            {"CLASSID", "Discipline/Class", FieldKind::Lookup, codeLookup(FIBClassQuery)},
            {"TYPEID", "Type/Course", FieldKind::Lookup, codeLookup(FIBTypeQuery)},
            {"LEVELID", "Level", FieldKind::Lookup, codeLookup(FIBLevelQuery)},
            {"PROVIDERID", "Provider", FieldKind::Lookup, codeLookup(FIBProviderQuery)},
            {"STARTDATE", "Start Date", FieldKind::Date},
            {"ENDDATE", "End/Expiry Date", FieldKind::Date},
            {"ISACTIVE", "Active", FieldKind::Check}},
        this);
    auto *fields = new QHBoxLayout;
    fields->addWidget(bindings_->panel(), 1);
    // The quick-add buttons beside the class, type, level and provider lists.
    auto *quick = new QVBoxLayout;
    quick->addSpacing(28);
    for (const auto &[type, hint] : {std::pair{-2, "Edit/Add Disciplines"}, std::pair{-35, "Edit/Add Types/Courses"},
                                     std::pair{-15, "Edit/Add Levels"}, std::pair{-32, "Edit/Add Providers"}}) {
        auto *b = new QPushButton(QStringLiteral("..."), this);
        // The sign is dropped for the name: type -35 gives btnQuickAdd35, which quickAddButton()
        // rebuilds to find the button.
        b->setObjectName(QStringLiteral("btnQuickAdd%1").arg(-type));
        b->setToolTip(QString::fromLatin1(hint));
        // An auto-default button in a QDialog would take the Enter key while it has the focus.
        b->setAutoDefault(false);
        b->setFixedWidth(28);
        quick->addWidget(b);
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const int codeType = type;
        connect(b, &QPushButton::clicked, this, [this, codeType] { QuickAddCodes(codeType); });
    }
    quick->addStretch();
    fields->addLayout(quick);
    main->addLayout(fields);
    main->addStretch();
    const DialogButtons b = AddDialogButtons(this, main, [this] { OKBtnClick(); }, [this] { CancelBtnClick(); });
    ok_ = b.ok;
    cancel_ = b.cancel;
    resize(382, 330);
}

// The bindings go first, so that no editor is still attached when the pending edit is cancelled.
// Members are destroyed only after this body, which is why the reset is explicit.
TPlayerDiscForm::~TPlayerDiscForm()
{
    bindings_.reset();
    CancelEditing(FIBAccreditationQuery);
}

QPushButton *TPlayerDiscForm::quickAddButton(int codeType) const
{
    return findChild<QPushButton *>(QStringLiteral("btnQuickAdd%1").arg(-codeType));
}

// Gives null for a type without a list here. QuickAddCodes tests for that; OpenAccreditation
// passes just the four known types.
db::DataSet *TPlayerDiscForm::codeList(int codeType)
{
    switch (codeType) {
    case -35: return &FIBTypeQuery;
    case -15: return &FIBLevelQuery;
    case -32: return &FIBProviderQuery;
    case -2: return &FIBClassQuery;
    default: return nullptr;
    }
}

void TPlayerDiscForm::OpenAccreditation(int playerId, int personType, int accreditationId)
{
    const bool discipline = personType == 1;
    setWindowTitle(discipline ? QStringLiteral("Assigning Disciplines") : QStringLiteral("Assigning Accreditations"));
    // Only role 1 shows the class editor, its label and its button. The casts give the list a
    // single element type, and a missing widget is skipped.
    for (QWidget *w : {static_cast<QWidget *>(bindings_->editor(QStringLiteral("CLASSID"))),
                       static_cast<QWidget *>(bindings_->label(QStringLiteral("CLASSID"))),
                       static_cast<QWidget *>(quickAddButton(-2))})
        if (w)
            w->setVisible(discipline);
    QString name;
    RunCommand(QStringLiteral("opening the accreditation"), [&] {
        FIBSportsQuery.refresh();
        for (int type : {-35, -15, -32, -2})
            codeList(type)->refresh();
        const AccreditedMember member = ReadAccreditedMember(tr_, playerId);
        name = member.Name;
        const QVariant onlineId = member.OnlineID;
        // The set is still open from the constructor or an earlier call, so it is closed before
        // the key changes and reopened to read the new row.
        FIBAccreditationQuery.close();
        FIBAccreditationQuery.setParam(QStringLiteral("AID"), accreditationId);
        FIBAccreditationQuery.open();
        // An id that matches no row starts a new record, whether it is -1 or not. The key is
        // fetched now, so the row has its id before the user edits it. TYPEID gets no default,
        // which lets OKBtnClick notice that none was chosen.
        if (FIBAccreditationQuery.isEmpty()) {
            const qint64 id = db::nextGeneratorValue(tr_, QStringLiteral("GEN_ACCREDITATION_ID"));
            FIBAccreditationQuery.append();
            FIBAccreditationQuery.setValue(QStringLiteral("ACCREDITATIONID"), id);
            FIBAccreditationQuery.setValue(QStringLiteral("PLAYERID"), playerId);
            // A null online id converts to 0 and leaves the column unset.
            if (onlineId.toLongLong() > 0)
                FIBAccreditationQuery.setValue(QStringLiteral("MEMBERONLINEID"), onlineId);
            FIBAccreditationQuery.setValue(QStringLiteral("PERSONTYPE"), personType);
            FIBAccreditationQuery.setValue(QStringLiteral("SPORTID"), Globals().DefaultSport);
            FIBAccreditationQuery.setValue(QStringLiteral("RECSTATUS"), 1);
            FIBAccreditationQuery.setValue(QStringLiteral("ISACTIVE"), QStringLiteral("T"));
            FIBAccreditationQuery.setValue(QStringLiteral("CLASSID"), 0);
        } else {
            // An existing row goes into edit state at once. A null or blank ISACTIVE is turned
            // into T, so it is shown, and posted, as active.
            FIBAccreditationQuery.edit();
            if (FIBAccreditationQuery.value(QStringLiteral("ISACTIVE")).toString().trimmed().isEmpty())
                FIBAccreditationQuery.setValue(QStringLiteral("ISACTIVE"), QStringLiteral("T"));
        }
    });
    member_->setText(QStringLiteral("%1 (%2)").arg(name).arg(playerId));
    if (QWidget *sport = bindings_->editor(QStringLiteral("SPORTID")))
        sport->setFocus();
}

// Needs the add right. The codes are edited through the connection, then the matching list is
// reread so that new codes can be picked. The result of the editing step is not tested, so the
// reread does not depend on it.
void TPlayerDiscForm::QuickAddCodes(int codeType)
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    RunCommand(EveryFailureIn(QStringLiteral("editing the codes")), [&] {
        if (db::Connection *conn = tr_.connection())
            EditCodesDialog(*conn, codeType, false, codeType == -35);
    });
    RunCommand(QStringLiteral("reading the codes"), [&] {
        if (db::DataSet *ds = codeList(codeType))
            ds->refresh();
    });
}

// Passes three gates in turn: the editors must submit without a problem text, TYPEID must be
// filled, and the post must succeed. Failing one returns before done(1). A set that is not in edit
// state skips the post and still closes with 1.
void TPlayerDiscForm::OKBtnClick()
{
    if (const QString problem = bindings_->submit(); !problem.isEmpty()) {
        ShowErrorMessage(problem);
        return;
    }
    if (!RunCommand(EveryFailureIn(QStringLiteral("updating the accreditation")), [&] {
            if (FIBAccreditationQuery.isNull(QStringLiteral("TYPEID")))
                throw EPYCException(QStringLiteral("You must select an accreditation type/course"));
            if (IsEditing(FIBAccreditationQuery))
                FIBAccreditationQuery.post();
        }))
        return;
    done(1);
}

// Result 2 is neither QDialog::Accepted (1) nor QDialog::Rejected (0), so callers should compare
// with 1 to detect a saved row.
void TPlayerDiscForm::CancelBtnClick()
{
    CancelEditing(FIBAccreditationQuery);
    done(2);
}

// Qt sends Escape and the window's close button through reject(), so these also cancel the edit.
void TPlayerDiscForm::reject() { CancelBtnClick(); }

} // namespace pennant
