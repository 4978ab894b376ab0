/*
 * Collects SMTP host names from the settings files of Thunderbird, Evolution and KMail.
 * DesktopSmtpServers runs one reader for each program over the folders it is given, joins their
 * raw values in that order, and only then trims, checks and removes duplicates, so the readers may
 * hand back blanks or nonsense. The readers get file contents through readSmallFile, mostly by way
 * of readIni, and a file that is refused or missing simply adds no servers. Nothing here writes to
 * disk or keeps results between calls.
 */
#include "mail/DesktopMailAccounts.h"

#include "core/TextDecoding.h"
#include "platform/settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <filesystem>
#include <optional>

namespace pennant::mail {

namespace {

// This is 16,777,216 bytes; a file of exactly this size is still read, one byte more is refused.
constexpr qint64 LargestReadFile = 16 * 1024 * 1024;

// The bytes of a regular file of a sensible size; nothing for anything else
// (a missing file, a folder, a pipe that would never end, a device).
std::optional<QByteArray> readSmallFile(const QString &path)
{
    std::error_code error;
    const std::filesystem::path p(path.toStdString());
    // The type is tested before the file is opened, because opening a pipe for reading can block
    // until something writes to it. The test follows symbolic links, so a link to a regular file
    // is accepted.
    if (!std::filesystem::is_regular_file(p, error) || error)
        return std::nullopt;
    const auto size = std::filesystem::file_size(p, error);
    if (error || size > std::uintmax_t(LargestReadFile))
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte above the limit shows when the file has grown since its size was taken;
    // it is then refused instead of being cut short without notice.
    QByteArray bytes = f.read(LargestReadFile + 1);
    if (bytes.size() > LargestReadFile)
        return std::nullopt;
    return bytes;
}

// A refused or missing file gives an empty document, so callers loop over no sections and need no
// error path of their own.
settings::IniDocument readIni(const QString &path)
{
    const std::optional<QByteArray> bytes = readSmallFile(path);
    return bytes ? settings::IniDocument::parse(*bytes) : settings::IniDocument{};
}

// The value of Name in Section, also when it carries KConfig's options
// ("host[$e]").
QString iniValue(const settings::IniDocument &doc, const QString &section, const QString &name)
{
    if (const auto v = doc.value(section, name))
        return *v;
    // The plain name wins; only when it is absent is the first entry taken that starts with the
    // name and "[$", whatever option letters follow.
    for (const QString &entry : doc.valueNames(section))
        if (entry.startsWith(name + QStringLiteral("[$"), Qt::CaseInsensitive))
            return doc.value(section, entry).value_or(QString());
    return {};
}

// A double-quoted JavaScript string's text from its escapes.
QString unescapeScriptString(const QString &quoted)
{
    QString out;
    out.reserve(quoted.size());
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const QChar c = quoted.at(i);
        // A backslash that is the very last character has nothing to escape and is kept as it
        // stands.
        if (c != QLatin1Char('\\') || i + 1 >= quoted.size()) {
            out += c;
            continue;
        }
        const QChar e = quoted.at(++i);
        // \xHH and \uHHHH; a short or bad code leaves the letter.
        const auto hex = [&](int digits) -> std::optional<QChar> {
            // At this point i is on the letter x or u, so the digits begin at i + 1. For \x41 the
            // code is "41", i moves on by 2 and the result is "A".
            const QString code = quoted.mid(i + 1, digits);
            bool ok = false;
            // Near the end of the text mid() returns fewer characters than asked for, hence the
            // length test. With \x4 at the end, i stays put, "x" is written and the "4" follows as
            // ordinary text.
            const uint value = code.size() == digits ? code.toUInt(&ok, 16) : 0;
            if (!ok)
                return std::nullopt;
            i += digits;
            return QChar(char16_t(value));
        };
        switch (e.unicode()) {
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'x': out += hex(2).value_or(e); break;
        case 'u': out += hex(4).value_or(e); break;
        default: out += e; break; // \\ \" \' and the rest stand for themselves
        }
    }
    return out;
}

// Thunderbird ---------------------------------------------------------------------------

QStringList thunderbirdFolders(const DesktopMailFolders &folders)
{
    const QDir home(folders.home);
    return {home.filePath(QStringLiteral(".thunderbird")),
            home.filePath(QStringLiteral(".var/app/org.mozilla.Thunderbird/.thunderbird")),
            home.filePath(QStringLiteral("snap/thunderbird/common/.thunderbird"))};
}

// The profile folders profiles.ini lists, each once.
QStringList thunderbirdProfiles(const QString &folder)
{
    const settings::IniDocument ini = readIni(QDir(folder).filePath(QStringLiteral("profiles.ini")));
    QStringList profiles;
    for (const QString &section : ini.sectionNames()) {
        if (!section.startsWith(QStringLiteral("Profile"), Qt::CaseInsensitive))
            continue;
        const QString path = ini.value(section, QStringLiteral("Path")).value_or(QString()).trimmed();
        if (path.isEmpty())
            continue;
        // A missing IsRelative counts as 1; only a written 0 marks the path as absolute.
        const bool relative = ini.value(section, QStringLiteral("IsRelative")).value_or(QStringLiteral("1")).trimmed() !=
                              QStringLiteral("0");
        // A path that is relative in spite of IsRelative=0 is still resolved beside profiles.ini,
        // never against the program's working folder. An absolute path passes through filePath()
        // unchanged. Cleaning comes before the duplicate test so that two spellings such as
        // "a/./b" and "a/b" count as one profile.
        const QString dir = QDir::cleanPath(relative || QDir::isRelativePath(path) ? QDir(folder).filePath(path) : path);
        if (!profiles.contains(dir))
            profiles << dir;
    }
    return profiles;
}

QStringList thunderbirdServers(const QString &profile)
{
    const std::optional<QByteArray> bytes = readSmallFile(QDir(profile).filePath(QStringLiteral("prefs.js")));
    // A NUL byte does not belong in a text preferences file, so such a file is passed over whole.
    if (!bytes || bytes->contains('\0'))
        return {};
    // The pattern is anchored at the start of the line, so a line commented out with // does not
    // match. The captured value may contain escaped quotes and still has its backslashes, which is
    // why it goes through unescapeScriptString afterwards.
    static const QRegularExpression pref(QStringLiteral(
        R"re(^\s*user_pref\(\s*"mail\.smtpserver\.[^".]+\.hostname"\s*,\s*"((?:[^"\\]|\\.)*)"\s*\)\s*;)re"));
    QStringList servers;
    for (const QString &line : DecodeText(*bytes).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = pref.match(line);
        if (m.hasMatch())
            servers << unescapeScriptString(m.captured(1));
    }
    return servers;
}

