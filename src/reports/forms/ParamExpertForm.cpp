/*
 * Shows the rows of a query in a modal grid and turns the user's pick into a value. The PickFrom
 * functions at the end create the dialog, open the query through SetUpQuery or OpenChoiceList, run
 * the dialog and pass PickRows to a result function. Data goes from the query through a table
 * model, PickGridModel and a text filter to the view, so a shown row must be mapped back with
 * sourceRow before the query is read. The SQL, order and parameters are kept so that openSelect
 * can run the query again.
 */
#include "reports/forms/ParamExpertForm.h"

#include "reports/forms/ReportOuterWindows.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/sys/MessageText.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/GridFilterRow.h"
#include "reports/ReportSupport.h"
#include "shell/forms/ExportGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace pennant {

namespace {

// Added to and removed from the end of sql_ as exactly this text. It fits only a query that ends
// in its WHERE clause and has a table aliased m; the order clause is kept apart in order_ for that
// reason.
const QString UnimportedCondition = QStringLiteral(" and m.Imported='F'");

} // namespace

// The grid's values: one-character text columns show 'T' as "Yes" and 'F' as
// "No"; the headers are the caller's captions where given.
class PickGridModel : public QIdentityProxyModel {
public:
    PickGridModel(const db::DataSet &dataSet, QObject *parent) : QIdentityProxyModel(parent), dataSet_(dataSet) {}
    // Matched to the columns by position. A blank or missing caption leaves the source model's own
    // header in place.
    QStringList captions;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < captions.size()
            && !captions.at(section).trimmed().isEmpty())
            return captions.at(section).trimmed();
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    // Changes the display text only; other roles and the query itself keep 'T' and 'F'. A picked
    // row is therefore returned with the stored flag, while the clipboard copy has the shown word.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant v = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || !index.isValid() || !dataSet_.isOpen() || index.column() >= dataSet_.fieldCount())
            return v;
        const db::FieldInfo &f = dataSet_.field(index.column());
        if ((f.type == db::FieldType::Char || f.type == db::FieldType::VarChar) && f.length == 1)
            return PickFlagText(f.name, v.toString());
        return v;
    }

private:
    const db::DataSet &dataSet_;
};

namespace {

bool isTextType(db::FieldType t)
{
    return t == db::FieldType::Char || t == db::FieldType::VarChar || t == db::FieldType::TextBlob;
}

// Types in neither this list nor isTextType leave both column flags in PickRows false.
bool isNumberOrDateType(db::FieldType t)
{
    switch (t) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
    case db::FieldType::Numeric:
    case db::FieldType::Float:
    case db::FieldType::Double:
    case db::FieldType::Date:
    case db::FieldType::Timestamp:
        return true;
    default:
        return false;
    }
}

} // namespace

