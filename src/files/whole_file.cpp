#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace files {
namespace {

constexpr int kNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file

std::atomic<unsigned> temporaries{0};

std::string Reason(int error) {
    return std::strerror(error);
}

std::filesystem::path DirectoryOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

struct Temporary {
    int fd = -1;
    std::filesystem::path path;
};

// A new file in the directory, under a short name of its own: a target's name may already be as
// long as a name can be.
Temporary CreateIn(const std::filesystem::path& directory, int& error) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path candidate =
            directory / (".sstv-" + std::to_string(::getpid()) + "-" +
                         std::to_string(temporaries.fetch_add(1)) + ".tmp");
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0) {
            return {fd, candidate};
        }
        if (errno != EEXIST) {
            error = errno;
            return {};
        }
    }
    error = EEXIST;
    return {};
}

// Where the data goes: the file a symlink names, so that the link stays a link.
std::filesystem::path Resolved(const std::filesystem::path& target) {
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
        const std::filesystem::path real = std::filesystem::canonical(target, error);
        if (!error) {
            return real;
        }
    }
    return target;
}

// Devices and pipes (/dev/null, /dev/stdout) take the data as it comes; nothing is left behind
// there that could look complete.
bool WrittenInPlace(const std::filesystem::path& target) {
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

// Sends the file's data to the disk before the file takes the target's name: a journalling file
// system then commits the data no later than the new name, so that after a crash the name holds
// the whole file or the old one. The disk is not waited for (in a short decode, the wait was a
// tenth of the run); a full disk or a file size limit has already failed the writes, and only
// an error of the device itself is left to show later. Unlike fsync it never waits for the
// journal to commit everything else that is pending (other programs' files too).
bool WriteOut(int fd) {
    if (::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0) {
        return true;
    }
    // A file system without it.
    return (errno == EINVAL || errno == ENOSYS || errno == ESPIPE) && ::fsync(fd) == 0;
}

// Runs write() on the stream and closes it: the reason of the first failure, if any. A file's
// data is sent to the disk, so that it is committed no later than the target's name.
WriteFailure WriteAndClose(std::FILE* out, const std::function<bool(std::FILE*)>& write,
                           bool sync) {
    bool written = write(out);
    int error = written || !std::ferror(out) ? 0 : errno;
    if (written && std::fflush(out) != 0) {
        written = false;
        error = errno;
    }
    if (written && sync && !WriteOut(::fileno(out))) {
        written = false;
        error = errno;
    }
    if (std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        return error != 0 ? Reason(error) : "the data could not be written";
    }
    return std::nullopt;
}

// Gives the temporary file the first name that no file holds, each tried exclusively: by a rename
// that replaces nothing, or where the file system has none, by a hard link.
NewFile TakeFirstFreeName(const std::filesystem::path& temporary,
                          const std::function<std::filesystem::path(int)>& nameFor) {
    for (int n = 1; n < INT_MAX; ++n) {
        const std::filesystem::path candidate = nameFor(n);
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, candidate.c_str(),
                        RENAME_NOREPLACE) == 0) {
            return {candidate, std::nullopt};
        }
        if (errno == EINVAL || errno == ENOSYS) {
            if (::link(temporary.c_str(), candidate.c_str()) == 0) {
                ::unlink(temporary.c_str());
                return {candidate, std::nullopt};
            }
        }
        if (errno != EEXIST) {
            return {{}, Reason(errno)};
        }
    }
    return {{}, Reason(EEXIST)};
}

}  // namespace

WriteFailure CheckOutputPlace(const std::filesystem::path& target) {
    if (target.empty() || !target.has_filename()) {
        return "no file name";
    }
    if (target.filename().native().size() > NAME_MAX) {
        return Reason(ENAMETOOLONG);
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return Reason(EISDIR);
        }
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            return ::access(target.c_str(), W_OK) == 0 ? WriteFailure() : Reason(errno);
        }
    } else if (errno != ENOENT) {
        return Reason(errno);
    }
    return CheckOutputDirectory(DirectoryOf(Resolved(target)));
}

// Asked of the kernel with the rights a new file would be created with; creating and removing a
// file to find out costs a disk a journal entry for each.
WriteFailure CheckOutputDirectory(const std::filesystem::path& directory) {
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return Reason(errno);
    }
    return std::nullopt;
}

WriteFailure WriteFileWhole(const std::filesystem::path& given,
                            const std::function<bool(std::FILE*)>& write) {
    if (WrittenInPlace(given)) {
        std::FILE* out = std::fopen(given.c_str(), "wb");
        return out == nullptr ? Reason(errno) : WriteAndClose(out, write, false);
    }
    const std::filesystem::path target = Resolved(given);
    int error = 0;
    const Temporary temporary = CreateIn(DirectoryOf(target), error);
    if (temporary.fd < 0) {
        return Reason(error);
    }
    WriteFailure failure;
    if (std::FILE* out = ::fdopen(temporary.fd, "wb")) {
        failure = WriteAndClose(out, write, true);
    } else {
        failure = Reason(errno);
        ::close(temporary.fd);
    }
    if (!failure && ::rename(temporary.path.c_str(), target.c_str()) != 0) {
        failure = Reason(errno);
    }
    if (failure) {
        ::unlink(temporary.path.c_str());
    }
    return failure;
}

NewFile WriteNewFileWhole(const std::function<std::filesystem::path(int)>& nameFor,
                          const std::function<bool(std::FILE*)>& write) {
    int error = 0;
    const Temporary temporary = CreateIn(DirectoryOf(nameFor(1)), error);
    if (temporary.fd < 0) {
        return {{}, Reason(error)};
    }
    NewFile written;
    if (std::FILE* out = ::fdopen(temporary.fd, "wb")) {
        written.failure = WriteAndClose(out, write, true);
    } else {
        written.failure = Reason(errno);
        ::close(temporary.fd);
    }
    if (!written.failure) {
        written = TakeFirstFreeName(temporary.path, nameFor);
    }
    if (written.failure) {
        ::unlink(temporary.path.c_str());
    }
    return written;
}

}  // namespace files
