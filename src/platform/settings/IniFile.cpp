/*
 * Reads, edits and writes INI files whose section names work like registry keys: case and trailing
 * backslashes don't matter when they are compared. loadIniFile passes the bytes to
 * IniDocument::parse, which decodes them and keeps sections and entries in file order, reporting
 * unreadable lines and going on. Lookups and edits find their section through findSection, and
 * toBytes turns the document back into text. The quoting rules for writing mirror what parse does
 * to a line, so the two must change together. saveIniFile writes through a temporary file, by
 * QSaveFile or, when permissions are given, by writeFileAtomically.
 */
#include "platform/settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace pennant::settings {

namespace {

// Drops the backslashes at the end, however many: "A\B\\" becomes "A\B". A name of nothing but
// backslashes becomes empty.
QString trimmedKey(const QString &name)
{
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1) == QLatin1Char('\\'))
        --end;
    return name.left(end);
}

bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }

// Tells whether parse would change the bare value: it trims outer spaces, takes a leading double
// quote as the start of a quoted text, and splits lines at a newline. A quote or backslash further
// in needs nothing, since escapes count only inside quotes: C:\temp is written as it is. An empty
// value is written as nothing after the "=".
bool valueNeedsQuotes(const QString &v)
{
    if (v.isEmpty())
        return false;
    if (v.front().isSpace() || v.back().isSpace() || v.front() == QLatin1Char('"'))
        return true;
    for (QChar c : v)
        if (isControl(c))
            return true;
    return false;
}

bool nameNeedsQuotes(const QString &n)
{
    // An unquoted empty name is refused by parse, so it is written as "". This test also has to
    // precede front(), which needs at least one character.
    if (n.isEmpty() || valueNeedsQuotes(n))
        return true;
    const QChar f = n.front();
    // At the start of a line these would make the entry a section header or a comment.
    if (f == QLatin1Char('[') || f == QLatin1Char(';') || f == QLatin1Char('#'))
        return true;
    // parse ends an unquoted name at the first "=", so a name that holds one must be quoted.
    return n.contains(QLatin1Char('=')) || n.contains(QLatin1Char('"'));
}

// The reverse of unquote: each escape written here must be one that it reads. Control characters
// without a short form become two hexadecimal digits, such as \x1b for U+001B; two are enough, as
// isControl accepts nothing above 0x7f.
QString quote(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (isControl(c))
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at s[pos] == '"'. On success returns the text
// and sets pos just past the closing quote.
std::optional<QString> unquote(const QString &s, qsizetype &pos, QString *why)
{
    QString out;
    qsizetype i = pos + 1;
    // On failure pos stays where it was and why gets the reason. Running off the end of the text
    // means that the closing quote is missing.
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"')) {
            pos = i + 1;
            return out;
        }
        if (c != QLatin1Char('\\')) {
            out += c;
            ++i;
            continue;
        }
        // A backslash as the last character has nothing to escape, so it ends in the missing-quote
        // error below.
        if (i + 1 >= s.size())
            break;
        const QChar e = s.at(i + 1);
        switch (e.unicode()) {
        case '\\': out += QLatin1Char('\\'); i += 2; break;
        case '"': out += QLatin1Char('"'); i += 2; break;
        case 'n': out += QLatin1Char('\n'); i += 2; break;
        case 'r': out += QLatin1Char('\r'); i += 2; break;
        case 't': out += QLatin1Char('\t'); i += 2; break;
        case 'x': {
            // Exactly two hexadecimal digits: no sign, no space (toInt would take "-1").
            const QString digits = s.mid(i + 2, 2);
            const auto isHex = [](QChar d) {
                return (d >= QLatin1Char('0') && d <= QLatin1Char('9')) || (d >= QLatin1Char('a') && d <= QLatin1Char('f'))
                    || (d >= QLatin1Char('A') && d <= QLatin1Char('F'));
            };
            // mid gives fewer than two characters near the end of the text; the size test comes
            // first so that at() isn't called beyond them.
            bool ok = digits.size() == 2 && isHex(digits.at(0)) && isHex(digits.at(1));
            const int code = ok ? digits.toInt(&ok, 16) : 0;
            if (!ok) {
                *why = QStringLiteral("a bad \\x escape in a quoted text");
                return std::nullopt;
            }
            out += QChar(code);
            // Skips the backslash, the x and the two digits.
            i += 4;
            break;
        }
        default:
            *why = QStringLiteral("an unknown escape \\%1 in a quoted text").arg(e);
            return std::nullopt;
        }
    }
    *why = QStringLiteral("a quoted text without its closing double quote");
    return std::nullopt;
}

