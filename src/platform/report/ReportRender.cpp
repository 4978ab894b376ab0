// Drawing a report's pages: the report header once, the page header at the
// top and the page footer at the foot of every page, one details band per
// record, the report footer at the end. Sub-reports are drawn inside the
// band that holds them, each with its own records.

#include "platform/report/ReportInternals.h"

#include <QFontMetricsF>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

namespace pennant::report {

namespace {

struct Renderer {
    Report &report;
    ReportData data;
    int pageNumber = 1;
    int totalPages = 1;
    // records of each sub-report object for each main record
    QMap<QPair<const ReportObject *, int>, ReportData> subData;

    const ReportData &subreportData(Report &sub, const ReportObject &o, int row)
    {
        const auto key = qMakePair(&o, o.links.isEmpty() ? -1 : row);
        auto it = subData.find(key);
        if (it == subData.end())
            it = subData.insert(key, sub.fetchLinked(o.links, report, data, row));
        return *it;
    }

    static int sectionsHeight(Report &r, const ReportData &d)
    {
        int h = 0;
        for (const Section &s : r.definition().sections)
            h += s.type == SectionType::Details ? s.height * int(d.rows.size()) : s.height;
        return h;
    }

    int sectionHeight(Report &r, const ReportData &d, const Section &s, int row)
    {
        int h = s.height;
        for (const ReportObject &o : s.objects)
            if (o.kind == okSubreport && !o.suppress) {
                auto sub = r.openSubreport(o.subreport);
                static const ReportData none;
                const ReportData &sd = &r == &report ? subreportData(*sub, o, row) : none;
                h = std::max(h, o.top + sectionsHeight(*sub, sd));
            }
        return h;
    }

    static QFont fontOf(const FontSpec &f)
    {
        QFont font(f.family);
        font.setPixelSize(std::max(1, qRound(f.size)));
        font.setBold(f.bold);
        font.setItalic(f.italic);
        return font;
    }

    void drawSection(QPainter &p, Report &r, const ReportData &d, const Section &s, int row, QPointF origin, double width)
    {
        const double h = sectionHeight(r, d, s, row);
        if (!s.backColor.isEmpty()) {
            const QColor c = QColor::fromString(s.backColor);
            if (c.isValid())
                p.fillRect(QRectF(origin.x(), origin.y(), width, h), c);
        }
        ValueContext c{&r, &d, row, pageNumber, totalPages};
        for (const ReportObject &o : s.objects) {
            if (o.suppress)
                continue;
            const QRectF box(origin.x() + o.left, origin.y() + o.top, o.width * o.xScaling, o.height * o.yScaling);
            const QColor ink = o.color.isValid() ? o.color : QColor(Qt::black);
            switch (o.kind) {
            case okText:
            case okField: {
                QString text = objectText(o, c);
                if (text.isEmpty())
                    break;
                // chr(13) in a formula breaks the line, as a line feed does.
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
                p.setFont(fontOf(o.font));
                p.setPen(ink);
                const int align = (o.align == 1 ? Qt::AlignHCenter : o.align == 2 ? Qt::AlignRight : Qt::AlignLeft) |
                                  Qt::AlignVCenter;
                p.save();
                p.setClipRect(box.adjusted(0, 0, 1, 1));
                p.drawText(box.adjusted(2, 0, -2, 0), align, text);
                p.restore();
                break;
            }
            case okLine:
                p.setPen(QPen(ink, 0.5));
                p.drawLine(QPointF(box.left(), box.top()), QPointF(box.left() + o.width, box.top() + o.height));
                break;
            case okBox:
                p.setPen(QPen(ink, 0.5));
                p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
                p.drawRect(box);
                p.setBrush(Qt::NoBrush);
                break;
            case okPicture: {
                const QImage image = objectPicture(o, c);
                if (!image.isNull())
                    p.drawImage(box, image);
                break;
            }
            case okGraph:
                p.setPen(QPen(ink, 0.5));
                p.drawRect(box);
                break;
            case okSubreport: {
                if (&r != &report)
                    break; // sub-reports are one level deep
                auto sub = r.openSubreport(o.subreport);
                const ReportData &sd = subreportData(*sub, o, row);
                drawWhole(p, *sub, sd, QPointF(origin.x() + o.left, origin.y() + o.top), o.width);
                break;
            }
            default:
                break; // OLE objects and cross-tabs are not drawn
            }
        }
    }

