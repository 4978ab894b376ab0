/*
 * One text window with two uses: viewing or saving information, and editing a member filter. It
 * starts as a viewer; SetUpFilterEditor switches it over, and queryMode_ then decides what the
 * shared buttons do. ShowInfoWindow is the ready-made entry for viewing. The path of the last
 * saved file is kept outside the form, so a new viewer can append to a file that an earlier one
 * saved. In filter mode both Check and OK test the memo's text against the query given at setup.
 */
#include "reports/forms/ShowInfo.h"
#include "reports/forms/ReportOuterWindows.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "core/Terminology.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/InfoViewer.h"
#include "reports/ReportSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace pennant {

namespace {

const QString AppendHint = QStringLiteral("Append the current information to the file");
const QString AppendedText = QStringLiteral("Information has been appended to");

// Help for the filter editor. The empty entries become blank lines once the list is joined.
QString filterHelpText()
{
    return QStringList{
        QStringLiteral("This is an expert screen designed to assist the advanced user to refine their queries "
                       "toproduce exactly the data which is required."),
        QString(),
        QStringLiteral("The correct way to refer to each table in the query is by using the alias name of the table "
                       "as given below."),
        QStringLiteral("eg p.Player_ID refers to Player_ID in the Playraw Table."),
        QString(),
        QStringLiteral("p = Playraw,  c = Clubs, d = PlayerDetails, u = UmpireDetails , g = Grades (Default Grade), "
                       "f = PlayerPhoto,"),
        QStringLiteral("c2 = CoachDetails, m = MemberType, c3 = Codes (Occupation=c3.Name), c4 = Codes "
                       "(Ethicity=c4.Name),"),
        QStringLiteral("c5 = Codes (Favourite State Team=c5.Name), c6 = Codes (Favourite Nat Team = c6.Name),"),
        QStringLiteral("c7 = Codes (Custom Lookup 1 =c7.Name), c8 = Codes (Custom Lookup 2 =c8.Name), c9 = Codes "
                       "(Custom Lookup 3 =c9.Name)"),
    }
        .join(u'\n');
}

} // namespace

TShowInfo::TShowInfo(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("ShowInfo"));
    auto *layout = new QVBoxLayout(this);
    HelpLabel = new QLabel(this);
    HelpLabel->setObjectName(QStringLiteral("HelpLabel"));
    HelpLabel->setWordWrap(true);
    HelpLabel->setVisible(false);
    layout->addWidget(HelpLabel);
    InfoMemo = new QTextEdit(this);
    InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
    // Pasted text loses its formatting. Together with the fixed-width font and the lack of
    // wrapping, this keeps text laid out in columns aligned.
    InfoMemo->setAcceptRichText(false);
    InfoMemo->setLineWrapMode(QTextEdit::NoWrap);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    InfoMemo->setFont(mono);
    layout->addWidget(InfoMemo, 1);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    button(CopyButton, "CopyButton", QStringLiteral("Copy"));
    button(SaveButton, "SaveButton", QStringLiteral("Save"));
    button(AppendButton, "AppendButton", QStringLiteral("Append"));
    button(EmailButton, "EmailButton", QStringLiteral("E-mail"));
    button(CheckButton, "CheckButton", QStringLiteral("Check"));
    buttons->addStretch(1);
    button(btnOK, "btnOK", QStringLiteral("OK"));
    button(CloseButton, "CloseButton", QStringLiteral("Close"));
    layout->addLayout(buttons);
    // Check and OK belong to the filter editor and stay hidden until SetUpFilterEditor shows them.
    CheckButton->setVisible(false);
    btnOK->setVisible(false);

    connect(CopyButton, &QPushButton::clicked, this, &TShowInfo::CopyButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TShowInfo::SaveButtonClick);
    connect(AppendButton, &QPushButton::clicked, this, &TShowInfo::AppendButtonClick);
    connect(EmailButton, &QPushButton::clicked, this, &TShowInfo::EmailButtonClick);
    connect(CheckButton, &QPushButton::clicked, this, &TShowInfo::CheckButtonClick);
    connect(btnOK, &QPushButton::clicked, this, &TShowInfo::btnOKClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    // Off by default; the next call switches it on when a file has already been saved to.
    AppendButton->setEnabled(false);
    enableAppend();
    resize(640, 480);
}

TShowInfo::~TShowInfo() = default;

void TShowInfo::enableAppend()
{
    // Without a remembered file there is nothing to append to, so the button keeps its state.
    if (LastInfoFile().isEmpty())
        return;
    AppendButton->setEnabled(true);
    AppendButton->setToolTip(AppendHint + u' ' + LastInfoFile());
}

void TShowInfo::SetText(const QString &text)
{
    InfoMemo->setPlainText(text);
}

QString TShowInfo::Text() const
{
    return InfoMemo->toPlainText();
}

void TShowInfo::AddLine(const QString &line)
{
    InfoMemo->append(line);
}

// To be called before the window is shown, because showEvent reads queryMode_ for the E-mail
// button and the memo's height. The Append button becomes Load here and is enabled whether or not
// a file was saved before.
void TShowInfo::SetUpFilterEditor(const QString &queryText, const QString &filterText)
{
    queryMode_ = true;
    queryText_ = queryText;
    AppendButton->setText(QStringLiteral("Load"));
    AppendButton->setToolTip(QStringLiteral("Load query from file"));
    AppendButton->setEnabled(true);
    EmailButton->setVisible(false);
    CheckButton->setVisible(true);
    btnOK->setVisible(true);
    CloseButton->setText(QStringLiteral("Cancel"));
    setWindowTitle(QStringLiteral("Editing Member Filter"));
    EntityID = 0;
    InfoMemo->setPlainText(filterText);
    HelpLabel->setText(filterHelpText());
    HelpLabel->setVisible(true);
}

