/*
 * Widens horizontal header sections that are too narrow for their caption. An event filter on the
 * application sees a header's Show event, fits its sections at once and, the first time, connects
 * to the header's section count so that later column changes fit it again. Sections are made wider
 * here, never narrower.
 */
#include "platform/ui/HeaderFit.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTimer>

namespace pennant::ui {

void FitHeaderTexts(QHeaderView &header)
{
    const QAbstractItemModel *model = header.model();
    if (!model || header.orientation() != Qt::Horizontal)
        return;
    const int margin = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header) + 8;
    // A header that highlights the current row's sections draws their text in
    // bold: the width is what the bold text needs.
    QFont font = header.font();
    if (header.highlightSections())
        font.setBold(true);
    const QFontMetrics metrics(font);
    for (int i = 0; i < header.count(); ++i) {
        // Only Interactive sections keep a width given to them; the header or its owner's code
        // rules the others.
        if (header.isSectionHidden(i) || header.sectionResizeMode(i) != QHeaderView::Interactive)
            continue;
        const int width = header.sectionSize(i);
        // Example: a section of 10 pixels stays as it is, being under 16; one of 40 whose caption
        // needs 70 is set to 70.
        if (width < MinimumKeptWidth)
            continue;
        const QString text = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        // A caption may hold several lines; the widest one decides.
        int needed = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            needed = qMax(needed, metrics.horizontalAdvance(line));
        needed += margin;
        if (width < needed)
            header.resizeSection(i, needed);
    }
}

namespace {

class HeaderFitFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *header = qobject_cast<QHeaderView *>(watched);
                header && header->orientation() == Qt::Horizontal) {
                // Show comes again whenever the header reappears: the property keeps it to one
                // connection, while the fit below runs each time.
                if (!header->property("pennantHeaderFit").toBool()) {
                    header->setProperty("pennantHeaderFit", true);
                    // columns come and go with the model: fit again once they have settled
                    connect(header, &QHeaderView::sectionCountChanged, header, [header] {
                        QPointer<QHeaderView> alive(header);
                        // The zero timer puts the fit off until the event loop runs, when the code
                        // changing the columns has returned.
                        QTimer::singleShot(0, header, [alive] {
                            if (alive)
                                FitHeaderTexts(*alive);
                        });
                    });
                }
                FitHeaderTexts(*header);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void InstallHeaderFit(QCoreApplication &app)
{
    static QPointer<HeaderFitFilter> filter;
    // The QPointer turns null when the application deletes its filter, so a later application
    // object gets a new one.
    if (filter && filter->parent() == &app)
        return;
    filter = new HeaderFitFilter(&app);
    app.installEventFilter(filter);
}

} // namespace pennant::ui
