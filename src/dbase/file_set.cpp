/*
 * Writes a set of whole files so that either all of them are in place or none is. prepare writes
 * each target's content to a ".tmp~" sibling and syncs it to disk. commit then renames the
 * temporaries over their targets. In Replace mode each old target is first hard-linked to an
 * ".old~" backup, so a failure can restore it. temporaries_ is shared state: it must match
 * targets_ one for one before commit, and the destructor deletes whatever is still listed.
 */
#include "dbase/file_set.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "dbase/error.h"

namespace dbase {

namespace fs = std::filesystem;

namespace {

std::string sysError(int e) { return std::strerror(e); }

// Every write failure carries the WriteFailed kind and the file's bare name, for callers that
// explain it to the user.
[[noreturn]] void fail(const fs::path& file, const std::string& what, int e) {
    throw Error(file.string() + ": " + what + ": " + sysError(e), ErrorKind::WriteFailed, file.filename().string());
}

// On any failure the partly written file is unlinked before throwing, so prepare only needs to
// clean up temporaries that are already listed.
void writeAndSync(const fs::path& file, const std::string& bytes) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail(file, "cannot create the file", errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            ::unlink(file.c_str());
            fail(file, "cannot write the file", e);
        }
        done += static_cast<size_t>(n);
    }
    int rc;
    do rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(file.c_str());
        fail(file, "cannot write the file to disk", e);
    }
    if (::close(fd) != 0 && errno != EINTR) {
        const int e = errno;
        ::unlink(file.c_str());
        fail(file, "cannot write the file to disk", e);
    }
}

// Syncs the folder so that renames and new names survive a crash. An empty parent means the
// current folder. Failures are ignored.
void syncFolder(const fs::path& file) {
    const fs::path dir = file.parent_path();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames without ever replacing an existing file: EEXIST when the target is there.
int renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    // Fails with EEXIST, without touching the target, when the target already exists.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL or ENOSYS means the file system lacks the flag, so the hard-link fallback below is
    // used.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // A file system without the flag: a hard link fails when the target exists.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

// Appends the suffix to the full name, e.g. "A.DBF" becomes "A.DBF.tmp~", so temporaries sit in
// the same folder and rename stays on one file system.
fs::path sibling(const fs::path& target, const char* suffix) {
    fs::path p = target;
    p += suffix;
    return p;
}

}  // namespace

// After commit, temporaries_ is empty, so only an uncommitted set loses its files here.
FileSet::~FileSet() { removeTemporaries(); }

void FileSet::add(fs::path target, std::string bytes) {
    targets_.push_back(std::move(target));
    contents_.push_back(std::move(bytes));
}

std::vector<fs::path> FileSet::existingTargets() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& t : targets_)
        if (fs::exists(t, ec)) out.push_back(t);
    return out;
}

void FileSet::removeTemporaries() noexcept {
    for (const auto& t : temporaries_) ::unlink(t.c_str());
    temporaries_.clear();
}

void FileSet::prepare() {
    // Clears leftovers of an earlier prepare so a retry starts fresh.
    removeTemporaries();
    std::set<fs::path> seen;
    for (const auto& t : targets_)
        if (!seen.insert(fs::absolute(t).lexically_normal()).second) throw Error(t.string() + ": the file is named twice in one set");
    if (existing_ == Existing::Refuse)
        if (auto there = existingTargets(); !there.empty()) throw Error(there.front().string() + ": the file exists already");
    try {
        for (size_t i = 0; i < targets_.size(); ++i) {
            const fs::path tmp = sibling(targets_[i], ".tmp~");
            writeAndSync(tmp, contents_[i]);
            temporaries_.push_back(tmp);
        }
    } catch (...) {
        removeTemporaries();
        throw;
    }
}

void FileSet::commit() {
    // Holds only when a prepare has succeeded since the last commit.
    if (temporaries_.size() != targets_.size()) throw Error("FileSet::commit without prepare");
    // What was done, to be undone on a failure: renamed targets, and old files kept aside.
    std::vector<size_t> renamed;
    std::vector<std::pair<fs::path, fs::path>> keptAside;  // backup -> target
    // Undoes in this order: new targets removed, replaced targets given their old content back
    // from the backup, then temporaries deleted.
    auto undo = [&]() noexcept {
        for (size_t i : renamed) ::unlink(targets_[i].c_str());
        for (const auto& [backup, target] : keptAside) ::rename(backup.c_str(), target.c_str());
        removeTemporaries();
    };
    for (size_t i = 0; i < targets_.size(); ++i) {
        const fs::path& target = targets_[i];
        int e = 0;
        // Refuse mode never replaces: a target that appeared after prepare is left alone and the
        // whole set is undone.
        if (existing_ == Existing::Refuse) {
            e = renameNoReplace(temporaries_[i], target);
            if (e == EEXIST) {
                undo();
                fail(target, "the file appeared while it was being written; it was left as it is", e);
            }
        } else {
            // The old file is kept aside under another name until the whole set is in place.
            const fs::path backup = sibling(target, ".old~");
            ::unlink(backup.c_str());
            // A hard link keeps the old content under the backup name while the rename replaces
            // the target. ENOENT just means there was no old file.
            if (::link(target.c_str(), backup.c_str()) == 0) {
                keptAside.emplace_back(backup, target);
            } else if (errno != ENOENT) {
                e = errno;
                undo();
                fail(target, "cannot keep the old file aside", e);
            }
            if (::rename(temporaries_[i].c_str(), target.c_str()) != 0) e = errno;
        }
        if (e != 0) {
            undo();
            fail(target, "cannot put the new file in place", e);
        }
        renamed.push_back(i);
        // A replaced target is taken off the renamed list: undo restores it from keptAside instead
        // of unlinking it.
        if (existing_ == Existing::Replace && !keptAside.empty() && keptAside.back().second == target) {
            // Replaced: the target must not be unlinked by an undo, only given its old content back.
            renamed.pop_back();
        }
    }
    // Only once every target is in place are the backups dropped.
    for (const auto& [backup, target] : keptAside) ::unlink(backup.c_str());
    temporaries_.clear();
    std::set<fs::path> folders;
    for (const auto& t : targets_) folders.insert(t.parent_path());
    // parent_path of f / "x" is f, and an empty f gives "x", whose empty parent syncFolder reads
    // as the current folder.
    for (const auto& f : folders) syncFolder(f / "x");
}

void writeWholeFile(const fs::path& target, const std::string& bytes) {
    FileSet set(FileSet::Existing::Replace);
    set.add(target, bytes);
    set.write();
}

}  // namespace dbase
