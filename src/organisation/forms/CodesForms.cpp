/*
 * Runs two windows over system codes: a list that shows the codes of one type, and a dialog that
 * edits a single code. In the list, the chosen type decides which rules are loaded, and the rules
 * then decide the sport filter, the grid columns and the buttons. Adding and editing open the
 * dialog from the list, and the dialog keeps its changes in an editor object until it is saved or
 * cancelled. The functions at the end set up the list, run it modally and hand back the selected
 * code, or 0. The list's public settings have to be set before it is first shown, because that is
 * when they are read.
 */
#include "organisation/forms/CodesForms.h"

#include "core/CommandWindowRights.h"

#include "organisation/SportAdministration.h"

#include "core/ErrorBox.h"
#include "core/Pictures.h"
#include "shell/forms/PreviewForm.h"
#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "members/MemberServices.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <algorithm>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// Read at each call, so a list reload uses the language set at that moment, while the dialog's
// editor keeps the one it was built with.
QString language() { return Globals().InterfaceLanguage; }


} // namespace

// ---------------------------------------------------------------- TCodesEditForm

TCodesEditForm::TCodesEditForm(db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), connection_(connection), editor_(connection, language()),
      sports_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("CodesEditForm"));
    setWindowTitle(QStringLiteral("Edit System Codes"));
    // Opened here because OpenFormWith builds the Sport lookup from this data set.
    sports_.setSelectSql(SportListSql(language(), Globals().ClientSportFilter));
    sports_.setUpdateMode(db::UpdateMode::ReadOnly);
    sports_.open();

    // Stays empty until OpenFormWith, since the fields depend on the code type.
    fieldsBox_ = new QVBoxLayout;
    logoPanel_ = new QWidget(this);
    logoPanel_->setObjectName(QStringLiteral("pnlLogo"));
    auto *logoRow = new QHBoxLayout(logoPanel_);
    lblLogo = new QLabel(logoPanel_);
    lblLogo->setObjectName(QStringLiteral("imgLogo"));
    lblLogo->setFixedSize(135, 135);
    lblLogo->setFrameShape(QFrame::Box);
    lblLogo->setAlignment(Qt::AlignCenter);
    // QLabel has no double-click signal, so the event filter has to catch it.
    lblLogo->installEventFilter(this);
    // Both previews are callable members, so a caller can put another function in their place. The
    // click handlers test them for being empty before the call.
    previewFile = [this](const QString &file, QString *edited) { return PreviewImageFile(file, this, edited); };
    previewLogo = [this](const QImage &picture, QString *edited) {
        return ShowImagePreview(picture, 2, 0, false, edited, this);
    };
    logoRow->addWidget(lblLogo);
    btnLogoLoad = ui::AddButton(logoPanel_, logoRow, "btnLogoLoad", QStringLiteral("Load..."));
    btnLogoClear = ui::AddButton(logoPanel_, logoRow, "btnLogoClear", QStringLiteral("Clear"));
    logoPanel_->hide();

    QVBoxLayout *root = buildRecord(editor_.code());
    // Positions 0 and 1 put the fields and then the logo above whatever buildRecord has already
    // laid out.
    root->insertLayout(0, fieldsBox_);
    root->insertWidget(1, logoPanel_);
    connect(btnLogoLoad, &QPushButton::clicked, this, &TCodesEditForm::LoadLogoClick);
    connect(btnLogoClear, &QPushButton::clicked, this, &TCodesEditForm::ClearLogoClick);
}

TCodesEditForm::~TCodesEditForm() = default;

