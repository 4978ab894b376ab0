/*
 * Edits one report record, new or existing, with its views, parameters, sports and export options.
 * The caller passes the row to SetReportDataSet before showing the window; the first show then
 * runs SetupDialog, which fills the pages from the row and its template file. Views and sports are
 * changed at once in the row's own transaction, so they stand or fall with the row: OkClick posts
 * and commits, and done rolls back when the window closes any other way. Export options and
 * parameter ticks live in plain widgets and reach the row only in OkClick.
 */
#include "reports/forms/AddReportForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/StatCounts.h"
#include "core/SharedLookups.h"
#include "core/ShellHelpers.h"
#include "core/Rights.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/office/OfficeMailMerge.h"
#include "platform/report/Report.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/FieldBindings.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportSupport.h"
#include "reports/forms/ReportFilterForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace pennant {

namespace {

QTableView *grid(QWidget *parent, const char *name)
{
    auto *v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->verticalHeader()->setVisible(false);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

QLineEdit *line(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A line editor holds no more than its column keeps, and a paste beyond that
// would be cut short without a word: it is refused in words instead, and the
// editor keeps what it had before.
void RefuseCutPastes(QLineEdit *editor, const QString &caption)
{
    // The caller casts the field's editor to a line editor, which gives null for a field shown by
    // another kind of widget.
    if (!editor)
        return;
    // The text before the latest change: the line editor says it refused input
    // in the middle of the insertion, before it says that the text changed.
    static const char *const before = "textBeforeInsert";
    // Set once at the start as well, so that a first paste into an untouched editor already has a
    // text to go back to.
    editor->setProperty(before, editor->text());
    QObject::connect(editor, &QLineEdit::textChanged, editor,
                     [editor](const QString &text) { editor->setProperty(before, text); });
    // With a limit of 40, pasting 50 characters over "abc" brings "abc" back and shows the
    // message. Typing one more character into a full editor changes no text, so only the message
    // appears.
    QObject::connect(editor, &QLineEdit::inputRejected, editor, [editor, caption] {
        // A validator refuses input for reasons other than length, and the message about length
        // would then be wrong.
        if (editor->validator())
            return;
        // Read now, not in the delayed part: by then textChanged has replaced the property with
        // the shortened text.
        const QString kept = editor->property(before).toString();
        // Waits until the editor has finished its insertion, which would otherwise go on over the
        // restored text. The editor is the timer's context, so nothing runs if it is destroyed in
        // the meantime.
        QTimer::singleShot(0, editor, [editor, kept, caption] {
            if (editor->text() != kept)
                editor->setText(kept);
            ui::dialogs().message(QStringLiteral("%1: The text is longer than %2 characters.")
                                      .arg(caption)
                                      .arg(editor->maxLength()),
                                  ui::Icon::Error);
        });
    });
}

// The window's commands show a database failure "in updating report information".
const CommandFailures ReportFailures{.where = QStringLiteral("updating report information"),
                                     .shows = CommandShows::Everything};

} // namespace

TAddReportForm::TAddReportForm(db::Connection &conn, QWidget *parent) : ui::Form(parent), conn_(conn)
{
    setObjectName(QStringLiteral("AddReportForm"));
    setWindowTitle(QStringLiteral("Add a Report"));
    // Fixed for the life of the window: it becomes the suffix of the bound columns, such as
    // NAME_EN, and goes into the statements of the lists.
    lang_ = InterfaceLanguageCode();
    // The lookup lists are opened on the connection in read-only transactions, apart from the
    // row's transaction, so rolling back the report does not concern them.
    categories_ = std::make_unique<db::DataSet>(conn_, db::TransactionOptions::readOnlyCommitted());
    categories_->setName(QStringLiteral("FIBRepcatQuery"));
    categories_->setSelectSql(LookupSelectText(QStringLiteral("FIBRepcatQuery"), lang_));
    levels_ = std::make_unique<db::DataSet>(conn_, db::TransactionOptions::readOnlyCommitted());
    levels_->setSelectSql(ReportLevelChoicesSelect());
    apps_ = std::make_unique<db::DataSet>(conn_, db::TransactionOptions::readOnlyCommitted());
    apps_->setSelectSql(ReportApplicationsSelect());
    params_ = std::make_unique<db::DataSet>(conn_, db::TransactionOptions::readOnlyCommitted());
    params_->setSelectSql(ReportParamsSelect(lang_));
    registerDataSet(QStringLiteral("FIBRepcatQuery"), *categories_);
    registerDataSet(QStringLiteral("FIBParamQuery"), *params_);
    build();
    resize(960, 660);
}

TAddReportForm::~TAddReportForm()
{
    // The row belongs to the caller and its change callback holds a pointer to this window. Ending
    // the subscription first keeps a later change of the row from calling into a window that is
    // being destroyed.
    rowFollower_.reset();
}

// Makes the pages and widgets without needing a row. generalPanel_, exportPanel_ and
// ApplicationGroup get only an empty layout here; buildBindings fills them once SetReportDataSet
// has supplied the row.
void TAddReportForm::build()
{
    auto *layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages, 1);

    // General
    auto *general = new QWidget(Pages);
    general->setObjectName(QStringLiteral("GeneralPage"));
    auto *gl = new QHBoxLayout(general);
    generalPanel_ = new QWidget(general);
    new QVBoxLayout(generalPanel_);
    generalPanel_->layout()->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(generalPanel_, 1);
    auto *right = new QVBoxLayout;
    btnChooseFile = new QPushButton(QStringLiteral("Choose Report File..."), general);
    btnChooseFile->setObjectName(QStringLiteral("btnChooseFile"));
    right->addWidget(btnChooseFile);
    right->addWidget(new QLabel(QStringLiteral("Built-in Filters (cannot be edited)"), general));
    BuiltInFilters = new QPlainTextEdit(general);
    BuiltInFilters->setObjectName(QStringLiteral("BuiltInFilters"));
    BuiltInFilters->setReadOnly(true);
    BuiltInFilters->setMaximumHeight(70);
    BuiltInFilters->setToolTip(
        QStringLiteral("These filters are already in the report and are necessary for the report to function correctly."));
    right->addWidget(BuiltInFilters);
    right->addWidget(new QLabel(QStringLiteral("Report Views"), general));
    ViewGrid = grid(general, "ViewGrid");
    right->addWidget(ViewGrid, 1);
    auto *vb = new QHBoxLayout;
    btnAddView = new QPushButton(QStringLiteral("Add &View"), general);
    btnAddView->setObjectName(QStringLiteral("btnAddView"));
    btnEditView = new QPushButton(QStringLiteral("&Edit View"), general);
    btnEditView->setObjectName(QStringLiteral("btnEditView"));
    btnDeleteView = new QPushButton(QStringLiteral("De&lete View"), general);
    btnDeleteView->setObjectName(QStringLiteral("btnDeleteView"));
    vb->addWidget(btnAddView);
    vb->addWidget(btnEditView);
    vb->addWidget(btnDeleteView);
    vb->addStretch(1);
    right->addLayout(vb);
    gl->addLayout(right, 1);
    Pages->addTab(general, QStringLiteral("General"));

    // Parameters
    auto *parameters = new QWidget(Pages);
    parameters->setObjectName(QStringLiteral("ParametersPage"));
    auto *pl = new QHBoxLayout(parameters);
    auto *tables = new QVBoxLayout;
    tables->addWidget(new QLabel(QStringLiteral("Report Tables"), parameters));
    ReportTables = new QListWidget(parameters);
    ReportTables->setObjectName(QStringLiteral("ReportTables"));
    tables->addWidget(ReportTables, 1);
    pl->addLayout(tables, 1);
    auto *pr = new QVBoxLayout;
    pr->addWidget(new QLabel(QStringLiteral("Report Parameters (Unavailable parameters are shown in grey)"), parameters));
    ParamGrid = grid(parameters, "ParamGrid");
    ParamGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The columns are addressed by number elsewhere: 0 is the parameter's id and 4 its check box,
    // in ShownParameterIds, SetParameterUsed and OkClick. fillParameters adds its items in this
    // same order, so a new column has to be followed in all of them.
    paramModel_ = new QStandardItemModel(0, 5, this);
    paramModel_->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Parameter"), QStringLiteral("Table Name"), QStringLiteral("Field Name"),
         QStringLiteral("Use?")});
    ParamGrid->setModel(paramModel_);
    pr->addWidget(ParamGrid, 1);
    pl->addLayout(pr, 3);
    Pages->addTab(parameters, QStringLiteral("Parameters"));

    // Sports
    auto *sports = new QWidget(Pages);
    // SetupDialog finds the page by this object name when it decides whether to show it, so the
    // two texts have to agree.
    sports->setObjectName(QStringLiteral("SportsPage"));
    auto *sl = new QHBoxLayout(sports);
    auto *a = new QVBoxLayout;
    a->addWidget(new QLabel(QStringLiteral("Active Sports"), sports));
    ActiveSports = grid(sports, "ActiveSports");
    ActiveSports->setSelectionMode(QAbstractItemView::ExtendedSelection);
    a->addWidget(ActiveSports, 1);
    sl->addLayout(a, 1);
    auto *mid = new QVBoxLayout;
    mid->addStretch(1);
    btnAddSport = new QPushButton(QStringLiteral("Add"), sports);
    btnAddSport->setObjectName(QStringLiteral("btnAddSport"));
    btnRemoveSport = new QPushButton(QStringLiteral("Remove"), sports);
    btnRemoveSport->setObjectName(QStringLiteral("btnRemoveSport"));
    mid->addWidget(btnAddSport);
    mid->addWidget(btnRemoveSport);
    mid->addStretch(1);
    sl->addLayout(mid);
    auto *in = new QVBoxLayout;
    in->addWidget(new QLabel(QStringLiteral("Inactive Sports"), sports));
    InactiveSports = grid(sports, "InactiveSports");
    InactiveSports->setSelectionMode(QAbstractItemView::ExtendedSelection);
    in->addWidget(InactiveSports, 1);
    sl->addLayout(in, 1);
    Pages->addTab(sports, QStringLiteral("Sports"));

    // Export
    auto *exportPage = new QWidget(Pages);
    // The page-change handler at the end of this method compares this name to know when the
    // application list is needed.
    exportPage->setObjectName(QStringLiteral("ExportPage"));
    auto *el = new QHBoxLayout(exportPage);
    auto *left = new QVBoxLayout;
    exportPanel_ = new QWidget(exportPage);
    new QVBoxLayout(exportPanel_);
    exportPanel_->layout()->setContentsMargins(0, 0, 0, 0);
    ApplicationGroup = new QGroupBox(QStringLiteral("Application Details"), exportPage);
    ApplicationGroup->setObjectName(QStringLiteral("ApplicationGroup"));
    new QVBoxLayout(ApplicationGroup);
    left->addWidget(exportPanel_);
    left->addWidget(ApplicationGroup);
    left->addStretch(1);
    el->addLayout(left, 1);

    ExportOptionsGroup = new QGroupBox(QStringLiteral("Export Options"), exportPage);
    ExportOptionsGroup->setObjectName(QStringLiteral("ExportOptionsGroup"));
    auto *og = new QVBoxLayout(ExportOptionsGroup);
    auto *of = new QFormLayout;
    FormatList = new QComboBox(ExportOptionsGroup);
    FormatList->setObjectName(QStringLiteral("FormatList"));
    // The format's code travels as the item's data, and it is the code that is stored. The order
    // of the list can change without touching saved reports; the same holds for the destinations
    // below.
    for (const auto &f : ReportExportFormats())
        FormatList->addItem(f.first, f.second);
    DestinationList = new QComboBox(ExportOptionsGroup);
    DestinationList->setObjectName(QStringLiteral("DestinationList"));
    for (const auto &d : ReportExportDestinations())
        DestinationList->addItem(d.first, d.second);
    of->addRow(QStringLiteral("Format"), FormatList);
    FormatNote = new QLabel(ExportOptionsGroup);
    FormatNote->setObjectName(QStringLiteral("FormatNote"));
    FormatNote->setWordWrap(true);
    FormatNote->setStyleSheet(QStringLiteral("color: #a00000"));
    FormatNote->setVisible(false);
    of->addRow(FormatNote);
    of->addRow(QStringLiteral("Destination"), DestinationList);
    auto *fileRow = new QHBoxLayout;
    ExportFileName = line(ExportOptionsGroup, "ExportFileName");
    auto *chooseExport = new QPushButton(QStringLiteral("..."), ExportOptionsGroup);
    chooseExport->setObjectName(QStringLiteral("btnChooseExportFile"));
    chooseExport->setToolTip(QStringLiteral("Choose the export file"));
    chooseExport->setMaximumWidth(30);
    fileRow->addWidget(ExportFileName, 1);
    fileRow->addWidget(chooseExport);
    of->addRow(QStringLiteral("File Name"), fileRow);
    UseReportDateFormat = new QCheckBox(QStringLiteral("Use Report Date Format"), ExportOptionsGroup);
    UseReportNumberFormat = new QCheckBox(QStringLiteral("Use Report Number Format"), ExportOptionsGroup);
    ColumnHeadings = new QCheckBox(QStringLiteral("Column Headings (Excel5 Tabular)"), ExportOptionsGroup);
    of->addRow(UseReportDateFormat);
    of->addRow(UseReportNumberFormat);
    of->addRow(ColumnHeadings);
    CharSeparator = line(ExportOptionsGroup, "CharSeparator");
    CharDelimiter = line(ExportOptionsGroup, "CharDelimiter");
    LinesPerPage = line(ExportOptionsGroup, "LinesPerPage");
    of->addRow(QStringLiteral("Character Separator"), CharSeparator);
    of->addRow(QStringLiteral("Character Delimiter"), CharDelimiter);
    of->addRow(QStringLiteral("Lines per page (Paginated Text)"), LinesPerPage);
    og->addLayout(of);
    EmailGroup = new QGroupBox(QStringLiteral("Email"), ExportOptionsGroup);
    EmailGroup->setObjectName(QStringLiteral("EmailGroup"));
    auto *mf = new QFormLayout(EmailGroup);
    MailRecipients = line(EmailGroup, "MailRecipients");
    MailSubject = line(EmailGroup, "MailSubject");
    mf->addRow(QStringLiteral("Recipients"), MailRecipients);
    mf->addRow(QStringLiteral("Subject"), MailSubject);
    og->addWidget(EmailGroup);
    ExchangeGroup = new QGroupBox(QStringLiteral("Exchange"), ExportOptionsGroup);
    ExchangeGroup->setObjectName(QStringLiteral("ExchangeGroup"));
    auto *xf = new QFormLayout(ExchangeGroup);
    ExchangeProfile = line(ExchangeGroup, "ExchangeProfile");
    ExchangePassword = line(ExchangeGroup, "ExchangePassword");
    ExchangePassword->setEchoMode(QLineEdit::Password);
    ExchangeFolder = line(ExchangeGroup, "ExchangeFolder");
    xf->addRow(QStringLiteral("Profile"), ExchangeProfile);
    xf->addRow(QStringLiteral("Password"), ExchangePassword);
    xf->addRow(QStringLiteral("Folder"), ExchangeFolder);
    og->addWidget(ExchangeGroup);
    OdbcGroup = new QGroupBox(QStringLiteral("ODBC"), ExportOptionsGroup);
    OdbcGroup->setObjectName(QStringLiteral("OdbcGroup"));
    auto *df = new QFormLayout(OdbcGroup);
    OdbcUser = line(OdbcGroup, "OdbcUser");
    OdbcPassword = line(OdbcGroup, "OdbcPassword");
    OdbcPassword->setEchoMode(QLineEdit::Password);
    OdbcTable = line(OdbcGroup, "OdbcTable");
    df->addRow(QStringLiteral("User"), OdbcUser);
    df->addRow(QStringLiteral("Password"), OdbcPassword);
    df->addRow(QStringLiteral("Table"), OdbcTable);
    og->addWidget(OdbcGroup);
    // The group is hidden, but its user and table are still loaded and written back, so values
    // stored with a report survive an edit.
    OdbcGroup->setVisible(false);
    el->addWidget(ExportOptionsGroup, 1);
    Pages->addTab(exportPage, QStringLiteral("Export"));

    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TAddReportForm::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TAddReportForm::CancelClick);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
    connect(btnChooseFile, &QPushButton::clicked, this, [this] { ChooseReportFile(); });
    connect(btnAddView, &QPushButton::clicked, this, &TAddReportForm::AddViewClick);
    connect(btnEditView, &QPushButton::clicked, this, &TAddReportForm::EditViewClick);
    // A double click runs the same method as the button, so the check of the user's rights in it
    // applies here too; the sports grids below work the same way.
    connect(ViewGrid, &QTableView::doubleClicked, this, &TAddReportForm::EditViewClick);
    connect(btnDeleteView, &QPushButton::clicked, this, &TAddReportForm::DeleteViewClick);
    connect(btnAddSport, &QPushButton::clicked, this, &TAddReportForm::AddSportsClick);
    connect(btnRemoveSport, &QPushButton::clicked, this, &TAddReportForm::RemoveSportsClick);
    connect(InactiveSports, &QTableView::doubleClicked, this, &TAddReportForm::AddSportsClick);
    connect(ActiveSports, &QTableView::doubleClicked, this, &TAddReportForm::RemoveSportsClick);
    connect(chooseExport, &QPushButton::clicked, this, &TAddReportForm::ChooseExportFileClick);
    connect(FormatList, &QComboBox::currentIndexChanged, this, [this] { updateFormatNote(); });
    // The application list is read on the first visit to the export page, not when the window
    // opens. If that fails the data set stays closed, and the next visit tries again.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int) {
        if (Pages->currentWidget()->objectName() == QLatin1String("ExportPage") && !apps_->isOpen()) {
            RunCommand(ReportFailures, [&] {
                apps_->open();
            });
        }
    });
}