TParamExpertForm::TParamExpertForm(QWidget *parent)
    : ui::Form(parent),
      FIBParamQuery(std::make_unique<db::DataSet>(MaindataModule().MainFIBDatabase,
                                                  db::TransactionOptions::readOnlyCommitted()))
{
    setObjectName(QStringLiteral("ParamExpertForm"));
    setWindowTitle(QStringLiteral("Report Parameter Expert"));
    FIBParamQuery->setName(QStringLiteral("FIBParamQuery"));
    FIBParamQuery->setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBParamQuery"), *FIBParamQuery);

    auto *layout = new QVBoxLayout(this);
    InstructionsBox = new QLabel(this);
    InstructionsBox->setObjectName(QStringLiteral("InstructionsBox"));
    InstructionsBox->setWordWrap(true);
    InstructionsBox->setVisible(false);
    layout->addWidget(InstructionsBox);
    OptionBox = new QCheckBox(this);
    OptionBox->setObjectName(QStringLiteral("OptionBox"));
    OptionBox->setVisible(false);
    layout->addWidget(OptionBox);

    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setPlaceholderText(QStringLiteral("Filter"));
    layout->addWidget(FilterEdit);

    model_ = new ui::DataSetModel(*FIBParamQuery, this);
    gridModel_ = new PickGridModel(*FIBParamQuery, this);
    gridModel_->setSourceModel(model_);
    auto *folded = new ui::FoldedFilterProxy(this);
    filter_ = folded;
    filter_->setSourceModel(gridModel_);
    // In Qt, -1 makes the filter look at all columns and not just one.
    filter_->setFilterKeyColumn(-1);

    ParamGrid = new QTableView(this);
    ParamGrid->setObjectName(QStringLiteral("ParamGrid"));
    ParamGrid->setModel(filter_);
    ParamGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ParamGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ParamGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ParamGrid->verticalHeader()->setVisible(false);
    ParamGrid->horizontalHeader()->setResizeContentsPrecision(100);
    ParamGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(ParamGrid, 1);

    auto *counts = new QHBoxLayout;
    RecordsLabel = new QLabel(QStringLiteral("0 records"), this);
    RecordsLabel->setObjectName(QStringLiteral("RecordsLabel"));
    SelectedLabel = new QLabel(QStringLiteral("0 selected"), this);
    SelectedLabel->setObjectName(QStringLiteral("SelectedLabel"));
    SelectedLabel->setVisible(false);
    RequiredLabel = new QLabel(this);
    RequiredLabel->setObjectName(QStringLiteral("RequiredLabel"));
    RequiredLabel->setVisible(false);
    counts->addWidget(RecordsLabel);
    counts->addWidget(SelectedLabel);
    counts->addWidget(RequiredLabel);
    counts->addStretch(1);
    layout->addLayout(counts);

    auto *buttons = new QHBoxLayout;
    SpeedButtonAdd = new QPushButton(QStringLiteral("Add New Member"), this);
    SpeedButtonAdd->setObjectName(QStringLiteral("SpeedButtonAdd"));
    SpeedButtonAdd->setVisible(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(SpeedButtonAdd);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    PopupMenu = new QMenu(this);
    QMenu *exportMenu = PopupMenu->addMenu(QStringLiteral("&Export"));
    ExportExcel = exportMenu->addAction(QStringLiteral("Excel Format"));
    ExportHtml = exportMenu->addAction(QStringLiteral("HTML Web Page"));
    ExportCsv = exportMenu->addAction(QStringLiteral("CSV Format"));
    ExportClipboard = exportMenu->addAction(QStringLiteral("To Clipboard"));
    QMenu *filterMenu = PopupMenu->addMenu(QStringLiteral("Filter"));
    FilterItem = filterMenu->menuAction();
    FilterItem->setVisible(false);
    auto *group = new QActionGroup(this);
    UnimportedMatches = filterMenu->addAction(QStringLiteral("Unimported Matches"));
    AllMatches = filterMenu->addAction(QStringLiteral("All Matches"));
    for (QAction *a : {UnimportedMatches, AllMatches}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    // setChecked does not send triggered, so the starting choice is marked without running a
    // query. The action group keeps the two choices exclusive.
    AllMatches->setChecked(true);
    PrintItem = PopupMenu->addAction(QStringLiteral("Print"));

    connect(btnOK, &QPushButton::clicked, this, &TParamExpertForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButtonAdd, &QPushButton::clicked, this, &TParamExpertForm::SpeedButtonAddClick);
    connect(ParamGrid, &QTableView::doubleClicked, this, [this] { btnOKClick(); });
    connect(ParamGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(ParamGrid->viewport()->mapToGlobal(p)); });
    // This connection must stay before the next one. Qt calls slots in the order they were
    // connected, and the count is right only after the filter has taken the new text.
    connect(FilterEdit, &QLineEdit::textChanged, folded, &ui::FoldedFilterProxy::setFilterText);
    // The count is of the rows the filter shows.
    connect(FilterEdit, &QLineEdit::textChanged, this, [this] { showRecordCount(); });
    connect(UnimportedMatches, &QAction::triggered, this, &TParamExpertForm::UnimportedMatchesClick);
    connect(AllMatches, &QAction::triggered, this, &TParamExpertForm::AllMatchesClick);
    connect(PrintItem, &QAction::triggered, this, &TParamExpertForm::PrintClick);
    connect(ExportExcel, &QAction::triggered, this, [this] { ExportClick(1); });
    connect(ExportHtml, &QAction::triggered, this, [this] { ExportClick(2); });
    connect(ExportCsv, &QAction::triggered, this, [this] { ExportClick(3); });
    connect(ExportClipboard, &QAction::triggered, this, &TParamExpertForm::CopyToClipboard);
    connect(ParamGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (multi_)
            SelectedLabel->setText(
                QStringLiteral("%1 selected").arg(ParamGrid->selectionModel()->selectedRows().size()));
    });
    resize(600, 450);
}