// Evolution -----------------------------------------------------------------------------

bool isFalse(const QString &value) { return value.trimmed().compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0; }

QStringList evolutionServers(const DesktopMailFolders &folders)
{
    const QDir sources(QDir(folders.configHome).filePath(QStringLiteral("evolution/sources")));
    QStringList servers;
    // A missing folder gives an empty list, and sorting by name keeps the order of the result the
    // same from run to run.
    for (const QString &name : sources.entryList({QStringLiteral("*.source")}, QDir::Files | QDir::Readable, QDir::Name)) {
        const settings::IniDocument source = readIni(sources.filePath(name));
        const bool smtp =
            source.hasSection(QStringLiteral("Smtp Backend")) ||
            iniValue(source, QStringLiteral("Mail Transport"), QStringLiteral("BackendName"))
                    .trimmed()
                    .compare(QStringLiteral("smtp"), Qt::CaseInsensitive) == 0;
        // iniValue returns an empty text for a missing Enabled, which is not "false", so a source
        // without the entry counts as switched on.
        if (!smtp || isFalse(iniValue(source, QStringLiteral("Data Source"), QStringLiteral("Enabled"))))
            continue;
        servers << iniValue(source, QStringLiteral("Authentication"), QStringLiteral("Host"));
    }
    return servers;
}

// KMail ---------------------------------------------------------------------------------

QStringList kmailServers(const DesktopMailFolders &folders)
{
    const settings::IniDocument transports = readIni(QDir(folders.configHome).filePath(QStringLiteral("mailtransports")));
    QStringList servers;
    for (const QString &section : transports.sectionNames()) {
        // The space after the word is part of the test, so a group called just "Transport" is not
        // taken for an account.
        if (!section.startsWith(QStringLiteral("Transport "), Qt::CaseInsensitive))
            continue;
        const QString type = iniValue(transports, section, QStringLiteral("type")).trimmed();
        if (!type.isEmpty() && type.compare(QStringLiteral("smtp"), Qt::CaseInsensitive) != 0)
            continue;
        servers << iniValue(transports, section, QStringLiteral("host"));
    }
    return servers;
}

} // namespace

DesktopMailFolders DesktopMailFolders::current()
{
    DesktopMailFolders folders;
    folders.home = QDir::homePath();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    folders.configHome =
        !config.isEmpty() && QDir::isAbsolutePath(config) ? config : QDir(folders.home).filePath(QStringLiteral(".config"));
    return folders;
}

bool IsHostName(const QString &text)
{
    const QString host = text.trimmed();
    // 253 characters is the longest a DNS name can be in text form.
    if (host.isEmpty() || host.size() > 253)
        return false;
    // Addresses are tried first because the colons of an IPv6 address would fail the label pattern
    // below.
    if (QHostAddress address; address.setAddress(host))
        return true;
    // An international name is checked in its ASCII form.
    const QByteArray ace = QUrl::toAce(host);
    // One character at each end and up to 61 between them make 1 + 61 + 1 = 63, the longest label;
    // the optional group lets a single character pass.
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    // toAce gives nothing for a name it cannot convert. The length is tested again because the
    // ASCII form of an international name can be longer than the text that was typed.
    if (ace.isEmpty() || ace.size() > 253)
        return false;
    // The split keeps empty parts, and an empty label fails the pattern, so doubled dots are
    // refused.
    const QStringList labels = QString::fromLatin1(ace).split(QLatin1Char('.'));
    for (const QString &l : labels)
        if (!label.match(l).hasMatch())
            return false;
    return true;
}

QStringList DesktopSmtpServers(const DesktopMailFolders &folders)
{
    QStringList found;
    for (const QString &folder : thunderbirdFolders(folders))
        for (const QString &profile : thunderbirdProfiles(folder))
            found << thunderbirdServers(profile);
    found << evolutionServers(folders) << kmailServers(folders);

    QStringList servers;
    // The first spelling found is the one kept: "Mail1" from Thunderbird followed by "mail1" from
    // KMail leaves only "Mail1".
    for (const QString &server : std::as_const(found)) {
        const QString host = server.trimmed();
        if (IsHostName(host) && !servers.contains(host, Qt::CaseInsensitive))
            servers << host;
    }
    return servers;
}

} // namespace pennant::mail
