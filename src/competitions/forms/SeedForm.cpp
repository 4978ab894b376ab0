/*
 * A dialog that edits one seeding system together with its seeds. The system row belongs to the
 * caller's data set, while the seeds are a data set of the form's own, opened on the same
 * transaction so that both can be committed or rolled back together. OpenFormWith must run after
 * construction to load the seeds. From then on, field changes in the system row reach
 * followBounds, which resets the limits of the grid's spin editors and the state of the buttons.
 * OK passes through validate and store, and closing without saving passes through reject, which
 * undoes both data sets.
 */
#include "competitions/forms/SeedForm.h"
#include "core/Rights.h"

#include "competitions/SeedingSystems.h"
#include "platform/sys/MessageText.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/SqlHelpers.h>
#include <shell/forms/DataSetSaving.h>
#include <core/UserRights.h>
#include <fixtures/CompetitionDialogs.h>
#include <fixtures/forms/Pickers.h>
#include <platform/db/DbError.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace pennant::competitions {

namespace {

// A spin editor for a grid column whose bounds follow the system's sizes.
class BoundedSpinDelegate : public QStyledItemDelegate
{
public:
    // The maximum is a function and not a number, so each new editor asks for the limit in force
    // at that moment.
    BoundedSpinDelegate(int minimum, std::function<int()> maximum, QObject *parent)
        : QStyledItemDelegate(parent), minimum_(minimum), maximum_(std::move(maximum))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *spin = new QSpinBox(parent);
        // The range never turns upside down: with a minimum of 1 and a function that returns 0,
        // the editor offers just 1.
        spin->setRange(minimum_, std::max(minimum_, maximum_()));
        return spin;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A NULL reads as 0, and the spin box then moves it into its range, so an empty seed
        // number starts at 1.
        static_cast<QSpinBox *>(editor)->setValue(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QSpinBox *>(editor)->value(), Qt::EditRole);
    }

private:
    int minimum_;
    std::function<int()> maximum_;
};

// Reads a whole number from a line edit, ignoring blanks around it. Text that is not a number, a
// null editor or another kind of widget gives 0.
int intText(const QWidget *editor)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(editor)) {
        bool ok = false;
        const int n = line->text().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

} // namespace

// The seeds are opened on the system's transaction; with one of their own, store() could not
// commit both as one action.
TSeedForm::TSeedForm(db::Connection &conn, db::DataSet &system, bool isNew, QWidget *parent)
    : RecordDialog(parent), conn_(conn), system_(system), isNew_(isNew), seeds_(system.transaction())
{
    setObjectName(QStringLiteral("SeedForm"));
    setWindowTitle(QStringLiteral("Seeding Systems"));
    seeds_.setName(QStringLiteral("SeedStructQuery"));
    seeds_.setSelectSql(SeedStructStatement());
    seeds_.setUpdateTable(QStringLiteral("SEEDSTRUCT"), {QStringLiteral("STRUCTID")});
    seeds_.setCachedUpdates(true);
    registerDataSet(QStringLiteral("SeedStructQuery"), seeds_);

    QVBoxLayout *root = buildRecord(system_,
                                    {{"NAME", "Seeding System"},
                                     {"NUMCOMPETITORS", "Number of Competitors", ui::FieldKind::Number},
                                     {"NUMSEEDS", "Number of Seeds", ui::FieldKind::Number}});
    btnHelp->hide();
    auto *tools = new QHBoxLayout;
    add_ = new QPushButton(QStringLiteral("Add"), this);
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    tools->addWidget(add_);
    tools->addWidget(delete_);
    tools->addStretch();
    root->addLayout(tools);
    grid_ = new QTableView(this);
    grid_->setModel(new ui::DataSetModel(seeds_, {{"SEEDNO", "Seed Number"}, {"DRAWPOS", "Draw Position"}}, grid_));
    // The delegates are parented to the grid because the view does not take ownership of them.
    // Seed numbers start at 1, while a draw position may be 0, the value a new row is given.
    grid_->setItemDelegateForColumn(0, new BoundedSpinDelegate(1, [this] { return seedBound_; }, grid_));
    grid_->setItemDelegateForColumn(1, new BoundedSpinDelegate(0, [this] { return positionBound_; }, grid_));
    root->addWidget(grid_);
    count_ = new QLabel(this);
    buttonRow()->insertWidget(0, count_);
    connect(add_, &QPushButton::clicked, this, &TSeedForm::btnAddClick);
    connect(delete_, &QPushButton::clicked, this, &TSeedForm::btnDeleteClick);
    // Keeps limits and buttons in step while NUMSEEDS or NUMCOMPETITORS is edited; other kinds of
    // change are ignored.
    follower_ = system_.subscribe([this](const db::DataSetChange &c) {
        if (c.kind == db::DataSetChange::FieldChanged)
            followBounds();
    });
}