    // A sub-report: every section in order, details once per record.
    void drawWhole(QPainter &p, Report &sub, const ReportData &d, QPointF origin, double width)
    {
        double y = origin.y();
        for (const Section &s : sub.definition().sections) {
            if (s.type == SectionType::Details) {
                for (int r = 0; r < int(d.rows.size()); ++r) {
                    drawSection(p, sub, d, s, r, QPointF(origin.x(), y), width);
                    y += s.height;
                }
            } else {
                drawSection(p, sub, d, s, d.rows.empty() ? -1 : 0, QPointF(origin.x(), y), width);
                y += s.height;
            }
        }
    }
};

struct Band {
    int section;
    int row;
    int height;
};

} // namespace

int Report::render(QPagedPaintDevice &device)
{
    Renderer rr{*this, fetch(), 1, 1, {}};
    const ReportData &data = rr.data;
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     def_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    const QSizeF page = device.pageLayout().fullRectPoints().size();
    const double margin = def_.margin;
    const double width = page.width() - 2 * margin;
    const int lastRow = int(data.rows.size()) - 1;

    QList<int> pageHeaders, pageFooters;
    QList<Band> bands;
    for (int s = 0; s < sectionCount(); ++s) {
        const Section &sec = def_.sections[s];
        if (sec.type == SectionType::PageHeader)
            pageHeaders.append(s);
        else if (sec.type == SectionType::PageFooter)
            pageFooters.append(s);
        else if (sec.type == SectionType::ReportHeader)
            bands.append({s, lastRow >= 0 ? 0 : -1, 0});
    }
    for (int r = 0; r <= lastRow; ++r)
        for (int s = 0; s < sectionCount(); ++s)
            if (def_.sections[s].type == SectionType::Details)
                bands.append({s, r, 0});
    for (int s = 0; s < sectionCount(); ++s)
        if (def_.sections[s].type == SectionType::ReportFooter)
            bands.append({s, lastRow, 0});
    for (Band &b : bands)
        b.height = rr.sectionHeight(*this, data, def_.sections[b.section], b.row);

    double headerHeight = 0, footerHeight = 0;
    for (int s : pageHeaders)
        headerHeight += rr.sectionHeight(*this, data, def_.sections[s], lastRow >= 0 ? 0 : -1);
    for (int s : pageFooters)
        footerHeight += def_.sections[s].height;
    const double available = std::max(20.0, page.height() - 2 * margin - headerHeight - footerHeight);

    QList<QList<int>> pages{{}};
    double y = 0;
    for (int i = 0; i < bands.size(); ++i) {
        if (y + bands[i].height > available && !pages.last().isEmpty()) {
            pages.append(QList<int>());
            y = 0;
        }
        pages.last().append(i);
        y += bands[i].height;
    }

    QPainter p;
    if (!p.begin(&device))
        throw ReportError(QStringLiteral("The report %1 cannot be drawn on this device.").arg(fileName()));
    p.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    rr.totalPages = int(pages.size());
    for (int n = 0; n < pages.size(); ++n) {
        if (n > 0)
            device.newPage();
        rr.pageNumber = n + 1;
        int firstRow = -1;
        for (int i : pages[n])
            if (def_.sections[bands[i].section].type == SectionType::Details) {
                firstRow = bands[i].row;
                break;
            }
        if (firstRow < 0)
            firstRow = lastRow >= 0 ? (n == 0 ? 0 : lastRow) : -1;
        double at = margin;
        for (int s : pageHeaders) {
            rr.drawSection(p, *this, data, def_.sections[s], firstRow, QPointF(margin, at), width);
            at += rr.sectionHeight(*this, data, def_.sections[s], firstRow);
        }
        for (int i : pages[n]) {
            rr.drawSection(p, *this, data, def_.sections[bands[i].section], bands[i].row, QPointF(margin, at), width);
            at += bands[i].height;
        }
        double foot = page.height() - margin - footerHeight;
        for (int s : pageFooters) {
            rr.drawSection(p, *this, data, def_.sections[s], firstRow, QPointF(margin, foot), width);
            foot += def_.sections[s].height;
        }
    }
    p.end();
    return rr.totalPages;
}

} // namespace pennant::report
