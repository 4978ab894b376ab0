#include "ladders/forms/LadderDesignForms.h"

#include "fixtures/CompetitionDialogs.h"
#include "ladders/LadderDesign.h"
#include "ladders/LadderOuterWindows.h"
#include "ladders/StatsModule.h"
#include "ladders/forms/ViewNewLadders.h"
#include "reports/DefinitionFiles.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/SharedLookups.h"
#include "core/Terminology.h"
#include "core/Rights.h"

#include "platform/ui/DataSetModel.h"
#include "platform/ui/FieldBindings.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

namespace {

QTableView *makeGrid(QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// The edition's sport filter as it may follow a where clause ("and ..."),
// empty when there is none.
QString sportFilterCondition()
{
    QString filter = CheckedClientSportFilter(Globals().ClientSportFilter).toLower();
    if (filter.isEmpty())
        return {};
    if (filter.startsWith(QLatin1String("where")))
        filter = filter.mid(5).trimmed();
    return QStringLiteral("\nand ") + filter;
}

int currentRow(const QListWidget *list)
{
    return list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
}

} // namespace

// ---------------------------------------------------------------- Ladder Template Designer

TLadderDesign::TLadderDesign(db::Connection &conn, QWidget *parent)
    : ui::Form(parent),
      FIBTemplate(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBComps(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBActiveSports(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBInactiveSports(conn, db::TransactionOptions::readOnlyCommitted()),
      conn_(conn),
      lang_(InterfaceLanguageCode())
{
    setObjectName(QStringLiteral("LadderDesign"));
    setWindowTitle(QStringLiteral("Ladder Template Designer"));

    // The template row is read by its key, so a template without columns opens
    // too. Its edits stay in memory: the save writes them with the columns.
    FIBTemplate.setSelectSql(LadderTemplateRowSelect());
    FIBTemplate.setUpdateTable(QStringLiteral("LADDERTYPES"), {QStringLiteral("LADDER_ID")});
    FIBTemplate.setCachedUpdates(true);
    FIBComps.setSelectSql(LadderTemplateCompsSelect());
    FIBComps.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBActiveSports.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBInactiveSports.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBTemplate"), FIBTemplate);
    registerDataSet(QStringLiteral("FIBComps"), FIBComps);
    registerDataSet(QStringLiteral("FIBActiveSports"), FIBActiveSports);
    registerDataSet(QStringLiteral("FIBInactiveSports"), FIBInactiveSports);

    auto *top = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    top->addWidget(Tabs);

    // Tab "Design".
    auto *design = new QWidget(Tabs);
    auto *dl = new QVBoxLayout(design);
    Fields = new ui::FieldBindings(FIBTemplate,
                                   {{QStringLiteral("DESCRIPTION_") + lang_, QStringLiteral("Template Name"),
                                     ui::FieldKind::Text},
                                    {"ABBREVIATION", "Abbreviation", ui::FieldKind::Text}},
                                   design);
    dl->addWidget(Fields->panel());
    for (const QString &f : {QStringLiteral("DESCRIPTION_") + lang_, QStringLiteral("ABBREVIATION")})
        if (auto *edit = qobject_cast<QLineEdit *>(Fields->editor(f)))
            connect(edit, &QLineEdit::textEdited, this, [this] { Lists.Modified = true; });

    auto *lists = new QGridLayout;
    UsedList = new QListWidget(design);
    AvailableList = new QListWidget(design);
    SortList = new QListWidget(design);
    lists->addWidget(new QLabel(QStringLiteral("Ladder Fields Used"), design), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Available Fields"), design), 0, 2);
    lists->addWidget(new QLabel(QStringLiteral("Sort by "), design), 0, 4);
    lists->addWidget(UsedList, 1, 0);
    lists->addWidget(AvailableList, 1, 2);
    lists->addWidget(SortList, 1, 4);
    // The three lists share the width; the button columns keep their size.
    for (int column : {0, 2, 4})
        lists->setColumnStretch(column, 1);
    for (QListWidget *list : {UsedList, AvailableList, SortList})
        list->setMinimumSize(170, 240);

    auto *usedButtons = new QVBoxLayout;
    UsedUp = new QPushButton(QStringLiteral("Up"), design);
    UsedDown = new QPushButton(QStringLiteral("Down"), design);
    for (QPushButton *b : {UsedUp, UsedDown}) {
        b->setToolTip(QStringLiteral("Click here to move field up or down"));
        usedButtons->addWidget(b);
    }
    usedButtons->addStretch();
    lists->addLayout(usedButtons, 1, 1);
    auto *middle = new QVBoxLayout;
    AddButton = new QPushButton(QStringLiteral("Add"), design);
    RemoveButton = new QPushButton(QStringLiteral("Remove"), design);
    AddSortButton = new QPushButton(QStringLiteral("Add to Sort Fields"), design);
    RemoveSortButton = new QPushButton(QStringLiteral("Remove from Sort Fields"), design);
    for (QPushButton *b : {AddButton, RemoveButton, AddSortButton, RemoveSortButton})
        middle->addWidget(b);
    middle->addStretch();
    lists->addLayout(middle, 1, 3);
    auto *sortButtons = new QVBoxLayout;
    SortUp = new QPushButton(QStringLiteral("Up"), design);
    SortDown = new QPushButton(QStringLiteral("Down"), design);
    for (QPushButton *b : {SortUp, SortDown}) {
        b->setToolTip(QStringLiteral("Click here to move field up or down"));
        sortButtons->addWidget(b);
    }
    auto *order = new QGroupBox(QStringLiteral("Sort Order"), design);
    auto *ol = new QHBoxLayout(order);
    AscButton = new QRadioButton(QStringLiteral("Asc"), order);
    DescButton = new QRadioButton(QStringLiteral("Desc"), order);
    ol->addWidget(AscButton);
    ol->addWidget(DescButton);
    auto *directions = new QButtonGroup(this);
    directions->addButton(AscButton);
    directions->addButton(DescButton);
    sortButtons->addWidget(order);
    sortButtons->addStretch();
    lists->addLayout(sortButtons, 1, 5);
    dl->addLayout(lists);

    auto *descBox = new QGroupBox(QStringLiteral("What does this field do?"), design);
    auto *descLayout = new QVBoxLayout(descBox);
    FieldDescription = new QLabel(descBox);
    FieldDescription->setWordWrap(true);
    descLayout->addWidget(FieldDescription);
    dl->addWidget(descBox);

    auto *comps = new QHBoxLayout;
    CompsBox = new QComboBox(design);
    auto *compsModel = new ui::DataSetModel(FIBComps, {{"COMP_ID", "Comp ID", ui::FieldKind::Number},
                                                       {"LADDER_NAME", "Competitions", ui::FieldKind::Text}},
                                            this);
    CompsBox->setModel(compsModel);
    CompsBox->setModelColumn(1);
    QuickAssignButton = new QPushButton(QStringLiteral("..."), design);
    QuickAssignButton->setToolTip(QStringLiteral("Apply this template to a competition"));
    PreviewButton = new QPushButton(QStringLiteral("Preview Ladder"), design);
    comps->addWidget(new QLabel(QStringLiteral("Competitions"), design));
    comps->addWidget(CompsBox, 1);
    comps->addWidget(QuickAssignButton);
    comps->addWidget(PreviewButton);
    dl->addLayout(comps);
    Tabs->addTab(design, QStringLiteral("Design"));

    UsedList->setContextMenuPolicy(Qt::ActionsContextMenu);
    EditDisplayNameAction = new QAction(QStringLiteral("&Edit Display Name"), UsedList);
    EditDecimalPlacesAction = new QAction(QStringLiteral("Edit Decimal Places"), UsedList);
    UsedList->addAction(EditDisplayNameAction);
    UsedList->addAction(EditDecimalPlacesAction);

    // Tab "Sports".
    auto *sports = new QWidget(Tabs);
    auto *sl = new QGridLayout(sports);
    ActiveSportsGrid = makeGrid(sports);
    InactiveSportsGrid = makeGrid(sports);
    ActiveSportsGrid->setModel(
        new ui::DataSetModel(FIBActiveSports, {{"SPORTNAME", "Sport", ui::FieldKind::Text}}, this));
    InactiveSportsGrid->setModel(
        new ui::DataSetModel(FIBInactiveSports, {{"SPORTNAME", "Sport", ui::FieldKind::Text}}, this));
    SportAddButton = new QPushButton(QStringLiteral("Add"), sports);
    SportRemoveButton = new QPushButton(QStringLiteral("Remove"), sports);
    auto *sportButtons = new QVBoxLayout;
    sportButtons->addStretch();
    sportButtons->addWidget(SportAddButton);
    sportButtons->addWidget(SportRemoveButton);
    sportButtons->addStretch();
    sl->addWidget(new QLabel(QStringLiteral("Active Sports"), sports), 0, 0);
    sl->addWidget(new QLabel(QStringLiteral("Inactive Sports"), sports), 0, 2);
    sl->addWidget(ActiveSportsGrid, 1, 0);
    sl->addLayout(sportButtons, 1, 1);
    sl->addWidget(InactiveSportsGrid, 1, 2);
    Tabs->addTab(sports, QStringLiteral("Sports"));

    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(help);
    top->addLayout(buttons);
    resize(960, 600);

    connect(UsedList, &QListWidget::itemSelectionChanged, this, [this] { usedSelected(); });
    connect(AvailableList, &QListWidget::itemSelectionChanged, this, [this] {
        const int row = currentRow(AvailableList);
        if (row >= 0)
            showFieldDescription(Lists.Available[row].fieldId);
    });
    connect(SortList, &QListWidget::itemSelectionChanged, this, [this] { sortSelected(); });
    connect(AvailableList, &QListWidget::itemDoubleClicked, this, [this] { AddClick(); });
    connect(UsedList, &QListWidget::itemDoubleClicked, this, [this] { RemoveClick(); });
    connect(UsedUp, &QPushButton::clicked, this, [this] { MoveUsed(-1); });
    connect(UsedDown, &QPushButton::clicked, this, [this] { MoveUsed(+1); });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveClick(); });
    connect(AddSortButton, &QPushButton::clicked, this, [this] { AddSortClick(); });
    connect(RemoveSortButton, &QPushButton::clicked, this, [this] { RemoveSortClick(); });
    connect(SortUp, &QPushButton::clicked, this, [this] { MoveSort(-1); });
    connect(SortDown, &QPushButton::clicked, this, [this] { MoveSort(+1); });
    connect(AscButton, &QRadioButton::clicked, this, [this] { SortOrderClick(QLatin1Char('A')); });
    connect(DescButton, &QRadioButton::clicked, this, [this] { SortOrderClick(QLatin1Char('D')); });
    connect(EditDisplayNameAction, &QAction::triggered, this, [this] { EditDisplayName(); });
    connect(EditDecimalPlacesAction, &QAction::triggered, this, [this] { EditDecimalPlaces(); });
    connect(QuickAssignButton, &QPushButton::clicked, this, [this] { QuickAssignClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewClick(); });
    connect(SportAddButton, &QPushButton::clicked, this, [this] { SportAddClick(); });
    connect(SportRemoveButton, &QPushButton::clicked, this, [this] { SportRemoveClick(); });
    connect(InactiveSportsGrid, &QTableView::doubleClicked, this, [this] { SportAddClick(); });
    connect(ActiveSportsGrid, &QTableView::doubleClicked, this, [this] { SportRemoveClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TLadderDesign::reject);
    connect(help, &QPushButton::clicked, this, &ui::Form::helpRequested);
}

TLadderDesign::~TLadderDesign() = default;

void TLadderDesign::showEvent(QShowEvent *event)
{
    FormShow();
    ui::Form::showEvent(event);
}

void TLadderDesign::FormShow()
{
    if (shown_)
        return;
    shown_ = true;
    const bool readOnly = EditMode == 2;
    RunCommand(QStringLiteral("loading template data"), [&] {
        FIBTemplate.setParam(QStringLiteral("laddid"), LadderID);
        FIBTemplate.open();
        if (!readOnly && !FIBTemplate.isEmpty())
            FIBTemplate.edit();
        Lists = db::readOnly(conn_, [&](db::Transaction &tr) { return LoadLadderDesign(tr, LadderID, lang_); });
    });
    showLists(Lists.Used.isEmpty() ? -1 : 0, -1, Lists.Sorts.isEmpty() ? -1 : 0);
    openComps();
    openSports();
    Lists.Modified = false;
    if (readOnly) {
        for (QWidget *w : std::initializer_list<QWidget *>{UsedUp, UsedDown, AddButton, RemoveButton, AddSortButton,
                                                           RemoveSortButton, SortUp, SortDown, AscButton, DescButton,
                                                           SportAddButton, SportRemoveButton, btnOK})
            w->setEnabled(false);
        EditDisplayNameAction->setEnabled(false);
        EditDecimalPlacesAction->setEnabled(false);
        AscButton->setChecked(false);
        DescButton->setChecked(false);
        setWindowTitle(QStringLiteral("Ladder Template Designer (read only)"));
    } else if (EditMode == 0) {
        if (QWidget *name = Fields->editor(QStringLiteral("DESCRIPTION_") + lang_))
            name->setFocus();
    }
}

void TLadderDesign::showLists(int usedRow, int availableRow, int sortRow)
{
    const QSignalBlocker b1(UsedList), b2(AvailableList), b3(SortList);
    UsedList->clear();
    for (const TLadderDesignField &f : Lists.Used)
        UsedList->addItem(f.name);
    AvailableList->clear();
    for (const TLadderDesignField &f : Lists.Available)
        AvailableList->addItem(f.name);
    SortList->clear();
    for (const TLadderSortField &s : Lists.Sorts)
        SortList->addItem(s.name);
    const auto pick = [](QListWidget *list, int row) {
        if (row >= 0 && row < list->count())
            list->setCurrentRow(row);
    };
    pick(UsedList, usedRow);
    pick(AvailableList, availableRow);
    pick(SortList, sortRow);
    usedSelected();
    sortSelected();
}

void TLadderDesign::showFieldDescription(int fieldId)
{
    RunCommand(QStringLiteral("reading the field description"), [&] {
        FieldDescription->setText(ApplyTerminology(
            db::readOnly(conn_, [&](db::Transaction &tr) { return LadderFieldDescription(tr, fieldId, lang_); })));
    });
}

void TLadderDesign::usedSelected()
{
    const int row = currentRow(UsedList);
    if (row < 0) {
        UsedList->setToolTip(QString());
        return;
    }
    const TLadderDesignField &f = Lists.Used[row];
    UsedList->setToolTip(ApplyTerminology(QStringLiteral("Display Name")) + QStringLiteral(" : ") + f.caption +
                         QLatin1Char('\n') + ApplyTerminology(QStringLiteral("Decimal Places")) + QStringLiteral(" :") +
                         f.decPts);
    showFieldDescription(f.fieldId);
}

void TLadderDesign::sortSelected()
{
    const int row = currentRow(SortList);
    if (row < 0 || EditMode == 2)
        return;
    const bool asc = Lists.Sorts[row].direction == QLatin1Char('A');
    AscButton->setChecked(asc);
    DescButton->setChecked(!asc);
}

void TLadderDesign::AddClick()
{
    if (EditMode == 2)
        return;
    const int available = currentRow(AvailableList);
    if (available < 0)
        return;
    const int at = Lists.Add(available, currentRow(UsedList));
    showLists(at, std::min(available, int(Lists.Available.size()) - 1), currentRow(SortList));
}

void TLadderDesign::RemoveClick()
{
    if (EditMode == 2)
        return;
    const int used = currentRow(UsedList);
    if (used < 0)
        return;
    const int at = Lists.Remove(used, currentRow(AvailableList));
    showLists(std::min(used, int(Lists.Used.size()) - 1), at, currentRow(SortList));
}

void TLadderDesign::MoveUsed(int delta)
{
    if (EditMode == 2)
        return;
    const int row = currentRow(UsedList);
    if (row >= 0)
        showLists(Lists.MoveUsed(row, delta), currentRow(AvailableList), currentRow(SortList));
}

void TLadderDesign::AddSortClick()
{
    if (EditMode == 2)
        return;
    const int used = currentRow(UsedList);
    if (used >= 0)
        showLists(used, currentRow(AvailableList), Lists.AddToSort(used));
}

void TLadderDesign::RemoveSortClick()
{
    if (EditMode == 2)
        return;
    const int row = currentRow(SortList);
    if (row < 0)
        return;
    Lists.RemoveFromSort(row);
    showLists(currentRow(UsedList), currentRow(AvailableList), std::min(row, int(Lists.Sorts.size()) - 1));
}

void TLadderDesign::MoveSort(int delta)
{
    if (EditMode == 2)
        return;
    const int row = currentRow(SortList);
    if (row >= 0)
        showLists(currentRow(UsedList), currentRow(AvailableList), Lists.MoveSort(row, delta));
}

void TLadderDesign::SortOrderClick(QChar direction)
{
    if (EditMode == 2)
        return;
    Lists.SetDirection(currentRow(SortList), direction);
    sortSelected();
}

void TLadderDesign::EditDisplayName()
{
    const int row = currentRow(UsedList);
    if (row < 0 || EditMode == 2)
        return;
    const TLadderDesignField f = Lists.Used[row];
    const std::optional<QString> answer = ui::dialogs().inputText(
        QStringLiteral("Edit Display Name"), QStringLiteral("Enter new name for field") + QLatin1Char(' ') + f.name,
        f.caption);
    if (answer && Lists.SetCaption(row, *answer))
        usedSelected();
}

void TLadderDesign::EditDecimalPlaces()
{
    const int row = currentRow(UsedList);
    if (row < 0 || EditMode == 2)
        return;
    const TLadderDesignField f = Lists.Used[row];
    const std::optional<QString> answer = ui::dialogs().inputText(
        QStringLiteral("Edit Decimal Point Places"),
        QStringLiteral("Enter new value for field") + QLatin1Char(' ') + f.name, f.decPts);
    if (answer && Lists.SetDecPts(row, *answer))
        usedSelected();
}

void TLadderDesign::openComps(int selectCompId)
{
    RunCommand(QStringLiteral("reading the competitions"), [&] {
        FIBComps.close();
        FIBComps.setParam(QStringLiteral("ladder"), LadderID);
        FIBComps.open();
    });
    int index = FIBComps.isOpen() && FIBComps.recordCount() > 0 ? 0 : -1;
    if (selectCompId > 0 && FIBComps.isOpen() && FIBComps.locate(QStringLiteral("COMP_ID"), selectCompId))
        index = FIBComps.recNo() - 1;
    CompsBox->setCurrentIndex(index);
}

void TLadderDesign::openSports()
{
    RunCommand(QStringLiteral("reading the sports"), [&] {
        const QString filter = sportFilterCondition();
        FIBActiveSports.close();
        FIBActiveSports.setSelectSql(LadderActiveSportsSelect(lang_, filter));
        FIBActiveSports.setParam(QStringLiteral("LadderID"), LadderID);
        FIBActiveSports.open();
        FIBInactiveSports.close();
        FIBInactiveSports.setSelectSql(LadderInactiveSportsSelect(lang_, filter));
        FIBInactiveSports.setParam(QStringLiteral("LadderID"), LadderID);
        FIBInactiveSports.open();
    });
}

void TLadderDesign::SportAddClick()
{
    if (EditMode == 2 || !FIBInactiveSports.isOpen())
        return;
    QList<int> sports;
    for (const QModelIndex &i : InactiveSportsGrid->selectionModel()->selectedRows())
        sports << FIBInactiveSports.value(i.row(), FIBInactiveSports.fieldIndex(QStringLiteral("ID"))).toInt();
    RunCommand(QStringLiteral("updating template sports"), [&] {
        for (int sport : sports)
            AddLadderSport(conn_, LadderID, sport);
    });
    openSports();
}

void TLadderDesign::SportRemoveClick()
{
    if (EditMode == 2 || !FIBActiveSports.isOpen())
        return;
    QList<int> sports;
    for (const QModelIndex &i : ActiveSportsGrid->selectionModel()->selectedRows())
        sports << FIBActiveSports.value(i.row(), FIBActiveSports.fieldIndex(QStringLiteral("SPORTID"))).toInt();
    RunCommand(QStringLiteral("updating template sports"), [&] {
        for (int sport : sports)
            RemoveLadderSport(conn_, LadderID, sport);
    });
    openSports();
}

void TLadderDesign::QuickAssignClick()
{
    TPickListRequest request;
    request.Sql = LadderAssignableCompsSql();
    request.SortColumn = QStringLiteral("2");
    request.ColumnCaptions = {QStringLiteral("Comp ID"), QStringLiteral("Competition Name"), QStringLiteral("Fixtured"),
                              QStringLiteral("Last Round Played"), QStringLiteral("Current Ladder Template")};
    request.Caption = QStringLiteral("Please Select a Competition");
    const TPickListResult picked = PickCompetition(request);
    const int compId = picked.Ok ? picked.Result.toInt() : 0;
    if (compId <= 0)
        return;
    if (RunCommand(QStringLiteral("updating competition data"), [&] { AssignLadderTemplate(conn_, LadderID, compId); }))
        openComps(compId);
}

void TLadderDesign::PreviewClick()
{
    bool close = false;
    if (isModified()) {
        const ui::Button answer = ui::dialogs().askYesNoCancel(
            QStringLiteral("Do you wish to save changes before viewing ladder?") + QLatin1Char('\n') +
            QStringLiteral("Please be aware that the ladder may need to be rebuilt before reflecting your changes."));
        if (answer == ui::Button::Cancel)
            return;
        if (answer == ui::Button::Yes) {
            if (!save())
                return;
            close = true;
        }
    }
    const int row = CompsBox->currentIndex();
    if (row < 0 || !FIBComps.isOpen() || row >= FIBComps.recordCount()) {
        ui::dialogs().message(QStringLiteral("You have not selected a competition to apply this template to."),
                              ui::Icon::Error);
    } else {
        const int compId = FIBComps.value(row, FIBComps.fieldIndex(QStringLiteral("COMP_ID"))).toInt();
        TViewNewLadders view(conn_, StatsModule(), this);
        view.CompID = compId;
        view.exec();
    }
    if (close)
        accept();
}

bool TLadderDesign::save()
{
    if (EditMode == 2 || !FIBTemplate.isOpen() || FIBTemplate.isEmpty())
        return false;
    const QString problem = Fields->submit();
    if (!problem.isEmpty()) {
        ShowErrorMessage(problem);
        return false;
    }
    TLadderTemplateText text;
    text.name = FIBTemplate.value(QStringLiteral("DESCRIPTION_") + lang_).toString();
    text.abbreviation = FIBTemplate.value(QStringLiteral("ABBREVIATION")).toString();
    if (!RunCommand(QStringLiteral("updating template data"),
                 [&] { SaveLadderDesign(conn_, LadderID, text, Lists, lang_); }))
        return false;
    Lists.Modified = false;
    return true;
}

bool TLadderDesign::OKClick()
{
    if (!save())
        return false;
    accept();
    return true;
}

void TLadderDesign::reject()
{
    if (isModified()) {
        const ui::Button answer =
            ui::dialogs().askYesNoCancel(QStringLiteral("Do you wish to abandon the changes you have made before leaving?"));
        if (answer == ui::Button::Cancel)
            return;
    }
    if (FIBTemplate.isOpen())
        FIBTemplate.close();
    ui::Form::reject();
}

// ---------------------------------------------------------------- Ladder Templates

TLadderTemplates::TLadderTemplates(db::Connection &conn, QWidget *parent)
    : ui::Form(parent),
      FIBSports(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBTemplates(conn, db::TransactionOptions::readOnlyCommitted()),
      conn_(conn),
      lang_(InterfaceLanguageCode())
{
    setObjectName(QStringLiteral("LadderTemplates"));
    setWindowTitle(QStringLiteral("Ladder Templates"));
    FIBSports.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBTemplates.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBSports"), FIBSports);
    registerDataSet(QStringLiteral("FIBTemplates"), FIBTemplates);

    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    SportBox = new QComboBox(this);
    SportBox->setModel(new ui::DataSetModel(FIBSports, {{"ID", "ID", ui::FieldKind::Number},
                                                        {"SPORTNAME", "Sport", ui::FieldKind::Text}},
                                            this));
    SportBox->setModelColumn(1);
    bar->addWidget(new QLabel(QStringLiteral("Sport Filter"), this));
    bar->addWidget(SportBox, 1);
    top->addLayout(bar);

    Grid = makeGrid(this);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setModel(new ui::DataSetModel(FIBTemplates, {{"LADDER_ID", "Template ID", ui::FieldKind::Number},
                                                       {"LADDERTYPE", "Description", ui::FieldKind::Text},
                                                       {"SPORTS", "Sports", ui::FieldKind::Text}},
                                        this));
    Grid->setColumnWidth(1, 280);  // a template name of 50 characters on one line
    top->addWidget(Grid);
    CountLabel = new QLabel(this);
    top->addWidget(CountLabel);

    auto *buttons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnEdit = new QPushButton(QStringLiteral("Edit"), this);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(help);
    top->addLayout(buttons);
    btnEdit->setDefault(true);  // Enter edits
    resize(640, 440);

    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    ExportAction = new QAction(QStringLiteral("Export to Configuration File"), Grid);
    Grid->addAction(ExportAction);

    // The sports of each template, read as the list is read.
    FIBTemplates.setCalculatedFields(
        {QStringLiteral("Sports")},
        [this](db::CalcRow &row) {
            QString names;
            RunCommand(QStringLiteral("reading the template sports"), [&] {
                names = db::readOnly(conn_, [&](db::Transaction &tr) {
                    return LadderTemplateSports(tr, row.value(QStringLiteral("LADDER_ID")).toInt(), lang_,
                                                CheckedClientSportFilter(Globals().ClientSportFilter));
                });
            });
            row.setValue(QStringLiteral("Sports"), names.left(400));
        },
        db::FieldType::VarChar, 400);

    connect(SportBox, &QComboBox::activated, this, [this] { OpenTemplates(SelectedLadderID()); });
    connect(Grid, &QTableView::doubleClicked, this, [this] { EditClick(); });
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid() && FIBTemplates.isOpen())
            FIBTemplates.setRecNo(current.row() + 1);
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(ExportAction, &QAction::triggered, this, [this] { ExportClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &ui::Form::helpRequested);
}

TLadderTemplates::~TLadderTemplates() = default;

void TLadderTemplates::showEvent(QShowEvent *event)
{
    FormShow();
    ui::Form::showEvent(event);
}

void TLadderTemplates::FormShow()
{
    if (shown_)
        return;
    shown_ = true;
    RunCommand(QStringLiteral("reading the sports"), [&] {
        FIBSports.setSelectSql(
            LadderSportFilterSql(lang_, CheckedClientSportFilter(Globals().ClientSportFilter)));
        FIBSports.open();
    });
    int index = 0;
    if (FIBSports.isOpen() && FIBSports.locate(QStringLiteral("ID"), Globals().DefaultSport))
        index = FIBSports.recNo() - 1;
    SportBox->setCurrentIndex(FIBSports.isOpen() && FIBSports.recordCount() > 0 ? index : -1);
    OpenTemplates(LadderID);
}

int TLadderTemplates::sportFilter() const
{
    const int row = SportBox->currentIndex();
    if (row < 0 || !FIBSports.isOpen() || row >= FIBSports.recordCount())
        return -1;
    return FIBSports.value(row, FIBSports.fieldIndex(QStringLiteral("ID"))).toInt();
}

void TLadderTemplates::SetSportFilter(int sportId)
{
    if (FIBSports.isOpen() && FIBSports.locate(QStringLiteral("ID"), sportId))
        SportBox->setCurrentIndex(FIBSports.recNo() - 1);
    OpenTemplates(SelectedLadderID());
}

void TLadderTemplates::OpenTemplates(int selectLadderId)
{
    const int sport = sportFilter();
    RunCommand(QStringLiteral("reading the ladder templates"), [&] {
        FIBTemplates.close();
        FIBTemplates.clearParams();
        FIBTemplates.setSelectSql(LadderTemplateListSql(lang_, sport != -1));
        if (sport != -1)
            FIBTemplates.setParam(QStringLiteral("SportID"), sport);
        FIBTemplates.open();
    });
    const int count = FIBTemplates.isOpen() ? FIBTemplates.recordCount() : 0;
    CountLabel->setText(QString::number(count) + QLatin1Char(' ') + ApplyTerminology(QStringLiteral("templates")));
    btnEdit->setEnabled(count > 0);
    btnDelete->setEnabled(count > 0);
    ExportAction->setEnabled(count > 0);
    if (count > 0) {
        if (selectLadderId > 0)
            select(selectLadderId);
        if (!Grid->selectionModel()->hasSelection())
            Grid->selectRow(FIBTemplates.recNo() - 1);
    }
}

void TLadderTemplates::select(int ladderId)
{
    if (FIBTemplates.isOpen() && FIBTemplates.locate(QStringLiteral("LADDER_ID"), ladderId))
        Grid->selectRow(FIBTemplates.recNo() - 1);
}

int TLadderTemplates::SelectedLadderID() const
{
    return FIBTemplates.isOpen() && !FIBTemplates.isEmpty() ? FIBTemplates.value(QStringLiteral("LADDER_ID")).toInt()
                                                            : 0;
}

QString TLadderTemplates::countText() const
{
    return CountLabel->text();
}

void TLadderTemplates::openDesigner(int ladderId, int editMode)
{
    if (DesignerWindow) {
        DesignerWindow(ladderId, editMode);
        return;
    }
    TLadderDesign designer(conn_, this);
    designer.LadderID = ladderId;
    designer.EditMode = editMode;
    designer.exec();
}

void TLadderTemplates::AddClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    int id = 0;
    if (!RunCommand(QStringLiteral("updating template information"), [&] {
            id = NewLadderTemplate(conn_, SelectedLadderID(), Globals().DefaultSport, lang_);
        }))
        return;
    openDesigner(id, 0);
    OpenTemplates(id);
}

void TLadderTemplates::EditClick()
{
    if (!FIBTemplates.isOpen() || FIBTemplates.isEmpty() || !AllowedWrite(NoArea, wkEdit))
        return;
    const int id = SelectedLadderID();
    const bool locked = FIBTemplates.value(QStringLiteral("LOCKED")).toString() == QLatin1String("T");
    openDesigner(id, locked ? 2 : 1);
    OpenTemplates(id);
}

void TLadderTemplates::DeleteClick()
{
    if (!FIBTemplates.isOpen() || FIBTemplates.isEmpty() || !AllowedWrite(NoArea, wkDelete))
        return;
    const int id = SelectedLadderID();
    const QString name = FIBTemplates.value(QStringLiteral("LADDERTYPE")).toString();
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure that you wish to delete the ladder template %1?").arg(name)))
        return;
    if (FIBTemplates.value(QStringLiteral("LOCKED")).toString() == QLatin1String("T"))
        ui::dialogs().message(QStringLiteral("This is a standard template and cannot be deleted"));
    else
        RunCommand(QStringLiteral("deleting template"), [&] {
            if (!DeleteLadderTemplate(conn_, id))
                ui::dialogs().message(QStringLiteral("This is a standard template and cannot be deleted"));
        });
    OpenTemplates();
}

void TLadderTemplates::ExportClick()
{
    if (!FIBTemplates.isOpen() || FIBTemplates.isEmpty())
        return;
    if (!AllowedWrite(raExport, wkNone))
        return;
    const QString proposed = QDir(Globals().ReportDir)
                                 .filePath(ProposedLadderDefinitionFileName(
                                     FIBTemplates.value(QStringLiteral("LADDERTYPE")).toString()));
    QString file = ui::dialogs().saveFileName(QStringLiteral("Export to Configuration File"), proposed,
                                              QStringLiteral("Ladder Configuration files|*.cfg"));
    if (file.isEmpty())
        return;
    if (!file.endsWith(QStringLiteral(".cfg"), Qt::CaseInsensitive))
        file += QStringLiteral(".cfg");
    bool written = false;
    RunCommand(QStringLiteral("exporting ladder definition"),
            [&] { written = reports::ExportLadderDefinition(conn_, SelectedLadderID(), file); });
    if (written)
        ui::dialogs().message(QStringLiteral("Ladder definition has been saved to the file %1").arg(file));
}

void TLadderTemplates::done(int result)
{
    LadderID = SelectedLadderID();
    ui::Form::done(result);
}

int OpenLadderTemplates(db::Connection &conn, QWidget *parent, int ladderId)
{
    TLadderTemplates form(conn, parent);
    form.LadderID = ladderId;
    form.exec();
    return form.LadderID;
}

} // namespace pennant
