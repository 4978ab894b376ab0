// Laying out and drawing a report's pages. A run is a list of bands: the
// report header once, per record the headers of the groups that start there,
// the details and the footers of the groups that end there, the report footer
// at the end. The bands are broken into pages (page header at the top and page
// footer at the foot of every page, "new page after" and "keep together" of
// the groups, group headers repeated where the group asks for it), then every
// page is laid out as a list of items (PageModel) and only then painted.
// Sub-reports are laid out inside the band that holds them, each with its own
// records, two levels deep (a sub-report of a sub-report; deeper ones are not
// drawn).

#include "platform/report/ReportInternals.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>
#include <map>
#include <tuple>

namespace pennant::report {

namespace {

// The report itself is depth 0, its sub-reports are depth 1 and theirs depth 2. Sections at depth
// 2 are still drawn, but sub-report objects in them are skipped both in sectionHeight and in
// layoutSection, so that measuring and drawing agree.
constexpr int kMaxSubreportDepth = 2;

// A level counts from 0, the first group of the definition. Sections outside the groups get -1,
// which layoutGraph takes to mean all records.
int sectionLevel(const Report &r, const Section &s)
{
    return s.type == SectionType::GroupHeader || s.type == SectionType::GroupFooter ? r.definition().groupLevel(s.group)
                                                                                       : -1;
}

} // namespace

// Serves the report and its sub-reports alike. Page headers and footers are left out here:
// layout() places them itself, so a sub-report shows none. Heights stay 0 until the caller
// measures them. Without records only the report header and footer bands remain, both with row -1.
QList<Band> runBands(Report &report, const ReportData &data)
{
    const TemplateDef &def = report.definition();
    const int rows = int(data.rows.size());
    // The smaller of the two counts keeps def.groups[l] and data.groups[l] both in range in the
    // loops below.
    const int levels = int(std::min<size_t>(data.groups.size(), size_t(def.groups.size())));
    QList<Band> bands;
    const auto add = [&](SectionType type, int row, int level) {
        for (int s = 0; s < int(def.sections.size()); ++s) {
            const Section &sec = def.sections[s];
            if (sec.type != type)
                continue;
            // Level -1 takes all sections of the type. Several sections of one group may share a
            // type; they then follow each other in template order.
            if (level >= 0 && def.groupLevel(sec.group) != level)
                continue;
            bands.append({s, row, level, 0, false, false});
        }
    };
    add(SectionType::ReportHeader, rows > 0 ? 0 : -1, -1);
    for (int r = 0; r < rows; ++r) {
        // The outermost group that starts at this record decides, and the groups inside it start
        // again with it. With three levels and a start at level 1, headers 1 and 2 are added. If
        // no group starts, the value stays at levels and no header is added.
        int starts = levels;
        for (int l = 0; l < levels; ++l)
            if (data.groups[size_t(l)].first[size_t(r)] == r) {
                starts = l;
                break;
            }
        for (int l = starts; l < levels; ++l)
            add(SectionType::GroupHeader, r, l);
        add(SectionType::Details, r, -1);
        int ends = levels;
        for (int l = 0; l < levels; ++l)
            if (data.groups[size_t(l)].last[size_t(r)] == r) {
                ends = l;
                break;
            }
        // Footers close from the innermost group outwards, the reverse of the headers: when level
        // 0 of two levels ends, footer 1 comes before footer 0.
        for (int l = levels - 1; l >= ends; --l) {
            add(SectionType::GroupFooter, r, l);
            // "new page after": not after the last records, where the report ends anyway
            const QString &after = def.groups[l].newPageAfter;
            if (r + 1 < rows && !bands.isEmpty()) {
                // Text that is no plain yes or no is evaluated as a formula for the record the
                // group ends on. The bands are not on pages yet, so the formula sees page 1 of 1.
                bool on = plainSwitch(after).value_or(false);
                if (!plainSwitch(after)) {
                    ValueContext c{&report, &data, r, 1, 1, l};
                    on = expressionValue(after, c).toBool();
                }
                // The mark goes on whichever band was added last, so a group without a footer
                // section still breaks the page, after its details or an inner footer.
                if (on)
                    bands.last().breakAfter = true;
            }
        }
    }
    add(SectionType::ReportFooter, rows - 1, -1);
    return bands;
}

namespace {

// Measuring and drawing share this state for one call of layout(). The output list must be set
// before layoutSection runs, while sectionHeight needs only the records and the cache. Page number
// and total reach the objects through ValueContext, inside sub-reports too, which therefore show
// the pages of the main report.
struct Renderer {
    Report &report;
    ReportData data;
    int pageNumber = 1;
    int totalPages = 1;
    // the records of each sub-report object for each record of the report that holds it
    std::map<std::tuple<const ReportObject *, const ReportData *, int>, ReportData> subData;
    QList<PageItem> *out = nullptr;

