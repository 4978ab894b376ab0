#pragma once
// "Page Design": how a grid is printed, edited before Print and Preview use
// it - the title, a header and a footer line, the orientation, the margins in
// millimetres and whether the columns are fitted to the page's width. OK
// keeps what was chosen in the design; Cancel leaves it as it was.
//
//     ui::GridPageDesignDialog dialog(design, this);
//     if (dialog.exec() == QDialog::Accepted)
//         design = dialog.design();

#include "platform/ui/Form.h"
#include "platform/ui/GridPrint.h"

class QCheckBox;
class QComboBox;
class QDataWidgetMapper;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

namespace pennant::ui {

class GridPageDesignDialog : public Form
{
    Q_OBJECT
public:
    explicit GridPageDesignDialog(const GridPageDesign &design, QWidget *parent = nullptr);
    ~GridPageDesignDialog() override;

    // The design as the editors show it.
    GridPageDesign design() const;

    QLineEdit *TitleEdit = nullptr, *HeaderEdit = nullptr, *FooterEdit = nullptr;
    QComboBox *OrientationBox = nullptr;
    QDoubleSpinBox *LeftMargin = nullptr, *TopMargin = nullptr, *RightMargin = nullptr, *BottomMargin = nullptr;
    QCheckBox *FitToWidth = nullptr;
    QPushButton *OkButton = nullptr, *CancelButton = nullptr;

    void accept() override;

private:
    // The design's values, one row; the editors are mapped onto its columns.
    QStandardItemModel *values_ = nullptr;
    QDataWidgetMapper *mapper_ = nullptr;
};

// The design a window keeps for its grid, as printed: DefaultTitle (the
// window's caption) until the user gives a title of its own.
GridPageDesign titledDesign(GridPageDesign design, const QString &defaultTitle);
// The dialog on the kept Design (untitled: DefaultTitle offered); OK keeps
// what was chosen in Design. True after OK.
bool editPageDesign(GridPageDesign &design, const QString &defaultTitle, QWidget *parent);

} // namespace pennant::ui
