#pragma once
// A small INI document with registry-like lookup.
//
// Section and entry names are compared without regard to case, as registry
// keys and value names are, and a section name matches with or without
// trailing backslashes ("A\B" and "A\B\" are one key). Backslashes are kept as
// they are: a section name is a whole registry key path such as
// "Software\Kestrelby\Pennantry\TeamsForm\".
//
// File form: "[section]" lines and "name=value" lines; blank lines and lines
// starting with ";" or "#" are ignored. A name or value that begins or ends
// with a blank, begins with a double quote, holds a line break or another
// control character (or, for a name, "=" or a leading "[", ";" or "#") is
// written between double quotes with backslash escapes (\\ \" \n \r \t \xHH).
// Files are written in UTF-8 with LF line ends; a file in Windows-1252 is read
// too.
//
// Reading never fails: what cannot be understood is skipped and described in
// the problems list, line by line; a file that is not text at all (it holds
// NUL bytes) gives an empty document and one problem.

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <functional>
#include <QStringList>
#include <optional>

namespace pennant::settings {

class IniDocument {
public:
    struct Entry {
        QString name;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    // Parses Data. Problems (when given) receives one line per thing that
    // could not be read, such as "line 3: ...".
    static IniDocument parse(const QByteArray &data, QStringList *problems = nullptr);
    QByteArray toBytes() const;

    bool isEmpty() const { return sections_.isEmpty(); }
    QStringList sectionNames() const;
    bool hasSection(const QString &section) const;
    // Entry names of Section in file order (empty when there is no such section).
    QStringList valueNames(const QString &section) const;
    std::optional<QString> value(const QString &section, const QString &name) const;

    // Sets the value, creating the section (named as given) and the entry when
    // they do not exist; an existing entry keeps its place and spelling.
    void setValue(const QString &section, const QString &name, const QString &value);
    // Creates an empty section when it does not exist.
    void ensureSection(const QString &section);
    bool removeValue(const QString &section, const QString &name);
    // Removes the section Key and every section below it (whose name starts
    // with Key and a backslash). Returns how many sections were removed.
    int removeKeyTree(const QString &key);

    const QList<Section> &sections() const { return sections_; }

    // True when the two names denote one key (case and trailing backslashes
    // aside).
    static bool sameKey(const QString &a, const QString &b);

private:
    int findSection(const QString &name) const;
    QList<Section> sections_;
};

// The result of reading an INI file.
struct [[nodiscard]] IniLoadResult {
    IniDocument document;
    bool exists = false;     // the file was there
    QStringList problems;    // what could not be read (empty: the file is sound)
    QString error;           // the file exists but could not be opened
};

IniLoadResult loadIniFile(const QString &path);

// Writes Document to Path atomically (a crash leaves the old file or the new
// one, never half a file), creating the folder when needed. With Permissions
// given the file gets exactly those, and has them from the moment it is
// created (see writeFileAtomically). Returns an empty text on success, else
// what went wrong.
QString saveIniFile(const QString &path, const IniDocument &document,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Writes Bytes to Path atomically with exactly Permissions, creating the
// folder when needed. The bytes go to a new file in the same folder that is
// created readable and writable by its owner only, whatever the umask; it gets
// Permissions and is then renamed over Path. So the file never exists, not
// even for a moment or under its temporary name, with wider access than
// Permissions and the owner's. Returns an empty text on success, else what
// went wrong (nothing is left behind then).
QString writeFileAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

// Called with the temporary file's name when it is complete and about to be
// renamed (tests look at it there). Returns the previous observer.
using AtomicWriteObserver = std::function<void(const QString &temporaryFile)>;
AtomicWriteObserver setAtomicWriteObserver(AtomicWriteObserver observer);

} // namespace pennant::settings