// Has to run once before the window is shown, as the bindings and lists need the row. The window
// keeps only a pointer, so the row must outlive it.
void TAddReportForm::SetReportDataSet(db::DataSet &row)
{
    row_ = &row;
    // Noted now because the row's state will not tell later: ChooseReportFile posts a new row and
    // puts it back into edit, and it is still a report being added.
    adding_ = row.state() == db::DataSetState::Insert;
    db::Transaction &tr = row.transaction();
    // The three lists read in the row's own transaction, so they show views and sports that were
    // added or removed but not yet committed.
    views_ = std::make_unique<db::DataSet>(tr);
    views_->setSelectSql(ReportViewsSelect());
    // The lists are for display only. Changes go through functions such as AddReportSport and
    // DeleteReportView, after which openLists reads the lists again.
    views_->setUpdateMode(db::UpdateMode::ReadOnly);
    active_ = std::make_unique<db::DataSet>(tr);
    active_->setSelectSql(ReportActiveSportsSelect(lang_));
    active_->setUpdateMode(db::UpdateMode::ReadOnly);
    inactive_ = std::make_unique<db::DataSet>(tr);
    inactive_->setSelectSql(ReportInactiveSportsSelect(lang_));
    inactive_->setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBViewQuery"), *views_);
    registerDataSet(QStringLiteral("FIBActiveSportQuery"), *active_);
    registerDataSet(QStringLiteral("FIBInactiveSportQuery"), *inactive_);
    RunCommand(ReportFailures, [&] {
        // Opened ahead of buildBindings, which makes the category and security level drop-downs
        // from these two data sets.
        categories_->open();
        levels_->open();
    });
    // Must be set before openLists, which binds it as the ReportID of all three lists.
    reportId_ = row.value(QStringLiteral("REPORT_ID")).toInt();
    openLists();
    buildBindings();
}

