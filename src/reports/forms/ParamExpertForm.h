#pragma once
// "Report Parameter Expert": the generic pick-list dialog. It runs a select
// given by the caller (read-only), shows its rows in a read-only grid with a
// filter box, lets the user pick one row or several and hands the chosen key
// and description back. The routines below create it, show it once and free
// it; callers that keep the dialog themselves use SetUpQuery.
//
//   QString description = "Select a club";
//   QVariant id = PickFromSQLList("select Club_ID, Name from Clubs", "2", "Club ID\nClub", description);
//   if (id.toInt() > 0) ...            // cancelled: 0 ("CancelString" over text keys)
//
// The rules that hold without the window are in reports/PickList.h.

#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"
#include "reports/PickList.h"

#include <QVariant>
#include <QVariantList>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace pennant {

namespace ui {
class DataSetModel;
}
class PickGridModel;

class TParamExpertForm : public ui::Form {
    Q_OBJECT
public:
    explicit TParamExpertForm(QWidget *parent = nullptr);
    ~TParamExpertForm() override;

    // Runs SQL (one line) with its order clause (a second line) and shows the
    // rows; Captions one per line; Params by position. Throws the database's
    // error for a select it refuses, EPYCException for a bad sort text.
    void SetUpQuery(const QString &sql, const QString &sortColumn, const QString &captions,
                    const QVariantList &params, bool showCancel, bool multiSelect, bool descending, int defaultValue,
                    int requiredCount, const QString &instructions, bool showAdd);
    // The choice list: always sorted by SortColumn, single selection, Cancel
    // shown, the "Filter" pop-up when ShowFilter, the option box when
    // OptionText is given.
    void OpenChoiceList(const QString &sql, const QString &sortColumn, const QString &captions, const QString &caption,
                        const QString &optionText, bool showFilter, int defaultValue,
                        const QVariantList &params = {});

    // Every column of the focused row, in order (empty when none).
    QVariantList GetSelectedValues() const;
    // Column FieldNo (from 1) of every selected row, one per line.
    QString GetFieldValues(int fieldNo) const;
    // The rows as the pick routines read them.
    TPickRows PickRows() const;
    bool OptionChecked() const;

    db::DataSet &ParamQuery() { return *FIBParamQuery; }
    QTableView *Grid() const { return ParamGrid; }
    // The rows the grid shows (after the filter box), from 0.
    int ShownRowCount() const;
    // Selects the shown rows given (from 0) and focuses the first of them.
    void SelectRows(const QList<int> &rows);
    // The focused row in the data set's order (from 0), -1 when none.
    int FocusedRow() const;

    QLabel *InstructionsBox = nullptr;
    QLineEdit *FilterEdit = nullptr;
    QTableView *ParamGrid = nullptr;
    QLabel *RecordsLabel = nullptr, *SelectedLabel = nullptr, *RequiredLabel = nullptr;
    QCheckBox *OptionBox = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *SpeedButtonAdd = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *FilterItem = nullptr, *UnimportedMatches = nullptr, *AllMatches = nullptr, *PrintItem = nullptr;
    QAction *ExportExcel = nullptr, *ExportHtml = nullptr, *ExportCsv = nullptr, *ExportClipboard = nullptr;

public slots:
    void btnOKClick();
    void SpeedButtonAddClick();
    void UnimportedMatchesClick();
    void AllMatchesClick();
    void PrintClick();
    void ExportClick(int format);
    void CopyToClipboard();

private:
    void openSelect();
    void applyCaptions();
    void fitColumns();
    void updateCounts();
    void showRecordCount();
    void focusDefault(int defaultValue, const QString &instructions);
    int sourceRow(int shownRow) const;

    std::unique_ptr<db::DataSet> FIBParamQuery;
    ui::DataSetModel *model_ = nullptr;
    PickGridModel *gridModel_ = nullptr;
    QSortFilterProxyModel *filter_ = nullptr;
    QString sql_, order_, captions_;
    QVariantList params_;
    TPickCounts counts_;
    bool multi_ = false;
};

// The general pick: see the file comment and PickFromSQLListResult. Ok, when
// given, tells whether the dialog ended with OK.
QVariant PickFromSQLList(const QString &sql, const QString &sortColumn, const QString &captions, QString &description,
                         const QVariantList &params = {}, bool showCancel = true, bool multiSelect = false,
                         bool descending = false, int defaultValue = PickNoDefault, int requiredCount = 0,
                         const QString &instructions = {}, bool showAdd = false, bool *ok = nullptr);
// The same pick reading in Tr, the caller's transaction (a list that must show
// what the caller's unfinished action wrote).
QVariant PickFromSQLListIn(db::Transaction &tr, const QString &sql, const QString &sortColumn,
                           const QString &captions, QString &description, const QVariantList &params = {});
// A choice with an optional option box and the match filter: see PickFromChoiceListResult.
QVariant PickFromChoiceList(const QString &sql, const QString &sortColumn, const QString &captions,
                            QString &description, const QString &optionText, bool *option, bool showFilter,
                            int defaultValue, const QVariant &current = {}, const QVariantList &params = {});
// The whole focused row: see PickManyFromSQLListResult.
QVariantList PickManyFromSQLList(const QString &sql, const QString &sortColumn, const QString &captions,
                                 QString &description, bool descending, const QString &instructions,
                                 bool multiSelect);

} // namespace pennant