// Tries the strictest encoding first. Text in a single-byte encoding with accented letters is
// seldom valid UTF-8: the byte 0xE9 followed by a plain letter is an error there, and windows-1252
// then reads it as U+00E9. Latin-1 comes last because it has a character for each byte and can't
// fail.
QString decode(const QByteArray &data)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid()) {
        text = cp1252.decode(data);
        if (!cp1252.hasError())
            return text;
    }
    return QString::fromLatin1(data);
}

} // namespace

// So "Software\App\" and "software\app" are one section.
bool IniDocument::sameKey(const QString &a, const QString &b)
{
    return QString::compare(trimmedKey(a), trimmedKey(b), Qt::CaseInsensitive) == 0;
}

// Returns the index of the first match, or -1. The index holds until a section is removed.
int IniDocument::findSection(const QString &name) const
{
    for (qsizetype i = 0; i < sections_.size(); ++i)
        if (sameKey(sections_.at(i).name, name))
            return int(i);
    return -1;
}

// A bad line costs just that line: it is noted with its number, counted from 1, and the rest is
// still read. problems may be null when the caller doesn't want the notes.
IniDocument IniDocument::parse(const QByteArray &data, QStringList *problems)
{
    IniDocument doc;
    auto problem = [problems](int line, const QString &what) {
        if (problems)
            problems->append(QStringLiteral("line %1: %2").arg(line).arg(what));
    };
    // NUL bytes point to a binary file or to UTF-16 text. The document comes back empty, with one
    // problem and no line number.
    if (data.contains('\0')) {
        if (problems)
            problems->append(QStringLiteral("it is not a text file (it holds NUL bytes)"));
        return doc;
    }
    QString text = decode(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const QStringList lines = text.split(QLatin1Char('\n'));
    // The index of the section that takes the entries; -1 until the first header, and -2 after a
    // header that can't be read.
    int current = -1;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNo = int(n + 1);
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        // Comments and blank lines are not stored, so loading a file and saving it again drops its
        // comments.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('['))) {
            // The size test also refuses "[]", which has no name between its brackets.
            if (!t.endsWith(QLatin1Char(']')) || t.size() < 3) {
                problem(lineNo, QStringLiteral("a section header without its closing \"]\""));
                current = -2; // entries below belong to no readable section
                continue;
            }
            const QString name = t.mid(1, t.size() - 2);
            // A section that appears twice is continued, not doubled: entries under the second
            // header join those of the first.
            current = doc.findSection(name);
            if (current < 0) {
                doc.sections_.append(Section{name, {}});
                current = int(doc.sections_.size() - 1);
            }
            continue;
        }
        QString name;
        qsizetype pos = 0;
        QString why;
        // A quoted name may itself hold an "=", so it is read to its closing quote before the
        // separator is looked for.
        if (t.startsWith(QLatin1Char('"'))) {
            auto q = unquote(t, pos, &why);
            if (!q) {
                problem(lineNo, why);
                continue;
            }
            name = *q;
            while (pos < t.size() && t.at(pos).isSpace())
                ++pos;
            if (pos >= t.size() || t.at(pos) != QLatin1Char('=')) {
                problem(lineNo, QStringLiteral("a quoted name that is not followed by \"=\""));
                continue;
            }
        } else {
            // The first "=" separates: a=b=c has the name a and the value b=c.
            pos = t.indexOf(QLatin1Char('='));
            if (pos < 0) {
                problem(lineNo, QStringLiteral("neither a [section] header nor a name=value entry"));
                continue;
            }
            name = t.left(pos).trimmed();
            if (name.isEmpty()) {
                problem(lineNo, QStringLiteral("an entry without a name"));
                continue;
            }
        }
        // Both branches above leave pos on the "=", so the value starts one character later.
        QString value = t.mid(pos + 1).trimmed();
        if (value.startsWith(QLatin1Char('"'))) {
            qsizetype vpos = 0;
            auto q = unquote(value, vpos, &why);
            if (!q) {
                problem(lineNo, why);
                continue;
            }
            // unquote has moved vpos past the closing quote; apart from spaces, nothing may follow
            // it.
            if (!value.mid(vpos).trimmed().isEmpty()) {
                problem(lineNo, QStringLiteral("text after the closing double quote of a value"));
                continue;
            }
            value = *q;
        }
        if (current == -1) {
            problem(lineNo, QStringLiteral("an entry before the first [section] header"));
            continue;
        }
        // The broken header was already reported, so its well-formed entries are dropped without a
        // note each. Without this they would end up in the section before it.
        if (current == -2)
            continue;
        Section &s = doc.sections_[current];
        bool duplicate = false;
        for (const Entry &e : s.entries)
            if (QString::compare(e.name, name, Qt::CaseInsensitive) == 0)
                duplicate = true; // the first one holds, as one registry value would
        if (!duplicate)
            s.entries.append(Entry{name, value});
    }
    return doc;
}