void TAddReportForm::buildBindings()
{
    using ui::FieldKind;
    using ui::ReadOnlyRule;
    const auto q = [](const QString &s) { return s; };
    ui::FieldDef isCustom(QStringLiteral("ISCUSTOM"), QStringLiteral("Custom Report"), FieldKind::Check);
    // The custom flag can be changed only in developer mode; other users see it but cannot edit
    // it.
    isCustom.readOnlyWhen = [](const db::DataSet &) { return !ReportDeveloperMode(); };
    ui::FieldDef game(QStringLiteral("GAMEREPORT"), QStringLiteral("Game Report"), FieldKind::Check);
    // Looks at template_ each time it is asked. The template has not been read yet when the
    // bindings are built, so a value taken here once would treat every report as one without the
    // Matches table.
    game.readOnlyWhen = [this](const db::DataSet &) {
        return !template_.Tables.contains(QStringLiteral("Matches"), Qt::CaseInsensitive);
    };
    // Name, title and notes are bound to the columns of the interface language alone; with "EN"
    // these are NAME_EN, TITLE_EN and NOTES_EN. File name and id are shown but cannot be typed.
    general_ = new ui::FieldBindings(
        *row_,
        {
            {q(QStringLiteral("NAME_") + lang_), QStringLiteral("Report Name (Used internally)")},
            {q(QStringLiteral("TITLE_") + lang_), QStringLiteral("Report Title (Displayed when run)")},
            {QStringLiteral("CATEGORY"), QStringLiteral("Report Category"), FieldKind::Lookup,
             ui::Lookup::fromDataSet(*categories_, QStringLiteral("CATEGORY_ID"), QStringLiteral("DISPLAYNAME"))},
            {QStringLiteral("SECURITY_LEVEL"), QStringLiteral("Security Level"), FieldKind::Lookup,
             ui::Lookup::fromDataSet(*levels_, QStringLiteral("LEVEL_"), QStringLiteral("DISPLAYNAME"))},
            {QStringLiteral("MEMBERREPORT"), QStringLiteral("Member Report"), FieldKind::Check},
            isCustom,
            {QStringLiteral("SHOWONMENU"), QStringLiteral("Show this report"), FieldKind::Check},
            {QStringLiteral("MYREPORT"), QStringLiteral("My Report"), FieldKind::Check},
            game,
            {QStringLiteral("FILENAME"), QStringLiteral("Filename on disk"), FieldKind::Text, {}, -1,
             ReadOnlyRule::ReadOnly},
            {QStringLiteral("REPORT_ID"), QStringLiteral("ID"), FieldKind::Number, {}, 0, ReadOnlyRule::ReadOnly},
            {q(QStringLiteral("NOTES_") + lang_), QStringLiteral("Notes")},
        },
        generalPanel_);
    generalPanel_->layout()->addWidget(general_->panel());

    paramFields_ = new ui::FieldBindings(
        *row_, {{QStringLiteral("PARAM_REQD"), QStringLiteral("Parameters Required"), FieldKind::Check}},
        ParamGrid->parentWidget());
    ParamGrid->parentWidget()->layout()->addWidget(paramFields_->panel());
    if (QWidget *e = paramFields_->editor(QStringLiteral("PARAM_REQD")))
        e->setToolTip(QStringLiteral("If this box is unselected then no parameters will be requested when the report "
                                     "is previewed or printed."));

    exportFields_ = new ui::FieldBindings(
        *row_,
        {{QStringLiteral("MAIL_MERGE"), QStringLiteral("Mail Merge Report"), FieldKind::Check},
         {QStringLiteral("EXPORT"), QStringLiteral("Export Report"), FieldKind::Check}},
        exportPanel_);
    exportPanel_->layout()->addWidget(exportFields_->panel());
    appFields_ = new ui::FieldBindings(
        *row_,
        {{QStringLiteral("APP_ID"), QStringLiteral("Application Name"), FieldKind::Lookup,
          ui::Lookup::fromDataSet(*apps_, QStringLiteral("APP_ID"), QStringLiteral("NAME"))},
         {QStringLiteral("MASTER_DOC"), QStringLiteral("Master Document Name")}},
        ApplicationGroup);
    ApplicationGroup->layout()->addWidget(appFields_->panel());
    // These are the free text fields a user is likely to paste into. The field's label becomes the
    // caption in the message, so a field without a label is passed over.
    for (auto [fields, field] : {std::pair{general_, QStringLiteral("NAME_") + lang_},
                                 std::pair{general_, QStringLiteral("TITLE_") + lang_},
                                 std::pair{appFields_, QStringLiteral("MASTER_DOC")}})
        if (QLabel *caption = fields->label(field))
            RefuseCutPastes(qobject_cast<QLineEdit *>(fields->editor(field)), caption->text());
    auto *chooseMaster = new QPushButton(QStringLiteral("Select Master Document..."), ApplicationGroup);
    chooseMaster->setObjectName(QStringLiteral("btnChooseMasterDoc"));
    ApplicationGroup->layout()->addWidget(chooseMaster);
    connect(chooseMaster, &QPushButton::clicked, this, &TAddReportForm::ChooseMasterDocClick);

    // "Mail Merge Report" needs an export; no export, no mail merge.
    rowFollower_ = row_->subscribe([this](const db::DataSetChange &c) {
        if (c.kind != db::DataSetChange::FieldChanged || !row_)
            return;
        const QString field = row_->field(c.field).name.toUpper();
        const bool on = ui::isTrueValue(row_->value(c.field));
        // Setting the other field calls this function again from within. Ticking MAIL_MERGE while
        // EXPORT is "F" sets EXPORT to "T"; the inner call then finds EXPORT on, matches neither
        // branch and only refreshes the groups, so the two fields cannot chase each other.
        if (field == QLatin1String("MAIL_MERGE") && on && !ui::isTrueValue(row_->value(QStringLiteral("EXPORT"))))
            row_->setValue(QStringLiteral("EXPORT"), QStringLiteral("T"));
        else if (field == QLatin1String("EXPORT") && !on && ui::isTrueValue(row_->value(QStringLiteral("MAIL_MERGE"))))
            row_->setValue(QStringLiteral("MAIL_MERGE"), QStringLiteral("F"));
        if (field == QLatin1String("MAIL_MERGE") || field == QLatin1String("EXPORT"))
            updateExportGroups();
    });
}

