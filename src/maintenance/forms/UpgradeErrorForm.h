#pragma once
// The "Upgrade Log" window: the failed script lines recorded in UpgradeErrors
// (newest first, without L and N lines), and "Repair Errors", which writes the
// chosen lines into a bootstrap file "specstrap.cfg" so that they run again
// the next time the database is opened.
//
// The opener sets SpecstrapFolder (the database's folder for a local
// location, else the program's folder) and shows the form modally.

#include "platform/ui/Form.h"

#include <QString>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace pennant::db { class Connection; }

namespace pennant::maintenance {

class TUpgradeErrorForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TUpgradeErrorForm(db::Connection &connection, QWidget *parent = nullptr);

    QString SpecstrapFolder;

    // Loads the list (also done when the form is shown); a failure leaves the
    // list empty and the heading as it was.
    void FormShow();
    // "Repair Errors".
    void RepairErrorsClick();

    QTableView *cxUpgradeErrorGridView = nullptr;
    QLabel *LabelErrors = nullptr;
    QPushButton *RepairButton = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Connection &m_connection;
    QStandardItemModel *m_model = nullptr;
    bool m_loaded = false;
};

} // namespace pennant::maintenance