// Gives UTF-8 without a byte order mark, with \n line ends and a blank line between sections.
// Names and values are quoted only where parse would otherwise read them differently.
QByteArray IniDocument::toBytes() const
{
    QString out;
    bool first = true;
    for (const Section &s : sections_) {
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const Entry &e : s.entries) {
            out += nameNeedsQuotes(e.name) ? quote(e.name) : e.name;
            out += QLatin1Char('=');
            out += valueNeedsQuotes(e.value) ? quote(e.value) : e.value;
            out += QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Section &s : sections_)
        names << s.name;
    return names;
}

bool IniDocument::hasSection(const QString &section) const { return findSection(section) >= 0; }

// An unknown section and one without entries both give an empty list; hasSection tells them apart.
QStringList IniDocument::valueNames(const QString &section) const
{
    QStringList names;
    const int i = findSection(section);
    if (i >= 0)
        for (const Entry &e : sections_.at(i).entries)
            names << e.name;
    return names;
}

// No value at all is nullopt, while an entry such as "name=" gives an empty string.
std::optional<QString> IniDocument::value(const QString &section, const QString &name) const
{
    const int i = findSection(section);
    if (i < 0)
        return std::nullopt;
    for (const Entry &e : sections_.at(i).entries)
        if (QString::compare(e.name, name, Qt::CaseInsensitive) == 0)
            return e.value;
    return std::nullopt;
}

// Adds the section without entries if it isn't there. toBytes writes its header all the same, so
// it survives saving and loading.
void IniDocument::ensureSection(const QString &section)
{
    if (findSection(section) < 0)
        sections_.append(Section{section, {}});
}

