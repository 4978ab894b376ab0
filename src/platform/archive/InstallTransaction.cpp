#include "platform/archive/InstallTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace pennant::archive {

namespace {

std::filesystem::path nativePath(const QString &path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// A name beside `finalPath` that does not exist yet: "." + file name + "." + tag + "-" + random.
QString sidePath(const QString &finalPath, const char *tag)
{
    const QFileInfo fi(finalPath);
    for (;;) {
        const QString candidate = fi.absolutePath() + QLatin1String("/.") + fi.fileName() + QLatin1Char('.')
            + QLatin1String(tag) + QLatin1Char('-')
            + QString::number(QRandomGenerator::global()->generate(), 36);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

bool pathPresent(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

} // namespace

bool renameFile(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    std::filesystem::rename(nativePath(from), nativePath(to), ec);
    if (ec) {
        if (error)
            *error = QStringLiteral("Cannot move %1 to %2: %3")
                         .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                              QString::fromLocal8Bit(ec.message().c_str()));
        return false;
    }
    return true;
}

InstallTransaction::~InstallTransaction()
{
    discardStaged();
    if (!m_done.empty())
        rollback();
}

QString InstallTransaction::stage(const QString &finalPath, QString *error)
{
    for (auto it = m_staged.begin(); it != m_staged.end(); ++it) {
        if (it->finalPath == finalPath) {
            if (!it->stagedPath.isEmpty())
                QFile::remove(it->stagedPath);
            m_staged.erase(it);
            break;
        }
    }
    const QString staged = sidePath(finalPath, "new");
    QFile f(staged);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(staged), f.errorString());
        return {};
    }
    f.close();
    m_staged.push_back({finalPath, staged});
    return staged;
}

void InstallTransaction::stageRemoval(const QString &path)
{
    m_staged.push_back({path, QString()});
}

void InstallTransaction::discardStaged()
{
    for (const Staged &s : m_staged)
        if (!s.stagedPath.isEmpty())
            QFile::remove(s.stagedPath);
    m_staged.clear();
}

bool InstallTransaction::commit(QString *error)
{
    const size_t firstOfThisCommit = m_done.size();
    QString problem;
    bool ok = true;
    for (const Staged &s : m_staged) {
        Done done{s.finalPath, QString(), s.stagedPath.isEmpty()};
        const QFileInfo target(s.finalPath);
        if (target.isDir() && !target.isSymLink()) {
            problem = QStringLiteral("Cannot replace %1: it is a folder").arg(QDir::toNativeSeparators(s.finalPath));
            ok = false;
            break;
        }
        if (pathPresent(s.finalPath)) {
            done.backupPath = sidePath(s.finalPath, "old");
            if (!renameFile(s.finalPath, done.backupPath, &problem)) {
                ok = false;
                break;
            }
        } else if (done.removal) {
            continue; // nothing to remove
        }
        if (!done.removal && !renameFile(s.stagedPath, s.finalPath, &problem)) {
            // put the file we just moved aside back before undoing the rest
            if (!done.backupPath.isEmpty())
                renameFile(done.backupPath, s.finalPath, nullptr);
            ok = false;
            break;
        }
        m_done.push_back(done);
    }
    if (!ok) {
        while (m_done.size() > firstOfThisCommit) {
            undo(m_done.back(), nullptr);
            m_done.pop_back();
        }
        discardStaged();
        if (error)
            *error = problem;
        return false;
    }
    m_staged.clear();
    return true;
}

bool InstallTransaction::undo(const Done &done, QString *problem)
{
    if (!done.removal && pathPresent(done.finalPath) && !QFile::remove(done.finalPath)) {
        if (problem)
            *problem = QStringLiteral("Cannot remove the new %1").arg(QDir::toNativeSeparators(done.finalPath));
        return false;
    }
    if (!done.backupPath.isEmpty() && !renameFile(done.backupPath, done.finalPath, problem))
        return false;
    return true;
}

bool InstallTransaction::rollback(QStringList *problems)
{
    discardStaged();
    bool ok = true;
    while (!m_done.empty()) {
        QString problem;
        if (!undo(m_done.back(), &problem)) {
            ok = false;
            if (problems)
                problems->append(problem);
        }
        m_done.pop_back();
    }
    return ok;
}

void InstallTransaction::finish()
{
    discardStaged();
    for (const Done &d : m_done)
        if (!d.backupPath.isEmpty())
            QFile::remove(d.backupPath);
    m_done.clear();
}

} // namespace pennant::archive
