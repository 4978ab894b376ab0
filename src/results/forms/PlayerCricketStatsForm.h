#pragma once
// "Match Statistics for <player> Innings <n>": the batting and bowling
// figures of one player's innings row of a cricket match, one batter at a
// time in batting order; the bowler and fielder are chosen from the fielding
// side's players of the same innings. Each batter's row is committed when
// the user moves to another batter or presses OK; Cancel drops only the
// changes of the batter shown, after the form's typed-work question.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <memory>

class QLabel;
class QPushButton;

namespace pennant::results {

class TEditPlayerCricketstats : public ui::Form
{
    Q_OBJECT
public:
    explicit TEditPlayerCricketstats(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditPlayerCricketstats() override;

    // Set by the opener before FormShow.
    int MatchID = 0;
    int PlayerID = 0;
    int InningsNo = 1;
    int FieldingTeamID = 0;
    int BattingTeamID = 0;

    // Opens the lists on the opener's player.
    void FormShow();
    // Opens, shows modally and frees; true after OK.
    static bool EditPlayerInnings(db::Connection &conn, int matchId, int playerId, int innings, int battingTeam,
                                  int fieldingTeam, QWidget *parent = nullptr);

    // Moves among the batters (committing the row shown first); false when
    // the row could not be committed (the batter stays).
    bool FirstClick();
    bool PriorClick();
    bool NextClick();
    bool LastClick();
    bool OKClick();
    void CancelClick();
    void RemoveFielder();
    void RemoveBowler();

    db::DataSet Batters;
    db::DataSet Innings;
    db::DataSet Fielders;
    db::DataSet HowOut;
    ui::FieldBindings *fields() const { return fields_.get(); }
    ui::FieldBindings *facts() const { return facts_.get(); }
    QPushButton *FirstButton = nullptr, *PriorButton = nullptr, *NextButton = nullptr, *LastButton = nullptr,
                *OKButton = nullptr, *CancelButton = nullptr, *HelpButton = nullptr;

protected:
    void reject() override;

private:
    bool commitRow();
    bool moveTo(int recNo);
    void openRow();

    bool closing_ = false;
    std::unique_ptr<ui::FieldBindings> fields_;
    std::unique_ptr<ui::FieldBindings> facts_;
    QWidget *panel_ = nullptr;
};

} // namespace pennant::results