void TCodesEditForm::OpenFormWith(int codeType, int codeKey, int sport, bool coaching)
{
    // The code type is captured by value because the rights rule can be asked after this method
    // has returned.
    ui::declareCommand(this,
                       CommandWindowRights(MainCommand::Codes1Click, [codeType] { return CodesCommand(codeType); }));
    // Has to come first: the rules and the name and abbreviation columns used below are read from
    // the opened editor.
    editor_.open(codeType, codeKey, sport, coaching, Globals().DefaultSport);
    const TCodeTypeRules &rules = editor_.rules();
    QList<ui::FieldDef> defs;
    // A lookup with a single pair, so the read-only field shows the type's name instead of its
    // number.
    defs.append({QStringLiteral("CODETYPE"), QStringLiteral("Code Type"), ui::FieldKind::Lookup,
                 ui::Lookup::fromPairs({{codeType, rules.name}}), 0, ui::ReadOnlyRule::ReadOnly});
    defs.append({editor_.nameColumn(), CodeNameCaption(codeType), ui::FieldKind::Text});
    defs.append({editor_.abbrevColumn(), QStringLiteral("Abbreviation"), ui::FieldKind::Text});
    // Type -17 gets the Sport field even when its rules say that it applies to all sports.
    if (!rules.allSports || codeType == -17)
        defs.append({QStringLiteral("SPORTID"), QStringLiteral("Sport"), ui::FieldKind::Lookup,
                     ui::Lookup::fromDataSet(sports_, QStringLiteral("ID"), QStringLiteral("SPORTNAME"))});
    if (codeType == -14)
        defs.append({QStringLiteral("COACHINGPOSITION"), QStringLiteral("Coaching Position"), ui::FieldKind::Check});
    if (codeType != -4 && codeType != -5 && codeType != -7)
        defs.append({QStringLiteral("IS_ACTIVE"), QStringLiteral("Active"), ui::FieldKind::Check});
    // Type -37 gets the level field whether or not CodeTypeHasLevel reports one for it.
    if (CodeTypeHasLevel(codeType) || codeType == -37)
        defs.append({QStringLiteral("CODEID"), CodeLevelCaption(codeType), ui::FieldKind::Number, {}, 0});
    // Here FIELDSIZE holds the amount and CNVCODE its unit. An amount of 3 with the stored value
    // "Week" is shown as 3 and "Weeks"; the first text of each pair is stored, the second
    // displayed.
    if (codeType == -13) {
        defs.append({QStringLiteral("FIELDSIZE"), QStringLiteral("Penalty"), ui::FieldKind::Number, {}, 0});
        defs.append({QStringLiteral("CNVCODE"), QStringLiteral("Penalty Type"), ui::FieldKind::Lookup,
                     ui::Lookup::fromPairs({{QStringLiteral("Match"), QStringLiteral("Matches")},
                                            {QStringLiteral("Week"), QStringLiteral("Weeks")},
                                            {QStringLiteral("Point"), QStringLiteral("Points")},
                                            {QStringLiteral("Fine"), QStringLiteral("Fine")}})});
    }
    ui::FieldBindings *fields = rebindFields(defs);
    fieldsBox_->addWidget(fields->panel());
    // The abbreviation may be empty but can't contain a space or a comma: "U12" can be typed, "U
    // 12" can't. The validator belongs to the edit field and is deleted with it.
    if (auto *abbrev = qobject_cast<QLineEdit *>(fields->editor(editor_.abbrevColumn())))
        abbrev->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ,]*")), abbrev));
    logoPanel_->setVisible(codeType == -4);
    logoChanged_ = false;
    showLogo();
    fields->focusFirstEditable();
}