TSeedForm::~TSeedForm()
{
    // The subscription's callback uses this form, and the data set belongs to the caller, so it is
    // ended before the members go.
    follower_.reset();
}

void TSeedForm::OpenFormWith(int id)
{
    id_ = id;
    // A new system row is already in an inserting state and must stay so; only a row at rest is
    // put into edit.
    if (system_.state() == db::DataSetState::Browse)
        system_.edit();
    seeds_.setParam(QStringLiteral("ID"), id);
    OpenDataSet(seeds_);
    followBounds();
    afterOpen();
}

// Takes the limits from the system row. With 8 seeds and 32 competitors, seed numbers run from 1
// to 8 and positions from 0 to 32; NULL or negative sizes fall back to 1 and 0.
void TSeedForm::followBounds()
{
    seedBound_ = std::max(1, system_.value(QStringLiteral("NUMSEEDS")).toInt());
    positionBound_ = std::max(0, system_.value(QStringLiteral("NUMCOMPETITORS")).toInt());
    if (add_)
        afterOpen();
}

int TSeedForm::currentNumSeeds() const
{
    return system_.value(QStringLiteral("NUMSEEDS")).toInt();
}

QString TSeedForm::countText() const
{
    return count_->text();
}

void TSeedForm::afterOpen()
{
    const int rows = seeds_.isOpen() ? seeds_.recordCount() : 0;
    delete_->setEnabled(rows > 0);
    // Add is offered while there are fewer rows than NUMSEEDS: with 4 seeds it is enabled at 3
    // rows and disabled at 4.
    add_->setEnabled(rows < currentNumSeeds());
    count_->setText(sys::countOf(rows, QStringLiteral("seeds")));
}

QList<int> TSeedForm::FreeSeedNumbers() const
{
    QList<int> held;
    const int field = seeds_.fieldIndex(QStringLiteral("SEEDNO"));
    for (int r = 0; r < seeds_.recordCount(); ++r)
        held << seeds_.value(r, field).toInt();
    // The namespace must be written out, since the member of the same name hides the free
    // function.
    return competitions::FreeSeedNumbers(held);
}

int TSeedForm::PickSeedNumber()
{
    const QList<int> free = FreeSeedNumbers();
    if (free.isEmpty())
        return 0;
    TPickNumberRequest request;
    request.Numbers = free;
    request.Caption = QStringLiteral("Select Seed Number");
    request.Prompt = QStringLiteral("Please select the seed number.");
    const TPickNumberResult picked = PickNumber(request);
    // Three outcomes share one int: a picked number, -1 for a cancelled choice, and the 0 returned
    // above when no number is free. A 0 does not stop btnAddClick, which tests for -1.
    return picked.Ok ? picked.Tag : -1;
}

void TSeedForm::btnAddClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    // Typed values go into the system row first, so that the count compared below is the one on
    // screen.
    fields()->submit();
    const int rows = seeds_.recordCount();
    if (rows >= currentNumSeeds()) {
        if (!ui::dialogs().confirm(QStringLiteral("You already have the required number of seeds. The number of seeds "
                                                  "will need to be updated if you choose to add another seed. Continue?"),
                                   ui::Icon::Warning))
            return;
        if (system_.state() == db::DataSetState::Browse)
            system_.edit();
        // Set to the count after the addition: 4 rows give 5.
        system_.setValue(QStringLiteral("NUMSEEDS"), rows + 1);
    }
    // The key is read in a short read-only transaction of its own, apart from the one the form's
    // edits live in.
    const int key = db::readOnly(conn_, [](db::Transaction &tr) { return NextSeedStructId(tr); });
    const int seed = PickSeedNumber();
    if (seed == -1)
        return;
    seeds_.append();
    seeds_.setValue(QStringLiteral("STRUCTID"), key);
    seeds_.setValue(QStringLiteral("ID"), id_);
    seeds_.setValue(QStringLiteral("DRAWPOS"), 0);
    seeds_.setValue(QStringLiteral("SEEDNO"), seed);
    seeds_.post();
    if (!SaveDataSet(seeds_, QStringLiteral("updating seed information"), true))
        return;  // shown; the new row stays to be saved again
    RefreshDataSet(seeds_, true);
    // The refresh reloads the rows, so the new one is found again by its key.
    seeds_.locate(QStringLiteral("STRUCTID"), key);
    afterOpen();
}

