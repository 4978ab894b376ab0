/*
 * Lists the sports and edits one of them together with its five lists of statistics.
 * TEditSportForm reads the sports without writing; its Edit command makes a TSportForm, sets
 * SportID, calls Load() and only then shows it. Load() opens a TSportEditor and builds the fields
 * and five grid pages over the editor's data sets. OK ends in store(), which leaves the saving to
 * the editor; reject() makes the editor cancel first. SportID must be set before Load(), as the
 * editor takes it when it is made.
 */
#include "organisation/forms/SportForms.h"

#include "core/CommandWindowRights.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Rights.h"

#include <platform/db/DbError.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// Indexed by the page number that is also passed to TSportEditor::stats(), so the order must match
// the editor's. The loop in Load() counts the same five.
const char *const PageCaptions[5] = {"Player Match Stats", "Team Match Stats", "Round Stats", "Competition Stats",
                                     "Team Season Stats"};

// Pairs each stored code with its text from StatTypeText(), so the grids show the text while the
// data keeps the letter.
ui::Lookup statTypes()
{
    QList<std::pair<QVariant, QString>> pairs;
    for (const char *t : {"D", "N", "A", "B"})
        pairs.append({QString::fromLatin1(t), StatTypeText(QString::fromLatin1(t))});
    return ui::Lookup::fromPairs(pairs);
}

} // namespace

// ---------------------------------------------------------------- TSportForm

TSportForm::TSportForm(db::Connection &connection, QWidget *parent) : RecordDialog(parent), connection_(connection)
{
    setObjectName(QStringLiteral("SportForm"));
    setWindowTitle(QStringLiteral("Sports Administration"));
}

TSportForm::~TSportForm() = default;

