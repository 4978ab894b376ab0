#pragma once
// "Email Centre": the messages kept in MAILBOX by folder (Outbox, Sent Items,
// Drafts), current or archived. From here a message opens in the message
// editor, a group e-mail is composed (its recipients picked in
// TGroupEmailForm), and the selected messages are deleted, archived or
// unarchived, each as one action.
//
//     TMailBoxForm form(MaindataModule().MainFIBDatabase);
//     form.ShowFolder('O', false);
//     form.exec();

#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace pennant::ui {
class DataGrid;
}

namespace pennant::mail {

class TGroupEmailForm;
class TMessageEditorForm;

class TMailBoxForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TMailBoxForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TMailBoxForm() override;

    // Shows folder 'O', 'S' or 'D', the archived messages or the current ones.
    void ShowFolder(QChar folder, bool archived);

    QChar Folder() const { return folder_; }
    bool Archived() const { return archived_; }
    db::DataSet &view() { return archived_ ? archive_ : current_; }
    ui::DataGrid *grid() const;
    // Selects the rows of these message ids in the view.
    void SelectMessages(const QList<int> &ids);
    QList<int> SelectedMessages() const;

    // How the picker and the editor are shown (default: modal); tests answer them.
    std::function<bool(TGroupEmailForm &)> showPicker;
    std::function<void(TMessageEditorForm &)> showEditor;

    QTabBar *FolderTabs = nullptr;
    QStackedWidget *Grids = nullptr;
    QLabel *lblCount = nullptr, *lblSelected = nullptr;
    QCheckBox *chkViewArchive = nullptr;
    QPushButton *btnCompose = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnArchive = nullptr;
    QPushButton *btnClose = nullptr, *btnHelp = nullptr;

public slots:
    void ComposeClick();
    void EditClick();
    void DeleteClick();
    void ArchiveClick();
    void ViewArchiveClick();

private:
    void showView(const QVariant &selectId = {});
    void updateLabels();

    db::Connection &connection_;
    db::DataSet current_, archive_;
    ui::DataGrid *currentGrid_ = nullptr, *archiveGrid_ = nullptr;
    QChar folder_ = QLatin1Char('O');
    bool archived_ = false;
};

} // namespace pennant::mail
