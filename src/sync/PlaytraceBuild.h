#pragma once
// Shared by the parts of the game set-up document's build (not a public
// interface): the rows read, the build's state, the picture embedding.

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

class QTemporaryDir;
class QXmlStreamWriter;

namespace pennant::db { class Connection; class Query; class Transaction; }

namespace pennant::sync::playtrace {

// One row of a statement by upper-cased column alias; absent values (and a
// statement that gave no row) read as a null QVariant.
class Row
{
public:
    Row() = default;
    explicit Row(const db::Query &query);  // the query's current row
    bool exists() const { return exists_; }
    QVariant operator[](const char *alias) const;
    QVariant operator[](const QString &alias) const;

private:
    QHash<QString, QVariant> values_;
    bool exists_ = false;
};

// The first row of a statement that has been given its parameters.
Row FirstRow(db::Query &query);

struct Build
{
    db::Connection &connection;   // pictures only
    db::Transaction &tr;          // every statement of the document
    QXmlStreamWriter &xml;
    bool withPictures = false;
    int matchID = 0;
    Row match;                    // the main match row
    std::unique_ptr<QTemporaryDir> pictureFolder;  // made on the first picture
};

enum class PictureKind { Association, Club, Member };

// Adds the attribute "picture" to the element being written when pictures
// are asked for and one is stored: a JPEG (halved until at most 61,440 bytes
// when Limit is set) in base64 lines of 76 characters, each ended by CR LF.
void EmbedPicture(Build &build, PictureKind kind, int id, bool limit);

// Adds an attribute to the element being written (attributes keep the order
// in which they are added).
void Attribute(Build &build, const char *name, const QString &value);

// The two "team" sections (side 1, then side 2).
void WriteTeamSections(Build &build);

} // namespace pennant::sync::playtrace
