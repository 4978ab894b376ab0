/*
 * Ties the member list's columns, captions, sort order and stored column layout to the field
 * numbers that MemberFieldNo gives for a model column's name. The class keeps no state but a
 * reference to the form: captions, search entries, sort fields and hidden fields live there and
 * are read and changed in place. searchEntries_ and entryFields_ are parallel lists, so
 * fillSearchFields has to run before an entry can be found by its field number. A new sort order
 * takes effect by reading the list again under the current filter, while layout changes act on the
 * grid's header at once.
 */
#include "members/forms/MemberListGrid.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/Terminology.h"
#include "members/MemberList.h"
#include "members/MemberListReads.h"
#include "members/forms/EditPlayerForm.h"
#include "members/forms/MemberListSearch.h"
#include "platform/db/DbError.h"
#include "platform/db/Statements.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/FetchingQueryModel.h"
#include "platform/ui/FilterHeader.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableView>

namespace pennant::members {

TMemberListGrid::TMemberListGrid(TEditPlayerForm &list) : QObject(&list), list_(list) {}

// ------------------------------------------------------------------ columns and rows

void TMemberListGrid::fillSearchFields()
{
    list_.searchEntries_.clear();
    list_.entryFields_.clear();
    for (int no = 1; no <= MemberListFieldCount; ++no) {
        // Fields 115 to 118 are the extra IDs 1 to 4, so field 116 looks at CustomIDs[2]. Skipping
        // one shifts the later entries, which is why entryFields_ notes the field number of each
        // entry.
        if (no >= 115 && no <= 118 && Globals().CustomIDs[std::size_t(no - 114)].Name.isEmpty())
            continue; // an extra ID that is not defined
        list_.searchEntries_ << fieldCaption(no);
        list_.entryFields_ << no;
    }
}

QString TMemberListGrid::fieldCaption(int fieldNo) const
{
    // A caption in captions_ is used as it stands; terminology is applied here only to the design
    // caption.
    if (list_.captions_.contains(fieldNo))
        return list_.captions_.value(fieldNo);
    return ApplyTerminology(QString::fromUtf8(MemberListField(fieldNo).caption));
}

void TMemberListGrid::setCaptions()
{
    // The alternate ID's caption, the career games' level and the extra IDs.
    RunCommand([&] {
        const TMemberListCaptions read = db::readOnly(list_.conn_, [](db::Transaction &tr) {
            return ReadMemberListCaptions(tr, InterfaceLanguageCode());
        });
        // When nothing is found, fields 2 and 34 keep the captions they had.
        if (read.found) {
            if (!read.alternateIdLabel.isEmpty())
                list_.captions_[2] = read.alternateIdLabel;
            list_.captions_[34] = ApplyTerminology(QStringLiteral("Career Games")) + QStringLiteral(" (") +
                            read.careerLevelName + QLatin1Char(')');
        }
    });
    for (int k = 1; k <= 4; ++k)
        if (!Globals().CustomIDs[std::size_t(k)].Name.isEmpty())
            list_.captions_[114 + k] = Globals().CustomIDs[std::size_t(k)].Name;
    // The headings are set after both sources have filled captions_, otherwise they would show the
    // earlier captions.
    for (int c = 0; c < list_.Model->columnCount(); ++c) {
        const int no = MemberFieldNo(list_.Model->field(c).name);
        if (no > 0)
            list_.Model->setHeaderData(c, Qt::Horizontal, fieldCaption(no));
    }
    if (!list_.searchEntries_.isEmpty()) {
        const int alt = int(list_.entryFields_.indexOf(2));
        if (alt >= 0)
            list_.searchEntries_[alt] = fieldCaption(2);
    }
}

void TMemberListGrid::ApplyCustomFieldCaptions()
{
    QList<TCustomFieldCaption> list;
    try {
        list = db::readOnly(list_.conn_, [](db::Transaction &tr) { return ReadCustomFieldCaptions(tr); });
    } catch (const db::DbError &) {
        // A failed read ends the method here, so captions and visibility stay as they were.
        return;
    }
    for (const TCustomFieldCaption &c : list) {
        const int entry = int(list_.entryFields_.indexOf(c.fieldNo));
        // A caption-only entry says nothing about visibility, so fieldVisible_ keeps its value;
        // readers of that map take a field without an entry as visible.
        if (!c.captionOnly)
            list_.fieldVisible_[c.fieldNo] = c.visible;
        // A field without a name of its own keeps its design caption.
        if (c.caption.isEmpty())
            continue;
        list_.captions_[c.fieldNo] = c.caption;
        // The search entry of a field marked invisible keeps its earlier caption, although
        // captions_ has the new one. entry is -1 for a field the search list does not offer.
        if ((c.captionOnly || c.visible) && entry >= 0)
            list_.searchEntries_[entry] = c.caption;
    }
    // Comes last so that the headings get the custom names. For the alternate ID, career games and
    // extra IDs, a caption that setCaptions finds replaces the custom one.
    setCaptions();
}

int TMemberListGrid::searchFieldEntry() const
{
    return int(list_.entryFields_.indexOf(list_.SearchFieldNo));
}

int TMemberListGrid::shownRowCount() const
{
    int n = 0;
    for (int r = 0; r < list_.Model->rowCount(); ++r)
        if (!list_.Grid->isRowHidden(r))
            ++n;
    return n;
}

void TMemberListGrid::ApplyGridMode()
{
    // In grid mode the rows come on demand; the grid neither sorts nor filters them itself.
    list_.Grid->setSortingEnabled(false);
}

void TMemberListGrid::applyHidingRules()
{
    // These rules only hide and never show a column, so callers arrange and show the columns first
    // and apply the rules last.
    QHeaderView *h = list_.Grid->horizontalHeader();
    for (int c = 0; c < list_.Model->columnCount(); ++c) {
        const int no = MemberFieldNo(list_.Model->field(c).name);
        bool hidden = no == 0 || no > MemberGridFieldCount;
        if (no >= 115 && no <= 118 && Globals().CustomIDs[std::size_t(no - 114)].Name.isEmpty())
            hidden = true;
        if (list_.HiddenFieldList.contains(list_.Model->field(c).name.toUpper()))
            hidden = true;
        if (hidden)
            h->setSectionHidden(c, true);
    }
}

void TMemberListGrid::selectRow(int row)
{
    if (row < 0 || row >= list_.Model->rowCount())
        return;
    // Field n stands in model column n - 1, so search field 5 makes column 4 current; max keeps a
    // search field of 0 at column 0.
    list_.Grid->setCurrentIndex(list_.Model->index(row, std::max(0, list_.SearchFieldNo - 1)));
}

int TMemberListGrid::firstShownRow() const
{
    for (int r = 0; r < list_.Model->rowCount(); ++r)
        if (!list_.Grid->isRowHidden(r))
            return r;
    return -1;
}

QVariant TMemberListGrid::rowValue(int row, const QString &field) const
{
    return list_.Model->value(row, field);
}

QString TMemberListGrid::displayValue(int row, int fieldNo) const
{
    const int c = list_.Model->columnOf(QString::fromUtf8(MemberListField(fieldNo).name));
    return c < 0 ? QString() : list_.Model->index(row, c).data().toString();
}

QString TMemberListGrid::searchFieldCaption() const
{
    const int e = searchFieldEntry();
    return e >= 0 ? list_.searchEntries_.value(e) : QString();
}

// ------------------------------------------------------------------ sort and the stored columns

void TMemberListGrid::ColumnClicked(int column)
{
    if (column < 0 || column >= list_.Model->columnCount())
        return;
    // A click on a column that is no member field leaves the field recorded before.
    // HideColumnClick uses the index, FreezeColumnsClick the name.
    const int no = MemberFieldNo(list_.Model->field(column).name);
    if (no == 0)
        return;
    list_.ClickedFieldIndex = no - 1;
    list_.ClickedFieldName = QString::fromUtf8(MemberListField(no).name);
}

void TMemberListGrid::HeaderClicked(int column)
{
    if (list_.GridEdit->isChecked()) {
        ui::dialogs().message(QStringLiteral("Sort order may not be changed when Grid Edit is selected. Please set the "
                                             "sort order before selecting grid edit."),
                              ui::Icon::Warning);
        return;
    }
    const int no = column >= 0 && column < list_.Model->columnCount() ? MemberFieldNo(list_.Model->field(column).name) : 0;
    if (no == 0)
        return;
    // SortFields changes before the refresh because the grid does not sort its rows itself. The
    // clicked field also becomes the search field.
    list_.runListCommand([this, no] {
        SortByHeader(list_.SortFields, no);
        list_.SearchFieldNo = no;
        list_.RefreshMemberList(list_.filters_.MemberListWhere, false);
    });
}

void TMemberListGrid::EditSortOrderClick()
{
    // The choice is made in positions of the search list; entryFields_ turns field numbers into
    // positions here and back again below. Cancelling leaves SortFields alone, since only the copy
    // was edited.
    TSortChoice sortChoice = SortChoiceFromFields(list_.SortFields, list_.entryFields_);
    if (!list_.editSortOrder(SortChoiceList(list_.searchEntries_), sortChoice))
        return;
    list_.runListCommand([this, sortChoice] {
        list_.SortFields = SortFieldsFromChoice(sortChoice, list_.entryFields_);
        list_.RefreshMemberList(list_.filters_.MemberListWhere, false);
    });
}

void TMemberListGrid::RestoreGridFromRegistry()
{
    QHeaderView *h = list_.Grid->horizontalHeader();
    const int count = MemberGridFieldCount;
    const QList<TGridColumnSetting> stored = ReadMemberGridColumns(count);
    for (int n = 0; n < count && n < list_.Model->columnCount(); ++n) {
        const TGridColumnSetting &s = stored[n];
        if (s.field < 0 || s.field >= MemberGridFieldCount)
            continue; // the column as designed
        // moveSection takes visual positions, and earlier moves shift them, so the field's present
        // position is looked up each time. Stored fields 2, 0, 1 on the order 0, 1, 2 first move 2
        // to the front; 0 and 1 then already stand in place.
        h->moveSection(h->visualIndex(s.field), n);
        const bool hiddenField = !list_.fieldVisible_.value(s.field + 1, true);
        // A width of -1 is how SaveGridToRegistry stores a hidden column. A field marked invisible
        // is hidden whatever width was stored.
        if (hiddenField || s.width == -1 || s.width <= 0)
            h->setSectionHidden(s.field, true);
        else {
            h->setSectionHidden(s.field, false);
            h->resizeSection(s.field, s.width);
        }
    }
    applyHidingRules();
}

void TMemberListGrid::SaveGridToRegistry()
{
    QHeaderView *h = list_.Grid->horizontalHeader();
    QList<TGridColumnSetting> columns;
    for (int n = 0; n < MemberGridFieldCount && n < h->count(); ++n) {
        const int logical = h->logicalIndex(n);
        TGridColumnSetting c;
        c.field = logical >= 0 && logical < MemberGridFieldCount ? logical : 0;
        // Qt gives a hidden section the size 0, so hiding is written as -1 and the former width is
        // not kept.
        c.width = h->isSectionHidden(logical) ? -1 : h->sectionSize(logical);
        columns << c;
    }
    // Size and position come from the parent widget when there is one, otherwise from the form
    // itself.
    const QWidget *frame = list_.parentWidget() ? list_.parentWidget() : &list_;
    WriteMemberGrid(columns, frame->width(), frame->height(), frame->x(), frame->y(), frame->isMaximized());
}

void TMemberListGrid::ResetGridColumnsToDefault()
{
    QHeaderView *h = list_.Grid->horizontalHeader();
    const QList<TGridColumnSetting> defaults = DefaultMemberGridColumns();
    for (int i = 0; i < defaults.size() && i < list_.Model->columnCount(); ++i) {
        const int field = defaults[i].field;
        h->moveSection(h->visualIndex(field), i);
        h->setSectionHidden(field, false);
        // A default width that is not positive means the header's own default section size.
        h->resizeSection(field, defaults[i].width > 0 ? defaults[i].width : h->defaultSectionSize());
    }
    applyHidingRules();
}

} // namespace pennant::members
