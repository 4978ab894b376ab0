/*
 * Writes data to a randomly named new file in the target's folder and renames it over the target
 * once everything is flushed and closed. Open prepares the temporary file, Commit fills it and
 * swaps it in, and WriteFileAtomically runs the two in that order. Discard is the shared clean-up
 * for the destructor, a repeated Open and a failed Commit. An open m_file means that Commit may
 * run, and a non-empty m_tempPath means that a temporary file still has to be removed.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace pennant::exporters {

AtomicFile::~AtomicFile() { Discard(); }

// Can be called in any state and more than once, because each member is reset after its resource
// is released. The file is closed before it is removed, since some systems refuse to delete an
// open file.
void AtomicFile::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_tempPath.empty()) {
        std::error_code ec;
        fs::remove(m_tempPath, ec);
        m_tempPath.clear();
    }
}

bool AtomicFile::Open(const std::string &path)
{
    Discard();
    m_error.clear();
    m_path = path;
    if (path.empty()) {
        m_error = "no file name was given";
        return false;
    }
    const fs::path target(path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        m_error = path + " is a folder";
        return false;
    }
    // A file that is replaced keeps its permissions.
    m_keepMode = -1;
#if defined(__unix__) || defined(__APPLE__)
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        m_keepMode = int(existing.st_mode & 07777);
#endif
    // The temporary file must share the target's folder so that the final rename stays within one
    // file system. A bare name such as "game.exp" has no parent, so the current folder is used.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string stem = "." + target.filename().string() + ".tmp";

    std::random_device device;
    std::mt19937 random(device());
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem;
        for (int i = 0; i < 8; ++i)
            name += Letters[random() % (sizeof Letters - 1)];
        const std::string candidate = (folder / name).string();
        errno = 0;
        // "x": create a new file only, never open one that exists.
        m_file = std::fopen(candidate.c_str(), "wbx");
        if (m_file) {
            m_tempPath = candidate;
            return true;
        }
        // Only a name that is already taken is worth another random try; a missing folder or a
        // lack of rights would fail the same way each time.
        if (errno != EEXIST) {
            m_error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    m_error = path + ": no temporary file could be created beside it";
    return false;
}

bool AtomicFile::Commit(std::string_view data)
{
    if (!m_file) {
        if (m_error.empty())
            m_error = "the file is not open";
        return false;
    }
    errno = 0;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), m_file) == data.size();
    ok = ok && std::fflush(m_file) == 0;
#if defined(__unix__) || defined(__APPLE__)
    ok = ok && (m_keepMode < 0 || ::fchmod(::fileno(m_file), mode_t(m_keepMode)) == 0);
    ok = ok && ::fsync(::fileno(m_file)) == 0; // the data is on disk before it replaces the target
#endif
    // errno is saved here because the fclose below can overwrite the cause of the first failure.
    int failure = ok ? 0 : errno;
    if (std::fclose(m_file) != 0 && failure == 0)
        failure = errno ? errno : EIO;
    m_file = nullptr;
    if (!ok || failure != 0) {
        m_error = m_path + ": " + std::strerror(failure ? failure : EIO);
        Discard();
        return false;
    }
    std::error_code ec;
    fs::rename(m_tempPath, m_path, ec);
    if (ec) {
        m_error = m_path + ": " + ec.message();
        Discard();
        return false;
    }
    // After the rename nothing is left under the temporary name, so the destructor must have
    // nothing to remove.
    m_tempPath.clear();
    return true;
}

bool WriteFileAtomically(const std::string &path, std::string_view data, std::string &error)
{
    AtomicFile file;
    if (!file.Open(path) || !file.Commit(data)) {
        error = file.error();
        return false;
    }
    return true;
}

} // namespace pennant::exporters
