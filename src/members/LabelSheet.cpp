#include "members/LabelSheet.h"

#include "core/EPYCException.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace pennant::members {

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
    db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
    db::Query q(tr, selectText + QLatin1Char('\n') + where.Text);
    where.bindTo(q);
    QStringList labels;
    for (q.open(); !q.eof(); q.next())
        labels << MemberLabelText(q.asString("TITLE"), q.asString("FIRST_NAME"), q.asString("SURNAME"),
                                  q.asString("ADDRESS_1"), q.asString("SUBURB"), q.asString("POSTCODE"));
    return labels;
}

TLabelGrid FillLabels(const QStringList &labels, int columns)
{
    TLabelGrid grid;
    if (labels.isEmpty() || columns < 1)
        return grid;
    const int rows = int(labels.size()) / columns + (labels.size() % columns ? 1 : 0);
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
    TLabelSettings s;
    s.width = number(width, "Label width");
    s.height = number(height, "Label height");
    s.left = number(left, "Indent from left");
    s.top = number(top, "Indent from top");
    bool ok = false;
    s.perPageVertical = perPageVertical.trimmed().toInt(&ok);
    if (!ok)
        throw EPYCException(
            QStringLiteral("'%1' is not a valid number for \"Nr of labels / page (vertical)\"").arg(perPageVertical));
    if (s.perPageVertical < 1)
        throw EPYCException(QStringLiteral("\"Nr of labels / page (vertical)\" must be at least 1"));
    s.borders = borders;
    return s;
}

bool PageBreakBefore(int row, int perPageVertical)
{
    return perPageVertical > 0 && row > 0 && row % perPageVertical == 0;
}

int PrintLabelSheet(QPagedPaintDevice &device, const TLabelGrid &grid, const TLabelSettings &s, const QFont &font)
{
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&device);
    if (!painter.isActive())
        throw EPYCException(QStringLiteral("The labels could not be printed: the printer is not available"));
    // One unit is 0.1 mm: 254 units to the inch.
    painter.scale(device.logicalDpiX() / 254.0, device.logicalDpiY() / 254.0);
    QFont f(font);
    painter.setFont(f);
    painter.setPen(QPen(Qt::black, 2));
    const double w = s.width * 10, h = s.height * 10, x0 = s.left * 10, y0 = s.top * 10;
    int pages = grid.isEmpty() ? 0 : 1;
    int rowOnPage = 0;
    for (int r = 0; r < grid.size(); ++r) {
        if (PageBreakBefore(r, s.perPageVertical)) {
            device.newPage();
            ++pages;
            rowOnPage = 0;
        }
        for (int c = 0; c < grid[r].size(); ++c) {
            const QRectF cell(x0 + c * w, y0 + rowOnPage * h, w, h);
            if (s.borders)
                painter.drawRect(cell);
            QString text = grid[r][c];
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            painter.drawText(cell.adjusted(10, 5, -10, -5), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        }
        ++rowOnPage;
    }
    painter.end();
    return pages;
}

} // namespace pennant::members
