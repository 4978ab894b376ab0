#pragma once
// The windows of other parts of the program that the member routines and the
// member windows open: the program implements them (src/app) and installs them
// once when it is put together. Logic calls them too (the lookup-code window,
// the postal-code pick), so nothing here names a widget.

#include "core/MainCommand.h"
#include "members/MemberDetails.h"
#include "members/MemberServices.h"

#include <QString>

#include <optional>

namespace pennant {

namespace db {
class DataSet;
class Transaction;
}

// The officials window ("Officials Entry Form") for one position of a member,
// in the Member Details window's transaction: OfficialID -1 adds a row;
// FixedType keeps the entity type (and offers coaching positions only).
struct MemberPositionRequest {
    int MemberID = 0;
    int EntityID = 0;
    int EntityType = 0;
    int TypeID = 0;
    int OfficialID = -1;
    QString FirstName, Surname;
    int CodeType = -14;
    bool FixedType = false;
};
struct MemberPositionResult {
    bool Saved = false;
    bool CoachingPosition = false;  // the row saved holds a coaching position
};

struct MemberOuterWindows {
    virtual ~MemberOuterWindows() = default;
    // The lookup-code window, modal: the UniqueID of the code chosen with OK,
    // 0 when it ended otherwise.
    virtual int editCodes(const EditCodesRequest &request) = 0;
    // The postal-code list in pick mode, filtered by the suburb, with the state
    // and country texts; nothing when it ended otherwise.
    virtual std::optional<PostcodePick> pickPostcode(const QString &suburb, const QString &state,
                                                     const QString &country) = 0;
    // The tribunal case window on a new case of the member, charged and heard today.
    virtual void addTribunalAppearance(int playerId) = 0;
    // A main-window command by name (grades, membership packages, age groups,
    // groups, clubs and leagues of the clearance windows' quick-add buttons).
    virtual void runMainCommand(MainCommand command) = 0;
    // The officials window on one position of the member, in Tr.
    virtual MemberPositionResult editPosition(db::Transaction &tr, const MemberPositionRequest &request) = 0;
    // The "Match Official Payment" dialog over the current row of the member's
    // UMPIREPAYMENTS data set (appended or put in edit by the caller): true
    // when it posted the row.
    virtual bool editUmpirePayment(db::DataSet &payment) = 0;
    // The custom field window of a table ("Configure Custom Fields").
    virtual void editCustomFields(const QString &tableName) = 0;
};

// Installs the program's windows (null: none); returns the ones installed before.
MemberOuterWindows *InstallMemberOuterWindows(MemberOuterWindows *windows);
// The installed windows; std::logic_error when the program installed none.
MemberOuterWindows &MemberWindows();

} // namespace pennant
