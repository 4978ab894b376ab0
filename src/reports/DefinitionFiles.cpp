#include "reports/DefinitionFiles.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace pennant::reports {

namespace {

QString textBlock(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("0\r\n");
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString out = QString::number(lines.size()) + QStringLiteral("\r\n");
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

QString list(const QStringList &items)
{
    QString out = QString::number(items.size()) + QStringLiteral("\r\n");
    for (const QString &item : items)
        out += item + QStringLiteral("\r\n");
    return out;
}

// A single value: line breaks inside become blanks (readers keep one line).
QString oneLine(const db::Query &q, int i)
{
    QString value = q.isNull(i) ? QString() : q.asString(i);
    value.replace(QRegularExpression(QStringLiteral("[\r\n]+")), QStringLiteral(" "));
    return value;
}

// Writes Content whole, after the user agreed to replace an existing file.
bool writeDefinition(const QString &fileName, const QString &content, const QString &notReplaced)
{
    if (QFile::exists(fileName)
        && !ui::dialogs().confirm(QStringLiteral("This file already exists, do you wish to overwrite it?"))) {
        ui::dialogs().message(notReplaced);
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content.toUtf8()) < 0 || !file.commit()) {
        ui::dialogs().message(QStringLiteral("The file %1 could not be written: %2").arg(fileName, file.errorString()),
                              ui::Icon::Error);
        return false;
    }
    return true;
}

} // namespace

bool ExportFixtureDefinition(db::Connection &conn, int fixtureId, const QString &fileName)
{
    QString content;
    {
        db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
        tr.start();
        db::Query q(tr, QStringLiteral("Select * from Fixtures f where f.FixtureID=:F"));
        q.setParam(0, fixtureId);
        q.open();
        if (q.eof())
            return false;
        const auto single = [&](const char *field) {
            const int i = q.fieldIndex(QString::fromLatin1(field));
            QString value = q.isNull(i) ? QString() : q.asString(i);
            value.replace(QRegularExpression(QStringLiteral("[\r\n]+")), QStringLiteral(" "));
            return QStringLiteral("[%1]\r\n%2\r\n").arg(QString::fromLatin1(field), value);
        };
        const auto block = [&](const char *field) {
            const int i = q.fieldIndex(QString::fromLatin1(field));
            return QStringLiteral("[%1]\r\n").arg(QString::fromLatin1(field)) +
                   textBlock(q.isNull(i) ? QString() : q.asString(i));
        };
        content = QStringLiteral("###Fixture_Start###\r\n");
        for (const char *f : {"Name", "Name_EN", "Name_FR", "Name_ES", "CompetitorNumber", "CompStyle", "RoundInc",
                              "Byes"})
            content += single(f);
        for (const char *f : {"Method", "FixtureNotes", "FixtureNotes_EN", "FixtureNotes_FR", "FixtureNotes_ES"})
            content += block(f);
        content += QStringLiteral("###Fixture_End###\r\n\r\n");
    }
    return writeDefinition(fileName, content, QStringLiteral("Fixture definition file has not been replaced."));
}

bool ExportLadderDefinition(db::Connection &conn, int ladderId, const QString &fileName)
{
    QString content;
    {
        db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
        tr.start();
        db::Query t(tr, QStringLiteral("Select l.Description,l.Description_EN,l.Description_FR,l.Description_ES,"
                                       "l.Abbreviation from LadderTypes l where l.Ladder_ID=:L"));
        t.setParam(0, ladderId);
        t.open();
        if (t.eof())
            return false;
        content = QStringLiteral("###Ladder_Start###\r\n");
        for (const char *f : {"Description", "Description_EN", "Description_FR", "Description_ES", "Abbreviation"}) {
            const int i = t.fieldIndex(QString::fromLatin1(f));
            content += QStringLiteral("[%1]\r\n%2\r\n").arg(QString::fromLatin1(f), oneLine(t, i));
        }
        content += QStringLiteral("[FieldHeaders]\r\n(Ladder_ID,Field_ID,Sort_Field,Sort_Order,Field_Order,"
                                  "Sort_Direction,Display,Display_EN,Display_FR,Display_ES,Decpts)\r\n");
        db::Query s(tr, QStringLiteral("Select s.* from LadderStruct s where s.Ladder_ID=:L order by s.Field_ID"));
        s.setParam(0, ladderId);
        QStringList items;
        for (s.open(); !s.eof(); s.next()) {
            QStringList values;
            for (const char *f : {"Field_ID", "Sort_Field", "Sort_Order", "Field_Order", "Sort_Direction", "Display",
                                  "Display_EN", "Display_FR", "Display_ES", "Decpts"}) {
                const int i = s.fieldIndex(QString::fromLatin1(f));
                if (s.isNull(i))
                    values << QString();
                else if (s.field(i).type == db::FieldType::VarChar || s.field(i).type == db::FieldType::Char)
                    values << QLatin1Char('\'') + oneLine(s, i).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                  QLatin1Char('\'');
                else
                    values << QString::number(s.asInt64(i));
            }
            items << values.join(QLatin1Char(','));
        }
        content += QStringLiteral("[Fields]\r\n") + list(items);
        db::Query sp(tr, QStringLiteral("Select SportID from LadderSports where LadderID=:L order by SportID"));
        sp.setParam(0, ladderId);
        QStringList sports;
        for (sp.open(); !sp.eof(); sp.next())
            sports << QString::number(sp.asInt(0));
        content += QStringLiteral("[LadderSports]\r\n") + list(sports);
        content += QStringLiteral("###Ladder_End###\r\n\r\n");
    }
    return writeDefinition(fileName, content, QStringLiteral("Ladder definition file has not been replaced."));
}

} // namespace pennant::reports
