#pragma once
// "Uploader Round Configuration": the rounds of competitions that the
// competition upload leaves out. A competition choice (" All Competitions"
// or one), the excluded rounds with multi-selection, Add (a pick list of the
// rounds with matches not excluded yet) and Delete (the selected rounds).
// Each Add and Delete is one transaction. The window ends with OK when
// anything was changed, else with Cancel.
//
//   TRoundsNotUploadedForm rounds(conn, parent);
//   rounds.OpenRoundsFor(compId, false);            // the competition locked
//   if (rounds.exec() == QDialog::Accepted) ... refresh

#include "platform/db/DataSet.h"
#include "platform/ui/ListEditForm.h"
#include "sync/ExcludedRounds.h"

#include <functional>
#include <optional>

class QComboBox;

namespace pennant::sync {

class TRoundsNotUploadedForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TRoundsNotUploadedForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TRoundsNotUploadedForm() override;

    // Sets the competition (0: all) and reads its list; the choice can be
    // changed only when AllowCompetitionChange.
    void OpenRoundsFor(int compId, bool allowCompetitionChange);
    int CompetitionId() const;
    bool Changed() const { return changed_; }
    db::DataSet &Rounds() { return rounds_; }

    void btnAddClick();
    void btnDeleteClick();
    void btnCloseClick();
    // Reads the list of the chosen competition again.
    void LoadList();

    // The pick list of rounds to exclude (multi-selection over Sql with
    // Params): the chosen rounds, nothing when cancelled. Tests answer it.
    std::function<std::optional<QList<TExcludedRound>>(const QString &sql, const QVariantList &params)> pickRounds;

    QComboBox *cbCompetition = nullptr;
    QPushButton *btnAddRounds = nullptr, *btnDeleteRounds = nullptr;

protected:
    void reject() override;

private:
    QList<TExcludedRound> selectedRounds() const;

    db::Connection &connection_;
    db::DataSet competitions_;
    db::DataSet rounds_;
    bool changed_ = false;
};

} // namespace pennant::sync