// Shows the editor's pending logo, so it has to be called after each change to it. Missing and
// undecodable data both end in the "No Logo" text. The picture is fitted into the square without
// distortion: 300 by 100 becomes 135 by 45.
void TCodesEditForm::showLogo()
{
    QPixmap picture;
    if (!editor_.logo().isEmpty() && picture.loadFromData(editor_.logo()))
        lblLogo->setPixmap(picture.scaled(135, 135, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else {
        lblLogo->setPixmap({});
        lblLogo->setText(QStringLiteral("No Logo"));
    }
}

void TCodesEditForm::LoadLogoClick()
{
    const QString file = ui::dialogs().openFileName(QStringLiteral("Logo"), {}, QStringLiteral("Jpeg Files(*.jpg)|*.jpg"));
    if (file.isEmpty())
        return;
    // Tested before the preview, so a file that isn't a picture is reported here and the pending
    // logo stays as it was.
    if (QImage(file).isNull()) {
        ShowErrorMessage(QStringLiteral("The file %1 cannot be read as a picture.").arg(file));
        return;
    }
    QString edited;
    if (previewFile && previewFile(file, &edited))
        keepLogo(edited.isEmpty() ? file : edited);
}

// Unlike loading, accepting the preview without an edited file changes nothing, because the
// picture shown is already the pending logo.
void TCodesEditForm::LogoDoubleClick()
{
    QImage picture;
    if (editor_.logo().isEmpty() || !picture.loadFromData(editor_.logo()) || !previewLogo)
        return;
    QString edited;
    if (previewLogo(picture, &edited) && !edited.isEmpty())
        keepLogo(edited);
}

// The accepted picture becomes the pending logo, a JPEG (type 4) saved with the code.
void TCodesEditForm::keepLogo(const QString &file)
{
    // The file is read again and converted, so the stored bytes match type 4 whatever format the
    // preview wrote. If that gives no bytes, the previous logo is kept.
    const QByteArray jpeg = JpegBytes(QImage(file));
    if (jpeg.isEmpty()) {
        ShowErrorMessage(QStringLiteral("The file %1 cannot be read as a picture.").arg(file));
        return;
    }
    editor_.setLogo(jpeg, 4);
    logoChanged_ = true;
    showLogo();
}

bool TCodesEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblLogo && event->type() == QEvent::MouseButtonDblClick) {
        LogoDoubleClick();
        // Returning true ends the handling of the double click here; other events go on to the
        // base class.
        return true;
    }
    return RecordDialog::eventFilter(watched, event);
}

void TCodesEditForm::ClearLogoClick()
{
    if (editor_.logo().isEmpty())
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to remove this logo?")))
        return;
    // Clears the pending logo in the editor; the stored one is not touched until the code is
    // saved.
    editor_.setLogo({}, 0);
    logoChanged_ = true;
    showLogo();
}

// A normal return means the code was saved. A failed command and a save that ends in any other
// result both leave by throwing Shown. The result starts as StayOpen so that a save that breaks
// off early can't pass for a finished one.
void TCodesEditForm::store()
{
    // The code's own refusals are shown as they stand, its failures as the
    // error "in updating code".
    auto result = TCodeEditor::SaveResult::StayOpen;
    if (!RunCommand(EveryFailureIn(QStringLiteral("updating code")), [&] { result = editor_.save(); })
        || result != TCodeEditor::SaveResult::Saved)
        throw Shown();
}

void TCodesEditForm::reject()
{
    // The editor drops its pending changes before the base class closes the dialog.
    editor_.cancel();
    RecordDialog::reject();
}

// ---------------------------------------------------------------- TEditCodesForm

