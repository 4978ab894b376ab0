#pragma once
// The "Backup / Restore" window: Backup, Restore and Compact of the current
// location. The work is in ZipBackup.h and BackupCommands.h.

#include "maintenance/BackupRestore.h"
#include "maintenance/ZipFormWork.h"

#include "platform/ui/Form.h"

class QLabel;
class QPushButton;

namespace pennant::maintenance {

class ZipForm : public ui::Form
{
    Q_OBJECT
public:
    ZipForm(const BackupLocation &location, const BackupEnvironment &environment, QWidget *parent = nullptr);

    // Restores the location's last backup (else the database's ".fbk")
    // through the backup window in restore mode. Returns whether it succeeded.
    bool RestoreData(bool quiet);
    // The compact; with a sender (the button) its closing box is shown.
    CompactResult btnCompactClick(bool fromButton = true);

    QLabel *LabelLocation = nullptr;
    QPushButton *BackupButton = nullptr;    // Backup
    QPushButton *RestoreButton = nullptr;    // Restore
    QPushButton *btnCompact = nullptr; // Compact
    QPushButton *btnClose = nullptr;   // Close

public slots:
    void BackupClick();
    void RestoreClick();

private:
    void setButtonsEnabled(bool on);

    BackupLocation m_location;
    BackupEnvironment m_env;
};

} // namespace pennant::maintenance
