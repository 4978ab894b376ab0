/*
 * Drives the dialog that edits one report view. OpenView reads or appends the view's row in the
 * caller's transaction and binds its columns to editors; choosing a table fills the field list,
 * choosing a field fills the value list, and the add handlers turn the current choices into text
 * at the memo's cursor. OkClick then submits the editors, checks the formula and posts the row,
 * while done() drops the changes on other ways out. OpenView must have returned true before the
 * dialog is run, because the handlers depend on the transaction, data set and template it stores.
 */
#include "reports/forms/ReportFilterForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/FieldBindings.h"
#include "reports/KBYCrpe.h"
#include "reports/PrepareReport.h"
#include "reports/ReportParameters.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportSupport.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace pennant {

namespace {

// AddOperatorClick inserts these texts exactly as listed, so their spaces are part of the formula:
// " = " after {T.F} gives "{T.F} = ", ready for a value. The entry written with two backslashes is
// a single backslash once compiled.
const QStringList &operatorTexts()
{
    static const QStringList ops = {
        " = ", " > ", " < ", " <= ", " >= ", " and ", " or ", " + ", " - ", " * ", " / ", " \\", " in [  to  ]",
        " upto", " startswith", " like ", " Cdate(<Year>,<Month>,<Day>)", " CurrentDate", " Uppercase( )",
        " LowerCase( )", " in Next30Days", " in AllDatestoYesterday", " in AllDatestoToday", " in AllDatesFromToday",
        " in AllDatesFromTomorrow", " in Calendar1stHalf", " in Calendar2ndHalf", " in Last7Days", " in LastFullMonth",
        " in LastFullWeek"};
    return ops;
}

QListWidget *list(QWidget *parent, const char *name, const QString &hint)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(hint);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The window's commands show a database failure "in the report filter".
const CommandFailures FilterFailures{.where = QStringLiteral("the report filter"), .shows = CommandShows::Everything};

} // namespace