// The query member is destroyed before Qt deletes the view and the models, so the view lets go of
// its model first.
TParamExpertForm::~TParamExpertForm()
{
    ParamGrid->setModel(nullptr);
}

// Runs the kept query again, after a change of filter or a new member. Parameters are bound by
// position from 0, and only once the SQL is set. The earlier selection is lost, because
// updateCounts starts it afresh.
void TParamExpertForm::openSelect()
{
    FIBParamQuery->close();
    FIBParamQuery->setSelectSql(order_.isEmpty() ? sql_ : sql_ + u'\n' + order_);
    for (int i = 0; i < params_.size(); ++i)
        FIBParamQuery->setParam(i, params_.at(i));
    FIBParamQuery->open();
    applyCaptions();
    fitColumns();
    updateCounts();
}

void TParamExpertForm::applyCaptions()
{
    gridModel_->captions = captions_.split(u'\n');
    // captions is a plain field, so the view has to be told that the headers changed. The max
    // keeps the last section at 0 when there are no columns and the subtraction gives -1.
    emit gridModel_->headerDataChanged(Qt::Horizontal, 0, std::max(0, gridModel_->columnCount() - 1));
}

// Narrows the window to its columns but does not widen it. With columns of 120 and 200 the wanted
// width is 350; in a window of 600 whose grid is 580 wide, 230 is taken off and the window becomes
// 370. Narrow columns count as at least 300.
void TParamExpertForm::fitColumns()
{
    ParamGrid->resizeColumnsToContents();
    int width = 30;
    for (int c = 0; c < filter_->columnCount(); ++c)
        width += ParamGrid->columnWidth(c);
    width = std::max(width, 300);
    const int gridWidth = ParamGrid->width();
    if (width < gridWidth) {
        const int less = gridWidth - width;
        resize(this->width() - less, height());
    }
}

void TParamExpertForm::showRecordCount()
{
    RecordsLabel->setText(sys::countOf(filter_->rowCount(), QStringLiteral("records")));
}

void TParamExpertForm::updateCounts()
{
    showRecordCount();
    // Depends on the query's records and not on the filtered rows, so typing a filter that matches
    // nothing does not hide the button.
    btnOK->setVisible(FIBParamQuery->recordCount() > 0);
    SelectedLabel->setText(QStringLiteral("0 selected"));
    // the first row has the focus; a single pick has it selected
    ParamGrid->selectionModel()->clearSelection();
    // With NoUpdate the first row gets the focus without being selected, so a multiple pick starts
    // at 0 selected. A single pick starts with that row chosen.
    if (filter_->rowCount() > 0) {
        if (multi_)
            ParamGrid->selectionModel()->setCurrentIndex(filter_->index(0, 0), QItemSelectionModel::NoUpdate);
        else
            SelectRows({0});
    }
}

// Opens the query and sets the dialog up for one pick or several. sql must come without an order
// of its own where sortColumn gives one. multi_ has to be set before updateCounts, which decides
// by it how the first row is marked.
void TParamExpertForm::SetUpQuery(const QString &sql, const QString &sortColumn, const QString &captions,
                                  const QVariantList &params, bool showCancel, bool multiSelect, bool descending,
                                  int defaultValue, int requiredCount, const QString &instructions, bool showAdd)
{
    ui::WaitCursor wait;
    sql_ = QString(sql).replace(u'\n', u' ').replace(u'\r', u' ');
    captions_ = captions;
    params_ = params;
    order_ = PickOrderClause(sortColumn, descending);
    multi_ = multiSelect;
    ParamGrid->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
    FIBParamQuery->close();
    FIBParamQuery->setSelectSql(order_.isEmpty() ? sql_ : sql_ + u'\n' + order_);
    for (int i = 0; i < params.size(); ++i)
        FIBParamQuery->setParam(i, params.at(i));
    FIBParamQuery->open();
    applyCaptions();
    fitColumns();
    updateCounts();

    if (!instructions.isEmpty()) {
        InstructionsBox->setText(instructions);
        InstructionsBox->setVisible(true);
    }
    multi_ = multiSelect;
    // defaultValue has two uses. In a multiple pick it goes to PickCounts along with the required
    // count; in a single pick it also names the row that focusDefault looks for.
    counts_ = PickCounts(multiSelect, requiredCount, defaultValue);
    if (multiSelect) {
        ParamGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        SelectedLabel->setVisible(true);
        if (requiredCount > 0) {
            RequiredLabel->setText(QStringLiteral("%1 required").arg(requiredCount));
            RequiredLabel->setVisible(true);
        }
    } else if (defaultValue != PickNoDefault) {
        focusDefault(defaultValue, instructions);
    }
    btnCancel->setVisible(showCancel);
    SpeedButtonAdd->setVisible(showAdd);
}