// Reads the views and both sports lists again for the current report. It serves as the first load
// and as the refresh after each change to them.
void TAddReportForm::openLists()
{
    RunCommand(ReportFailures, [&] {
        for (db::DataSet *ds : {views_.get(), active_.get(), inactive_.get()}) {
            // Closed before the parameter is set, so that the next open runs the query with the
            // current report id.
            ds->close();
            ds->setParam(QStringLiteral("ReportID"), reportId_);
            ds->open();
        }
    });
    // The models are made on the first call, when the data sets exist; later calls reopen the same
    // data sets beneath the same models.
    if (!viewModel_) {
        const ui::Lookup yesNo = ui::Lookup::fromPairs(
            {{QStringLiteral("T"), QStringLiteral("Yes")}, {QStringLiteral("F"), QStringLiteral("No")}});
        viewModel_ = new ui::DataSetModel(*views_,
                                          {{"VIEWNO", "No"},
                                           {"NAME", "View Name"},
                                           {"DESCRIPTION", "Description"},
                                           {"PARAMSREQD", "Params?", ui::FieldKind::Lookup, yesNo},
                                           {"REPORTFILTER", "Report Filter"}},
                                          this);
        ViewGrid->setModel(viewModel_);
        activeModel_ = new ui::DataSetModel(*active_, {{"SPORTNAME", "Sport"}}, this);
        ActiveSports->setModel(activeModel_);
        inactiveModel_ = new ui::DataSetModel(*inactive_, {{"SPORTNAME", "Sport"}}, this);
        InactiveSports->setModel(inactiveModel_);
    }
    // A failed read above may leave the list closed, so that is tested before its records are
    // counted. Without views there is nothing to edit or delete.
    const bool hasViews = views_->isOpen() && views_->recordCount() > 0;
    btnEditView->setEnabled(hasViews);
    btnDeleteView->setEnabled(hasViews);
}

void TAddReportForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // A window can receive further show events, for example after being hidden. Filling it again
    // then would replace what the user has entered, so only the first one counts.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    Pages->setCurrentIndex(0);
    SetupDialog();
}

void TAddReportForm::SetupDialog()
{
    // Runs on the first show and again after another report file was chosen, each time taking
    // everything from the row. The order matters: the template and the used parameters must be
    // read before fillParameters, which combines them.
    if (!row_)
        return;
    reportId_ = row_->value(QStringLiteral("REPORT_ID")).toInt();
    usedParameters_ = UsedReportParameters(row_->value(QStringLiteral("PARAM_DETAILS")).toString());
    openLists();
    // A client's installation offers the sports page only when it has sports.
    if (!Globals().ClientID.isEmpty()) {
        int sports = 0;
        try {
            sports = CountSports();
        } catch (const std::exception &) {
            sports = 0; // a client sport filter that does not fit: no sports
        }
        // The page is hidden rather than removed, so the positions of the other pages stay the
        // same.
        for (int i = 0; i < Pages->count(); ++i)
            if (Pages->widget(i)->objectName() == QLatin1String("SportsPage"))
                Pages->setTabVisible(i, sports > 0);
    }
    if (!adding_)
        setWindowTitle(QStringLiteral("Editing a Report"));
    loadExportOptions();
    updateExportGroups();

    const QString file = row_->value(QStringLiteral("FILENAME")).toString().trimmed();
    const bool custom = ui::isTrueValue(row_->value(QStringLiteral("ISCUSTOM")));
    // Without a file name the template information stays empty: no tables are listed, and no
    // parameter counts as available. The custom flag helps to select the folder, and the "EN"
    // folder is asked for whatever the interface language.
    template_ = file.isEmpty() ? TReportTemplateInfo() : ReadReportTemplateInfo(ReportFolder(custom, QStringLiteral("EN")) + file);
    ReportTables->clear();
    ReportTables->addItems(template_.Tables);
    BuiltInFilters->setPlainText(template_.Formula);
    const QString notesField = QStringLiteral("NOTES_") + lang_;
    // The template's comments only fill notes that are still blank, so notes written by a user are
    // kept. A row that is merely being browsed is not changed.
    if (row_->value(notesField).toString().trimmed().isEmpty() && !template_.Comments.isEmpty()
        && row_->state() != db::DataSetState::Browse)
        row_->setValue(notesField, template_.Comments);
    fillParameters();
    general_->revert();
    general_->focusFirstEditable();
}