// Builds and wires the widgets without touching the database. The head and filter panels are left
// as empty holders, because their editors can only be bound once OpenView has a data set.
TReportFilterForm::TReportFilterForm(db::Connection &conn, QWidget *parent) : ui::Form(parent), conn_(conn)
{
    setObjectName(QStringLiteral("ReportFilterForm"));
    setWindowTitle(QStringLiteral("Set Report Filter"));
    auto *layout = new QVBoxLayout(this);
    headPanel_ = new QWidget(this);
    new QVBoxLayout(headPanel_);
    headPanel_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headPanel_);

    auto *lists = new QGridLayout;
    ReportTables = list(this, "ReportTables", QStringLiteral("Click on a table to display its fields."));
    TableFields = list(this, "TableFields", QStringLiteral("Select a field which will form part of your query"));
    Operators = list(this, "Operators",
                     QStringLiteral("This is a list of some of the more common operators you can use to construct "
                                    "your filter. There are many more advanced operators available. "));
    TableData = list(this, "TableData",
                     QStringLiteral("These are the available values in your database for the current field. In some "
                                    "cases, right clicking will give you more information on them."));
    for (const QString &op : operatorTexts())
        Operators->addItem(op);
    lists->addWidget(new QLabel(QStringLiteral("Report Tables"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Table Fields"), this), 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Operators"), this), 0, 2);
    lists->addWidget(new QLabel(QStringLiteral("Table Data"), this), 0, 3);
    lists->addWidget(ReportTables, 1, 0);
    lists->addWidget(TableFields, 1, 1);
    lists->addWidget(Operators, 1, 2);
    lists->addWidget(TableData, 1, 3);
    btnAddField = button(this, "btnAddField", QStringLiteral("&Add Field"));
    btnAddOperator = button(this, "btnAddOperator", QStringLiteral("Ad&d"));
    btnAddData = button(this, "btnAddData", QStringLiteral("&Add Data"));
    lists->addWidget(btnAddField, 2, 1);
    lists->addWidget(btnAddOperator, 2, 2);
    lists->addWidget(btnAddData, 2, 3);
    // The lists and the filter panel both get stretch 1, so they share spare height while the rows
    // between them keep their natural size.
    layout->addLayout(lists, 1);

    layout->addWidget(new QLabel(QStringLiteral("Report Filter"), this));
    filterPanel_ = new QWidget(this);
    new QVBoxLayout(filterPanel_);
    filterPanel_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(filterPanel_, 1);

    auto *buttons = new QHBoxLayout;
    btnCheckSyntax = button(this, "btnCheckSyntax", QStringLiteral("Check Syntax"));
    btnCheckSyntax->setToolTip(QStringLiteral("Check the syntax of the formula. Use preview to ensure that the formula "
                                              "returns the data you require."));
    btnPreview = button(this, "btnPreview", QStringLiteral("Preview"));
    btnPreview->setToolTip(QStringLiteral("Preview the report with the current report filter in place."));
    btnHelp = button(this, "btnHelp", QStringLiteral("Help"));
    btnOk = button(this, "btnOk", QStringLiteral("OK"));
    btnCancel = button(this, "btnCancel", QStringLiteral("Cancel"));
    buttons->addWidget(btnCheckSyntax);
    buttons->addWidget(btnPreview);
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    auto *dataMenu = new QMenu(this);
    DisplayName = dataMenu->addAction(QStringLiteral("&Display Name"));
    DisplayName->setVisible(false);
    TableData->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates for a scrolling list, so it is mapped through
    // the viewport, not the list itself. With the action hidden the menu would have nothing to
    // show, hence the test.
    connect(TableData, &QWidget::customContextMenuRequested, this, [this, dataMenu](const QPoint &p) {
        if (DisplayName->isVisible())
            dataMenu->popup(TableData->viewport()->mapToGlobal(p));
    });
    connect(DisplayName, &QAction::triggered, this, &TReportFilterForm::DisplayNameClick);
    // loading_ starts true and is lowered at the end of the first showEvent, so filling the list
    // does not count as a choice. An empty text means no current row and is ignored.
    connect(ReportTables, &QListWidget::currentTextChanged, this, [this](const QString &t) {
        if (!loading_ && !t.isEmpty())
            ChooseTable(t);
    });
    connect(TableFields, &QListWidget::currentTextChanged, this, [this](const QString &f) {
        if (!f.isEmpty())
            ChooseField(f);
    });
    connect(btnAddField, &QPushButton::clicked, this, &TReportFilterForm::AddFieldClick);
    connect(TableFields, &QListWidget::itemDoubleClicked, this, &TReportFilterForm::AddFieldClick);
    connect(btnAddOperator, &QPushButton::clicked, this, &TReportFilterForm::AddOperatorClick);
    connect(Operators, &QListWidget::itemDoubleClicked, this, &TReportFilterForm::AddOperatorClick);
    connect(btnAddData, &QPushButton::clicked, this, &TReportFilterForm::AddDataClick);
    connect(TableData, &QListWidget::itemDoubleClicked, this, &TReportFilterForm::AddDataClick);
    connect(btnCheckSyntax, &QPushButton::clicked, this, [this] { CheckSyntax(); });
    connect(btnPreview, &QPushButton::clicked, this, &TReportFilterForm::PreviewClick);
    connect(btnOk, &QPushButton::clicked, this, &TReportFilterForm::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TReportFilterForm::CancelClick);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
    resize(900, 600);
}

TReportFilterForm::~TReportFilterForm() = default;