    const ReportData &subreportData(Report &holder, const ReportData &holderData, Report &sub, const ReportObject &o,
                                    int row)
    {
        // Addresses make up the key, so the object and the holder's records must stay in place
        // while the cache is in use. A sub-report without links is fetched once under row -1, a
        // linked one once for each record asked for.
        const auto key = std::make_tuple(&o, &holderData, o.links.isEmpty() ? -1 : row);
        auto it = subData.find(key);
        // Measuring and drawing ask for the same records repeatedly, and only the first request
        // fetches them. A std::map does not move its entries when it grows, so references handed
        // out earlier survive the additions of nested sub-reports.
        if (it == subData.end())
            it = subData.emplace(key, sub.fetchLinked(o.links, holder, holderData, row)).first;
        return it->second;
    }

    // The height of a whole sub-report: its bands one after another.
    double wholeHeight(Report &r, const ReportData &d, int depth)
    {
        double h = 0;
        for (const Band &b : runBands(r, d))
            h += sectionHeight(r, d, r.definition().sections[b.section], b.row, depth);
        return h;
    }

    // A section grows to hold its sub-reports but does not shrink below its own height. With
    // height 40 and a sub-report at top 10 whose bands add up to 100, the result is max(40, 10 +
    // 100) = 110. The call through wholeHeight goes one level deeper, and the depth check ends the
    // recursion.
    double sectionHeight(Report &r, const ReportData &d, const Section &s, int row, int depth)
    {
        double h = s.height;
        if (depth >= kMaxSubreportDepth)
            return h;
        for (const ReportObject &o : s.objects)
            if (o.kind == okSubreport && !o.suppress) {
                auto sub = r.openSubreport(o.subreport);
                const ReportData &sd = subreportData(r, d, *sub, o, row);
                h = std::max(h, o.top + wholeHeight(*sub, sd, depth + 1));
            }
        return h;
    }

    void put(PageItem item) { out->append(std::move(item)); }

    // Items are appended in painting order, so later objects cover earlier ones. The caller has to
    // move on by the sectionHeight of the same section, row and depth, or the next section
    // overlaps or leaves a gap.
    void layoutSection(Report &r, const ReportData &d, const Section &s, int row, QPointF origin, double width,
                       int depth)
    {
        const double h = sectionHeight(r, d, s, row, depth);
        if (!s.backColor.isEmpty()) {
            const QColor c = QColor::fromString(s.backColor);
            if (c.isValid()) {
                // Added before the objects so that it lies beneath them. It carries no object
                // name, by which paintPage tells it from a box and fills it without a border.
                PageItem back;
                back.kind = PageItem::Rect;
                back.rect = QRectF(origin.x(), origin.y(), width, h);
                back.section = s.name;
                back.fill = c;
                put(back);
            }
        }
        ValueContext c{&r, &d, row, pageNumber, totalPages, sectionLevel(r, s)};
        for (const ReportObject &o : s.objects) {
            if (o.suppress)
                continue;
            const QRectF box(origin.x() + o.left, origin.y() + o.top, o.width * o.xScaling, o.height * o.yScaling);
            PageItem item;
            item.object = o.name;
            item.section = s.name;
            item.rect = box;
            item.color = o.color.isValid() ? o.color : QColor(Qt::black);
            switch (o.kind) {
            case okText:
            case okField: {
                // An empty text leaves no item. The pair "\r\n" has to be replaced before the lone
                // "\r", otherwise it would become two line breaks.
                QString text = objectText(o, c);
                if (text.isEmpty())
                    break;
                // chr(13) in a formula breaks the line, as a line feed does.
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
                item.kind = PageItem::Text;
                item.text = text;
                item.font = o.font;
                item.align = o.align;
                put(item);
                break;
            }
            case okLine:
                item.kind = PageItem::Line;
                // Scaling is not applied to lines. The line runs from the top left to the bottom
                // right corner, so height 0 gives a horizontal line and width 0 a vertical one.
                item.rect = QRectF(box.left(), box.top(), o.width, o.height);
                put(item);
                break;
            case okBox:
                item.kind = PageItem::Rect;
                item.fill = o.fill;
                put(item);
                break;
            case okPicture: {
                const QImage image = objectPicture(o, c);
                if (!image.isNull()) {
                    item.kind = PageItem::Image;
                    item.image = image;
                    put(item);
                }
                break;
            }
            case okGraph:
                layoutGraph(o, c, item);
                break;
            case okSubreport: {
                if (depth >= kMaxSubreportDepth)
                    break;
                auto sub = r.openSubreport(o.subreport);
                const ReportData &sd = subreportData(r, d, *sub, o, row);
                // The object's own height plays no part: the sub-report takes what its bands need,
                // and sectionHeight has made room for that.
                layoutWhole(*sub, sd, QPointF(origin.x() + o.left, origin.y() + o.top), o.width, depth + 1);
                break;
            }
            default:
                break; // OLE objects and cross-tabs are not drawn
            }
        }
    }

