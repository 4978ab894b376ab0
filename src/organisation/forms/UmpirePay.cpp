/*
 * Shows pay rates for one sport as an editable grid of official types by grades and writes them
 * back as a whole. LoadGrid reads the table and remembers both the ids behind the columns and rows
 * and the texts as first shown; SaveGrid reads the cells back by the same positions. The ids, the
 * model and the remembered texts therefore have to be replaced together. The two buttons that open
 * the type and grade lists save first and load again afterwards, because those lists decide the
 * grid's shape.
 */
#include "organisation/forms/UmpirePay.h"

#include "organisation/forms/OrganisationOuterWindows.h"
#include "organisation/MatchOfficials.h"
#include "organisation/forms/CodesForms.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Rights.h"
#include "members/MemberServices.h"

#include <platform/db/DbError.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/ListEditForm.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// Rates are shown with the currency's two decimals, right-aligned, and typed
// as numbers.
constexpr int kCurrencyDecimals = 2;

// Cell editor for decimal numbers. The validator uses standard notation, as Qt's default would
// also take input such as 1e3, and it is a child of the line edit, so it is destroyed with it.
class RateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("edtRate"));
        edit->setAlignment(Qt::AlignRight);
        auto *numbers = new QDoubleValidator(edit);
        numbers->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(numbers);
        return edit;
    }
};

QString rateText(const QVariant &rate)
{
    return rate.isNull() ? QString() : QString::number(rate.toDouble(), 'f', kCurrencyDecimals);
}

} // namespace

TUmpirePay::TUmpirePay(db::Connection &connection, QWidget *parent) : Form(parent), connection_(connection)
{
    setObjectName(QStringLiteral("UmpirePay"));
    setWindowTitle(QStringLiteral("Match Official Pay"));
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sport"), this));
    cbSport = new QComboBox(this);
    cbSport->setObjectName(QStringLiteral("cbSport"));
    cbSport->setMinimumWidth(220);
    top->addWidget(cbSport);
    top->addStretch(1);
    root->addLayout(top);
    model_ = new QStandardItemModel(this);
    PayGrid = new QTableView(this);
    PayGrid->setObjectName(QStringLiteral("PayGrid"));
    PayGrid->setModel(model_);
    PayGrid->setItemDelegate(new RateDelegate(PayGrid));
    // A single click or a key press is enough to start typing in a cell.
    PayGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    root->addWidget(PayGrid, 1);
    auto *buttons = new QHBoxLayout;
    btnOfficialTypes = ui::AddButton(this, buttons, "btnOfficialTypes", QStringLiteral("Add/Edit Official Types"));
    btnGrades = ui::AddButton(this, buttons, "btnGrades", QStringLiteral("Add/Edit Grades"));
    buttons->addStretch(1);
    btnOK = ui::AddButton(this, buttons, "btnOK", QStringLiteral("OK"));
    btnCancel = ui::AddButton(this, buttons, "btnCancel", QStringLiteral("Cancel"));
    root->addLayout(buttons);
    resize(760, 480);

    for (const auto &[id, name] : PayTableSports(connection_, Globals().InterfaceLanguage))
        cbSport->addItem(name, id);
    // findData gives -1 when the default sport is not in the list; the first sport is then taken.
    const int current = cbSport->findData(Globals().DefaultSport);
    cbSport->setCurrentIndex(current >= 0 ? current : 0);
    // Loaded before the box's signal is connected, so filling the box and choosing the default
    // sport cause one read instead of several.
    LoadGrid();
    connect(cbSport, &QComboBox::currentIndexChanged, this, [this] { LoadGrid(); });
    connect(btnOK, &QPushButton::clicked, this, &TUmpirePay::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TUmpirePay::reject);
    connect(btnOfficialTypes, &QPushButton::clicked, this, &TUmpirePay::OfficialTypesClick);
    connect(btnGrades, &QPushButton::clicked, this, &TUmpirePay::GradesClick);
}

TUmpirePay::~TUmpirePay() = default;

// Replaces ids, headings and cells from one read, so that model row r and column c stand for
// gradeIds_[r] and typeIds_[c]. Text in the grid that was not saved is lost.
void TUmpirePay::LoadGrid()
{
    OfficialPayTable table;
    RunCommand(QStringLiteral("reading match official pay"), [&] {
        table = LoadOfficialPayTable(connection_, cbSport->currentData().toInt(), Globals().InterfaceLanguage);
    });
    typeIds_ = table.typeIds;
    gradeIds_ = table.gradeIds;
    // Clearing also drops the headings and the size, so both are set again before the cells go in.
    model_->clear();
    model_->setColumnCount(int(typeIds_.size()));
    model_->setRowCount(int(gradeIds_.size()));
    model_->setHorizontalHeaderLabels(table.typeNames);
    model_->setVerticalHeaderLabels(table.gradeNames);
    for (int r = 0; r < gradeIds_.size(); ++r)
        for (int c = 0; c < typeIds_.size(); ++c) {
            auto *cell = new QStandardItem(rateText(table.rates[r][c]));
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model_->setItem(r, c, cell);
        }
    // Taken from the model and not from the table, so that a later comparison sets formatted text
    // against formatted text.
    loadedCells_ = cells();
    PayGrid->resizeColumnsToContents();
    for (int c = 0; c < model_->columnCount(); ++c)
        PayGrid->setColumnWidth(c, PayGrid->columnWidth(c) + 20);
}

QVector<QVector<QString>> TUmpirePay::cells() const
{
    QVector<QVector<QString>> out(gradeIds_.size(), QVector<QString>(typeIds_.size()));
    for (int r = 0; r < gradeIds_.size(); ++r)
        for (int c = 0; c < typeIds_.size(); ++c)
            out[r][c] = model_->data(model_->index(r, c)).toString();
    return out;
}

bool TUmpirePay::SaveGrid()
{
    // A rate still being typed is written into its cell first.
    if (QWidget *focus = QApplication::focusWidget(); focus && PayGrid->isAncestorOf(focus))
        focus->clearFocus();
    // Read only after the cell editor has lost the focus, because the delegate commits its text at
    // that moment.
    const QVector<QVector<QString>> cells = this->cells();
    // Saving adds and changes rates: a level without those rights may look
    // at the table, and writes nothing; a changed rate is refused.
    if (!MayWrite(NoArea, wkAdd | wkEdit)) {
        // The comparison is by text: a cell loaded as 12.50 and retyped as 12.5 counts as changed.
        if (cells == loadedCells_)
            return true;
        return AllowedWrite(NoArea, wkAdd | wkEdit);
    }
    return RunAction(QStringLiteral("updating match official pay"), connection_,
                     [&](db::Transaction &tr) { SaveOfficialPayTable(tr, typeIds_, gradeIds_, cells); });
}

void TUmpirePay::OKClick()
{
    if (SaveGrid())
        accept();
}

void TUmpirePay::OfficialTypesClick()
{
    // The reload below would throw away typed rates, so they are saved first; if that fails or is
    // refused, the list of types is not opened.
    if (!SaveGrid())
        return;
    ShowCodesWindow(connection_, MatchOfficialTypeCodeType, false, false);
    LoadGrid();
}

void TUmpirePay::GradesClick()
{
    // Saved first for the same reason as before the list of types: the reload replaces the grid,
    // possibly with other rows.
    if (!SaveGrid())
        return;
    OuterWindows().showGrades();
    LoadGrid();
}

void OpenUmpirePayments(db::Connection &connection, QWidget *parent)
{
    // The result of exec is not needed, as OK has already saved by the time the window closes.
    TUmpirePay form(connection, parent);
    form.exec();
}

} // namespace pennant::organisation