// Keeps a pointer to tr, which must therefore outlive the form's use. The row is opened first and
// the editors are bound to it afterwards; on false there are no bindings, so the form must not be
// run.
bool TReportFilterForm::OpenView(db::Transaction &tr, int reportId, int viewNo, const QString &fileName)
{
    tr_ = &tr;
    view_ = std::make_unique<db::DataSet>(tr);
    view_->setName(QStringLiteral("FIBViewQuery"));
    view_->setSelectSql(ReportViewSelect());
    // GROUPFIELDS is carried, never written here
    view_->setUpdateSql(ReportViewUpdateSql());
    view_->setInsertSql(ReportViewInsertSql());
    view_->setDeleteSql(ReportViewDeleteSql());
    registerDataSet(QStringLiteral("FIBViewQuery"), *view_);
    // Stays true when ReportIsCustom finds no stored report, which sends a brand-new report's
    // template lookup to the custom folder.
    bool custom = true;
    if (!RunCommand(FilterFailures, [&] {
            view_->setParam(QStringLiteral("ReportID"), reportId);
            view_->setParam(QStringLiteral("ViewNo"), viewNo);
            view_->open();
            if (view_->recordCount() == 0) {
                // A new view: the template lies where its report's does; a report
                // not stored yet is a new one, whose template is in the custom folder.
                if (const std::optional<QVariant> isCustom = ReportIsCustom(tr, reportId))
                    custom = ui::isTrueValue(*isCustom);
                // The keys come from the arguments, since the number is shown read-only and the
                // user could not supply it.
                view_->append();
                view_->setValue(QStringLiteral("REPORTID"), reportId);
                view_->setValue(QStringLiteral("VIEWNO"), viewNo);
                view_->setValue(QStringLiteral("PARAMSREQD"), QStringLiteral("F"));
            } else {
                custom = ui::isTrueValue(view_->value(QStringLiteral("ISCUSTOM")));
                // Either branch leaves the row open for change, so OkClick can post it directly
                // and done() has something to cancel.
                view_->edit();
            }
        }))
        return false;
    // The file name is appended with no separator, so ReportFolder's result has to end with one.
    templatePath_ = ReportFolder(custom, QStringLiteral("EN")) + fileName;
    // The table names kept here fill the table list in showEvent and go along with each field and
    // value lookup.
    template_ = ReadReportTemplateInfo(templatePath_);

    using ui::FieldKind;
    head_ = new ui::FieldBindings(
        *view_,
        {{QStringLiteral("REPORTNAME"), QStringLiteral("Report Name"), FieldKind::Text, {}, -1,
          ui::ReadOnlyRule::ReadOnly},
         {QStringLiteral("VIEWNO"), QStringLiteral("Number"), FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
         {QStringLiteral("NAME"), QStringLiteral("View Name")},
         {QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
         {QStringLiteral("PARAMSREQD"), QStringLiteral("Parameters Reqd"), FieldKind::Check}},
        headPanel_);
    headPanel_->layout()->addWidget(head_->panel());
    if (QWidget *e = head_->editor(QStringLiteral("PARAMSREQD")))
        e->setToolTip(QStringLiteral("Uncheck this option if you wish to run the report view without any prompts for "
                                     "parameters.\nIf it is checked, the parameter entry screen will appear when the "
                                     "report view is run."));
    filter_ = new ui::FieldBindings(*view_, {{QStringLiteral("REPORTFILTER"), QStringLiteral("Report Filter")}},
                                    filterPanel_);
    filterPanel_->layout()->addWidget(filter_->panel());
    // The constructor already put a "Report Filter" caption above this panel, so the binding's own
    // label would show it twice.
    if (QLabel *l = filter_->label(QStringLiteral("REPORTFILTER")))
        l->setVisible(false);
    return true;
}

// Null until OpenView has bound the filter, or if the bound editor is not a plain text one;
// callers have to test the result.
QPlainTextEdit *TReportFilterForm::FilterMemo() const
{
    return filter_ ? qobject_cast<QPlainTextEdit *>(filter_->editor(QStringLiteral("REPORTFILTER"))) : nullptr;
}

// Fills the table list on the first showing only: a filled list, or loading_ already lowered, ends
// the call early. That also covers a template without tables, whose list stays empty.
void TReportFilterForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (ReportTables->count() > 0 || !loading_)
        return;
    loading_ = true;
    ReportTables->addItems(template_.Tables);
    // With no current row, a click on even the first table is a change of row and so reaches
    // ChooseTable.
    ReportTables->setCurrentRow(-1);
    loading_ = false;
}

// Everything that depended on the previous table is cleared before the query runs, so a failure
// leaves empty lists rather than fields of another table.
void TReportFilterForm::ChooseTable(const QString &table)
{
    if (loading_ || !tr_)
        return;
    TableFields->clear();
    TableData->clear();
    DisplayName->setVisible(false);
    table_.clear();
    RunCommand(FilterFailures, [&] {
        TableFields->addItems(FilterTableFields(*tr_, template_.Tables, table));
        // Set only after the fields have loaded. While table_ is empty, ChooseField and
        // AddFieldClick do nothing, so a failed load cannot yield a reference to a half-chosen
        // table.
        table_ = table;
    });
}

// The field name alone decides entity_, and with it whether the display-name action is offered.
// The value type is stored together with the values it describes, because AddDataClick needs it to
// write a value. If the lookup fails the value list stays empty, so the type left from an earlier
// field is not applied to anything.
void TReportFilterForm::ChooseField(const QString &field)
{
    if (table_.isEmpty() || !tr_)
        return;
    TableData->clear();
    entity_ = FilterEntityOfField(field);
    DisplayName->setVisible(entity_ != FilterEntity::None);
    RunCommand(FilterFailures, [&] {
        const TFilterValues values = FilterFieldValues(*tr_, template_.Tables, table_, field);
        valueType_ = values.ValueType;
        TableData->addItems(values.Values);
    });
}

// Inserts at the cursor, replacing selected text if there is any, and gives the memo the focus so
// that typing can go on from there.
void TReportFilterForm::insertText(const QString &text)
{
    if (QPlainTextEdit *memo = FilterMemo()) {
        memo->insertPlainText(text);
        memo->setFocus();
    }
}

// Writes the reference in braces: table MEMBER with field SURNAME gives {MEMBER.SURNAME}.
void TReportFilterForm::AddFieldClick()
{
    if (table_.isEmpty() || !TableFields->currentItem())
        return;
    insertText(u'{' + table_ + u'.' + TableFields->currentItem()->text() + u'}');
}

void TReportFilterForm::AddOperatorClick()
{
    if (Operators->currentItem())
        insertText(Operators->currentItem()->text());
}

// The list holds bare values; FilterValueText writes the chosen one according to the type
// ChooseField stored, so the two must belong to the same field.
void TReportFilterForm::AddDataClick()
{
    if (TableData->currentItem())
        insertText(FilterValueText(TableData->currentItem()->text(), valueType_));
}

// Looks up the current value under the entity kind ChooseField stored. A blank value has nothing
// to look up and is passed over.
void TReportFilterForm::DisplayNameClick()
{
    if (!TableData->currentItem() || TableData->currentItem()->text().isEmpty() || !tr_)
        return;
    RunCommand(FilterFailures, [&] {
        ui::dialogs().message(FilterDisplayName(*tr_, entity_, TableData->currentItem()->text()));
    });
}

// Checks the text as it stands in the memo, submitted or not, against the view's template.
TFilterCheck TReportFilterForm::CheckSyntax()
{
    const QString formula = FilterMemo() ? FilterMemo()->toPlainText() : QString();
    const TFilterCheck check = CheckViewFormula(templatePath_, &conn_, formula);
    // Position counts from 1 and the cursor from 0: position 5 puts the cursor at 4, just before
    // the fifth character. A position past the end is held to the text's length, so 40 in a
    // 12-character formula gives 12, since Qt refuses a cursor position outside the document. Zero
    // or less leaves the cursor alone.
    if (!check.Ok && check.Position > 0 && FilterMemo()) {
        QTextCursor c = FilterMemo()->textCursor();
        c.setPosition(std::min(check.Position - 1, int(formula.size())));
        FilterMemo()->setTextCursor(c);
    }
    return check;
}

// Runs the template with the memo's present text, so a formula can be tried before OK stores it.
void TReportFilterForm::PreviewClick()
{
    RunCommand(FilterFailures, [&] {
        TKBYCrpe &crpe = ReportEngine();
        PrepareReport(crpe, templatePath_, QString(), toWindow, false);
        if (crpe.Report()) {
            const QString memo = FilterMemo() ? FilterMemo()->toPlainText() : QString();
            // The memo's formula is joined to the one the template already carries, so the
            // template's own restriction is not simply overwritten. This has to come after
            // PrepareReport, which loads the report, and before Show.
            crpe.Report()->setRecordSelectionFormula(JoinSelection(crpe.Report()->recordSelectionFormula(), memo));
        }
        crpe.Show();
    });
}

void TReportFilterForm::OkClick()
{
    if (!view_)
        return;
    // submit() returns a problem text, empty when all went well. The first problem stops OK with
    // the form still open, before the formula is checked or the row posted.
    for (ui::FieldBindings *b : {head_, filter_})
        if (const QString problem = b->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Error);
            return;
        }
    const TFilterCheck check = CheckSyntax();
    if (!check.Ok) {
        // Yes leaves the form and gives up the other edits too, as reject() ends in done(). No
        // returns to the form, with the cursor at the error if a position was reported.
        if (ui::dialogs().confirm(check.Message + QStringLiteral("\n\nYour selection formula is incorrect. Do you wish "
                                                                 "to exit without saving it?"),
                                  ui::Icon::Warning))
            reject();
        return;
    }
    // A failed post keeps the form open with saved_ still false, so a later Cancel still drops the
    // pending row.
    if (!RunCommand(QStringLiteral("saving the report view"), [&] { view_->post(); }))
        return;
    // accept() runs done() at once, so the flag has to be set before it.
    saved_ = true;
    accept();
}

void TReportFilterForm::CancelClick()
{
    reject();
}

// OK, Cancel, Escape and closing the window all end here, which makes it the one place that undoes
// an unsaved append or edit. Left pending, the row would stay open in a transaction that goes on
// after this form. loading_ is raised first so that list changes during closing start no queries.
void TReportFilterForm::done(int result)
{
    loading_ = true;
    if (result != QDialog::Accepted && !saved_ && view_ && view_->state() != db::DataSetState::Browse)
        view_->cancel();
    ui::Form::done(result);
}

} // namespace pennant