    // A graph: one bar, point or slice per group of the graph's level within
    // the records the section covers, each the summary of that group.
    void layoutGraph(const ReportObject &o, const ValueContext &c, PageItem frame)
    {
        // The frame comes first and stands alone when the graph has no source, no known group or
        // no records.
        frame.kind = PageItem::Rect;
        put(frame);
        const int level = c.report->definition().groupLevel(o.group);
        const ReportData &d = *c.data;
        if (level < 0 || level >= int(d.groups.size()) || d.rows.empty() || o.source.isEmpty())
            return;
        // In a section of an outer group the graph covers only the records of that group around
        // the section's row. In sections outside the groups it covers all records.
        int from = 0, to = int(d.rows.size()) - 1;
        if (c.sectionLevel >= 0 && c.sectionLevel < level && c.row >= 0) {
            from = d.groups[size_t(c.sectionLevel)].first[size_t(c.row)];
            to = d.groups[size_t(c.sectionLevel)].last[size_t(c.row)];
        }
        QStringList labels;
        QList<double> values;
        const auto &g = d.groups[size_t(level)];
        // Jumps from group to group: with groups over rows 0 to 3 and 4 to 9, r takes the values 0
        // and 4 and the loop ends at 10. This relies on last[r] being at least r.
        for (int r = from; r <= to; r = g.last[size_t(r)] + 1) {
            labels.append(displayText(g.values[size_t(r)]));
            values.append(summaryOver(o.source, d, r, g.last[size_t(r)]).toDouble());
        }
        const QRectF box = frame.rect;
        // Room for the texts, which are 12 high: the value above the tallest bar starts 12 over
        // the plot, and the label below ends 13 under it.
        const double top = 14, bottom = 14;
        const QRectF plot = box.adjusted(6, top, -6, -bottom);
        double mx = 0;
        for (double v : values)
            mx = std::max(mx, v);
        const int n = int(values.size());
        const auto text = [&](const QRectF &rect, const QString &t, int align) {
            PageItem item = frame;
            item.kind = PageItem::Text;
            item.rect = rect;
            item.text = t;
            item.font = o.font;
            item.font.size = std::min(o.font.size, 8.0);
            item.align = align;
            item.fill = QColor();
            put(item);
        };
        const QColor ink = o.fill.isValid() ? o.fill : QColor(0x4F, 0x81, 0xBD);
        if (o.graph == u"pie") {
            double total = 0;
            for (double v : values)
                total += std::max(0.0, v);
            const double side = std::min(plot.width() / 2, plot.height());
            const QRectF disc(plot.left(), plot.top() + (plot.height() - side) / 2, side, side);
            // Qt counts pie angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. 90 * 16 starts at the top, and the negative spans run clockwise.
            int angle = 90 * 16;
            for (int i = 0; i < n; ++i) {
                PageItem slice = frame;
                slice.kind = PageItem::Pie;
                slice.rect = disc;
                slice.text = labels[i];
                // Hue steps of 67 degrees keep neighbouring slices apart: 0, 67, 134, and after
                // passing 360 the seventh slice gets 42.
                slice.fill = QColor::fromHsv((i * 67) % 360, 120, 220);
                slice.startAngle = angle;
                // A full circle is 360 * 16 = 5760. Values 30 and 10 give spans of -4320 and
                // -1440, or 270 and 90 degrees. Negative values count as 0, and a total of 0 gives
                // empty slices instead of a division by zero.
                slice.spanAngle = total > 0 ? -int(std::lround(std::max(0.0, values[i]) / total * 5760)) : 0;
                angle += slice.spanAngle;
                put(slice);
                PageItem key = slice;
                key.kind = PageItem::Rect;
                key.rect = QRectF(plot.left() + side + 10, plot.top() + i * 12 + 2, 8, 8);
                put(key);
                // The 22 is the gap of 10, the key of 8 and the gap of 4 between disc and text, so
                // the text ends at the right edge of the plot.
                text(QRectF(key.rect.right() + 4, plot.top() + i * 12, plot.width() - side - 22, 12),
                     labels[i] + QStringLiteral(": ") + displayText(values[i]), 0);
            }
            return;
        }
        PageItem axis = frame;
        axis.kind = PageItem::Line;
        axis.rect = QRectF(plot.bottomLeft(), plot.bottomRight());
        put(axis);
        // Without groups the axis remains, and the division by n below is avoided.
        if (n == 0)
            return;
        const double slot = plot.width() / n;
        QPointF previous;
        for (int i = 0; i < n; ++i) {
            const double h = mx > 0 ? std::max(0.0, values[i]) / mx * plot.height() : 0;
            // Each group gets an equal slot. In a plot 300 wide with 3 groups the slots are 100,
            // the centres lie at 50, 150 and 250, and the first bar reaches from 20 to 80.
            const double cx = plot.left() + slot * (i + 0.5);
            if (o.graph == u"line") {
                const QPointF point(cx, plot.bottom() - h);
                if (i > 0) {
                    PageItem seg = frame;
                    seg.kind = PageItem::Line;
                    seg.color = ink;
                    // The height is negative where the line rises. Do not normalize this
                    // rectangle: its two corners are the end points paintPage connects.
                    seg.rect = QRectF(previous, point);
                    put(seg);
                }
                PageItem mark = frame;
                mark.kind = PageItem::Rect;
                mark.text = labels[i];
                mark.fill = ink;
                mark.rect = QRectF(point.x() - 2, point.y() - 2, 4, 4);
                put(mark);
                previous = point;
            } else {
                PageItem bar = frame;
                bar.kind = PageItem::Rect;
                bar.text = labels[i];
                bar.fill = ink;
                bar.rect = QRectF(cx - slot * 0.3, plot.bottom() - h, slot * 0.6, h);
                put(bar);
            }
            text(QRectF(cx - slot / 2, plot.bottom() - h - 12, slot, 12), displayText(values[i]), 1);
            text(QRectF(cx - slot / 2, plot.bottom() + 1, slot, 12), labels[i], 1);
        }
    }

