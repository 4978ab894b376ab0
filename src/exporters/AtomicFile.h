#pragma once
// A file written whole or not at all: the content goes to a new file in the
// target's folder, which replaces the target only when everything was written.

#include <cstdio>
#include <string>
#include <string_view>

namespace pennant::exporters {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    ~AtomicFile(); // an uncommitted temporary file is removed

    // Creates the temporary file beside path. False (with error()) when that is not possible.
    bool Open(const std::string &path);
    // Writes data, then replaces the target with it. False (with error()) on any failure;
    // the target is then untouched and the temporary file removed.
    bool Commit(std::string_view data);

    const std::string &error() const { return m_error; }

private:
    void Discard();

    std::string m_path;
    std::string m_tempPath;
    std::FILE *m_file = nullptr;
    std::string m_error;
};

// Writes data to path whole or not at all. False with error set on failure.
bool WriteFileAtomically(const std::string &path, std::string_view data, std::string &error);

} // namespace pennant::exporters