void TAddReportForm::loadExportOptions()
{
    // Only a new row without stored text starts from default options. An existing report's text is
    // parsed as it stands, even when empty, so it does not silently take on the defaults of a new
    // one.
    const QString stored = row_->value(QStringLiteral("EXPORT_OPTIONS")).toString();
    loaded_ = stored.isEmpty() && adding_ ? TReportExportOptions() : TReportExportOptions::fromText(stored);
    using L = TReportExportOptions;
    // A code that is not a number, or that the list does not hold, leaves the box without a
    // selection instead of falling back to the first entry.
    const auto select = [](QComboBox *box, const QString &code) {
        bool ok = false;
        const int c = code.trimmed().toInt(&ok);
        box->setCurrentIndex(ok ? box->findData(c) : -1);
    };
    select(FormatList, loaded_.value(L::Format));
    select(DestinationList, loaded_.value(L::Destination));
    // Called directly as well, because the box sends no change signal when the loaded format
    // equals the one already selected.
    updateFormatNote();
    ExportFileName->setText(loaded_.value(L::FileName));
    // Only "1" ticks a box; blank or other text counts as off. typedExportOptions writes "1" and
    // "0" to match.
    UseReportDateFormat->setChecked(loaded_.value(L::UseReportDateFormat).trimmed() == u'1');
    UseReportNumberFormat->setChecked(loaded_.value(L::UseReportNumberFormat).trimmed() == u'1');
    CharSeparator->setText(loaded_.value(L::CharSeparator));
    CharDelimiter->setText(loaded_.value(L::CharDelimiter));
    LinesPerPage->setText(loaded_.value(L::LinesPerPage));
    OdbcUser->setText(loaded_.value(L::OdbcUser));
    // Both password boxes start empty whatever the stored options hold, so a stored password is
    // not put into the window.
    OdbcPassword->clear();
    OdbcTable->setText(loaded_.value(L::OdbcTable));
    MailRecipients->setText(loaded_.value(L::MailRecipients));
    MailSubject->setText(loaded_.value(L::MailSubject));
    ExchangeProfile->setText(loaded_.value(L::ExchangeProfile));
    ExchangePassword->clear();
    ExchangeFolder->setText(loaded_.value(L::ExchangeFolder));
    ColumnHeadings->setChecked(loaded_.value(L::ColumnHeadings).trimmed() == u'1');
}