    // A sub-report: its bands one after another, in place.
    void layoutWhole(Report &sub, const ReportData &d, QPointF origin, double width, int depth)
    {
        // Moves down by the same heights that wholeHeight added up, so the sub-report fills the
        // space reserved for it. Its "new page after" marks are not looked at, as the band that
        // holds it is placed as one piece.
        double y = origin.y();
        for (const Band &b : runBands(sub, d)) {
            const Section &s = sub.definition().sections[b.section];
            layoutSection(sub, d, s, b.row, QPointF(origin.x(), y), width, depth);
            y += sectionHeight(sub, d, s, b.row, depth);
        }
    }
};

} // namespace

// Breaks the bands into pages first and lays out the items second, because the total number of
// pages must be known before a text can show it.
PageModel Report::layout()
{
    Renderer rr{*this, fetch(), 1, 1, {}, nullptr};
    const ReportData &data = rr.data;
    // Qt gets no margins; the template's margin is subtracted by hand below. Sizes are in points,
    // 72 to the inch.
    const QPageLayout pageLayout(QPageSize(QPageSize::A4), def_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF());
    const QSizeF page = pageLayout.fullRectPoints().size();
    const double margin = def_.margin;
    const double width = page.width() - 2 * margin;
    const int lastRow = int(data.rows.size()) - 1;

    QList<int> pageHeaders, pageFooters;
    for (int s = 0; s < sectionCount(); ++s) {
        if (def_.sections[s].type == SectionType::PageHeader)
            pageHeaders.append(s);
        else if (def_.sections[s].type == SectionType::PageFooter)
            pageFooters.append(s);
    }
    // Heights are settled before any page is filled, because "keep together" adds up bands that
    // are still to be placed.
    QList<Band> bands = runBands(*this, data);
    for (Band &b : bands)
        b.height = rr.sectionHeight(*this, data, def_.sections[b.section], b.row, 0);

    double headerHeight = 0, footerHeight = 0;
    for (int s : pageHeaders)
        headerHeight += rr.sectionHeight(*this, data, def_.sections[s], lastRow >= 0 ? 0 : -1, 0);
    for (int s : pageFooters)
        footerHeight += def_.sections[s].height;
    // The floor of 20 keeps the space positive when margins, headers and footers use up the page.
    const double available = std::max(20.0, page.height() - 2 * margin - headerHeight - footerHeight);

    // The records of a group's last band: where "keep together" measures to.
    const auto groupEnd = [&](int from, int level) {
        // Bands belong to the group as long as their row does not pass its last record. The report
        // footer carries the last record's row too, so it has to be excluded by its type.
        const int last = data.groups[size_t(level)].last[size_t(bands[from].row)];
        int i = from;
        while (i + 1 < bands.size() && bands[i + 1].row >= 0 && bands[i + 1].row <= last &&
               def_.sections[bands[i + 1].section].type != SectionType::ReportFooter &&
               !(bands[i + 1].level >= 0 && bands[i + 1].level <= level &&
                 def_.sections[bands[i + 1].section].type == SectionType::GroupHeader))
            ++i;
        return i;
    };

    // Starting with one empty page means a report has at least one page, even without bands.
    QList<QList<Band>> pages{{}};
    double y = 0;
    bool breakPending = false;
    for (int i = 0; i < bands.size(); ++i) {
        const Band &b = bands[i];
        const SectionType type = def_.sections[b.section].type;
        bool fresh = breakPending && !pages.last().isEmpty();
        breakPending = false;
        if (!fresh && type == SectionType::GroupHeader && def_.groups[b.level].keepTogether && !pages.last().isEmpty()) {
            double together = 0;
            for (int k = i; k <= groupEnd(i, b.level); ++k)
                together += bands[k].height;
            // A group moves to a new page only if it fits there whole. With 700 available and y at
            // 500, a group of 300 moves, while one of 900 starts where it is and is broken.
            fresh = y + together > available && together <= available;
        }
        // A band taller than a page is placed on an empty page as it is; without the last test an
        // empty page would come before it.
        if (!fresh && y + b.height > available && !pages.last().isEmpty())
            fresh = true;
        if (fresh) {
            pages.append(QList<Band>());
            y = 0;
            // the headers of the groups this band continues, where they ask to be repeated
            if (b.row >= 0 && type != SectionType::ReportFooter && type != SectionType::ReportHeader) {
                for (int l = 0; l < int(def_.groups.size()) && l < int(data.groups.size()); ++l) {
                    if (!def_.groups[l].repeatHeader)
                        continue;
                    if (type == SectionType::GroupHeader && b.level <= l)
                        break; // a new group of this level starts here anyway
                    for (int s = 0; s < sectionCount(); ++s)
                        if (def_.sections[s].type == SectionType::GroupHeader && def_.groupLevel(def_.sections[s].group) == l) {
                            // Filled from the record of the band that follows, so it shows the
                            // group being continued. Its height counts towards y, leaving less
                            // room for the bands after it.
                            Band again{s, b.row, l, rr.sectionHeight(*this, data, def_.sections[s], b.row, 0), false, true};
                            pages.last().append(again);
                            y += again.height;
                        }
                }
            }
        }
        pages.last().append(b);
        y += b.height;
        breakPending = b.breakAfter;
    }

    PageModel model;
    model.pageSize = page;
    rr.totalPages = int(pages.size());
    for (int n = 0; n < pages.size(); ++n) {
        model.pages.append(QList<PageItem>());
        // Taken anew after each append, since a growing list may move its pages.
        rr.out = &model.pages.last();
        rr.pageNumber = n + 1;
        // Page header and footer show the values of the first record on their page; without
        // records the row stays -1.
        int firstRow = -1;
        for (const Band &b : pages[n])
            if (b.row >= 0) {
                firstRow = b.row;
                break;
            }
        if (firstRow < 0)
            firstRow = lastRow >= 0 ? (n == 0 ? 0 : lastRow) : -1;
        double at = margin;
        for (int s : pageHeaders) {
            rr.layoutSection(*this, data, def_.sections[s], firstRow, QPointF(margin, at), width, 0);
            at += rr.sectionHeight(*this, data, def_.sections[s], firstRow, 0);
        }
        for (const Band &b : pages[n]) {
            rr.layoutSection(*this, data, def_.sections[b.section], b.row, QPointF(margin, at), width, 0);
            at += b.height;
        }
        // Measured up from the bottom margin, not down from the last band, so the footers stay at
        // the foot of a half-empty page.
        double foot = page.height() - margin - footerHeight;
        for (int s : pageFooters) {
            rr.layoutSection(*this, data, def_.sections[s], firstRow, QPointF(margin, foot), width, 0);
            foot += def_.sections[s].height;
        }
    }
    return model;
}

static QFont fontOf(const FontSpec &f)
{
    QFont font(f.family);
    // The painter is scaled to points, so one pixel here is one point. Qt refuses a pixel size of
    // 0, hence the minimum of 1.
    font.setPixelSize(std::max(1, qRound(f.size)));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    // Letters stay letters: no typographic ligatures ("fi" as one glyph),
    // so that a PDF's text can be searched and copied as it reads.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void Report::paintPage(QPainter &p, const QList<PageItem> &items)
{
    for (const PageItem &item : items) {
        const QColor ink = item.color.isValid() ? item.color : QColor(Qt::black);
        switch (item.kind) {
        case PageItem::Text: {
            p.setFont(fontOf(item.font));
            p.setPen(ink);
            const int align = (item.align == 1 ? Qt::AlignHCenter : item.align == 2 ? Qt::AlignRight : Qt::AlignLeft) |
                              Qt::AlignVCenter;
            // Saving and restoring confines the clip to this text. Text is not wrapped, so a line
            // too long for its box is cut off at the edge.
            p.save();
            p.setClipRect(item.rect.adjusted(0, 0, 1, 1));
            p.drawText(item.rect.adjusted(2, 0, -2, 0), align, item.text);
            p.restore();
            break;
        }
        case PageItem::Line:
            p.setPen(QPen(ink, 0.5));
            p.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case PageItem::Rect:
            if (item.object.isEmpty()) { // a section's background
                p.fillRect(item.rect, item.fill);
                break;
            }
            p.setPen(QPen(ink, 0.5));
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            p.drawRect(item.rect);
            p.setBrush(Qt::NoBrush);
            break;
        case PageItem::Image:
            p.drawImage(item.rect, item.image);
            break;
        case PageItem::Pie:
            p.setPen(QPen(ink, 0.5));
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            p.drawPie(item.rect, item.startAngle, item.spanAngle);
            p.setBrush(Qt::NoBrush);
            break;
        }
    }
}

int Report::render(QPagedPaintDevice &device)
{
    // Laid out before the device is opened, so a failure while fetching the records leaves no
    // output begun.
    const PageModel model = layout();
    // Has to precede begin() for the first page to get this size and orientation.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     def_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (!p.begin(&device))
        // The report by its title (or its template's name), never by a path.
        throw ReportError(QStringLiteral("The report \"%1\" could not be printed: the printer or file did not open.")
                              .arg(def_.title.isEmpty() ? QFileInfo(fileName()).completeBaseName() : def_.title));
    // Turns points into device units: at 144 dpi one point becomes 2 units.
    p.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    for (int n = 0; n < model.pages.size(); ++n) {
        // Asked for between pages only, which avoids a blank page at the end.
        if (n > 0)
            device.newPage();
        paintPage(p, model.pages[n]);
    }
    p.end();
    return int(model.pages.size());
}

} // namespace pennant::report
