#pragma once
// "Label Printer": the listed members as address labels in a grid of C
// columns, edited by hand if need be, then printed, previewed or written to
// a PDF file page by page with the label size and margins in millimetres.

#include "core/BoundSql.h"
#include "members/LabelSheet.h"
#include "platform/ui/Form.h"

#include <QFont>

class QCheckBox;
class QLineEdit;
class QPagedPaintDevice;
class QSpinBox;
class QTableWidget;

namespace pennant::db {
class Connection;
}

namespace pennant::members {

class TLabelPrinter : public ui::Form
{
    Q_OBJECT
public:
    explicit TLabelPrinter(db::Connection &conn, QWidget *parent = nullptr);
    ~TLabelPrinter() override;

    // Reads the members of SelectText (select list and joins) and WhereText
    // and fills the sheet with Columns columns.
    void LoadLabels(const QString &selectText, const TBoundSql &whereText, int columns);
    // Refills the sheet from the members read (nothing when there are none).
    void FillLabels(int columns);
    // The sheet as the grid shows it now (with the edits by hand).
    TLabelGrid sheet() const;
    // The settings of the window's fields; EPYCException for a bad one.
    TLabelSettings settings() const;

    void PrintClick();
    void PreviewClick();
    void PdfClick();
    void FontClick();
    // The sheet as a label grid file (".lbl"), and back; Export: 1 Excel, 0 Word.
    void SaveClick();
    void LoadClick();
    void ExportClick(int format);
    // Writes the sheet to File as PDF; false (with the message shown) when
    // the settings are refused.
    bool WritePdf(const QString &file);

    QTableWidget *grid() const { return Grid; }
    QSpinBox *columnsBox() const { return Horizontal; }
    QLineEdit *verticalEdit() const { return Vertical; }
    QLineEdit *widthEdit() const { return LabelWidth; }
    QFont printFont() const { return font_; }

private:
    int paint(QPagedPaintDevice &device);

    db::Connection &conn_;
    QStringList labels_;
    QFont font_;
    QTableWidget *Grid = nullptr;
    QLineEdit *LabelWidth = nullptr, *LabelHeight = nullptr, *IndentLeft = nullptr, *IndentTop = nullptr;
    QLineEdit *Vertical = nullptr;
    QSpinBox *Horizontal = nullptr;
    QCheckBox *Borders = nullptr;
};

} // namespace pennant::members
