#pragma once
// The information and query viewer: one text box with Copy, Save, Append
// (to the file saved last in this run) and E-mail; or, set up by
// SetUpFilterEditor, the member filter editor with Load, Check and OK.
// Information files are written as minimal rich text (".rtf"), query files
// as plain text (".qry"); the work is in reports/InfoViewer.h.

#include "platform/ui/Form.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace pennant {

class TShowInfo : public ui::Form {
    Q_OBJECT
public:
    explicit TShowInfo(QWidget *parent = nullptr);
    ~TShowInfo() override;

    // Before showing: 0 hides the e-mail button; below 1 mails support.
    int EntityID = 0;
    int EntityType = 0;
    QString Subject;

    void SetText(const QString &text);
    QString Text() const;
    void AddLine(const QString &line);
    void SetUpFilterEditor(const QString &queryText, const QString &filterText);
    bool QueryMode() const { return queryMode_; }

    QTextEdit *InfoMemo = nullptr;
    QLabel *HelpLabel = nullptr;
    QPushButton *CopyButton = nullptr, *SaveButton = nullptr, *AppendButton = nullptr, *EmailButton = nullptr;
    QPushButton *CheckButton = nullptr, *btnOK = nullptr, *CloseButton = nullptr;

public slots:
    void CopyButtonClick();
    void SaveButtonClick();
    void AppendButtonClick();
    void EmailButtonClick();
    void CheckButtonClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void enableAppend();
    // The member filter check: empty when correct, else the database's message.
    QString check() const;

    QString queryText_;
    bool queryMode_ = false;
};

// Shows Lines (each through the terminology) in a new viewer, modally:
// Caption the window's caption, EntityID the addressee of the e-mail button
// (0: no button; below 1: support), EntityType the addressee's kind, Subject
// the mail's subject.
void ShowInfoWindow(const QString &caption, const QStringList &lines, int entityId, const QString &subject,
                    int entityType);

} // namespace pennant
