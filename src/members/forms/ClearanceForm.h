#pragma once
// What the internal, inward and outward clearance windows share: one
// clearance row (CLEARANC) edited on the pages "Personal", "Clearance
// Details" and "Notes"; the member chooser; the decision with the refusal
// fields shown while it is "Refused"; the notice log; OK, which checks,
// applies the save rules and, for an approving decision, the approval, all
// in the clearance's one transaction; and Process, which saves, then sends
// the notice by e-mail (the message editor) or fax (the fax report) and logs
// it. The rules themselves are members/Clearances.h.
//
//     TInternalClearanceForm form(conn);
//     form.SetAppealOf(0);
//     form.Prepare(NextTableID("Clearances", true).toInt(), 0);
//     if (form.exec() == QDialog::Accepted) ...

#include "members/MemberOuterWindows.h"
#include "platform/db/DataSet.h"
#include "platform/ui/RecordDialog.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;

namespace pennant::ui {
class DataGrid;
class GridFilterRow;
class FieldBindings;
}

namespace pennant::members {

// The fax report of a clearance previewed (report folder + IDCTRL
// ClearanceReport; a missing file is said and nothing else happens).
void PrintClearanceFax(int clearanceId, const QString &faxText);

// "Clearance Processing": how the notice goes. On OK Method, Addresses (the
// address chosen) and Fax hold what was chosen; true. False on Cancel, the
// values unchanged.
bool ChooseClearanceMethod(QString &method, QString &addresses, QString &fax, const QString &recipient);

// A clearance notice to be written in the message editor.
struct ClearanceMessage {
    int MessageID = 0;
    QString To, Cc, Subject, Body, Sender;
};

class TClearanceForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    ~TClearanceForm() override;

    // The message editor on a clearance notice, modal: 1 sent, 6 kept
    // unsent, anything else nothing kept.
    std::function<int(const ClearanceMessage &message)> WriteClearanceMessage;
    // A saved clearance changed members: the open member lists read their
    // rows again (RefreshOpenMemberLists).
    std::function<void()> MemberListsChanged;

    // SourceID not 0: the next clearance opened is an appeal of that refused one.
    void SetAppealOf(int sourceId) { appealOf_ = sourceId; }
    // Opens clearance ID (a new one when it does not exist); PlayerID above
    // 0 takes that member at once (as does Globals().ClearanceMemberID).
    void Prepare(int id, int playerId = 0);

    db::DataSet &clearance() { return clearance_; }
    db::DataSet &memberList() { return members_; }
    db::DataSet &logList() { return log_; }
    int clearanceId() const { return savedId_; }
    // The editor of a clearance field, null when none.
    QWidget *fieldEditor(const QString &field) const;

    QTabWidget *Pages = nullptr;
    ui::DataGrid *MemberGrid = nullptr;
    QLabel *PlayerLabel = nullptr;
    ui::GridFilterRow *MemberFilters = nullptr;  // the chooser's filter row
    QGroupBox *MemberDetails = nullptr;
    QLabel *SourceClubLabel = nullptr;
    QWidget *RefusalPanel = nullptr;
    ui::DataGrid *LogGrid = nullptr;
    QPushButton *btnProcess = nullptr;

public slots:
    // Takes the chooser's current member (the pending-clearance check first).
    bool SelectMember();
    void ProcessClick();
    void helpRequested() override;

protected:
    TClearanceForm(db::Connection &conn, int kind, QWidget *parent);

    // The kind's controls: the member chooser's extras, the other side's fields.
    virtual void buildChooserExtras(QVBoxLayout *) {}
    virtual QList<ui::FieldDef> otherSideFields() = 0;
    virtual void otherSideBuilt(ui::FieldBindings *) {}
    // The names kept on save (the other side as chosen).
    virtual QString otherClubName() const { return {}; }
    virtual QString otherLeagueName() const { return {}; }
    // Help pages.
    virtual QString personalHelpPage() const = 0;
    // After Prepare, for the kind's own states of its controls.
    virtual void prepared() {}
    // A double-click in the member chooser.
    virtual void memberActivated() { SelectMember(); }
    // The other association was chosen.
    virtual void otherLeagueChanged() {}
    // The reason and refusal-reason buttons "Add/Edit Reasons".
    void editReasons(bool refusal);
    // The other associations of the default sport and the clubs of the one
    // chosen (all clubs while none is); the lists read again, the editors
    // showing the row again.
    void loadTransferLeagues(db::DataSet &leagues);
    void loadTransferClubs(db::DataSet &clubs);
    // The league filter of the destination clubs: a list of Leagues (id 0:
    // every league) put first on Fields' panel with Caption, starting at 0;
    // choosing one reads Clubs again (loadClubList).
    QComboBox *addClubLeagueFilter(ui::FieldBindings *fields, const QString &caption, db::DataSet &leagues,
                                   db::DataSet &clubs);
    // The own clubs a member can be cleared to, of the league Filter shows
    // (all for 0 or no filter); the editors showing the row again.
    void loadClubList(db::DataSet &clubs, const QComboBox *filter);
    // The name the lookup of Field shows for the clearance's value.
    QString shownName(const db::DataSet &list, const char *keyField, const char *field) const;
    // A quick-add button on the details page running a main-window command,
    // then reading List again.
    void addCommandButton(ui::FieldBindings *fields, const char *name, const QString &caption, MainCommand command,
                          db::DataSet &list, std::function<bool()> allowed = {});

    void loadMemberList(bool inactiveOnly = false);
    void showMemberCount();
    void showSourceClub();
    void showDetailsPage(bool details);
    void decisionChanged();
    void suburbChanged();
    void refreshLog();

    QString validate() override;
    void beforePost() override;
    void store() override;
    void afterSave() override;
    void showEvent(QShowEvent *event) override;

    db::Connection &conn_;
    const int kind_;
    db::DataSet clearance_;
    db::DataSet members_;
    db::DataSet log_;
    db::DataSet reasons_, refusals_, countries_;
    QList<ui::FieldBindings *> bindings_;
    db::DataSetSubscription changes_;
    QComboBox *decisionBox_ = nullptr;
    int appealOf_ = 0;
    int savedId_ = 0;
    bool isNew_ = false;
    bool memberTaken_ = false;
    bool proceed_ = true;
    bool processing_ = false;
    bool membersChanged_ = false; // the last save changed members

private:
    bool hasSourceClub_ = false;  // what SourceClubLabel shows: a club, or "No Club"
    void openClearance(int id);
    void sendAsEmail(const QString &address);
    // A line of the clearance's log, in an action of its own (a failure is shown).
    void writeLog(int decision, const QString &method, const QString &processed);
};

} // namespace pennant::members