TEditCodesForm::TEditCodesForm(db::Connection &connection, QWidget *parent)
    : ListEditForm(codes_, parent), connection_(connection),
      codes_(connection, db::TransactionOptions::readOnlyCommitted())
{
    // The codes of a type with a command of its own are that command's data.
    ui::declareCommand(this, CommandWindowRights(MainCommand::Codes1Click, [this] { return CodesCommand(CodeType); }));
    setObjectName(QStringLiteral("EditCodesForm"));
    setWindowTitle(QStringLiteral("Edit System Codes"));
    codes_.setUpdateMode(db::UpdateMode::ReadOnly);

    ui::ListEditDef def;
    // These are just the starting columns; loadList replaces them to suit the code type.
    def.grid = {{"SHOWNAME", "Name", ui::FieldKind::Text}, {"SHOWABBREV", "Abbreviation", ui::FieldKind::Text}};
    def.gridName = QStringLiteral("grdCodes");
    def.keepGridLayout = false;
    def.keyField = QStringLiteral("UNIQUEID");
    def.countNoun = QStringLiteral("records");
    def.readPhrase = QStringLiteral("reading the codes");
    def.postPhrase = QStringLiteral("editing code");
    def.deletePhrase = QStringLiteral("deleting code");
    def.closeText = QStringLiteral("Close");
    def.rights = ListWriteRights();
    editor().openRecord = [this](bool adding) { return openCodeForm(adding); };
    editor().rowChanged = [this] { updateButtons(); };
    editor().rowActivated = [this] { GridDoubleClick(); };
    // The code's own question comes from its deletion.
    editor().beforeDelete = [this] { return rules_.showDelete() && btnDelete->isEnabled(); };
    // False when the user kept the code or the deletion failed (shown as
    // "deleting code"); either way the list is read again as it stands.
    editor().removeCurrent = [this] {
        (void)RunCommand(EveryFailureIn(QStringLiteral("deleting code")), [this] {
            (void)DeleteCode(connection_, rules_, codes_.value(QStringLiteral("UNIQUEID")).toInt(),
                             codes_.value(QStringLiteral("SHOWNAME")).toString());
        });
    };
    build(def);
    btnAdd->setText(QStringLiteral("Add"));
    btnEdit->setText(QStringLiteral("Edit"));
    btnDelete->setText(QStringLiteral("Delete"));
    btnOK = editor().addButton("btnOK", QStringLiteral("OK"));
    // Edit on the list of code types opens that type, without the edit right.
    disconnect(btnEdit, nullptr, &editor(), nullptr);

    cbCodeType = new QComboBox(this);
    cbCodeType->setObjectName(QStringLiteral("cbCodeType"));
    cbSport = new QComboBox(this);
    cbSport->setObjectName(QStringLiteral("cbSport"));
    lblSport = new QLabel(QStringLiteral("Sport"), this);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    auto *top = new QHBoxLayout;
    top->addWidget(cbCodeType, 1);
    top->addWidget(lblSport);
    top->addWidget(cbSport, 1);
    // The cast is unchecked, so the base form's layout has to remain a QVBoxLayout.
    auto *root = static_cast<QVBoxLayout *>(layout());
    root->insertLayout(0, top);
    root->insertWidget(1, lblName);

    // Takes the place of the connection cut above: EditBtnClick decides whether a click opens a
    // type or edits a record.
    connect(btnEdit, &QPushButton::clicked, this, &TEditCodesForm::EditBtnClick);
    connect(btnOK, &QPushButton::clicked, this, &TEditCodesForm::OKBtnClick);
    connect(cbCodeType, &QComboBox::currentIndexChanged, this, [this] {
        // Clearing, filling and presetting the boxes also emits this signal. Without the filling_
        // test the list would be loaded in the middle of Load or SetCodeType.
        if (!filling_ && cbCodeType->currentIndex() >= 0)
            SetCodeType(cbCodeType->currentData().toInt());
    });
    connect(cbSport, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            loadList();
    });
}

TEditCodesForm::~TEditCodesForm() = default;

// Loading waits for the first show, which lets the caller set CodeType, SelectMode and the other
// public fields after construction. Later shows don't load again.
void TEditCodesForm::showEvent(QShowEvent *event)
{
    if (!loaded_)
        Load();
    ListEditForm::showEvent(event);
}

void TEditCodesForm::Load()
{
    loaded_ = true;
    filling_ = true;
    cbCodeType->clear();
    db::readOnly(connection_, [&](db::Transaction &tr) {
        // An empty AreaRestriction offers all the types; otherwise just those it contains.
        for (const auto &[type, name] : CodeTypeChoices(tr, language()))
            if (AreaRestriction.isEmpty() || AreaRestriction.contains(type))
                cbCodeType->addItem(name, type);
        cbSport->clear();
        // The leading space makes this entry sort ahead of the sport names, and -1 is the key that
        // chosenSport reports for it.
        QList<std::pair<QString, int>> sports{{QStringLiteral(" All Sports"), -1}};
        db::Query s(tr, SportListSql(language(), Globals().ClientSportFilter));
        s.open();
        for (; !s.eof(); s.next())
            sports.append({s.asVariant(QStringLiteral("SPORTNAME")).toString(), s.asVariant(QStringLiteral("ID")).toInt()});
        std::sort(sports.begin(), sports.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[name, id] : sports)
            cbSport->addItem(name, id);
    });
    cbCodeType->setVisible(CodeTypeChooserVisible);
    lblName->setText(NameLabel);
    lblName->setVisible(!NameLabel.isEmpty());
    btnOK->setVisible(SelectMode);
    // Released before SetCodeType, which raises and clears the flag itself and then loads the list
    // once.
    filling_ = false;
    SetCodeType(CodeType);
}