void TSeedForm::btnDeleteClick()
{
    if (seeds_.isEmpty())
        return;
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to delete this seed information?")))
        return;
    seeds_.remove();
    if (!SaveDataSet(seeds_, QStringLiteral("deleting seed information"), true))
        return;  // shown
    RefreshDataSet(seeds_, true);
    afterOpen();
}

// Compares the rows with the number as typed in the editor. With 3 rows and "4" typed, the user is
// offered 3; a refusal leaves the 4. The result is empty either way, so the difference alone
// reports no problem.
QString TSeedForm::validate()
{
    const int rows = seeds_.recordCount();
    if (rows != intText(fields()->editor(QStringLiteral("NUMSEEDS"))) &&
        ui::dialogs().confirm(QStringLiteral("The number of seeds specified does not match the number entered. Would you "
                                             "like to update the number of seeds to %1?")
                                  .arg(rows),
                              ui::Icon::Warning)) {
        if (system_.state() == db::DataSetState::Browse)
            system_.edit();
        system_.setValue(QStringLiteral("NUMSEEDS"), rows);
    }
    return {};
}

void TSeedForm::store()
{
    // Hand-built: the window's own transaction, which its data sets share.
    // A failure keeps the window open with both.
    db::TransactionGuard action(system_.transaction());
    // The seeds go first, and if they fail the system is not attempted. The error has been shown
    // by then, so Shown carries no text.
    if (!SaveDataSet(seeds_, QStringLiteral("updating seeding information"), true) ||
        !SaveDataSet(system_, QStringLiteral("updating seeding system information"), true))
        throw Shown{};
    if (!RunCommand(QStringLiteral("updating seeding system information"), [&] {
            try {
                action.commit();
            } catch (const db::DbError &) {
                // Rolled back here and then thrown on, so that RunCommand still learns of the
                // failure and can report it.
                if (system_.transaction().isActive())
                    system_.transaction().rollback();
                throw;
            }
        }))
        throw Shown{};
    // Set only after the commit, so that a later reject() leaves the stored data alone.
    done_ = true;
}

// What failed was rolled back and shown where it failed.
void TSeedForm::rollBackSave(bool) {}

void TSeedForm::saveFailed()
{
    // Puts the system row back into edit after a failed save, so that the user can correct it and
    // try again.
    if (system_.state() == db::DataSetState::Browse && !system_.isEmpty())
        system_.edit();
}

void TSeedForm::btnCancelClick()
{
    reject();
}

void TSeedForm::reject()
{
    // The flag makes the undoing happen once, and not at all after a successful save.
    if (!done_) {
        done_ = true;
        // The editors are reverted before the rows are cancelled, so that typed text is not left
        // to reach the record.
        fields()->revert();
        if (seeds_.isOpen() && seeds_.state() != db::DataSetState::Browse)
            seeds_.cancel();
        if (seeds_.isOpen())
            seeds_.cancelUpdates();
        if (seeds_.transaction().isActive())
            seeds_.transaction().rollback();
        if (system_.state() != db::DataSetState::Browse)
            system_.cancel();
        system_.cancelUpdates();
        // Both data sets share one transaction, so it may already have ended above; the check
        // avoids a second rollback.
        if (system_.transaction().isActive())
            system_.transaction().rollback();
        // The seed rows stored for a system that was never saved go with it, so
        // that the next system given this id starts without them.
        if (isNew_)
            DiscardSeedRows(conn_, id_);
    }
    RecordDialog::reject();
}

} // namespace pennant::competitions
