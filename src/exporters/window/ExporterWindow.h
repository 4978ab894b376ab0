#pragma once
// The small window of courtdump and courthist when they are started by hand:
// a form with the export path, "Browse" and "Export", a File menu to open game
// files and a Help menu with the About box.

#include "Exporter.h"
#include "GameFile.h"

#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QSettings;
class QMenu;

namespace pennant::exporters {

// Said by "Export" when no game file is open; nothing is written then.
inline constexpr const char *NoGameFileMessage =
    "No game file is open, so there is nothing to export. Open a game file (File, Open...) first.";

// The main window's caption: the document's name, " - Courtwise Export" and
// the program in brackets, e.g. "game.bbg - Courtwise Export (courtdump)".
QString WindowCaption(ExporterProgram program, const QString &documentName);

// Every question and message of the window. The program shows real dialogs;
// tests answer from a script and record what was asked.
class ExporterPrompts {
public:
    virtual ~ExporterPrompts() = default;
    // A plain message box with one OK button.
    virtual void Message(QWidget *parent, const QString &text) = 0;
    // An error box (stop icon, one OK button); detail says what exactly failed.
    virtual void Error(QWidget *parent, const QString &text, const QString &detail) = 0;
    // OK and Cancel with a question icon; true for OK.
    virtual bool Confirm(QWidget *parent, const QString &text) = 0;
    // A file to save to / to open; empty when cancelled.
    virtual QString SaveFileName(QWidget *parent, const QString &filter, const QString &defaultSuffix) = 0;
    virtual QString OpenFileName(QWidget *parent, const QString &filter) = 0;
    // Shows the About box modally.
    virtual void About(QWidget *parent, ExporterProgram program) = 0;
};

class DialogPrompts : public ExporterPrompts {
public:
    void Message(QWidget *parent, const QString &text) override;
    void Error(QWidget *parent, const QString &text, const QString &detail) override;
    bool Confirm(QWidget *parent, const QString &text) override;
    QString SaveFileName(QWidget *parent, const QString &filter, const QString &defaultSuffix) override;
    QString OpenFileName(QWidget *parent, const QString &filter) override;
    void About(QWidget *parent, ExporterProgram program) override;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(ExporterProgram program, QWidget *parent = nullptr);
};

// The form: export path, "Browse", "Export".
class CCourthistView : public QWidget {
    Q_OBJECT
public:
    CCourthistView(ExporterProgram program, ExporterPrompts &prompts, QWidget *parent = nullptr);

    void SetDocument(CCourthistDoc *doc) { m_doc = doc; }
    void SetOverwriteSwitch(bool overwrite) { m_overwrite = overwrite; }
    QString ExportPath() const { return m_exportPath; }
    void SetExportPath(const QString &path);
    // The form's start-up: an empty export path becomes "game.exp".
    void OnInitialUpdate();
    // Writes the export file of the "Export" button; true when written.
    [[nodiscard]] bool ExportBoxScore();

    QLineEdit *PathEdit() const { return m_pathEdit; }
    QPushButton *BrowseButton() const { return m_browse; }
    QPushButton *ExportButton() const { return m_export; }

public slots:
    void OnBrowse();
    void OnExport();

private:
    ExporterProgram m_program;
    ExporterPrompts &m_prompts;
    CCourthistDoc *m_doc = nullptr;
    bool m_overwrite = false;
    QString m_exportPath;
    QLineEdit *m_pathEdit;
    QPushButton *m_browse;
    QPushButton *m_export;
};

// The main window: one game document, the form, the File and Help menus.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(ExporterProgram program, CommandLine commandLine, ExporterPrompts &prompts, QSettings &settings,
               QWidget *parent = nullptr);

    // Opens a game file as the document and applies the command line's export path.
    // False (after an error message) when the file cannot be read; the old document stays.
    bool OnOpenDocument(const QString &path);
    void OnNewDocument();
    bool OnSaveDocument();

    CCourthistView *View() const { return m_view; }
    CCourthistDoc &Document() { return m_doc; }
    QString DocumentPath() const { return m_docPath; }
    QStringList RecentFiles() const;

public slots:
    void OnFileOpen();
    void OnAppAbout();

private:
    void AddRecentFile(const QString &path);
    void RebuildRecentMenu();
    void UpdateTitle();

    ExporterProgram m_program;
    CommandLine m_commandLine;
    ExporterPrompts &m_prompts;
    QSettings &m_settings;
    CCourthistDoc m_doc;
    QString m_docPath;
    CCourthistView *m_view;
    QMenu *m_fileMenu;
    QList<QAction *> m_recentActions;
    QAction *m_recentSeparator = nullptr;
};

// Runs the window program: parses the application's arguments, opens the game
// file given on the command line and shows the window. Returns the exit code.
int RunInteractive(ExporterProgram program);

} // namespace pennant::exporters