// Selects the starting row by the first column's type. Text is compared with instructions,
// ignoring case, and defaultValue is not used; dates go through DateDefaultRow; other types are
// compared as numbers. When nothing matches, the first row stays selected.
void TParamExpertForm::focusDefault(int defaultValue, const QString &instructions)
{
    const int rows = FIBParamQuery->recordCount();
    if (rows == 0 || FIBParamQuery->fieldCount() == 0)
        return;
    const db::FieldType type = FIBParamQuery->field(0).type;
    int row = -1;
    try {
        if (isTextType(type)) {
            if (!instructions.isEmpty())
                for (int r = 0; r < rows && row < 0; ++r)
                    if (FIBParamQuery->value(r, 0).toString().compare(instructions, Qt::CaseInsensitive) == 0)
                        row = r;
        } else if (type == db::FieldType::Date || type == db::FieldType::Timestamp) {
            const qint64 first = DayNumber(FIBParamQuery->value(0, 0));
            const qint64 last = DayNumber(FIBParamQuery->value(rows - 1, 0));
            // The lambda gives DateDefaultRow the first row that falls on a day, or -1. Null dates
            // are passed over.
            row = DateDefaultRow(first, last, rows, defaultValue, [&](qint64 day) {
                for (int r = 0; r < rows; ++r)
                    if (!FIBParamQuery->value(r, 0).isNull() && DayNumber(FIBParamQuery->value(r, 0)) == day)
                        return r;
                return -1;
            });
        } else {
            for (int r = 0; r < rows && row < 0; ++r) {
                const QVariant v = FIBParamQuery->value(r, 0);
                // Null is ruled out first, because it converts to 0 and would match a default of
                // 0. Comparing as double lets 5 match a stored 5.00.
                if (!v.isNull() && v.toDouble() == double(defaultValue))
                    row = r;
            }
        }
    } catch (...) {
        row = -1; // errors while locating are ignored
    }
    // row counts the query's records, while SelectRows takes shown rows, so it is mapped forward
    // through both proxies.
    if (row >= 0)
        SelectRows({filter_->mapFromSource(gridModel_->mapFromSource(model_->index(row, 0))).row()});
}

// The single-pick counterpart of SetUpQuery, with an optional check box and the match filter menu.
// multi_ is cleared before openSelect so that the first row is selected and not merely focused.
void TParamExpertForm::OpenChoiceList(const QString &sql, const QString &sortColumn, const QString &captions,
                                      const QString &caption, const QString &optionText, bool showFilter,
                                      int defaultValue, const QVariantList &params)
{
    ui::WaitCursor wait;
    order_ = ChoiceOrderClause(sortColumn);
    multi_ = false;
    ParamGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    sql_ = QString(sql).replace(u'\n', u' ').replace(u'\r', u' ');
    captions_ = captions;
    params_ = params;
    openSelect();
    multi_ = false;
    ParamGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FilterItem->setVisible(showFilter);
    btnCancel->setVisible(true);
    setWindowTitle(caption);
    if (!optionText.isEmpty()) {
        OptionBox->setText(optionText);
        OptionBox->setVisible(true);
    }
    // Selects the first record whose first column equals the default, with null skipped because it
    // would read as 0. r is passed on as a shown row, which holds as long as the filter hides
    // nothing.
    if (defaultValue != PickNoDefault) {
        for (int r = 0; r < FIBParamQuery->recordCount(); ++r) {
            const QVariant v = FIBParamQuery->value(r, 0);
            if (!v.isNull() && v.toDouble() == double(defaultValue)) {
                SelectRows({r});
                break;
            }
        }
    }
}

