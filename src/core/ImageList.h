#pragma once
// The shared image list: the button glyphs of the program, loaded from one
// file beside the program ("ImageList.iml", or "ImageList_<LANG>.iml" for an
// interface language other than English).
//
// The file is a Qt binary resource file (made by rcc from resources/glyphs):
// loading registers it under the resource root ":/imagelist", so the glyph
// "add" is ":/imagelist/glyphs/add.svg". Loading another file (after a change
// of language) first lets the previous one go.
//
//     TImageList list;
//     if (list.LoadFromFile(path))
//         button->setIcon(list.Glyph(QStringLiteral("add")));

#include <QIcon>
#include <QString>
#include <QStringList>

namespace pennant {

class TImageList {
public:
    TImageList() = default;
    ~TImageList();
    TImageList(const TImageList &) = delete;
    TImageList &operator=(const TImageList &) = delete;

    // Registers the resource file Path. False (and the list empty) when the
    // file is missing or is not a resource file.
    [[nodiscard]] bool LoadFromFile(const QString &path);
    // Lets the loaded file go; the list is empty afterwards.
    void Clear();

    bool IsLoaded() const { return !fileName_.isEmpty(); }
    QString FileName() const { return fileName_; }

    // The glyph names of the loaded file (file names without extension), sorted.
    QStringList Names() const;
    // The resource path of a glyph; empty when the list has no such glyph.
    QString GlyphPath(const QString &name) const;
    // The glyph as an icon; a null icon when the list has no such glyph.
    QIcon Glyph(const QString &name) const;

    // Where the glyphs of a loaded file appear.
    static QString GlyphFolder() { return QStringLiteral(":/imagelist/glyphs"); }

private:
    QString fileName_;
};

// The name of the image-list file for an interface language: "ImageList.iml"
// when the language (upper-cased) contains "EN", else "ImageList_<Language>.iml".
QString ImageListFileName(const QString &language);

} // namespace pennant
