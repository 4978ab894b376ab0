/*
 * Turns a TextTable into the bytes of a rich text document or a zipped Word document. richText
 * builds its output by hand as control words, while wordDocumentXml sends the title and the table
 * through an XML writer, with paragraph and tableRow adding the inner elements. writeWordDocument
 * packs that XML with three constant parts which tell a reader where the main part is and what
 * type it has. Rich text pads short rows to the widest one; the Word form writes each row with the
 * cells it has.
 */
#include "platform/office/WordDocuments.h"

#include "platform/archive/Zip.h"

#include <QXmlStreamWriter>

namespace pennant::office {

namespace {

// Rich text of one piece of text: the control characters escaped, line
// breaks as \line, other characters outside ASCII as \uN? (N signed 16 bits).
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            // The space ends the control word and is swallowed by the reader. Without it, letters
            // that follow would be read as part of the word.
            out += "\\line ";
        } else if (u == u'\r' || u == u'\t') {
            // A carriage return is dropped, so CR LF gives one line break through its LF.
            out += u == u'\t' ? "\\tab " : "";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

const QString W = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

void paragraph(QXmlStreamWriter &w, const QString &text, bool bold)
{
    w.writeStartElement(W, QStringLiteral("p"));
    w.writeStartElement(W, QStringLiteral("r"));
    if (bold) {
        w.writeStartElement(W, QStringLiteral("rPr"));
        // Run properties have to come before the run's text, so the bold mark is written ahead of
        // the lines.
        w.writeEmptyElement(W, QStringLiteral("b"));
        w.writeEndElement();
    }
    // Splitting an empty text gives one empty part, so even an empty paragraph gets its text
    // element.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            w.writeEmptyElement(W, QStringLiteral("br"));
        w.writeStartElement(W, QStringLiteral("t"));
        // Without this attribute a word processor may drop spaces at either end of the text.
        w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w.writeCharacters(lines[i]);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
}

void tableRow(QXmlStreamWriter &w, const QStringList &cells, bool bold)
{
    if (cells.isEmpty())
        return; // a row holds at least one cell
    w.writeStartElement(W, QStringLiteral("tr"));
    for (const QString &c : cells) {
        w.writeStartElement(W, QStringLiteral("tc"));
        paragraph(w, c, bold);
        w.writeEndElement();
    }
    w.writeEndElement();
}

const char *ContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

const char *PackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

const char *DocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"></Relationships>)";

} // namespace

QByteArray richText(const TextTable &t)
{
    // The widest of the headings and rows sets the column count.
    int columns = int(t.headings.size());
    for (const QStringList &r : t.rows)
        columns = std::max(columns, int(r.size()));
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\n\\f0\\fs20\n";
    out += "{\\pard\\b\\fs28 " + rtfText(t.title) + "\\par}\n";
    // Widths are in twips: 4 columns get 2400 each, while 20 columns would get 480 and are raised
    // to 600, making the table wider than 9600. No columns means no division and no table.
    const int width = columns > 0 ? std::max(600, 9600 / columns) : 0;
    const auto row = [&](const QStringList &cells, bool bold) {
        QByteArray r = "\\trowd\\trgaph60";
        // \cellx takes the right edge of a cell from the row's start, not its width: 2400, 4800,
        // 7200 and so on.
        for (int c = 1; c <= columns; ++c)
            r += "\\cellx" + QByteArray::number(c * width);
        r += '\n';
        // value(c) gives an empty text past the end of a short row, so the number of \cell marks
        // matches the \cellx edges declared above.
        for (int c = 0; c < columns; ++c)
            r += QByteArray("\\pard\\intbl") + (bold ? "\\b " : " ") + rtfText(cells.value(c)) + (bold ? "\\b0" : "")
                 + "\\cell\n";
        r += "\\row\n";
        return r;
    };
    if (columns > 0) {
        out += row(t.headings, true);
        for (const QStringList &r : t.rows)
            out += row(r, false);
    }
    out += "\\pard\\par\n}\n";
    return out;
}

QByteArray wordDocumentXml(const TextTable &t)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    // Declared before the root element so that the elements in this namespace carry the prefix
    // "w".
    w.writeNamespace(W, QStringLiteral("w"));
    w.writeStartElement(W, QStringLiteral("document"));
    w.writeStartElement(W, QStringLiteral("body"));
    paragraph(w, t.title, true);
    if (!t.headings.isEmpty() || !t.rows.isEmpty()) {
        w.writeStartElement(W, QStringLiteral("tbl"));
        w.writeStartElement(W, QStringLiteral("tblPr"));
        w.writeStartElement(W, QStringLiteral("tblStyle"));
        w.writeAttribute(W, QStringLiteral("val"), QStringLiteral("TableGrid"));
        w.writeEndElement();
        w.writeStartElement(W, QStringLiteral("tblBorders"));
        for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
            w.writeStartElement(W, QString::fromLatin1(side));
            w.writeAttribute(W, QStringLiteral("val"), QStringLiteral("single"));
            w.writeAttribute(W, QStringLiteral("sz"), QStringLiteral("4"));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
        tableRow(w, t.headings, true);
        for (const QStringList &r : t.rows)
            tableRow(w, r, false);
        w.writeEndElement();
        paragraph(w, QString(), false); // a document ends with a paragraph
    }
    w.writeEmptyElement(W, QStringLiteral("sectPr"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

bool writeWordDocument(const QString &path, const TextTable &table, QString *error)
{
    archive::ZipWriter zip;
    archive::ZipError e;
    // The chain stops at the first step that fails, leaving its reason in e; commit is reached
    // only once all four parts are in.
    const bool ok = zip.create(path, &e) && zip.addData(QStringLiteral("[Content_Types].xml"), ContentTypes, &e)
                    && zip.addData(QStringLiteral("_rels/.rels"), PackageRels, &e)
                    && zip.addData(QStringLiteral("word/_rels/document.xml.rels"), DocumentRels, &e)
                    && zip.addData(QStringLiteral("word/document.xml"), wordDocumentXml(table), &e) && zip.commit(&e);
    if (!ok && error)
        *error = e.text();
    return ok;
}

} // namespace pennant::office
