#pragma once
// The replies of the statistics data warehouse: JSON read by dotted paths,
// whole numbers of 64 bits (also when written as strings), and the masking of
// the API key in what is logged. Nothing here touches the database or the
// network, so that the readers can be fuzzed on their own.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

namespace pennant::sync {

using WarehouseJson = nlohmann::ordered_json;

// Text with the API key (as given and as it appears percent-encoded in an
// address) replaced by "*****"; every "ak=" value of an address as well.
QString MaskedForLog(const QString &text, const QString &apiKey);

// One reply of the warehouse, parsed. A body that is not JSON is refused with
// what and where (error()); every reader then gives its empty value.
class WarehouseReply
{
public:
    WarehouseReply() = default;
    static WarehouseReply parse(const QByteArray &body);

    bool isJson() const { return parsed_; }
    QString error() const { return error_; }
    // "response.meta.status" is "success".
    bool success() const;
    // The value at a dotted path ("response.data.matchStatus"); null when absent.
    const WarehouseJson *at(const QString &path) const;
    // A string, or a number or boolean written as text; empty when absent.
    QString text(const QString &path) const;
    // A whole number (also one written as a string) of 64 bits; 0 otherwise.
    qint64 id(const QString &path) const;
    const WarehouseJson &json() const { return json_; }

private:
    bool parsed_ = false;
    QString error_;
    WarehouseJson json_;
};

// Reads a member of an object as text / as a whole number (0 when missing or not one).
QString JsonText(const WarehouseJson &object, const char *key);
qint64 JsonId(const WarehouseJson &object, const char *key);
// A value as text: a string as it is, numbers and booleans written out, null empty.
QString JsonValueText(const WarehouseJson &value);

// Which item of a bulk creation's answer belongs to each document sent
// (SentIds: the documents' "externalId", empty where a document has none):
// an item goes to the document whose externalId it carries; an item without
// one goes to the document at its own place, but only in an answer of one
// item per document. -1 where a document has no item.
QList<qsizetype> MatchBulkItems(const WarehouseJson &items, const QStringList &sentIds);

// A statistic of a reply row read under either of the warehouse's names, as a
// whole number (also one written as text); 0 when missing or not a number.
int WarehouseStatValue(const WarehouseJson &row, const char *name, const char *otherName = nullptr);
// A value read as a real number (also one written as text); 0 otherwise.
double WarehouseRealValue(const WarehouseJson &row, const char *name);
// Whether the row's member is a whole number (also one written as text); Out gets it.
bool WarehouseWholeValue(const WarehouseJson &row, const char *name, int &out);

} // namespace pennant::sync