TReportExportOptions TAddReportForm::typedExportOptions() const
{
    using L = TReportExportOptions;
    // Starts from the loaded options and overwrites those that have a widget here, so an option
    // this window does not show keeps its stored value.
    TReportExportOptions o = loaded_;
    // The counterpart of select in loadExportOptions: no selection is written as empty text, which
    // loads as no selection again.
    const auto code = [](const QComboBox *box) {
        return box->currentIndex() < 0 ? QString() : QString::number(box->currentData().toInt());
    };
    const auto flag = [](const QCheckBox *b) { return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    o.set(L::Format, code(FormatList));
    o.set(L::Destination, code(DestinationList));
    o.set(L::FileName, ExportFileName->text());
    o.set(L::UseReportDateFormat, flag(UseReportDateFormat));
    o.set(L::UseReportNumberFormat, flag(UseReportNumberFormat));
    o.set(L::CharSeparator, CharSeparator->text());
    o.set(L::CharDelimiter, CharDelimiter->text());
    o.set(L::LinesPerPage, LinesPerPage->text());
    o.set(L::OdbcUser, OdbcUser->text());
    o.set(L::OdbcPassword, OdbcPassword->text());
    o.set(L::OdbcTable, OdbcTable->text());
    o.set(L::MailRecipients, MailRecipients->text());
    o.set(L::MailSubject, MailSubject->text());
    o.set(L::ExchangeProfile, ExchangeProfile->text());
    o.set(L::ExchangePassword, ExchangePassword->text());
    o.set(L::ExchangeFolder, ExchangeFolder->text());
    o.set(L::ColumnHeadings, flag(ColumnHeadings));
    return o;
}

void TAddReportForm::updateFormatNote()
{
    // Without a selection format 0 is asked about. An empty answer means there is nothing to
    // object to, and the note is then hidden so that it leaves no gap in the form.
    const int format = FormatList->currentIndex() < 0 ? 0 : FormatList->currentData().toInt();
    const QString refusal = report::exportFormatRefusal(format);
    FormatNote->setText(refusal);
    FormatNote->setVisible(!refusal.isEmpty());
}

void TAddReportForm::updateExportGroups()
{
    if (!row_)
        return;
    // Each group follows its own flag: the application details need a mail merge, the export
    // options an export. This runs after loading and whenever one of the two flags changes.
    ApplicationGroup->setEnabled(ui::isTrueValue(row_->value(QStringLiteral("MAIL_MERGE"))));
    ExportOptionsGroup->setEnabled(ui::isTrueValue(row_->value(QStringLiteral("EXPORT"))));
}

void TAddReportForm::fillParameters()
{
    // Emptied before the read, so a failed query leaves an empty grid and not the parameters of
    // the template shown before.
    paramModel_->removeRows(0, paramModel_->rowCount());
    if (!RunCommand(ReportFailures, [&] {
            if (!params_->isOpen())
                params_->open();
            else
                params_->refresh();
        }))
        return;
    // Records are numbered from 1, hence the loop from 1 up to and including the count.
    for (int r = 1; r <= params_->recordCount(); ++r) {
        params_->setRecNo(r);
        const QString id = params_->value(QStringLiteral("PARAMID")).toString();
        const QString table = params_->value(QStringLiteral("TABLENAME")).toString().trimmed();
        // A parameter is usable only when the template reads its table, whatever the case of the
        // name.
        const bool available = template_.Tables.contains(table, Qt::CaseInsensitive);
        QList<QStandardItem *> items;
        items << new QStandardItem(id) << new QStandardItem(params_->value(QStringLiteral("PARAMNAME")).toString())
              << new QStandardItem(table)
              << new QStandardItem(params_->value(QStringLiteral("FIELDNAME")).toString().trimmed());
        auto *use = new QStandardItem;
        use->setCheckable(available);
        // The tick comes from the report's stored list even for an unavailable parameter. Such a
        // row is hidden below, and OkClick passes over hidden rows, so the tick is not saved.
        use->setCheckState(usedParameters_.contains(id) ? Qt::Checked : Qt::Unchecked);
        items << use;
        for (QStandardItem *i : items) {
            i->setEditable(false);
            if (!available)
                i->setForeground(Qt::gray);
        }
        // The row has to be in the model before the view can hide it, so hiding comes second. The
        // model owns the items from here on.
        paramModel_->appendRow(items);
        ParamGrid->setRowHidden(paramModel_->rowCount() - 1, !available);
    }
}

QStringList TAddReportForm::ShownParameterIds() const
{
    // Whether a parameter is shown is known only to the grid, as hidden rows remain in the model.
    QStringList ids;
    for (int r = 0; r < paramModel_->rowCount(); ++r)
        if (!ParamGrid->isRowHidden(r))
            ids << paramModel_->item(r, 0)->text();
    return ids;
}

void TAddReportForm::SetParameterUsed(const QString &id, bool used)
{
    // An unknown id, or a parameter whose table the template does not read, is passed over without
    // a message.
    for (int r = 0; r < paramModel_->rowCount(); ++r)
        if (paramModel_->item(r, 0)->text() == id && paramModel_->item(r, 4)->isCheckable())
            paramModel_->item(r, 4)->setCheckState(used ? Qt::Checked : Qt::Unchecked);
}

QString TAddReportForm::ChosenFileName() const
{
    return row_ ? row_->value(QStringLiteral("FILENAME")).toString().trimmed() : QString();
}

bool TAddReportForm::ChooseReportFile()
{
    if (!row_)
        return false;
    // Cancelling the file dialog changes nothing and answers false, like a failure further down.
    const QString chosen = ui::dialogs().openFileName(QStringLiteral("Select Report File"), Globals().CustomReportDir,
                                                      QStringLiteral("Crystal reports (*.rpt)|*.RPT"));
    if (chosen.isEmpty())
        return false;
    if (!RunCommand(ReportFailures, [&] {
            // The file is copied before the row is touched, so if the copy throws, the row still
            // names the previous file.
            CopyTemplateToCustomFolder(chosen, Globals().CustomReportDir);
            if (row_->state() == db::DataSetState::Browse)
                row_->edit();
            const QString fileName = QFileInfo(chosen).fileName();
            const QString name = ReportNameFromFile(fileName);
            row_->setValue(QStringLiteral("FILENAME"), fileName);
            // The name made from the file goes into the plain columns and those of the interface
            // language, replacing what they held.
            for (const QString &f : {QStringLiteral("TITLE_") + lang_, QStringLiteral("NAME_") + lang_,
                                     QStringLiteral("TITLE"), QStringLiteral("NAME")})
                row_->setValue(f, name);
            if (adding_) {
                // the new row is written now, inside the dialog's transaction, so
                // that its views and sports join it; Cancel rolls all of it back
                row_->post();
                // Posting ended the insert; the row goes back into edit so the window can go on
                // changing it. adding_ stays true, so choosing another file later posts once more.
                row_->edit();
            }
            // The report gets the default sport at once, in the same transaction, so the Sports
            // page lists it right away.
            AddReportSport(row_->transaction(), reportId_, Globals().DefaultSport);
        }))
        return false;
    // The file may be chosen before the window is first shown. Then reading the lists is enough,
    // because showEvent will run SetupDialog itself.
    if (shownOnce_)
        SetupDialog();
    else
        openLists();
    return true;
}

void TAddReportForm::OkClick()
{
    if (!row_)
        return;
    // Submitted before anything is read from the row, since MAIL_MERGE and PARAM_REQD below are
    // taken from it. The first problem is shown and stops the save with the window still open.
    for (ui::FieldBindings *b : {general_, paramFields_, exportFields_, appFields_}) {
        if (const QString problem = b->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Error);
            return;
        }
    }
    TReportDefinitionInput input;
    input.Options = typedExportOptions();
    input.MailMerge = ui::isTrueValue(row_->value(QStringLiteral("MAIL_MERGE")));
    // Both conditions are needed: a hidden row can carry a tick from the stored list, although the
    // present template has no table for it.
    for (int r = 0; r < paramModel_->rowCount(); ++r)
        if (!ParamGrid->isRowHidden(r) && paramModel_->item(r, 4)->checkState() == Qt::Checked)
            input.UsedParameters << paramModel_->item(r, 0)->text();
    input.ParametersRequired = ui::isTrueValue(row_->value(QStringLiteral("PARAM_REQD")));
    // Definition, post and commit form one step. The commit also makes the views and sports
    // changed in this window permanent. If any of it fails, the window stays open and the user can
    // correct the input or cancel.
    if (!RunCommand(ReportFailures, [&] {
            if (row_->state() == db::DataSetState::Browse)
                row_->edit();
            ApplyReportDefinition(*row_, input);
            row_->post();
            row_->transaction().commit();
        }))
        return;
    // Set before accept, because that leads into done, which rolls back work not marked as saved.
    saved_ = true;
    accept();
}

