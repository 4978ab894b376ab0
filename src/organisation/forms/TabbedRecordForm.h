#pragma once
// The tabbed record window of the club, league and team administration: one
// record edited on field pages bound to data sets kept in the window's one
// transaction until OK, lists of related rows on further pages, and (for
// clubs and teams) a custom-field page laid out by the user's definitions.
//
// The window commits once on OK; Cancel rolls back. Enter saves (OK).

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/RecordDialog.h>

#include <functional>
#include <memory>
#include <vector>

class QTabWidget;

namespace pennant::organisation {

class TEditOfficialForm;

class TTabbedRecordForm : public ui::RecordDialog {
    Q_OBJECT
public:
    ~TTabbedRecordForm() override;

    QTabWidget *pages() const { return pages_; }
    // The page named Name (the object name it was built with, such as
    // "tabNotes"), nullptr when none; whether its tab is shown. Pages are
    // known by name: their tabs show the customer's words.
    QWidget *page(const QString &name) const;
    bool pageShown(const QString &name) const;
    // The editor of a column on any page, nullptr when none.
    QWidget *editor(const QString &field) const;
    // The caption and visibility of a custom field's editor.
    QString customCaption(const QString &field) const;
    bool customShown(const QString &field) const;

    // The official's window this one opens (tests replace it to work it themselves).
    std::function<int(TEditOfficialForm &)> showOfficialForm;

public slots:
    // Reads the custom-field definitions again and shows, hides and captions
    // the custom editors by them.
    void ApplyCustomFieldLayout();
    // "Configure Custom Fields" (configuration right first) and "Edit Lookup
    // Field Data" of the custom-field page.
    void ConfigureCustomFieldsClick();
    void EditLookupDataClick();

protected:
    TTabbedRecordForm(db::Connection &connection, const QString &objectName, const QString &caption,
                      const QString &savePhrase, QWidget *parent);

    // Page as the next tab, captioned Caption, and named Name.
    QWidget *addPage(QWidget *page, const QString &name, const QString &caption);
    // A page of labelled editors bound to DS.
    QWidget *addFieldPage(const QString &name, const QString &caption, QList<ui::FieldDef> defs, db::DataSet &ds);
    // The "Custom Fields" page ("tabCustomFields") over DS with its two buttons; its definitions
    // are those of the table Table (CUSTOMFIELDS), its lookup data that of
    // the area LookupArea.
    QWidget *addCustomFieldPage(QList<ui::FieldDef> defs, db::DataSet &ds, const QString &table,
                                const QString &lookupArea);
    // Every page's editors into their data sets; the first problem found.
    QString submitAll();
    // What Enter does: OK.
    virtual void enterPressed() { save(); }

    void keyPressEvent(QKeyEvent *event) override;
    void rollBackSave(bool posted) override;

    db::Connection &connection_;
    db::Transaction tr_;
    db::DataSet customDefs_;
    std::vector<std::unique_ptr<db::DataSet>> customLookups_;
    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
    ui::FieldBindings *customBindings_ = nullptr;
    QTabWidget *pages_ = nullptr;

private:
    QString customTable_, lookupArea_;
};

} // namespace pennant::organisation
