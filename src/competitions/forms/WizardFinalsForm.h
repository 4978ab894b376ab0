#pragma once
// "Finals Wizard": sets up the finals series of a normal or pool competition.
// It reports where the competition stands, offers the finals actions its
// state allows, lets the user choose the finals template, the finalists and
// how the fixture is completed, writes the finalists into group 1001 and has
// the fixtures draw the finals. A failed save or draw is shown and the wizard
// stays open.

#include "competitions/FinalsWizard.h"

#include <platform/db/Connection.h>
#include <platform/ui/WizardBase.h>

#include <QList>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

namespace pennant::competitions {

class TWizardFinalsForm : public ui::WizardBase
{
    Q_OBJECT
public:
    explicit TWizardFinalsForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TWizardFinalsForm() override;

    void OpenForCompetition(int compId);

    int CompID = 0;
    int CompStyle = 1;
    int CompetitorType = 1;
    int FinalsState = 0;
    int TeamsRequired = 0;
    QChar FinalsStage = QLatin1Char('N');
    QStringList ActionLines;  // as shown
    // The draw of the finals (competition, group, draw mode, competitor type;
    // 1 drawn): the fixture wizard (tests give their own).
    TCreateFixture DrawFixture;

    // The chosen action's index (0..7) and the template and finals type.
    int ChosenAction() const;
    void ChooseAction(int line);
    void ChooseTemplate(int fixtureId);
    int ChosenTemplate() const;
    void ChooseCompletion(int option);
    // Selects the first N candidates.
    void SelectCandidates(int count);
    int SelectedCandidateCount() const;

    // The buttons.
    void NextClick();
    void BackClick();
    void FinishClick();
    bool ValidatePage(int page);

    QPlainTextEdit *StatusMemo = nullptr;
    QGroupBox *ActionGroup = nullptr;
    QComboBox *TemplateCombo = nullptr;
    QLabel *MethodLabel = nullptr;
    QPushButton *btnEditTemplates = nullptr;
    QGroupBox *FinalsTypeGroup = nullptr;
    QRadioButton *rbKnockout = nullptr, *rbRoundRobin = nullptr;
    QTableWidget *CandidateGrid = nullptr;
    QLabel *LabelRequired = nullptr, *LabelAvailable = nullptr, *LabelSelected = nullptr;
    QGroupBox *CompletionGroup = nullptr;
    QTableWidget *FinalistGrid = nullptr;

protected:
    void pageShown(int index) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void OpenFinalsTemplates(int finalsType);
    void OpenPromotionCandidates();
    void PreselectCandidates();
    void OpenFinalsCompetitors();
    void UpdateLabels();
    void applyOptionRule();
    bool postCompetition();
    void runAction(int action);
    // True when completion option Option (by its place in the list, never its
    // shown words) renumbers the teams before the draw.
    bool renumbersFirst(int option) const;

    db::Connection &conn_;
    int finalsSystem_ = 0;
    int finalsType_ = 2;
    int templateStyle_ = 0;
    QList<TFinalsCandidate> candidates_;
    QButtonGroup *actions_ = nullptr;
    QButtonGroup *completion_ = nullptr;
    QVBoxLayout *actionLayout_ = nullptr;
    QVBoxLayout *completionLayout_ = nullptr;
};

} // namespace pennant::competitions