// Builds the window once: a later call finds editor_ and returns true. False means the sport could
// not be read and nothing has been built.
bool TSportForm::Load()
{
    if (editor_)
        return true;
    // Held in a local until open() has succeeded, so after a failure editor_ is still null.
    // showEvent(), reject() and a further Load() go by that.
    auto editor = std::make_unique<TSportEditor>(connection_, SportID, Globals().InterfaceLanguage);
    if (!RunCommand(QStringLiteral("reading the sport"), [&] { editor->open(); }))
        return false;
    editor_ = std::move(editor);
    TSportEditor &ed = *editor_;

    const auto ro = ui::ReadOnlyRule::ReadOnly;
    QList<ui::FieldDef> fields = {
        {"ID", "ID", ui::FieldKind::Number, {}, 0, ro},
        {"SPORTNAME", "Sport", ui::FieldKind::Text, {}, -1, ro},
    };
    if (ed.hasAlternateName())
        fields.append({"ALTERNATE_NAME", "Alternate Name", ui::FieldKind::Text});
    fields += QList<ui::FieldDef>{
        {"WIN_PTS", "Points for a Win", ui::FieldKind::Number},
        {"LOSS_PTS", "Points for a Loss", ui::FieldKind::Number},
        {"DRAW_PTS", "Points for a Draw(Score)", ui::FieldKind::Number},
        {"DRAW_PTS_NO_SCORE", "Points for a Draw(No Score)", ui::FieldKind::Number},
        {"BYE_PTS", "Points for a Bye", ui::FieldKind::Number},
        {"FORFEIT_PTS", "Points for a Forfeit", ui::FieldKind::Number},
        {"FORFEIT_PTS_AG", "Points ag for a Forfeit", ui::FieldKind::Number},
        {"FORFEIT_WIN_FOR", "Forfeit Win Score", ui::FieldKind::Number},
        {"FORFEIT_WIN_AGST", "Forfeit Loss Score", ui::FieldKind::Number},
        {"VIEW_REPORTS", "View reports for this sport", ui::FieldKind::Check},
    };
    QVBoxLayout *root = buildRecord(ed.sport(), fields);
    registerDataSet(QStringLiteral("FIBSportQuery"), ed.sport());

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pgStats"));
    for (int page = 0; page < 5; ++page) {
        db::DataSet &stats = ed.stats(page);
        const bool editablePage = ed.statPageEditable(page);
        auto rule = [&](const char *field) {
            return ed.statFieldEditable(page, QString::fromLatin1(field)) ? ui::ReadOnlyRule::Editable : ro;
        };
        QList<ui::FieldDef> columns = {
            {"CODEID", "Stat No", ui::FieldKind::Number, {}, 0, ro},
            {"ABBREV", "Abbreviation", ui::FieldKind::Text, {}, -1, rule("ABBREV")},
            // The sport whose names may be changed shows the stored name, which is what is typed.
            {editablePage ? "NAME" : "DISPLAYNAME", "Stat Name", ui::FieldKind::Text, {}, -1, rule("NAME")},
            {"IS_ACTIVE", "Active", ui::FieldKind::Check, {}, -1, ro},
        };
        // The pages differ in their columns. Page 0 has the four above, type, size, calculated and
        // one formula, eight in all; page 3 has two formulas and so nine; page 4 has neither type
        // nor formula and keeps six.
        if (page < 4)
            columns.append({"DATATYPE", "Stat Type", ui::FieldKind::Lookup, statTypes(), -1, ro});
        columns.append({"FIELDSIZE", "Size/Dec Pts", ui::FieldKind::Number, {}, 0, rule("FIELDSIZE")});
        columns.append({"CALCULATED", "Calculated", ui::FieldKind::Check, {}, -1, rule("CALCULATED")});
        if (page == 0 || page == 1)
            columns.append({"FORMULA", "Formula", ui::FieldKind::Text, {}, -1, ro});
        if (page == 3) {
            columns.append({"SEASONSTATSQL", "Season Formula", ui::FieldKind::Text, {}, -1, ro});
            columns.append({"CAREERSTATSQL", "Career Formula", ui::FieldKind::Text, {}, -1, ro});
        }
        auto *grid = new QTableView(pages_);
        grid->setObjectName(QStringLiteral("grdStats%1").arg(page + 1));
        grid->setModel(new ui::DataSetModel(stats, columns, grid));
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        // A page that is not editable opens no cell editor at all; on an editable one the column
        // rules above still apply.
        grid->setEditTriggers(editablePage ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
        connect(static_cast<ui::DataSetModel *>(grid->model()), &ui::DataSetModel::errorOccurred, this,
                [](const QString &message) { ShowErrorMessage(message); });
        pages_->addTab(grid, QString::fromLatin1(PageCaptions[page]));
        grids_[size_t(page)] = grid;
        registerDataSet(stats.name(), stats);
    }

    // Position 1 puts the pages after the first item buildRecord() laid out; the stretch of 1 lets
    // them take spare height.
    root->insertWidget(1, pages_, 1);
    return true;
}

// Covers a form shown without Load() first. If reading fails, Form is called directly, past
// RecordDialog, whose record was never built. The reject is queued so that it runs after the show
// event has ended.
void TSportForm::showEvent(QShowEvent *event)
{
    if (!editor_ && !Load()) {
        Form::showEvent(event);
        QMetaObject::invokeMethod(this, [this] { Form::reject(); }, Qt::QueuedConnection);
        return;
    }
    RecordDialog::showEvent(event);
}

void TSportForm::store()
{
    // The sport row and its statistic lists, in one transaction.
    const TSportSave saved = editor_->save();
    // The editor reports failure in its result; it becomes an exception here so that save() sees
    // it. The phrase is set before the throw, to be in place when the error is shown.
    if (!saved.ok) {
        setSavePhrase(saved.phrase);
        throw db::DbError(saved.message);
    }
}

void TSportForm::saveFailed()
{
    // The changes are still there to correct or cancel.
    RunCommand([this] {
        // A row that fell back to browsing is put in edit again so that its fields accept typing;
        // one still in edit is left alone.
        if (editor_->sport().state() == db::DataSetState::Browse)
            editor_->sport().edit();
    });
}

void TSportForm::reject()
{
    // The editor cancels before the base class closes the form. There is no editor when Load()
    // failed or was not called.
    if (editor_)
        editor_->cancel();
    RecordDialog::reject();
}

// ---------------------------------------------------------------- TEditSportForm

TEditSportForm::TEditSportForm(db::Connection &connection, QWidget *parent)
    : ListEditForm(sports_, parent), connection_(connection),
      sports_(connection, db::TransactionOptions::readOnlyCommitted())
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::Sports1Click));
    setObjectName(QStringLiteral("EditSportForm"));
    setWindowTitle(QStringLiteral("Sports Administration"));
    // The edition's sport filter is the customer's text: it runs read-only.
    sports_.setSelectSql(SportListSql(Globals().InterfaceLanguage, Globals().ClientSportFilter));
    sports_.setUpdateMode(db::UpdateMode::ReadOnly);
    sports_.open();
    // Done before build(), so the list can start on the session's default sport.
    sports_.locate(QStringLiteral("ID"), Globals().DefaultSport);
    ui::ListEditDef def;
    def.grid = {{"ID", "ID", ui::FieldKind::Number, {}, 0},
                {"SPORTNAME", "Sport", ui::FieldKind::Text},
                {"WIN_PTS", "Win Pts", ui::FieldKind::Number},
                {"LOSS_PTS", "Loss Pts", ui::FieldKind::Number},
                {"DRAW_PTS", "Draw Pts", ui::FieldKind::Number},
                {"FORFEIT_PTS", "Forfeit Pts", ui::FieldKind::Number},
                {"FORFEIT_PTS_AG", "Forfeit Pts Ag", ui::FieldKind::Number},
                {"BYE_PTS", "Bye Pts", ui::FieldKind::Number},
                {"FORFEIT_WIN_FOR", "Forfeit Win Score", ui::FieldKind::Number},
                {"FORFEIT_WIN_AGST", "Forfeit Loss Score", ui::FieldKind::Number}};
    def.gridName = QStringLiteral("grdSports");
    def.dataSetName = QStringLiteral("FIBSportsQuery");
    def.keyField = QStringLiteral("ID");
    def.readPhrase = QStringLiteral("reading the sports");
    def.countNoun = QStringLiteral("sports");
    def.canAdd = false;
    def.canDelete = false;
    def.closeText = QStringLiteral("&Close");
    // Given as a function, so the right is asked when it is needed and not fixed when the window
    // is made.
    def.rights.mayEdit = [] { return AllowedWrite(NoArea, wkEdit); };
    editor().openRecord = [this](bool) { return openSportForm(); };
    build(def);
}

TEditSportForm::~TEditSportForm() = default;

void TEditSportForm::Reload(const QVariant &sportId) { editor().reload(sportId); }

QVariant TEditSportForm::openSportForm()
{
    const QVariant id = sports_.value(QStringLiteral("ID"));
    TSportForm form(connection_, this);
    form.SportID = id.toInt();
    // A sport that cannot be read shows no form. The ID is returned in either case, and after a
    // cancel as well.
    if (form.Load())
        showSportForm(form);
    return id;
}

void TEditSportForm::EditBtnClick() { editRecord(); }

} // namespace pennant::organisation
