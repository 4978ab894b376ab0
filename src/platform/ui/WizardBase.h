#pragma once
// A wizard: pages shown one at a time under a title line, a help panel
// beside them, and Back, Next, Finish and Cancel. The pages, their rules,
// checks and help texts are data:
//
//     class TWizardSeason : public ui::WizardBase {
//     public:
//         TWizardSeason() {
//             setObjectName("WizardSeason");
//             setWindowTitle("Season Wizard");
//             addPage({"Season Name", namePage_, {},
//                      [this] { return name_->text().trimmed().isEmpty() ? "You must enter a season name." : ""; },
//                      "Type the name the season is known by."});
//             addPage({"Rounds", roundsPage_, [this] { return useRounds_->isChecked(); }});  // shown only when ticked
//             addPage({"Finish", lastPage_});
//             setControlHelp(name_, "Season Name\n\nThe name shown in every list.");
//             setCancelQuestion("Any details you have changed will be lost, continue?");
//         }
//     protected:
//         bool finishWizard() override { ... save; return true when saved; }
//     };
//
// The rules:
//   - A page whose `shown` rule is false is passed over in the direction of
//     travel. The first page shown has Back disabled; the last has Next
//     disabled and Finish enabled; Finish is disabled on every other page.
//   - Next (also Enter while Next is enabled) runs the page's check: a
//     non-empty text refuses and is shown as an error through the dialogs
//     service; a text of blanks only refuses without a message (the check
//     has told the user itself, e.g. a warning or a question answered No). Back goes back without a check unless checksOnBack is set.
//   - Finish (also Enter on the last page) runs the last page's check, then
//     finishWizard(); when that returns true the wizard closes with
//     Accepted.
//   - Cancel (also Escape, the close box) asks the cancel question through
//     the dialogs service when one is set; No keeps the wizard open.
//   - The help panel shows the page's help text (a page without one: the
//     help of its control with the focus, else of its first control with
//     help), and the help text of a control the mouse moves over or the
//     focus moves to; all through the terminology.
//     Titles pass through the terminology when shown.

#include "platform/ui/Form.h"

#include <QList>
#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace pennant::ui {

struct WizardPage
{
    WizardPage() = default;
    WizardPage(QString title, QWidget *widget, std::function<bool()> shown = {}, std::function<QString()> check = {},
               QString help = {})
        : title(std::move(title)), widget(widget), shown(std::move(shown)), check(std::move(check)),
          help(std::move(help))
    {
    }

    QString title;
    QWidget *widget = nullptr;                // becomes a child of the wizard
    std::function<bool()> shown;              // empty: always shown
    std::function<QString()> check;           // empty result: the page is complete
    QString help;                             // the help panel's text on this page
};

class WizardBase : public Form
{
    Q_OBJECT
public:
    explicit WizardBase(QWidget *parent = nullptr);
    ~WizardBase() override;

    int addPage(const WizardPage &page);
    int pageCount() const { return int(pages_.size()); }
    int currentPage() const { return current_; }
    // Shows a page without checks (e.g. the first one again).
    void goToPage(int index);

    void setControlHelp(QWidget *control, const QString &text);
    void setCancelQuestion(const QString &question) { cancelQuestion_ = question; }
    void setChecksOnBack(bool on) { checksOnBack_ = on; }
    // A wizard with a cancel question asks that one when it is closed.
    bool hasUnsavedChanges() const override { return cancelQuestion_.isEmpty() && Form::hasUnsavedChanges(); }

    QLabel *lblTitle = nullptr;
    QLabel *lblHelp = nullptr;
    QStackedWidget *pages = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnFinish = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    bool next();
    bool back();
    bool finish();
    void reject() override;   // Cancel

public:
    // The first page is put up before the window takes its size and place,
    // so that a page built when it is first shown is measured with the rest.
    void setVisible(bool visible) override;

protected:
    // Finish after the last page's check; true closes the wizard (Accepted).
    virtual bool finishWizard() { return true; }
    // A page was shown.
    virtual void pageShown(int index) { Q_UNUSED(index); }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int following(int from, int step) const;
    // The help of Focused (or of the box around it) when it is on Page, else
    // of Page's first shown control with help; empty when none has any.
    static QString firstControlHelp(const QWidget *page, const QWidget *focused);
    bool pageComplete(int index);
    void updateButtons();

    QList<WizardPage> pages_;
    int current_ = -1;
    QString cancelQuestion_;
    bool checksOnBack_ = false;
};

} // namespace pennant::ui
