/*
 * Turns members into printed address labels in separate steps. ReadMemberLabels builds one text
 * per row, FillLabels arranges the texts row by row in a grid, and PrintLabelSheet walks that
 * grid, asking PageBreakBefore where pages start and LayOutLabel how each text fits its cell.
 * ParseLabelSettings checks the typed measurements beforehand. Sizes stay in millimetres until
 * PrintLabelSheet scales them to device pixels, the unit LayOutLabel works in.
 */
#include "members/LabelSheet.h"

#include "core/EPYCException.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace pennant::members {

// First name and surname each bring their own leading space, so a missing first name leaves "Mr
// Lee" without a double gap. The line ends are added even for empty parts, which keeps the address
// on the second line.
QString MemberLabelText(const QString &title, const QString &firstName, const QString &surname,
                        const QString &address1, const QString &suburb, const QString &postCode)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (!title.isEmpty())
        text += title;
    if (!firstName.isEmpty())
        text += QLatin1Char(' ') + firstName;
    if (!surname.isEmpty())
        text += QLatin1Char(' ') + surname;
    text += crlf;
    text += address1 + crlf;
    if (!suburb.isEmpty())
        text += suburb;
    text += postCode.isEmpty() ? crlf : QLatin1Char(' ') + postCode + crlf;
    return text;
}

QStringList ReadMemberLabels(db::Connection &conn, const QString &selectText, const TBoundSql &where)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // The line break keeps the last word of the select from running into the condition. The
        // select must deliver the six columns read below by name, and the condition's values must
        // be bound before the query opens.
        db::Query q(tr, selectText + QLatin1Char('\n') + where.Text);
        where.bindTo(q);
        QStringList labels;
        for (q.open(); !q.eof(); q.next())
            labels << MemberLabelText(q.asString("TITLE"), q.asString("FIRST_NAME"), q.asString("SURNAME"),
                                      q.asString("ADDRESS_1"), q.asString("SUBURB"), q.asString("POSTCODE"));
        return labels;
    });
}

// Seven labels in three columns give 7 / 3 = 2 full rows plus one for the remainder; index 4 lands
// in row 1, column 1, and the last row ends with two empty cells.
TLabelGrid FillLabels(const QStringList &labels, int columns)
{
    TLabelGrid grid;
    // Also keeps a column count of zero away from the divisions below.
    if (labels.isEmpty() || columns < 1)
        return grid;
    const int rows = int(labels.size()) / columns + (labels.size() % columns ? 1 : 0);
    // The cells are created empty first, because the filling loop assigns by index and needs each
    // position to exist.
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString();
        grid << row;
    }
    for (int i = 0; i < labels.size(); ++i)
        grid[i / columns][i % columns] = labels[i];
    return grid;
}

TLabelSettings ParseLabelSettings(const QString &width, const QString &height, const QString &left,
                                  const QString &top, const QString &perPageVertical, bool borders)
{
    auto number = [](const QString &text, const char *what) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok)
            throw EPYCException(QStringLiteral("'%1' is not a valid number for \"%2\"").arg(text, QLatin1String(what)));
        return v;
    };
    // Fields are checked in this order and the first bad one throws, so the message names one
    // field even when several are wrong.
    TLabelSettings s;
    s.width = number(width, "Label width");
    s.height = number(height, "Label height");
    s.left = number(left, "Indent from left");
    s.top = number(top, "Indent from top");
    bool ok = false;
    // Parsed as a whole number, so "8.5" is refused, not rounded.
    s.perPageVertical = perPageVertical.trimmed().toInt(&ok);
    if (!ok)
        throw EPYCException(
            QStringLiteral("'%1' is not a valid number for \"Nr of labels / page (vertical)\"").arg(perPageVertical));
    // A count of 0 would make PageBreakBefore answer false for every row and run the whole sheet
    // onto one page.
    if (s.perPageVertical < 1)
        throw EPYCException(QStringLiteral("\"Nr of labels / page (vertical)\" must be at least 1"));
    s.borders = borders;
    return s;
}

// With 8 rows a page, rows 8 and 16 start new pages. Row 0 does not, since painting already begins
// on a page, and the first test guards the remainder against a zero count.
bool PageBreakBefore(int row, int perPageVertical)
{
    return perPageVertical > 0 && row > 0 && row % perPageVertical == 0;
}

