/*
 * Shows a page design in editors and reads it back. The constructor copies the design into a
 * one-row item model, from which a QDataWidgetMapper fills the editors; the mapper submits by
 * hand, so the model takes in edits only when accept() or design() asks. The dialog does not write
 * to the caller's design: editPageDesign() copies the result back after OK. A further design value
 * needs a column in the enum, a put(), a mapping and a line in design().
 */
#include "platform/ui/GridPageDesignDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace pennant::ui {

namespace {

// The columns of the values row.
enum Column { Title, Header, Footer, Orientation, Left, Top, Right, Bottom, Fit, Columns };

} // namespace

GridPageDesignDialog::GridPageDesignDialog(const GridPageDesign &design, QWidget *parent) : Form(parent)
{
    setObjectName(QStringLiteral("GridPageDesignDialog"));
    setWindowTitle(QStringLiteral("Page Design"));
    auto *root = new QVBoxLayout(this);
    root->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog, as large as its contents

    auto *texts = new QGroupBox(QStringLiteral("Titles"), this);
    auto *textLayout = new QFormLayout(texts);
    TitleEdit = new QLineEdit(texts);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    HeaderEdit = new QLineEdit(texts);
    HeaderEdit->setObjectName(QStringLiteral("HeaderEdit"));
    FooterEdit = new QLineEdit(texts);
    FooterEdit->setObjectName(QStringLiteral("FooterEdit"));
    for (QLineEdit *e : {TitleEdit, HeaderEdit, FooterEdit})
        e->setMinimumWidth(360);
    textLayout->addRow(QStringLiteral("Title"), TitleEdit);
    textLayout->addRow(QStringLiteral("Header"), HeaderEdit);
    textLayout->addRow(QStringLiteral("Footer"), FooterEdit);
    root->addWidget(texts);

    auto *paper = new QGroupBox(QStringLiteral("Page"), this);
    auto *paperLayout = new QGridLayout(paper);
    OrientationBox = new QComboBox(paper);
    OrientationBox->setObjectName(QStringLiteral("OrientationBox"));
    OrientationBox->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    paperLayout->addWidget(new QLabel(QStringLiteral("Orientation"), paper), 0, 0);
    paperLayout->addWidget(OrientationBox, 0, 1);
    // Makes one margin editor: the caption goes in the given grid column and the box in the next,
    // so the pairs start at columns 0 and 2. The box holds 0 to 50 mm with one decimal; a design
    // margin of 12.34 is shown, and read back, as 12.3, and one of 60 as 50.
    const auto margin = [&](const char *name, const char *caption, int row, int column) {
        auto *box = new QDoubleSpinBox(paper);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, 50);
        box->setDecimals(1);
        box->setSingleStep(0.5);
        box->setSuffix(QStringLiteral(" mm"));
        paperLayout->addWidget(new QLabel(QString::fromLatin1(caption), paper), row, column);
        paperLayout->addWidget(box, row, column + 1);
        return box;
    };
    LeftMargin = margin("LeftMargin", "Left margin", 1, 0);
    RightMargin = margin("RightMargin", "Right margin", 1, 2);
    TopMargin = margin("TopMargin", "Top margin", 2, 0);
    BottomMargin = margin("BottomMargin", "Bottom margin", 2, 2);
    FitToWidth = new QCheckBox(QStringLiteral("Fit to page width"), paper);
    FitToWidth->setObjectName(QStringLiteral("FitToWidth"));
    FitToWidth->setToolTip(QStringLiteral("The columns share the page's width; without it, columns that do not fit "
                                          "are printed on pages of their own"));
    paperLayout->addWidget(FitToWidth, 3, 0, 1, 4);
    root->addWidget(paper);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("btnOK"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    root->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &GridPageDesignDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &GridPageDesignDialog::reject);

    // The editors are mapped onto the design's values.
    values_ = new QStandardItemModel(1, Columns, this);
    const auto put = [this](int column, const QVariant &value) { values_->setData(values_->index(0, column), value); };
    put(Title, design.title);
    put(Header, design.headerText);
    put(Footer, design.footerText);
    // The model holds the combo box's index, so 0 and 1 must follow the order of the items added
    // above.
    put(Orientation, design.orientation == QPageLayout::Landscape ? 1 : 0);
    put(Left, design.margins.left());
    put(Top, design.margins.top());
    put(Right, design.margins.right());
    put(Bottom, design.margins.bottom());
    put(Fit, design.fitToPageWidth);
    mapper_ = new QDataWidgetMapper(this);
    mapper_->setModel(values_);
    // By default the mapper would write an editor to the model as soon as it loses the focus.
    mapper_->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    mapper_->addMapping(TitleEdit, Title);
    mapper_->addMapping(HeaderEdit, Header);
    mapper_->addMapping(FooterEdit, Footer);
    // The property is named because a combo box is otherwise mapped by its current text, which
    // design() could not read as a number.
    mapper_->addMapping(OrientationBox, Orientation, "currentIndex");
    mapper_->addMapping(LeftMargin, Left);
    mapper_->addMapping(TopMargin, Top);
    mapper_->addMapping(RightMargin, Right);
    mapper_->addMapping(BottomMargin, Bottom);
    mapper_->addMapping(FitToWidth, Fit, "checked");
    // The mapper fills the editors when it is given a current row, so this comes after the
    // mappings.
    mapper_->toFirst();
}

GridPageDesignDialog::~GridPageDesignDialog() = default;

GridPageDesign GridPageDesignDialog::design() const
{
    // Submitting first makes the result match the editors at any moment, even after Cancel, so a
    // caller must look at the dialog's result before using it.
    mapper_->submit();
    const auto at = [this](int column) { return values_->data(values_->index(0, column)); };
    GridPageDesign d;
    d.title = at(Title).toString();
    d.headerText = at(Header).toString();
    d.footerText = at(Footer).toString();
    // Any index but 1, such as -1 for no choice, counts as portrait.
    d.orientation = at(Orientation).toInt() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    d.margins = QMarginsF(at(Left).toDouble(), at(Top).toDouble(), at(Right).toDouble(), at(Bottom).toDouble());
    d.fitToPageWidth = at(Fit).toBool();
    return d;
}

void GridPageDesignDialog::accept()
{
    mapper_->submit();
    Form::accept();
}

GridPageDesign titledDesign(GridPageDesign design, const QString &defaultTitle)
{
    // design is a copy, so the caller's title stays empty. A title of blanks is not empty and is
    // kept.
    if (design.title.isEmpty())
        design.title = defaultTitle;
    return design;
}

bool editPageDesign(GridPageDesign &design, const QString &defaultTitle, QWidget *parent)
{
    GridPageDesignDialog dialog(titledDesign(design, defaultTitle), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The offered title comes back with the rest, so after OK it is the design's own and a later
    // default no longer replaces it; a title cleared in the dialog stays empty and gets the
    // default next time.
    design = dialog.design();
    return true;
}

} // namespace pennant::ui
