#pragma once
// Documents a word processor opens: a title and a table (headings, then one
// row a line) as rich text (".rtf") or as a Word document (".docx":
// WordprocessingML parts in a zip archive). Text is written as it is: the
// characters outside ASCII in rich text as \u escapes, in Word as UTF-8.
//
//   office::TextTable t{"Member List", {"Surname", "Club"}, {{"O'Brien", "Parkside"}}};
//   QByteArray rtf = office::richText(t);
//   QString error;
//   if (!office::writeWordDocument("/tmp/members.docx", t, &error)) ...

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace pennant::office {

struct TextTable {
    QString title;
    QStringList headings;
    QList<QStringList> rows;
};

// The rich-text document of the table.
QByteArray richText(const TextTable &table);

// The main part of the Word document ("word/document.xml").
QByteArray wordDocumentXml(const TextTable &table);

// Writes the Word document to Path, whole or not at all. False with Error
// when it could not be written.
bool writeWordDocument(const QString &path, const TextTable &table, QString *error);

} // namespace pennant::office
