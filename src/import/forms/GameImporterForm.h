#pragma once
// "Match Import Administration": the user collects game files (each listed
// once), sees for each its earlier imports and the match it belongs to,
// previews a file, opens its match, and imports every listed file in one run
// of the game importer (GameImporter.h), whose log is offered at the end.
#include <platform/db/Connection.h>
#include <platform/ui/Form.h>

#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace pennant {
class TStatsModule;
}

namespace pennant::gameimport {

class TGameImporterForm : public ui::Form
{
    Q_OBJECT
public:
    TGameImporterForm(db::Connection &connection, TStatsModule &stats, QWidget *parent = nullptr);
    ~TGameImporterForm() override;

    // The file grid's columns.
    enum Column { FileColumn = 0, HistoryColumn = 1, MatchColumn = 2, MatchIdColumn = 3 };

    void FormShow();
    void btnAddClick();
    void btnDeleteClick();
    void btnImportClick();
    void btnPreviewClick();
    void btnLoadClick();
    void btnHelpClick();
    void btnCancelClick();
    // Appends the files not listed yet, then refreshes the grid.
    void AddFiles(const QStringList &files);
    void RefreshFileGrid();
    void UpdateImportButtons();

    const QStringList &files() const { return files_; }
    int importableCount() const { return importable_; }
    QString lastLogFile() const { return logFile_; }
    QTableWidget *fileGrid() const { return FileGrid; }
    QPushButton *importButton() const { return btnImport; }
    QPushButton *deleteButton() const { return btnDelete; }
    QPushButton *previewButton() const { return btnPreview; }
    QPushButton *loadButton() const { return btnLoad; }
    QLabel *countLabel() const { return lblFileCount; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<int> selectedRows() const;

    db::Connection &conn_;
    TStatsModule &stats_;
    QStringList files_;
    int importable_ = 0;
    QString logFile_;
    bool shown_ = false;
    QTableWidget *FileGrid = nullptr;
    QLabel *lblFileCount = nullptr;
    QPushButton *btnAdd = nullptr, *btnImport = nullptr, *btnDelete = nullptr, *btnPreview = nullptr,
                *btnLoad = nullptr, *btnClose = nullptr, *btnHelp = nullptr;
};

} // namespace pennant::gameimport
