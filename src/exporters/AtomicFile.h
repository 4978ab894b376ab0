#pragma once
// A file written whole or not at all: the content goes to a new file in the
// target's folder, which replaces the target only when everything was written.
// A target that is replaced keeps its permissions; a failure leaves no
// temporary file behind.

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
    [[nodiscard]] bool Open(const std::string &path);
    // Writes data, then replaces the target with it. False (with error()) on any failure;
    // the target is then untouched and the temporary file removed.
    [[nodiscard]] bool Commit(std::string_view data);

    const std::string &error() const { return m_error; }

private:
    void Discard();

    std::string m_path;
    std::string m_tempPath;
    std::FILE *m_file = nullptr;
    int m_keepMode = -1; // permissions of the file being replaced; -1 when there is none
    std::string m_error;
};

// Writes data to path whole or not at all. False with error set on failure.
[[nodiscard]] bool WriteFileAtomically(const std::string &path, std::string_view data, std::string &error);

} // namespace pennant::exporters
