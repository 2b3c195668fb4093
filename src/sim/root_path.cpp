/*
 * Writes files beneath a root folder from absolute paths, walking down one folder descriptor at a
 * time rather than opening a joined path. RootWriter::write checks the path, asks entered for the
 * parent folder's descriptor, then creates or replaces the file relative to it. entered keeps each
 * folder it opens in folders_, so further writes through the same writer reuse them.
 * write_file_under uses a writer for one call, so nothing is kept between calls.
 */
#include "sim/root_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "common/file_descriptor.h"

namespace sim {

namespace {

// The non-empty components of a path ("//a/./b" gives "a", ".", "b").
std::vector<std::string_view> components(std::string_view path) {
    // The parts are views into `path`, whose characters must outlive them.
    std::vector<std::string_view> out;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) out.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

std::string joined(const std::vector<std::string_view>& parts, std::size_t count) {
    std::string out;
    // A count of zero gives an empty string, which is the root's key in folders_.
    for (std::size_t i = 0; i < count; ++i) (out += '/') += parts[i];
    return out;
}

// The folder `name` inside `parent`, made when missing; a symbolic link there is refused.
common::Result<common::FileDescriptor> enter_folder(int parent, const std::string& name,
                                                    const std::string& shown) {
    // Making the folder first and accepting EEXIST needs no separate look for it, so another
    // process making it meanwhile does no harm.
    if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST)
        return common::fail(common::Error::with_errno(shown, errno));
    common::FileDescriptor fd(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid()) return fd;
    // A link can be reported with either error, and a plain file gives ENOTDIR too, so fstatat
    // looks at the entry itself to choose the message.
    if (errno == ELOOP || errno == ENOTDIR) {
        struct stat st {};
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            return common::fail(common::Error(
                shown, "a symbolic link; what the desktop writes stays inside its root"));
    }
    return common::fail(common::Error::with_errno(shown, errno));
}

}  // namespace

// Returns the fault, so an empty optional means the path is accepted. "/" passes here; write turns
// it down because it names no file.
std::optional<std::string> path_leaving_root(std::string_view mac_path) {
    // c_str() would end at the NUL, and the system calls would then see a shorter name than the
    // one checked.
    if (mac_path.find('\0') != std::string_view::npos) return "must not hold a NUL character";
    if (mac_path.empty() || mac_path.front() != '/') return "expected an absolute path";
    // Compares whole components, so "/a..b" passes and "/a/../b" does not.
    for (std::string_view part : components(mac_path))
        if (part == "..") return "\"..\" would lead outside the desktop's root";
    return std::nullopt;
}

std::optional<std::string> file_name_fault(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return "must not hold a NUL character";
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        return "expected a file name (not empty, \".\" or \"..\", without \"/\")";
    return std::nullopt;
}

common::Status write_file_under(const std::string& root, std::string_view mac_path,
                                std::string_view bytes, bool executable) {
    return RootWriter(root).write(mac_path, bytes, executable);
}

// Opens the folder named by the first `count` parts, making missing ones below the root. The
// descriptor returned still belongs to folders_: callers must not close it, and it is good only as
// long as the writer keeps it.
common::Result<int> RootWriter::entered(const std::vector<std::string_view>& parts,
                                        std::size_t count) {
    std::string shown = joined(parts, count);
    if (auto it = folders_.find(shown); it != folders_.end()) return it->second.get();
    common::FileDescriptor fd;
    if (count == 0) {
        // The root must already exist, and being opened without O_NOFOLLOW it may itself be a
        // link; folders below it may not.
        fd = common::FileDescriptor(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid()) return common::fail(common::Error::with_errno(root_, errno));
    } else {
        // For "/a/b" this goes from two parts to one to none, then opens "a" and "b" on the way
        // back, storing each.
        int parent = TRY(entered(parts, count - 1));
        fd = TRY(enter_folder(parent, std::string(parts[count - 1]), shown));
    }
    // Read before the move below, which hands ownership to the map.
    const int opened = fd.get();
    folders_.emplace(std::move(shown), std::move(fd));
    return opened;
}

common::Status RootWriter::write(std::string_view mac_path, std::string_view bytes,
                                 bool executable) {
    if (auto fault = path_leaving_root(mac_path))
        return common::fail(common::Error(std::string(mac_path), *fault));
    std::vector<std::string_view> parts = components(mac_path);
    if (parts.empty()) return common::fail(common::Error(std::string(mac_path), "not a file"));
    // The last part is the file's name; the ones before it are folders.
    const int folder = TRY(entered(parts, parts.size() - 1));

    std::string name(parts.back());
    const std::string shown = joined(parts, parts.size());
    const mode_t mode = executable ? 0755 : 0644;
    // A file that is not there yet is written in place: nobody reads a root being built.
    common::FileDescriptor fresh(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    // O_EXCL means this call made the file, so removing it after a failed write cannot delete an
    // earlier one.
    if (fresh.valid()) {
        // The umask may have taken bits from the mode given at creation; this sets them exactly.
        if (executable) ::fchmod(fresh.get(), 0755);
        if (auto written = common::write_all(fresh.get(), bytes); !written) {
            ::unlinkat(folder, name.c_str(), 0);
            return common::fail(written.error().context(shown));
        }
        return {};
    }
    // EEXIST means the name is taken, by a link as well, and leads to the replacement below; other
    // errors end the write.
    if (errno != EEXIST) return common::fail(common::Error::with_errno(shown, errno));
    // The new content goes to a sibling that is then renamed, so a reader finds the old file or
    // the complete new one. A leftover sibling is removed first, as O_EXCL would fail on it.
    std::string temp = name + ".partial";
    ::unlinkat(folder, temp.c_str(), 0);
    common::FileDescriptor out(
        ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out.valid()) return common::fail(common::Error::with_errno(shown, errno));
    if (executable) ::fchmod(out.get(), 0755);
    if (auto written = common::write_all(out.get(), bytes); !written) {
        ::unlinkat(folder, temp.c_str(), 0);
        return common::fail(written.error().context(shown));
    }
    // Replacing a symbolic link at the final name replaces the link, never what it points to.
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
        // Saved first because unlinkat may overwrite errno.
        int error = errno;
        ::unlinkat(folder, temp.c_str(), 0);
        return common::fail(common::Error::with_errno(shown, error));
    }
    return {};
}

}  // namespace sim
