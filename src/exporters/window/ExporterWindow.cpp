/*
 * Puts a Qt window around the export of a box score from a game file. The main frame owns the
 * document and its path; the view holds the output path and borrows the document through a pointer
 * that is null while the document has no file. Opening, creating or saving a document changes the
 * path and then refreshes the title, which also renews or withdraws that pointer. Questions and
 * messages go through a prompts interface, implemented here with real dialogs. At start-up the
 * command line decides between an automatic run without a window and the interactive one.
 */
#include "ExporterWindow.h"

#include "GameFileIO.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>

#include <iostream>

namespace pennant::exporters {

namespace {

constexpr const char *Title = "Courtwise Export";
constexpr const char *DefaultDocumentName = "Didor";
constexpr const char *GameFilter = "Game Files (*.bbg)";
constexpr const char *ExportFilter = "Export Files (*.exp);;All Files (*)";
// Sets both the number of menu slots and the number of settings keys read and written, so the two
// cannot drift apart. After lowering it, the higher-numbered keys would stay in the settings
// unread.
constexpr int RecentFileCount = 4;

// Paths cross between Qt and std::string in Qt's file-name encoding, while messages are taken as
// UTF-8 by Text. Keep the two apart: a path passed through Text could be garbled where the
// encodings differ.
std::string Native(const QString &path) { return QFile::encodeName(path).toStdString(); }
QString FromNative(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
QString Text(const std::string &text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

QString WindowCaption(ExporterProgram program, const QString &documentName)
{
    return documentName + QStringLiteral(" - ") + QString::fromLatin1(Title) + QStringLiteral(" (") +
           QString::fromLatin1(Info(program).name) + QLatin1Char(')');
}

// ---------------------------------------------------------------- DialogPrompts

void DialogPrompts::Message(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(Title), text, QMessageBox::Ok, parent);
    box.exec();
}

void DialogPrompts::Error(QWidget *parent, const QString &text, const QString &detail)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(Title), text, QMessageBox::Ok, parent);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.exec();
}

bool DialogPrompts::Confirm(QWidget *parent, const QString &text)
{
    // Escape or closing the box counts as Cancel, so only a press of OK gives true.
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(Title), text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    return box.exec() == QMessageBox::Ok;
}

QString DialogPrompts::SaveFileName(QWidget *parent, const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added only when the typed name has no suffix: with "exp", a name "box" comes back as
    // "box.exp", while "box.txt" stays as it is.
    dialog.setDefaultSuffix(defaultSuffix);
    // A cancelled dialog is reported as an empty string, which callers test for instead of a
    // separate flag.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString DialogPrompts::OpenFileName(QWidget *parent, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

void DialogPrompts::About(QWidget *parent, ExporterProgram program)
{
    CAboutDlg dialog(program, parent);
    dialog.exec();
}

// ---------------------------------------------------------------- CAboutDlg

CAboutDlg::CAboutDlg(ExporterProgram program, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Courtwise Export"));
    auto *icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    auto *texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Courtwise for Basketball")));
    texts->addWidget(new QLabel(QStringLiteral("Stats Export Module")));
    texts->addWidget(new QLabel(QString::fromLatin1(Info(program).version)));
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Constructing the layout on the dialog makes the dialog the parent of the widgets added
    // below, including those in the nested column. That is why they can be created without a
    // parent and are never deleted by hand.
    auto *row = new QHBoxLayout(this);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(ok, 0, Qt::AlignTop);
}

// ---------------------------------------------------------------- CCourthistView

CCourthistView::CCourthistView(ExporterProgram program, ExporterPrompts &prompts, QWidget *parent)
    : QWidget(parent), m_program(program), m_prompts(prompts)
{
    m_pathEdit = new QLineEdit;
    m_pathEdit->setMinimumWidth(320);
    m_browse = new QPushButton(QStringLiteral("Browse"));
    m_export = new QPushButton(QStringLiteral("Export"));
    auto *group = new QGroupBox(QStringLiteral("Statistics Output File"));
    auto *groupRow = new QHBoxLayout(group);
    groupRow->addWidget(m_pathEdit, 1);
    groupRow->addWidget(m_browse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    layout->addLayout(buttons);
    connect(m_browse, &QPushButton::clicked, this, &CCourthistView::OnBrowse);
    connect(m_export, &QPushButton::clicked, this, &CCourthistView::OnExport);
}

// Sets the stored path and the visible text together, because the export uses the stored path and
// not the edit box.
void CCourthistView::SetExportPath(const QString &path)
{
    m_exportPath = path;
    m_pathEdit->setText(path);
}

void CCourthistView::OnInitialUpdate()
{
    // The default name fills in only when no path has been set, so one given earlier survives.
    if (m_exportPath.isEmpty())
        m_exportPath = QString::fromLatin1(DefaultExportName);
    m_pathEdit->setText(m_exportPath);
}

void CCourthistView::OnBrowse()
{
    const QString path = m_prompts.SaveFileName(this, QString::fromLatin1(ExportFilter), QStringLiteral("exp"));
    if (!path.isEmpty())
        SetExportPath(path);
}

void CCourthistView::OnExport()
{
    // Text typed into the box reaches the stored path only here. A direct call of ExportBoxScore
    // uses whatever path was stored last.
    m_exportPath = m_pathEdit->text();
    (void)ExportBoxScore();  // the export says itself whether it was written
}

bool CCourthistView::ExportBoxScore()
{
    // Without a game file there is nothing to replay: nothing is written.
    if (!m_doc) {
        m_prompts.Message(this, QString::fromLatin1(NoGameFileMessage));
        return false;
    }
    ExportHooks hooks;
    // With the overwrite switch on, the condition short-circuits to true and no question appears;
    // otherwise the user's answer decides.
    hooks.confirmOverwrite = [this](const std::string &path) {
        return m_overwrite || m_prompts.Confirm(this, FromNative(OverwriteQuestion(path)));
    };
    hooks.error = [this](const std::string &message, const std::string &detail) {
        m_prompts.Error(this, Text(message), Text(detail));
    };
    hooks.warn = [this](const std::string &message) { m_prompts.Message(this, Text(message)); };
    return ExportToFile(*m_doc, Info(m_program).buttonKind, Native(m_exportPath), hooks);
}

// ---------------------------------------------------------------- CMainFrame

CMainFrame::CMainFrame(ExporterProgram program, CommandLine commandLine, ExporterPrompts &prompts,
                       QSettings &settings, QWidget *parent)
    : QMainWindow(parent), m_program(program), m_commandLine(std::move(commandLine)), m_prompts(prompts),
      m_settings(settings), m_doc(Info(program).revision)
{
    m_view = new CCourthistView(program, prompts);
    // Reads the member, not the parameter of nearly the same name, which was moved from in the
    // initializer list.
    m_view->SetOverwriteSwitch(m_commandLine.overwrite);
    // The frame takes ownership of the view here, which was created without a parent.
    setCentralWidget(m_view);

    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *open = m_fileMenu->addAction(QStringLiteral("&Open..."));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, &CMainFrame::OnFileOpen);
    m_recentSeparator = m_fileMenu->addSeparator();
    // The recent-file entries are created once, hidden, and later refilled in place.
    // RebuildRecentMenu indexes this list up to RecentFileCount, so it must be full before the
    // first rebuild.
    for (int i = 0; i < RecentFileCount; ++i) {
        QAction *recent = m_fileMenu->addAction(QString());
        recent->setVisible(false);
        // The path is fetched when the entry is triggered, so one connection serves whatever file
        // the slot currently shows. The string is a copy, which matters because opening the file
        // rebuilds the menu and changes the slot's data during the call.
        connect(recent, &QAction::triggered, this, [this, recent] { OnOpenDocument(recent->data().toString()); });
        m_recentActions.append(recent);
    }
    m_fileMenu->addSeparator();
    QAction *exit = m_fileMenu->addAction(QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction *about = help->addAction(QStringLiteral("&About Export Statistics.."));
    connect(about, &QAction::triggered, this, &CMainFrame::OnAppAbout);

    // The standard keys without menu items: a new empty document and saving the game file.
    auto *newDocument = new QAction(this);
    newDocument->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(newDocument, &QAction::triggered, this, &CMainFrame::OnNewDocument);
    // An action that sits in no menu must be added to the window itself, or its shortcut would not
    // respond.
    addAction(newDocument);
    auto *save = new QAction(this);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, &CMainFrame::OnSaveDocument);
    addAction(save);

    // These calls need the menu slots, the separator and the view to exist already. As no path is
    // set yet, UpdateTitle shows the default name and gives the view no document.
    RebuildRecentMenu();
    m_view->OnInitialUpdate();
    UpdateTitle();
    adjustSize();
}

bool CMainFrame::OnOpenDocument(const QString &path)
{
    // Loads into a separate document so that a failed read leaves the current document, path,
    // title and recent list untouched. The catch also covers a file of the other revision, since
    // GameFileRevisionError derives from GameFileError.
    CCourthistDoc loaded(Info(m_program).revision);
    try {
        LoadGameFile(Native(path), loaded, [this](const std::string &message) { m_prompts.Message(this, Text(message)); });
    } catch (const GameFileError &e) {
        m_prompts.Error(this, QStringLiteral("Unable to open the game file %1.").arg(path), Text(e.what()));
        return false;
    }
    // Assigns into the existing member, so its address, which the view may already hold, stays the
    // same.
    m_doc = std::move(loaded);
    m_docPath = path;
    // Stored as an absolute path so the entry still works when the program is next started from
    // another directory.
    AddRecentFile(QFileInfo(path).absoluteFilePath());
    UpdateTitle();
    // The command line's export path applies to every game file opened.
    if (m_commandLine.hasExportPath)
        m_view->SetExportPath(FromNative(m_commandLine.exportPath));
    return true;
}

void CMainFrame::OnNewDocument()
{
    m_doc = CCourthistDoc(Info(m_program).revision);
    // Without a path the view loses its document in UpdateTitle, so Export only shows a message
    // until a file is opened or the new document is saved.
    m_docPath.clear();
    UpdateTitle();
}

// Saves to the known path, or asks for one if the document has none. False means either a
// cancelled dialog, which passes silently, or a failed write, which is reported first.
bool CMainFrame::OnSaveDocument()
{
    QString path = m_docPath;
    if (path.isEmpty())
        path = m_prompts.SaveFileName(this, QString::fromLatin1(GameFilter), QStringLiteral("bbg"));
    if (path.isEmpty())
        return false;
    std::string error;
    if (!SaveGameFile(Native(path), m_doc, error)) {
        m_prompts.Error(this, QStringLiteral("Unable to save the game file %1.").arg(path), Text(error));
        return false;
    }
    // Reached only after a successful write, so a failure keeps the modified flag and the old
    // path. Storing the path is also what makes a formerly unsaved document exportable.
    m_doc.m_modified = false;
    m_docPath = path;
    UpdateTitle();
    return true;
}

void CMainFrame::OnFileOpen()
{
    const QString path = m_prompts.OpenFileName(this, QString::fromLatin1(GameFilter));
    if (!path.isEmpty())
        OnOpenDocument(path);
}

void CMainFrame::OnAppAbout() { m_prompts.About(this, m_program); }

// Reads the list from the settings on each call, newest first, from the keys File1 to File4. Empty
// or absent entries are skipped, so the result may be shorter than the number of keys.
QStringList CMainFrame::RecentFiles() const
{
    QStringList files;
    for (int i = 1; i <= RecentFileCount; ++i) {
        const QString file = m_settings.value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
        if (!file.isEmpty())
            files.append(file);
    }
    return files;
}

void CMainFrame::AddRecentFile(const QString &path)
{
    QStringList files = RecentFiles();
    // Removing before prepending moves a known file to the front instead of listing it twice. With
    // A, B, C, D stored, opening C gives C, A, B, D, and opening E gives E, A, B, C. The
    // comparison is on the exact text of the path.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > RecentFileCount)
        files.removeLast();
    // Keys count from 1 and the list from 0. Keys past the end of the list are removed so that no
    // stale entry is read back.
    for (int i = 1; i <= RecentFileCount; ++i) {
        const QString key = QStringLiteral("Recent File List/File%1").arg(i);
        if (i <= files.size())
            m_settings.setValue(key, files.at(i - 1));
        else
            m_settings.remove(key);
    }
    m_settings.sync();
    RebuildRecentMenu();
}

void CMainFrame::RebuildRecentMenu()
{
    const QStringList files = RecentFiles();
    for (int i = 0; i < RecentFileCount; ++i) {
        QAction *action = m_recentActions.at(i);
        if (i < files.size()) {
            // The path is substituted last, so a percent sequence inside it is not taken for a
            // placeholder. The ampersand makes the digit the entry's keyboard mnemonic.
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(files.at(i)));
            action->setData(files.at(i));
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    m_recentSeparator->setVisible(!files.isEmpty());
}

// Must run after each change of m_docPath, since it controls the view's access to the document as
// well as the caption.
void CMainFrame::UpdateTitle()
{
    const QString name = m_docPath.isEmpty() ? QString::fromLatin1(DefaultDocumentName) : QFileInfo(m_docPath).fileName();
    setWindowTitle(WindowCaption(m_program, name));
    // Only a game file read from disk (or saved to it) can be exported.
    m_view->SetDocument(m_docPath.isEmpty() ? nullptr : &m_doc);
}

// Needs an existing QApplication, both for the arguments and for the widgets. The result is meant
// as the process exit code: that of the automatic run, 1 for a failed start-up file, or that of
// the event loop.
int RunInteractive(ExporterProgram program)
{
    QStringList arguments = QCoreApplication::arguments();
    // Drops the program's own name, which Qt lists first.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    std::vector<std::string> native;
    for (const QString &argument : arguments)
        native.push_back(Native(argument));
    const CommandLine commandLine = ParseCommandLine(native);
    if (commandLine.automatic)
        return RunAutomatic(program, commandLine, std::cerr);

    // Settings and prompts are declared before the frame, which keeps using them, so they are
    // destroyed after it. The settings are stored under the program's name, which keeps recent
    // lists of differently named programs apart.
    QSettings settings(QStringLiteral("Local AppWizard-Generated Applications"), QString::fromLatin1(Info(program).name));
    DialogPrompts prompts;
    CMainFrame frame(program, commandLine, prompts, settings);
    // A game file that cannot be opened at start-up ends the program after its message.
    if (!commandLine.gameFile.empty() && !frame.OnOpenDocument(FromNative(commandLine.gameFile)))
        return 1;
    frame.show();
    return QApplication::exec();
}

} // namespace pennant::exporters
