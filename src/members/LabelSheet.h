#pragma once
// Address labels of the listed members: the text of one label, the sheet of
// C columns the labels fill in the list's order, the label settings (sizes in
// millimetres) and the drawing of the sheet onto paged paint devices (a PDF
// writer or a printer) in units of 0.1 mm.

#include "core/BoundSql.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPaintDevice;

namespace pennant::db {
class Connection;
}

namespace pennant::members {

// Three lines, each ended by CR LF: [title] first name surname; address 1;
// suburb postcode.
QString MemberLabelText(const QString &title, const QString &firstName, const QString &surname,
                        const QString &address1, const QString &suburb, const QString &postCode);

// The labels of the members a member-list select and where line give, in the
// select's order (read in a read-only transaction).
QStringList ReadMemberLabels(db::Connection &conn, const QString &selectText, const TBoundSql &where);

// Rows of cells; every row has the sheet's column count of cells.
using TLabelGrid = QList<QStringList>;
// Member i (from 1) goes to column (i - 1) mod C, row (i - 1) div C.
TLabelGrid FillLabels(const QStringList &labels, int columns);

struct TLabelSettings {
    double width = 50, height = 20; // one label, mm
    double left = 5, top = 5;       // indents of the sheet, mm
    int perPageVertical = 8;        // rows of labels on a page
    bool borders = false;
};
// The settings from the window's fields; a field that is not a number, or a
// vertical count below 1, is refused with EPYCException naming it.
TLabelSettings ParseLabelSettings(const QString &width, const QString &height, const QString &left,
                                  const QString &top, const QString &perPageVertical, bool borders);
// True when row Row (from 0) starts a new page.
bool PageBreakBefore(int row, int perPageVertical);
// One label's text laid out in a box of the device's pixels: its lines (the
// text's lines, trailing empty ones dropped) one under the other from the top
// left, in the chosen font or, where they would not fit, the largest smaller
// one with which every line fits the box (lines still too wide at the smallest
// size are shortened with an ellipsis).
struct TLabelLayout {
    QFont font;            // sized for the device
    QStringList lines;
    QList<QRectF> lineRects; // device pixels, inside the box
};
TLabelLayout LayOutLabel(const QString &text, const QRectF &box, const QFont &font, QPaintDevice &device);
// Draws the sheet: every label Width by Height mm from the indents, its lines
// fitted to it (LayOutLabel, inside a margin of 1 mm across and 0.5 mm down), a
// new page before each row PageBreakBefore names. Returns the number of pages
// drawn.
int PrintLabelSheet(QPagedPaintDevice &device, const TLabelGrid &grid, const TLabelSettings &settings,
                    const QFont &font);

} // namespace pennant::members
