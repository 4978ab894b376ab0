#pragma once
// A grid's column headers with a filter row under them: one line edit per
// column, kept under its column as columns move, resize, hide and scroll.
// What the texts mean is the window's business: it hears filterChanged when
// a text was changed and confirmed (Enter or leaving the cell). Enter in a
// cell only confirms it and puts the focus on the grid's rows; a chooser
// where Enter picks the row lets Enter go on to the grid
// (setEnterActsOnRow).
//
//     auto *header = new TFilterHeader(grid);
//     grid->setHorizontalHeader(header);
//     connect(header, &TFilterHeader::filterChanged, ...);

#include <QHeaderView>
#include <QList>
#include <QStringList>

class QLineEdit;

namespace pennant::ui {

class TFilterHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TFilterHeader(QWidget *parent = nullptr);

    // The filter row shown or not (the texts stay).
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const { return visible_; }
    // The text under logical column Column ("" when none).
    QString filterText(int column) const;
    // Sets a text without announcing it as changed (filterTextShown tells mirrors).
    void setFilterText(int column, const QString &text);
    // Sets a text as if typed and confirmed there: filterChanged when it differs.
    void confirmFilterText(int column, const QString &text);
    void clearFilters();
    // On: Enter in a cell confirms it and then acts on the grid's current
    // row as Enter there does; off (the default): it confirms and leaves the
    // focus on the rows.
    void setEnterActsOnRow(bool on) { enterActsOnRow_ = on; }
    bool hasFilter() const;
    // The line edit of a column (for tests), null when none.
    QLineEdit *filterEdit(int column) const;

    QSize sizeHint() const override;

signals:
    void filterChanged(int column, const QString &text);
    // A text set without a change announced (setFilterText, clearFilters).
    void filterTextShown(int column, const QString &text);
    // A text being typed, at each keystroke (before it is confirmed).
    void filterTextEdited(int column, const QString &text);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeEditors();
    void placeEditors();
    int editorHeight() const;

    QList<QLineEdit *> editors_;
    QStringList confirmed_; // the texts last announced
    bool visible_ = true;
    bool enterActsOnRow_ = false;
};

} // namespace pennant::ui