// Switches the window to another type: rules first, then the boxes, the buttons and finally the
// rows. It is used by the type box and also for opening a row of the type list.
void TEditCodesForm::SetCodeType(int codeType)
{
    CodeType = codeType;
    rules_ = LoadCodeTypeRules(connection_, codeType, language());
    filling_ = true;
    // A type that the box doesn't offer gives index -1, which leaves the box without a selection
    // while its codes are still listed.
    cbCodeType->setCurrentIndex(cbCodeType->findData(codeType));
    const int sport = rules_.allSports ? -1 : Globals().DefaultSport;
    // If the default sport is 3 but no entry has that key, findData gives -1 and the "All Sports"
    // entry is chosen instead.
    int at = cbSport->findData(sport);
    cbSport->setCurrentIndex(at >= 0 ? at : cbSport->findData(-1));
    filling_ = false;
    const bool perSport = !rules_.allSports && !rules_.isTypeList();
    cbSport->setVisible(perSport);
    lblSport->setVisible(perSport);
    btnAdd->setVisible(rules_.showAdd());
    btnEdit->setVisible(rules_.showEdit());
    btnDelete->setVisible(rules_.showDelete());
    loadList();
}

// Changing the index reloads the list through the box's signal. An unknown sport is ignored, as is
// a call before Load has filled the box, and the next SetCodeType goes back to the default sport.
void TEditCodesForm::SetSport(int sportId)
{
    const int at = cbSport->findData(sportId);
    if (at >= 0)
        cbSport->setCurrentIndex(at);
}

// The value -1 stands both for "All Sports" and for an empty box.
int TEditCodesForm::chosenSport() const { return cbSport->currentIndex() >= 0 ? cbSport->currentData().toInt() : -1; }

void TEditCodesForm::loadList(const QVariant &keepKey)
{
    const bool allSportsChosen = chosenSport() == -1;
    // With sport 3 chosen for a per-sport type the query filters on SportID 3. With -1 it doesn't
    // filter, and the Sport column added below tells the rows apart. The list of types is not
    // filtered by sport.
    const bool bySport = !allSportsChosen && !rules_.isTypeList();
    codes_.setSelectSql(CodesListSql(language(), bySport, Coaching && CodeType == -14));
    codes_.setParam(QStringLiteral("CodeType"), CodeType);
    // Set under the same condition that was passed to CodesListSql, so the parameter and the SQL
    // text have to change together.
    if (bySport)
        codes_.setParam(QStringLiteral("SportID"), chosenSport());
    RefreshDataSet(codes_, {RefreshTransaction::Commit});

    QList<ui::FieldDef> columns{{"SHOWNAME", "Name", ui::FieldKind::Text},
                                {"SHOWABBREV", "Abbreviation", ui::FieldKind::Text}};
    if (CodeTypeHasLevel(CodeType))
        columns.append({QStringLiteral("CODEID"), CodeLevelCaption(CodeType), ui::FieldKind::Number, {}, 0});
    if (CodeType == -13) {
        columns.append({"FIELDSIZE", "Penalty", ui::FieldKind::Number, {}, 0});
        columns.append({"CNVCODE", "Penalty Type", ui::FieldKind::Text});
    }
    if (!rules_.allSports && allSportsChosen)
        columns.append({"SPORTNAME", "Sport", ui::FieldKind::Text});
    editor().setGridColumns(columns);
    // Starts at 2 because Name and Abbreviation come first and keep their widths.
    for (int c = 2; c < columns.size(); ++c)
        grid()->setColumnWidth(c, columns[c].field == QLatin1String("SPORTNAME") ? 250 : 72);
    if (keepKey.isValid()) {
        // Rows are counted from 0 but record numbers from 1, so a match in row 0 sets record 1. If
        // the key is no longer listed, the record that was current after the refresh is selected.
        for (int r = 0; r < codes_.recordCount(); ++r) {
            if (codes_.value(r, codes_.fieldIndex(QStringLiteral("UNIQUEID"))) == keepKey) {
                codes_.setRecNo(r + 1);
                break;
            }
        }
        grid()->selectCurrentRow();
    }
    updateButtons();
}

void TEditCodesForm::updateButtons()
{
    // The row-changed hook is in place before btnOK is created, so an early call has to stop here.
    if (!btnOK)
        return;
    const bool rows = codes_.isOpen() && !codes_.isEmpty();
    // Rows of the type list can be opened regardless of ALLOWEDIT; for ordinary codes that flag
    // governs both Edit and Delete. The enabled state matters beyond the display, as EditBtnClick
    // and the beforeDelete hook test it.
    const bool codeEditable = rows && (rules_.isTypeList() || CodeFlagTrue(codes_.value(QStringLiteral("ALLOWEDIT"))));
    btnEdit->setEnabled(codeEditable);
    btnDelete->setEnabled(codeEditable);
    btnOK->setEnabled(rows);
}