void TShowInfo::showEvent(QShowEvent *event)
{
    // Decided at show time, since callers set EntityID after construction. Id 0 hides the button
    // and any other id shows it, except in filter mode.
    EmailButton->setVisible(!queryMode_ && EntityID != 0);
    ui::Form::showEvent(event);
    // Leaves room for the help text by fixing the memo at 250/550 of the window's height: a height
    // of 480 gives 218 pixels in whole numbers.
    if (queryMode_)
        InfoMemo->setFixedHeight(height() * 250 / 550);
}

void TShowInfo::resizeEvent(QResizeEvent *event)
{
    ui::Form::resizeEvent(event);
    InfoMemo->viewport()->update();
}

void TShowInfo::CopyButtonClick()
{
    QTextCursor cursor = InfoMemo->textCursor();
    // With nothing selected the whole text is copied and stays selected. The cursor is fetched
    // again because textCursor returns a copy that does not follow selectAll.
    if (!cursor.hasSelection()) {
        InfoMemo->selectAll();
        cursor = InfoMemo->textCursor();
    }
    // Qt separates paragraphs in selectedText with U+2029 instead of a line feed, which other
    // programs would not take as a line break.
    QApplication::clipboard()->setText(cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n'));
}

void TShowInfo::SaveButtonClick()
{
    const QString filter = queryMode_ ? QStringLiteral("Query Files|*.qry") : QStringLiteral("Rich Text Files|*.rtf");
    const QString chosen = ui::dialogs().saveFileName(QStringLiteral("Save"), Globals().ExportFolder, filter);
    if (chosen.isEmpty())
        return;
    // The final path is worked out from the chosen name and the mode, and that path is the one
    // remembered, written and shown, not the name as typed.
    const QString path = InfoFileName(chosen, queryMode_);
    LastInfoFile() = path;
    if (!RunCommand({.shows = CommandShows::Refusals}, [&] { SaveInfoFile(path, Text(), queryMode_); }))
        return;
    // In filter mode this button is Load, and enableAppend would replace its tooltip with the
    // append hint.
    if (!queryMode_)
        enableAppend();
    ui::dialogs().message(AppendedText + u' ' + path, ui::Icon::Information);
}

void TShowInfo::AppendButtonClick()
{
    // The button serves two purposes: in filter mode it loads a query file, otherwise it appends
    // to the last saved file.
    if (queryMode_) {
        const QString file =
            ui::dialogs().openFileName(QStringLiteral("Load"), Globals().ExportFolder, QStringLiteral("Query Files|*.qry"));
        if (file.isEmpty())
            return;
        RunCommand({.shows = CommandShows::Refusals}, [&] {
            // The file is read before the memo is touched, so a failed load leaves the edited
            // filter in place.
            InfoMemo->setPlainText(LoadQueryFile(file));
        });
        return;
    }
    const QString path = LastInfoFile();
    if (path.isEmpty())
        return;
    if (!RunCommand({.shows = CommandShows::Refusals}, [&] { AppendInfoFile(path, Text()); }))
        return;
    ui::dialogs().message(AppendedText + u' ' + path, ui::Icon::Information);
}

void TShowInfo::EmailButtonClick()
{
    RunCommand({.shows = CommandShows::Everything}, [&] {
        // A negative id stands for no entity but still shows the button: -1 writes to the support
        // address, 25 to the address of entity 25 of the given type.
        const QString to =
            EntityID < 1 ? ReportSupportAddress() : ReportOuter().entityEmailAddress(EntityID, EntityType);
        const QVariant id = NextTableID(QStringLiteral("Messages"), true);
        ReportOuter().editNewMessage(this, id.toInt(), to, Subject, Text(), QString());
    });
}

// Tests the text as it stands in the memo, not the filter passed at setup. An empty result means
// that no problem was found.
QString TShowInfo::check() const
{
    return CheckMemberFilter(MaindataModule().MainFIBDatabase, queryText_, Text());
}

void TShowInfo::CheckButtonClick()
{
    const QString problem = check();
    if (!problem.isEmpty()) {
        ui::dialogs().message(
            QStringLiteral("There appears to be an error in your query, the error message is %1").arg(problem),
            ui::Icon::Error);
        return;
    }
    ui::dialogs().message(QStringLiteral("Your query appears to be correctly constructed"), ui::Icon::Information);
}

// Checks again, as the text may have changed since Check was pressed. A problem is shown and the
// window closes as rejected, so a caller that sees Accepted through this button has a filter that
// passed.
void TShowInfo::btnOKClick()
{
    const QString problem = check();
    if (!problem.isEmpty()) {
        ui::dialogs().message(
            QStringLiteral("There appears to be an error in your query, the error message is %1").arg(problem),
            ui::Icon::Error);
        reject();
        return;
    }
    accept();
}

void ShowInfoWindow(const QString &caption, const QStringList &lines, int entityId, const QString &subject,
                    int entityType)
{
    TShowInfo viewer;
    // Set before exec, because showEvent uses the id to decide on the E-mail button.
    viewer.EntityID = entityId;
    viewer.EntityType = entityType;
    viewer.Subject = subject;
    viewer.setWindowTitle(caption);
    QStringList shown;
    // The terminology is applied to each line separately, so a phrase split over two lines is not
    // seen as one. An empty list opens an empty viewer.
    for (const QString &line : lines)
        shown << ApplyTerminology(line);
    viewer.SetText(shown.join(u'\n'));
    viewer.exec();
}

} // namespace pennant
