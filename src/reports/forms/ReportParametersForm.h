#pragma once
// "Select Report Parameters": one row per parameter of a report (a list of
// records, a date range or a choice); OK turns the filled rows into the
// record-selection formula (reports/ReportParameters.h).
//
//   TReportParametersForm form;
//   form.SetupForReport(reportId);
//   if (form.exec() == QDialog::Accepted) { QString text; form.GetSelection(text); ... }
//
// AskReportParameters is the entry the report runners use.

#include "platform/ui/Form.h"
#include "reports/ReportParameters.h"

#include <QList>
#include <QMap>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace pennant {

class TReportParametersForm : public ui::Form {
    Q_OBJECT
public:
    explicit TReportParametersForm(QWidget *parent = nullptr);
    ~TReportParametersForm() override;

    void SetupForReport(int reportId);
    void GetSelection(QString &text) const { text = selection_; }

    // One list-or-date slot: group, label, first box (keys or date from),
    // second box (date to), descriptions box, count label, pick and clear
    // buttons of the first and the second box. Tag: the ParamID (0 unused).
    struct ListSlot {
        QGroupBox *Group = nullptr;
        QLabel *Label = nullptr;
        QComboBox *First = nullptr, *Second = nullptr, *Descriptions = nullptr;
        QLabel *Count = nullptr;
        QPushButton *PickFirst = nullptr, *PickSecond = nullptr, *ClearFirst = nullptr, *ClearSecond = nullptr;
        int Tag = 0;
        bool IsDate = false;
    };
    struct ChoiceSlot {
        QGroupBox *Group = nullptr;
        QLabel *Label = nullptr;
        QComboBox *Box = nullptr;
        QPushButton *Clear = nullptr;
        int Tag = 0;
    };
    QList<ListSlot> ListSlots;     // five
    QList<ChoiceSlot> ChoiceSlots; // three
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    // The params the slots were built from.
    const QMap<int, TReportParam> &Params() const { return params_; }
    // The values of the used slots, as BuildSelection reads them.
    QList<TParamSlotValue> ListValues() const;
    QList<TParamSlotValue> ChoiceValues() const;

public slots:
    // Shared by all pick buttons: Sender is the button.
    void PickClick(QPushButton *button);
    void btnOKClick();

private:
    void buildSlots(const TParamSlots &assigned);
    void setupListSlot(ListSlot &slot, const TReportParam &param);
    void setupChoiceSlot(ChoiceSlot &slot, const TReportParam &param);

    QMap<int, TReportParam> params_;
    QString selection_;
};

// The runners' entry: the view's filter, whether the window is needed, the
// window, and the joined result. True when the report may run with
// Selection, false when the user cancelled the window.
bool AskReportParameters(QString &selection, const TReportParamRow &row);

} // namespace pennant