// Maps a shown row back to the query's record, counted from 0: if the filter shows records 2 and
// 5, shown row 1 gives 5. A row outside the grid gives -1.
int TParamExpertForm::sourceRow(int shownRow) const
{
    const QModelIndex shown = filter_->index(shownRow, 0);
    if (!shown.isValid())
        return -1;
    return gridModel_->mapToSource(filter_->mapToSource(shown)).row();
}

int TParamExpertForm::ShownRowCount() const
{
    return filter_->rowCount();
}

// Takes shown rows, not query records. The first valid one becomes current and replaces the
// selection; the others are added to it. Using ClearAndSelect for all of them would leave only the
// last one selected. Invalid rows are skipped.
void TParamExpertForm::SelectRows(const QList<int> &rows)
{
    QItemSelectionModel *sel = ParamGrid->selectionModel();
    sel->clearSelection();
    bool first = true;
    for (int r : rows) {
        const QModelIndex i = filter_->index(r, 0);
        if (!i.isValid())
            continue;
        if (first)
            sel->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            sel->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        first = false;
    }
}

int TParamExpertForm::FocusedRow() const
{
    const QModelIndex current = ParamGrid->currentIndex();
    if (!current.isValid())
        return -1;
    return sourceRow(current.row());
}

// Returns the row that has the focus, which in a multiple pick need not be a selected one. The
// list is empty when no row has it.
QVariantList TParamExpertForm::GetSelectedValues() const
{
    QVariantList values;
    const int row = FocusedRow();
    if (row < 0)
        return values;
    for (int c = 0; c < FIBParamQuery->fieldCount(); ++c)
        values << FIBParamQuery->value(row, c);
    return values;
}

// fieldNo counts from 1, so 2 takes the value at index 1 of each selected row. The lines follow
// the query's order, as PickRows sorts them.
QString TParamExpertForm::GetFieldValues(int fieldNo) const
{
    QStringList lines;
    const TPickRows rows = PickRows();
    for (const QVariantList &r : rows.Selected)
        lines << PickValueText(r.value(fieldNo - 1));
    return lines.join(u'\n');
}

// Collects both the selected rows and the focused one and leaves the choice between them to the
// result functions. The dialog must still exist, since the values are read from its open query.
TPickRows TParamExpertForm::PickRows() const
{
    TPickRows rows;
    rows.ColumnCount = FIBParamQuery->isOpen() ? FIBParamQuery->fieldCount() : 0;
    if (rows.ColumnCount > 0) {
        rows.FirstColumnIsText = isTextType(FIBParamQuery->field(0).type);
        rows.FirstColumnIsNumberOrDate = isNumberOrDateType(FIBParamQuery->field(0).type);
    }
    QList<int> selected;
    for (const QModelIndex &i : ParamGrid->selectionModel()->selectedRows())
        selected << sourceRow(i.row());
    // Puts the rows in the query's order whatever order they were clicked in: record 4 and then
    // record 1 come back as 1 and 4.
    std::sort(selected.begin(), selected.end());
    for (int r : selected) {
        QVariantList values;
        for (int c = 0; c < rows.ColumnCount; ++c)
            values << FIBParamQuery->value(r, c);
        rows.Selected << values;
    }
    rows.Focused = GetSelectedValues();
    return rows;
}

bool TParamExpertForm::OptionChecked() const
{
    return OptionBox->isChecked();
}

// The test for no records is needed although the button is hidden then, because a double-click
// comes here as well. An empty text from PickCountWarning means the number of rows is acceptable;
// otherwise the dialog stays open.
void TParamExpertForm::btnOKClick()
{
    if (FIBParamQuery->recordCount() == 0)
        return;
    if (counts_.Required > 0) {
        const int n = int(ParamGrid->selectionModel()->selectedRows().size());
        const QString warning = PickCountWarning(n, counts_);
        if (!warning.isEmpty()) {
            ui::dialogs().message(warning, ui::Icon::Warning);
            return;
        }
    }
    accept();
}

void TParamExpertForm::SpeedButtonAddClick()
{
    // The query runs again only when the wizard reports a result above 0, so a cancelled wizard
    // leaves the user's selection alone.
    RunCommand({.shows = CommandShows::Refusals}, [&] {
        if (ReportOuter().addMemberWithWizard() > 0)
            openSelect();
    });
}

