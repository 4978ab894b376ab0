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
    if (QFile::exists(fileName)
        && !ui::dialogs().confirm(QStringLiteral("This file already exists, do you wish to overwrite it?"))) {
        ui::dialogs().message(QStringLiteral("Fixture definition file has not been replaced."));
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

} // namespace pennant::reports
