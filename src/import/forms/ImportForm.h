#pragma once
// The spreadsheet importer: loads a ".csv", ".xls" or ".xlsx" file into an
// editable grid, checks its columns against the field list of the import kind,
// lets the rows be corrected or deleted (a fixture's teams, venues, dates,
// times and match descriptions also through pickers), and starts the run of
// the kind: members, a fixture or postal codes. The window writes nothing
// itself; the runs do.

#include "import/SheetImport.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QAction;
class QModelIndex;

namespace pennant {

class TImportForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TImportForm(QWidget *parent = nullptr);

    // Stores the kind, loads its field list and shows the controls it needs.
    void SetImportKind(int kind);
    // Loads a file into the grid as the file button does once a file is chosen.
    bool LoadImportFile(const QString &path);
    // Starts the run of the kind (the Import button).
    void StartImport();
    // The ellipsis of a fixture cell (columns 4 to 8 and 10, counted from 1):
    // the picker of the column; a pick is written into the cell.
    void PickFixtureCell(const QModelIndex &index);
    // The columns whose cells have an ellipsis in this kind (from 0).
    static bool HasCellPicker(int kind, int column);

    int ImportKind() const { return importKind_; }
    QTableView *grid() const { return importGrid_; }
    QStandardItemModel *gridModel() const { return model_; }
    QPushButton *importButton() const { return importButton_; }
    QComboBox *clubCombo() const { return clubCombo_; }
    QComboBox *statusCombo() const { return statusCombo_; }
    QComboBox *seasonCombo() const { return seasonCombo_; }

    // Shows the kind's field list (a refused file's, or the import format)
    // in the information viewer, modally.
    std::function<void(const QString &caption, const QStringList &lines)> ShowFieldList;
    // After a member run that kept members: every open member list shows
    // them (RefreshOpenMemberLists).
    std::function<void()> MemberListsChanged;

private:
    void selectImportFile();
    void closeOrCancel();
    void showImportFormat();
    void deleteSelectedRows();
    void gridEditChanged();
    void updateRowCount();
    office::SheetRows gridRows() const;
    void importMembers();
    void importFixtures();
    void importPostalCodes();
    void clearGrid();
    void setGridRows(const office::SheetRows &rows);

    int importKind_ = 0;
    QList<ImportField> fields_;
    QString importFileName_;
    bool importing_ = false;
    bool importCancelled_ = false;

    QPushButton *selectFileButton_ = nullptr;
    QPushButton *importButton_ = nullptr;
    QPushButton *closeButton_ = nullptr;
    QPushButton *helpButton_ = nullptr;
    QTableView *importGrid_ = nullptr;
    QStandardItemModel *model_ = nullptr;
    QAction *deleteRowsAction_ = nullptr;
    QLabel *clubLabel_ = nullptr;
    QLabel *statusLabel_ = nullptr;
    QLabel *seasonLabel_ = nullptr;
    QComboBox *clubCombo_ = nullptr;
    QComboBox *statusCombo_ = nullptr;
    QComboBox *seasonCombo_ = nullptr;
    QCheckBox *updateClubCheck_ = nullptr;
    QCheckBox *memberActiveCheck_ = nullptr;
    QCheckBox *gridEditCheck_ = nullptr;
    QLabel *filePanel_ = nullptr;
    QLabel *rowCountPanel_ = nullptr;
    QLabel *progressPanel_ = nullptr;
};

} // namespace pennant