void TParamExpertForm::UnimportedMatchesClick()
{
    // The test keeps the condition from being added twice when the action is chosen again.
    if (!sql_.contains(UnimportedCondition))
        sql_ += UnimportedCondition;
    openSelect();
}

void TParamExpertForm::AllMatchesClick()
{
    sql_.remove(UnimportedCondition);
    openSelect();
}

void TParamExpertForm::PrintClick()
{
    (void)AllowedWrite(raReports, wkNone);
}

// Exports what the grid shows, filter and captions included, under the window's title.
void TParamExpertForm::ExportClick(int format)
{
    RunCommand({.shows = CommandShows::Refusals}, [&] {
        ExportGrid(format, ParamGrid, windowTitle());
    });
}

// Copies all rows the filter shows, not just the selected ones, as tab-separated lines with the
// headers first.
void TParamExpertForm::CopyToClipboard()
{
    QStringList lines;
    QStringList head;
    for (int c = 0; c < filter_->columnCount(); ++c)
        head << filter_->headerData(c, Qt::Horizontal).toString();
    lines << head.join(u'\t');
    for (int r = 0; r < filter_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < filter_->columnCount(); ++c)
            cells << filter_->index(r, c).data().toString();
        lines << cells.join(u'\t');
    }
    QApplication::clipboard()->setText(lines.join(u'\n'));
}

// CutOrderBy comes first because SetUpQuery adds an order clause from sortColumn. description
// serves as the window title and is then passed to the result function. ok may be null; it tells a
// caller whether the dialog was accepted, apart from the value returned.
QVariant PickFromSQLList(const QString &sql, const QString &sortColumn, const QString &captions, QString &description,
                         const QVariantList &params, bool showCancel, bool multiSelect, bool descending,
                         int defaultValue, int requiredCount, const QString &instructions, bool showAdd, bool *ok)
{
    TParamExpertForm dialog;
    dialog.SetUpQuery(CutOrderBy(sql), sortColumn, captions, params, showCancel, multiSelect, descending,
                      defaultValue, requiredCount, instructions, showAdd);
    dialog.setWindowTitle(description);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return PickFromSQLListResult(accepted, multiSelect, dialog.PickRows(), description);
}

QVariant PickFromSQLListIn(db::Transaction &tr, const QString &sql, const QString &sortColumn,
                           const QString &captions, QString &description, const QVariantList &params)
{
    TParamExpertForm dialog;
    // Has to come before SetUpQuery opens the query. Reading inside the caller's transaction makes
    // its uncommitted rows available to pick.
    dialog.ParamQuery().setTransaction(tr);
    dialog.SetUpQuery(CutOrderBy(sql), sortColumn, captions, params, true, false, false, PickNoDefault, 0, {}, false);
    dialog.setWindowTitle(description);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return PickFromSQLListResult(accepted, false, dialog.PickRows(), description);
}

QVariant PickFromChoiceList(const QString &sql, const QString &sortColumn, const QString &captions,
                            QString &description, const QString &optionText, bool *option, bool showFilter,
                            int defaultValue, const QVariant &current, const QVariantList &params)
{
    TParamExpertForm dialog;
    dialog.OpenChoiceList(sql, sortColumn, captions, description, optionText, showFilter, defaultValue, params);
    dialog.setWindowTitle(description);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // After a cancel the caller's option keeps its old value.
    if (accepted && option)
        *option = dialog.OptionChecked();
    return PickFromChoiceListResult(accepted, dialog.PickRows(), description, current);
}

// sql is passed on as it is, without CutOrderBy, so it must not end in its own order when
// sortColumn gives one.
QVariantList PickManyFromSQLList(const QString &sql, const QString &sortColumn, const QString &captions,
                                 QString &description, bool descending, const QString &instructions,
                                 bool multiSelect)
{
    TParamExpertForm dialog;
    dialog.SetUpQuery(sql, sortColumn, captions, {}, true, multiSelect, descending, -1, 0, instructions, false);
    dialog.setWindowTitle(description);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return PickManyFromSQLListResult(accepted, dialog.PickRows(), description);
}

} // namespace pennant
