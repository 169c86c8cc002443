#pragma once
// Writing a set of whole files so that either all of them are in place or none is: each file is
// written under a temporary name beside its target and forced to disk; only when every file is
// complete are they renamed into place, one after the other. A failure on the way (a full disk, a
// folder that cannot be written, a rename refused) removes the temporary files and undoes the renames
// already made, so the folder is left as it was. Used by every writer of whole files: the engine's
// pack, the club record and the results files sent to the federation.
#include <filesystem>
#include <string>
#include <vector>

namespace dbase {

class FileSet {
public:
    // What happens to a target that already exists.
    enum class Existing {
        Refuse,   // nothing is written; and a target that appears meanwhile is never replaced
        Replace,  // replaced whole; on a failure the old file is put back
    };

    explicit FileSet(Existing existing = Existing::Refuse) : existing_(existing) {}
    ~FileSet();  // temporaries of a set never committed are removed
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    // Adds a file to the set; nothing touches the disk yet.
    void add(std::filesystem::path target, std::string bytes);
    const std::vector<std::filesystem::path>& targets() const { return targets_; }

    // The targets that exist now (with Existing::Refuse, `write` would refuse them).
    std::vector<std::filesystem::path> existingTargets() const;

    // Writes every temporary file (synced). Throws dbase::Error naming the file on failure, after
    // removing what it wrote. With Existing::Refuse, an existing target is refused before anything is
    // written.
    void prepare();
    // Renames the prepared files into place and syncs their folders. On failure, undoes the renames
    // made and removes the temporaries, then throws dbase::Error naming the file.
    void commit();
    // prepare() then commit().
    void write() {
        prepare();
        commit();
    }

private:
    void removeTemporaries() noexcept;

    Existing existing_;
    std::vector<std::filesystem::path> targets_;
    std::vector<std::string> contents_;
    std::vector<std::filesystem::path> temporaries_;
};

// One file written whole through a FileSet (replacing an existing one).
void writeWholeFile(const std::filesystem::path& target, const std::string& bytes);

}  // namespace dbase