TLabelLayout LayOutLabel(const QString &text, const QRectF &box, const QFont &font, QPaintDevice &device)
{
    TLabelLayout out;
    QString plain = text;
    // Without this, each line would keep a carriage return after the split.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.lines = plain.split(QLatin1Char('\n'));
    // The label text ends with a line break, so the split leaves an empty last entry. Counting it
    // would make the block taller and shrink the font for nothing; empty lines in the middle keep
    // their place.
    while (!out.lines.isEmpty() && out.lines.last().trimmed().isEmpty())
        out.lines.removeLast();
    out.font = font;
    if (out.lines.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return out;
    // From the chosen size down in half points, to the first with which every line fits.
    constexpr double smallest = 4.0;
    // Qt reports a point size of -1 for a font set in pixels; 8 points then serves as the start.
    const double chosen = font.pointSizeF() > 0 ? font.pointSizeF() : 8.0;
    double size = chosen;
    for (;;) {
        out.font.setPointSizeF(size);
        // Measured against the target device, because the same font has different widths in pixels
        // at another resolution.
        const QFontMetricsF fm(out.font, &device);
        double widest = 0;
        for (const QString &line : out.lines)
            widest = std::max(widest, fm.horizontalAdvance(line));
        // Leading is the gap between lines, so the last line needs none: three lines take three
        // spacings less one leading.
        const double tall = out.lines.size() * fm.lineSpacing() - fm.leading();
        // The size test ends the loop even when the text still does not fit. A chosen size already
        // below 4 points is tried once and kept.
        if ((widest <= box.width() && tall <= box.height()) || size <= smallest)
            break;
        // The floor stops a step from passing below 4 points: 4.3 goes to 4.0, not 3.8.
        size = std::max(smallest, size - 0.5);
    }
    const QFontMetricsF fm(out.font, &device);
    double y = box.top();
    for (QString &line : out.lines) {
        // Only reached with a line too wide when the loop stopped at the smallest size. Excess
        // height is not handled here; the clipping in PrintLabelSheet cuts it at the cell's edge.
        if (fm.horizontalAdvance(line) > box.width())
            line = fm.elidedText(line, Qt::ElideRight, box.width());
        out.lineRects << QRectF(box.left(), y, box.width(), fm.height());
        y += fm.lineSpacing();
    }
    return out;
}

int PrintLabelSheet(QPagedPaintDevice &device, const TLabelGrid &grid, const TLabelSettings &s, const QFont &font)
{
    // Zero margins let the indents count from the page's edge, and the layout has to be set before
    // a painter starts on the device.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&device);
    if (!painter.isActive())
        throw EPYCException(QStringLiteral("The labels could not be printed: the printer is not available"));
    // Millimetres to the device's pixels; the text is measured and drawn in the
    // device's own pixels, so a point is a point on paper whatever its resolution.
    const double kx = device.logicalDpiX() / 25.4, ky = device.logicalDpiY() / 25.4;
    // Lines are 0.2 mm wide, but at least one pixel: at 600 dpi that is about 4.7 pixels, while at
    // 96 dpi the 0.76 is raised to 1.
    painter.setPen(QPen(Qt::black, std::max(1.0, 0.2 * kx)));
    const double w = s.width, h = s.height;
    int pages = grid.isEmpty() ? 0 : 1;
    int rowOnPage = 0;
    for (int r = 0; r < grid.size(); ++r) {
        if (PageBreakBefore(r, s.perPageVertical)) {
            device.newPage();
            ++pages;
            // Vertical positions count from the top of the current page, so without this reset row
            // 8 would be drawn below the first page's rows instead of at the top of the next.
            rowOnPage = 0;
        }
        for (int c = 0; c < grid[r].size(); ++c) {
            // Cells touch without gaps: with an indent of 5 mm and a width of 50 mm, column 2
            // begins at 105 mm.
            const QRectF cell((s.left + c * w) * kx, (s.top + rowOnPage * h) * ky, w * kx, h * ky);
            // Drawn for empty cells as well, so the last row shows its full set of boxes.
            if (s.borders)
                painter.drawRect(cell);
            const QRectF box = cell.adjusted(1.0 * kx, 0.5 * ky, -1.0 * kx, -0.5 * ky);
            const TLabelLayout label = LayOutLabel(grid[r][c], box, font, device);
            painter.setFont(label.font);
            // The clip keeps overlong text out of neighbouring labels. Restoring afterwards
            // matters, since the next cell's border and text would otherwise be cut to this cell.
            painter.save();
            painter.setClipRect(cell);
            for (int i = 0; i < label.lines.size(); ++i)
                painter.drawText(label.lineRects[i], Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label.lines[i]);
            painter.restore();
        }
        ++rowOnPage;
    }
    painter.end();
    return pages;
}

} // namespace pennant::members