// Makes the section when needed. An existing entry keeps its place and the spelling of its name,
// and just its value changes; a new one goes to the end.
void IniDocument::setValue(const QString &section, const QString &name, const QString &value)
{
    int i = findSection(section);
    if (i < 0) {
        sections_.append(Section{section, {}});
        i = int(sections_.size() - 1);
    }
    for (Entry &e : sections_[i].entries) {
        if (QString::compare(e.name, name, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    sections_[i].entries.append(Entry{name, value});
}

// Returns whether something was removed. parse and setValue keep names unique within a section, so
// the first match is enough. A section that loses its last entry stays.
bool IniDocument::removeValue(const QString &section, const QString &name)
{
    const int i = findSection(section);
    if (i < 0)
        return false;
    auto &entries = sections_[i].entries;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        if (QString::compare(entries.at(k).name, name, Qt::CaseInsensitive) == 0) {
            entries.removeAt(k);
            return true;
        }
    }
    return false;
}

int IniDocument::removeKeyTree(const QString &key)
{
    const QString base = trimmedKey(key);
    // The backslash at the end limits the match to real subkeys: for "A\B" the section "A\B\C"
    // goes, while "A\BC" stays.
    const QString prefix = base + QLatin1Char('\\');
    int removed = 0;
    // Runs backwards because a removal shifts the later sections down, and going forwards would
    // skip one.
    for (qsizetype i = sections_.size() - 1; i >= 0; --i) {
        const QString &name = sections_.at(i).name;
        if (sameKey(name, base) || name.startsWith(prefix, Qt::CaseInsensitive)) {
            sections_.removeAt(i);
            ++removed;
        }
    }
    return removed;
}

IniLoadResult loadIniFile(const QString &path)
{
    IniLoadResult r;
    QFile f(path);
    if (!f.exists())
        return r;
    // Set before opening, so the caller can tell a file that can't be read from one that isn't
    // there.
    r.exists = true;
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        return r;
    }
    const QByteArray data = f.readAll();
    // readAll returns what it got before a failure. Without this test a half-read file would pass
    // for the whole one, and a later save would lose the rest.
    if (f.error() != QFileDevice::NoError) {
        r.error = f.errorString();
        return r;
    }
    r.document = IniDocument::parse(data, &r.problems);
    return r;
}

namespace {
// Held in a function so that it is built at the first call, whatever the order in which other
// static objects start.
AtomicWriteObserver &atomicWriteObserver()
{
    static AtomicWriteObserver observer;
    return observer;
}
} // namespace

// Hands back the observer it replaces, so a caller can restore it afterwards. An empty one turns
// the calls off.
AtomicWriteObserver setAtomicWriteObserver(AtomicWriteObserver observer)
{
    AtomicWriteObserver previous = std::move(atomicWriteObserver());
    atomicWriteObserver() = std::move(observer);
    return previous;
}

// Returns an empty text on success and the reason otherwise. Until the rename, the file at path is
// untouched, so a failure at an earlier step leaves the old content in place.
QString writeFileAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    // A temporary file is created with owner-only access (never more, whatever
    // the umask), unlike the one QSaveFile makes for a new file.
    QTemporaryFile f(info.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    // Each early return below thus deletes the temporary file. It lies in the target's own folder,
    // which lets the rename stay within one file system.
    f.setAutoRemove(true);
    if (!f.open())
        return f.errorString();
    // Writes are buffered, so a full disk may show up only at the flush.
    if (f.write(bytes) != bytes.size() || !f.flush())
        return f.errorString();
#ifdef Q_OS_UNIX
    // The data must reach the disk before the rename does, or a crash could leave the final name
    // on an incomplete file.
    if (::fsync(f.handle()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
#endif
    // Done before the rename, so the new file doesn't appear under its final name with other
    // permissions.
    if (!f.setPermissions(permissions))
        return QStringLiteral("cannot set the permissions of the file");
    f.close();
    // At this point the file is complete and closed but still has its temporary name.
    if (const AtomicWriteObserver &observer = atomicWriteObserver())
        observer(f.fileName());
    std::error_code error;
    // This rename replaces an existing file, which QFile::rename refuses to do. With the error
    // argument it reports a failure there instead of throwing.
    std::filesystem::rename(QFile::encodeName(f.fileName()).toStdString(),
                            QFile::encodeName(info.absoluteFilePath()).toStdString(), error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    f.setAutoRemove(false); // it is the file now
    return {};
}

QString saveIniFile(const QString &path, const IniDocument &document,
                    std::optional<QFileDevice::Permissions> permissions)
{
    if (permissions)
        return writeFileAtomically(path, document.toBytes(), *permissions);
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    // QSaveFile also writes to a temporary file and puts it in place at commit, so leaving before
    // that keeps the old file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    const QByteArray bytes = document.toBytes();
    if (f.write(bytes) != bytes.size()) {
        // The reason is taken before cancelWriting, so that it is the one of the failed write.
        const QString why = f.errorString();
        f.cancelWriting();
        return why;
    }
    if (!f.commit())
        return f.errorString();
    return {};
}

} // namespace pennant::settings