// Returns the key of the record concerned. An edit gives its key back even when cancelled, a
// cancelled addition gives an invalid value, and a saved addition gives the new UNIQUEID, which is
// read while the dialog still exists. Key 0 opens the dialog for a new code.
QVariant TEditCodesForm::openCodeForm(bool adding)
{
    const int key = adding ? 0 : codes_.value(QStringLiteral("UNIQUEID")).toInt();
    TCodesEditForm form(connection_, this);
    form.setWindowTitle((adding ? QStringLiteral("Adding ") : QStringLiteral("Editing ")) + rules_.name);
    form.OpenFormWith(CodeType, key, adding ? chosenSport() : codes_.value(QStringLiteral("SPORTID")).toInt(),
                      Coaching && CodeType == -14);
    const int result = showCodeForm(form);
    if (adding)
        return result == QDialog::Accepted ? form.editor().code().value(QStringLiteral("UNIQUEID")) : QVariant();
    return key;
}

void TEditCodesForm::AddBtnClick()
{
    // Tested here as well as in the button's visibility, because the method can also be called
    // directly.
    if (rules_.showAdd())
        addRecord();
}

void TEditCodesForm::EditBtnClick()
{
    if (!rules_.showEdit() || !btnEdit->isEnabled() || codes_.isEmpty())
        return;
    const int key = codes_.value(QStringLiteral("UNIQUEID")).toInt();
    // In the type list a negative key is itself a code type: a row with key -13 switches the
    // window to that type, and the penalty columns appear. Other keys are edited as records.
    if (rules_.isTypeList() && key < 0) {
        SetCodeType(key);
        return;
    }
    editRecord();
}

void TEditCodesForm::GridDoubleClick()
{
    if (codes_.isEmpty())
        return;
    // Comes before the SelectMode test, so a double click in the type list opens the type even
    // when the window is there to pick a code.
    if (rules_.isTypeList()) {
        SetCodeType(codes_.value(QStringLiteral("UNIQUEID")).toInt());
        return;
    }
    if (SelectMode)
        OKBtnClick();
    else
        EditBtnClick();
}

void TEditCodesForm::DeleteBtnClick() { deleteRecord(); }

void TEditCodesForm::OKBtnClick()
{
    if (codes_.isEmpty())
        return;
    // Stored before accept ends the modal run, after which ShowCodesWindow reads it. With an empty
    // list the window simply stays open.
    SelectedCode = codes_.value(QStringLiteral("UNIQUEID")).toInt();
    accept();
}

// ---------------------------------------------------------------- Opening the list

int ShowCodesWindow(db::Connection &connection, const EditCodesRequest &request)
{
    TEditCodesForm form(connection);
    // An explicit type wins, then the first permitted one, then the list of types. With CodeType 0
    // and a restriction of -14 and -13, the window opens on -14.
    form.CodeType = request.CodeType != 0 ? request.CodeType
                                          : (request.AreaRestriction.isEmpty() ? CodeTypeList
                                                                               : request.AreaRestriction.first());
    form.SelectMode = request.SelectMode;
    form.Coaching = request.Coaching;
    form.AreaRestriction = request.AreaRestriction;
    form.CodeTypeChooserVisible = request.CodeTypeChooserVisible;
    form.NameLabel = request.NameLabel;
    if (!request.Caption.isEmpty())
        form.setWindowTitle(request.Caption);
    // A result of 0 means that nothing was selected, which covers a cancelled window and one
    // opened without SelectMode.
    if (form.exec() != QDialog::Accepted || !request.SelectMode)
        return 0;
    return form.SelectedCode;
}

int ShowCodesWindow(db::Connection &connection, int codeType, bool selectMode, bool coaching)
{
    return ShowCodesWindow(connection, EditCodesDialogRequest(connection, codeType, selectMode, coaching, language()));
}

} // namespace pennant::organisation
