/*
 * Registers a Qt resource file and finds glyphs by listing its folder. A non-empty fileName_ means
 * a file is registered: LoadFromFile sets it only after success, and Clear needs it to unregister.
 */
#include "core/ImageList.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>

namespace pennant {

namespace {
const QString MapRoot = QStringLiteral("/imagelist");
}

TImageList::~TImageList()
{
    Clear();
}

bool TImageList::LoadFromFile(const QString &path)
{
    Clear();
    if (!QFileInfo(path).isFile())
        return false;
    // Unregistering must name the same file, so the absolute path is kept; a relative one would
    // break if the working directory changed.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!QResource::registerResource(absolute, MapRoot))
        return false;
    fileName_ = absolute;
    return true;
}

void TImageList::Clear()
{
    if (fileName_.isEmpty())
        return;
    QResource::unregisterResource(fileName_, MapRoot);
    fileName_.clear();
}

QStringList TImageList::Names() const
{
    QStringList names;
    if (!IsLoaded())
        return names;
    const QFileInfoList files = QDir(GlyphFolder()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &f : files)
        names << f.completeBaseName();
    return names;
}

QString TImageList::GlyphPath(const QString &name) const
{
    if (!IsLoaded() || name.isEmpty())
        return {};
    // Resource paths are case-sensitive, so the names are compared one by one: "ADD" finds
    // "add.svg". The first match in name order wins.
    const QFileInfoList files = QDir(GlyphFolder()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &f : files)
        if (f.completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            return f.filePath();
    return {};
}

QIcon TImageList::Glyph(const QString &name) const
{
    const QString path = GlyphPath(name);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QString ImageListFileName(const QString &language)
{
    // "en-GB" matches as well as "EN"; "fr" falls through to "ImageList_fr.iml", its case kept.
    if (language.toUpper().contains(QLatin1String("EN")))
        return QStringLiteral("ImageList.iml");
    return QStringLiteral("ImageList_") + language + QStringLiteral(".iml");
}

} // namespace pennant