void TAddReportForm::CancelClick()
{
    reject();
}

void TAddReportForm::done(int result)
{
    // Cancel, the Esc key and the window's close button all end here, so this is the one place
    // that undoes the work.
    if (result != QDialog::Accepted && !saved_ && row_) {
        RunCommand(ReportFailures, [&] {
            // The pending edit is dropped first, then the rollback takes back what was already
            // written: a newly posted row, its views and its sports.
            if (row_->state() != db::DataSetState::Browse)
                row_->cancel();
            if (row_->transaction().isActive())
                row_->transaction().rollback();
        });
    }
    // Reached even when the rollback reported a failure, so the window can be closed in any case.
    ui::Form::done(result);
}

bool TAddReportForm::editView(int viewNo)
{
    TReportFilterForm form(conn_, this);
    // The view is edited in the report's transaction, so its changes also wait for OK in this
    // window. False means that the view could not be opened or that the user cancelled;
    // AddViewClick depends on that answer.
    if (!form.OpenView(row_->transaction(), reportId_, viewNo, ChosenFileName()))
        return false;
    return form.exec() == QDialog::Accepted;
}

void TAddReportForm::AddViewClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    int viewNo = 0;
    try {
        // The view is written before its window opens, because editView needs a number to open.
        // Its failure has a message of its own, hence the catch here instead of RunCommand.
        viewNo = AddReportView(row_->transaction(), reportId_);
    } catch (const db::DbError &e) {
        ui::dialogs().message(QStringLiteral("An error has occurred in adding a new view, the message is ") + e.message(),
                              ui::Icon::Error);
        return;
    }
    // The view was stored only so that it could be edited; when the user cancels, or it cannot be
    // opened, it is removed again.
    if (!editView(viewNo)) {
        RunCommand(ReportFailures, [&] {
            DeleteReportView(row_->transaction(), reportId_, viewNo);
        });
    }
    openLists();
}

void TAddReportForm::EditViewClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    if (!views_->isOpen() || views_->recordCount() == 0)
        return;
    // Grid rows count from 0 and records from 1, so the third line, row 2, is record 3. Without a
    // current cell the data set's own current record is used.
    const QModelIndex current = ViewGrid->currentIndex();
    if (current.isValid())
        views_->setRecNo(current.row() + 1);
    editView(views_->value(QStringLiteral("VIEWNO")).toInt());
    // Read again even after a cancelled edit; the answer of editView is not needed here, as an
    // existing view stays in the list.
    openLists();
}

void TAddReportForm::DeleteViewClick()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    if (!views_->isOpen() || views_->recordCount() == 0)
        return;
    const QModelIndex current = ViewGrid->currentIndex();
    if (current.isValid())
        views_->setRecNo(current.row() + 1);
    // Asked after the data set was moved to the selected line, so the number read below belongs to
    // the view the user picked.
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to delete this report view?")))
        return;
    RunCommand(ReportFailures, [&] {
        // Deleted within the report's transaction: cancelling the window brings the view back.
        DeleteReportView(row_->transaction(), reportId_, views_->value(QStringLiteral("VIEWNO")).toInt());
    });
    openLists();
}

void TAddReportForm::AddSportsClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    RunCommand(ReportFailures, [&] {
        QList<int> ids;
        // The ids are gathered from the selection before the first change is written. Here the
        // grid's row is used as it is, since value takes a position counted from 0, unlike
        // setRecNo.
        for (const QModelIndex &i : InactiveSports->selectionModel()->selectedRows())
            ids << inactive_->value(i.row(), inactive_->fieldIndex(QStringLiteral("ID"))).toInt();
        // All selected sports go through one RunCommand, so the first failure ends the loop. The
        // list is read again afterwards and shows what was really added.
        for (int id : ids)
            AddReportSport(row_->transaction(), reportId_, id);
    });
    openLists();
}

void TAddReportForm::RemoveSportsClick()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    RunCommand(ReportFailures, [&] {
        QList<int> ids;
        // This list carries the sport's id as SPORTID, while the inactive list carries it as ID;
        // the two are not interchangeable.
        for (const QModelIndex &i : ActiveSports->selectionModel()->selectedRows())
            ids << active_->value(i.row(), active_->fieldIndex(QStringLiteral("SPORTID"))).toInt();
        for (int id : ids)
            RemoveReportSport(row_->transaction(), reportId_, id);
    });
    openLists();
}

void TAddReportForm::ChooseExportFileClick()
{
    const int format = FormatList->currentIndex() < 0 ? 0 : FormatList->currentData().toInt();
    // The chosen format decides which files the dialog offers and which extension is added;
    // without a selection format 0 is used.
    const auto [filter, extension] = ReportExportFileFilter(format);
    QString file = ui::dialogs().saveFileName(QStringLiteral("Export File Name"), ExportFileName->text(), filter);
    if (file.isEmpty())
        return;
    // The extension is added only to a name without one: with "csv", "stats" becomes "stats.csv"
    // while "stats.txt" stays.
    if (!extension.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += u'.' + extension;
    // Goes only into the editor; OkClick collects it with the other export options.
    ExportFileName->setText(file);
}

void TAddReportForm::ChooseMasterDocClick()
{
    const QString file = ui::dialogs().openFileName(QStringLiteral("Select Master Document"),
                                                    row_->value(QStringLiteral("MASTER_DOC")).toString(),
                                                    office::MasterDocumentFilter());
    if (file.isEmpty() || !row_)
        return;
    // A browsed row is put into edit first, as it is about to be changed. Unlike the export file
    // name, the master document is a column of the row and is set there directly.
    if (row_->state() == db::DataSetState::Browse)
        row_->edit();
    row_->setValue(QStringLiteral("MASTER_DOC"), file);
}

} // namespace pennant
