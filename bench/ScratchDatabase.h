#pragma once
// The scratch database of a benchmark: a copy of the blank database template
// ($PENNANT_TEMPLATE_DB when it names a file, else the template the build
// made) in a temporary folder, readable and writable by its owner only.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

namespace pennant::bench {

// The copy's path in Dir; empty, with the reason on standard error, when the
// template cannot be copied.
inline QString CopyTemplateDatabase(const QTemporaryDir &dir, const QString &builtTemplate)
{
    QString source = qEnvironmentVariable("PENNANT_TEMPLATE_DB");
    if (source.isEmpty() || !QFile::exists(source))
        source = builtTemplate;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    if (!QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy the database template %s (build the target pennant_template)\n",
                     qPrintable(source));
        return {};
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

} // namespace pennant::bench
