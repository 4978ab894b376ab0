/*
 * Keeps a table view and its data set on the same row, whichever of the two moves, and supplies
 * the parts the list windows are built from. View rows count from 0 and recNo() from 1, so the two
 * are converted at each crossing. ReloadAdminList works through RunCommand, which turns a refusal
 * or a database failure into an error box. The logo functions check the user's right first, then
 * ask, and write the picture slot last; a failed store leaves as db::DbError for the caller's own
 * RunCommand to show.
 */
#include "organisation/forms/AdminGrid.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/UserRights.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::organisation {

TAdminGrid::TAdminGrid(db::DataSet &dataSet, QList<ui::FieldDef> columns, QWidget *parent)
    : QTableView(parent), dataSet_(dataSet), model_(new ui::DataSetModel(dataSet, std::move(columns), this))
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // A row picked in the view moves the data set only in Browse, so a pending edit or insert is
    // not left by a click. View row 4 becomes record 5. The comparison with recNo() keeps a
    // selection that came from the data set from moving it again.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid() && model_->dataSetAlive() && dataSet_.state() == db::DataSetState::Browse
            && dataSet_.recNo() != current.row() + 1)
            dataSet_.setRecNo(current.row() + 1);
    });
    connect(model_, &ui::DataSetModel::currentRowChanged, this, [this] { selectCurrentRow(); });
    // A model reset clears the view's current index, so it is set again from the data set.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { selectCurrentRow(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid() || !model_->dataSetAlive())
            return;
        // The data set is moved before the signal goes out, so a slot of rowActivated can read the
        // record from it.
        if (dataSet_.recNo() != index.row() + 1)
            dataSet_.setRecNo(index.row() + 1);
        emit rowActivated();
    });
    selectCurrentRow();
}

void TAdminGrid::selectCurrentRow()
{
    if (!model_->dataSetAlive() || !dataSet_.isOpen())
        return;
    // Record 1 is view row 0. A recNo() of 0 gives -1 and leaves the selection as it is, as does a
    // row the model does not hold.
    const int row = dataSet_.recNo() - 1;
    if (row < 0 || row >= model_->rowCount())
        return;
    // Stopping when the row is already right ends the round trip between view and data set.
    // Otherwise the column stays where the user had it; with no current index it is -1, which qMax
    // turns into 0.
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    selectionModel()->setCurrentIndex(model_->index(row, qMax(0, current.column())),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QPushButton *AddButton(QWidget *owner, QBoxLayout *row, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

bool HasPendingEdits(const db::DataSet &dataSet)
{
    return dataSet.isOpen()
        && (dataSet.state() == db::DataSetState::Edit || dataSet.state() == db::DataSetState::Insert);
}

TAdminButtonBar LayOutAdminList(QWidget *owner, QWidget *body,
                                std::initializer_list<std::pair<const char *, const char *>> own)
{
    TAdminButtonBar bar;
    auto *row = new QHBoxLayout;
    for (const auto &[name, text] : own)
        bar.own.append(AddButton(owner, row, name, text));
    row->addStretch(1);
    bar.count = new QLabel(owner);
    bar.count->setObjectName(QStringLiteral("lblCount"));
    row->addWidget(bar.count);
    bar.help = AddButton(owner, row, "btnHelp", "&Help");
    bar.close = AddButton(owner, row, "btnClose", "&Close");
    auto *root = new QVBoxLayout(owner);
    root->addWidget(body, 1);
    root->addLayout(row);
    return bar;
}

void ReloadAdminList(TAdminGrid *grid, const QString &keyField, const QVariant &key, const QString &reading,
                     QLabel *count, const QString &noun)
{
    db::DataSet &dataSet = grid->dataSet();
    // A failed reload has been shown by the time RunCommand returns and the code goes on, so a
    // data set left closed is counted as 0 rows.
    RunCommand(reading, [&] { ReloadAndSelect(dataSet, keyField, key); });
    grid->selectCurrentRow();
    if (count)
        count->setText(CountText(dataSet.isOpen() ? dataSet.recordCount() : 0, noun));
}

QString CountText(int count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun;
}

void ReloadAndSelect(db::DataSet &dataSet, const QString &keyField, const QVariant &key)
{
    if (dataSet.isOpen())
        dataSet.close();
    // Closing, committing and opening must keep this order: the reopened query then runs in a new
    // transaction instead of the old one.
    if (dataSet.transaction().isActive())
        dataSet.transaction().commit();
    dataSet.open();
    // A null key leaves the row that open() gives. The result of locate() is not looked at, so a
    // key that has gone is no error.
    if (!key.isNull())
        dataSet.locate(keyField, key);
}

// Other exception types pass through to the caller. The text in where is used for database
// failures; a refusal is shown with its message alone.
bool RunCommand(const QString &where, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const EPYCException &e) {
        ShowErrorMessage(e.message());
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), where);
    }
    return false;
}

bool ShowStoredLogo(db::Connection &connection, const TPictureSlot &slot, QLabel *label)
{
    const QImage picture = LoadPictureFromBlob(connection, slot);
    if (picture.isNull()) {
        label->clear();
        label->setText(QStringLiteral("No Logo"));
        return false;
    }
    // The picture is fitted to the size the label has at this moment, so the label needs its size
    // before the call.
    const QRect box = FitImageInBox(picture.size(), QRect(QPoint(0, 0), label->size()), QStringLiteral("Top"));
    label->setPixmap(QPixmap::fromImage(picture.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

bool LoadLogoFromFile(db::Connection &connection, const TPictureSlot &slot,
                      const std::function<bool(const QString &file, QString *accepted)> &preview)
{
    CheckEditRight();
    const QString file =
        ui::dialogs().openFileName(QStringLiteral("Load Logo"), Globals().ImportFolder, QStringLiteral("Jpeg Files(*.jpg)"));
    if (file.isEmpty())
        return false;
    // Decoding the file is the test for corruption. The message is shown here and false returned,
    // so to the caller it looks like a cancelled choice.
    if (QImage(file).isNull()) {
        ShowErrorMessage(
            QStringLiteral("Image file is corrupted. Please try loading in a graphics editor and re-saving as jpg"));
        return false;
    }
    // Starts as the chosen file, so a preview that leaves it alone, or empties it, still has the
    // chosen file stored. Without a preview function the step is skipped.
    QString accepted = file;
    if (preview && !preview(file, &accepted))
        return false;
    if (!SavePictureToBlob(connection, slot, QImage(accepted.isEmpty() ? file : accepted)))
        throw db::DbError(QStringLiteral("The logo could not be stored."));
    return true;
}

bool ClearStoredLogo(db::Connection &connection, const TPictureSlot &slot)
{
    CheckDeleteRight();
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to delete this logo?")))
        return false;
    // A null image is what empties the slot.
    if (!SavePictureToBlob(connection, slot, QImage()))
        throw db::DbError(QStringLiteral("The logo could not be cleared."));
    return true;
}

void CameraLogoNotAvailable()
{
    CheckEditRight();
    ui::dialogs().message(QStringLiteral("The camera is not available yet."));
}

} // namespace pennant::organisation
