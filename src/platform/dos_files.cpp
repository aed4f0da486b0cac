// Typed record files in the current directory, reporting DOS result codes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"

namespace pc {
namespace {

// The current directory's files, when it is held in memory.
std::optional<HeldFiles> heldFiles;

}  // namespace

void resetFiles(const MachineSetup& setup) {
    heldFiles = setup.heldDirectory;
}

}  // namespace pc

namespace {

void closeOpen(DosFile& file) {
    if (file.handle >= 0) {
        close(file.handle);
        file.handle = -1;
    }
    file.held = nullptr;
}

int openHeld(DosFile& file, std::string& bytes, uint16_t recordSize) {
    closeOpen(file);
    file.held = &bytes;
    file.position = 0;
    file.recordSize = recordSize;
    return kDosOk;
}

int resultOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return kDosFileNotFound;
        default:
            return kDosAccessDenied;
    }
}

int openFile(DosFile& file, const std::filesystem::path& path, uint16_t recordSize, int flags) {
    closeOpen(file);
    // Without waiting: a FIFO would block the open until someone writes to it.
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return resultOf(errno);
    }
    // DOS knows no FIFOs or devices under a file's name: such a one is no file there.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return kDosFileNotFound;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.handle = fd;
    file.recordSize = recordSize;
    return kDosOk;
}

}  // namespace

namespace pc {

DosPath findFile(const std::filesystem::path& name) {
    DosPath own{heldFiles ? std::filesystem::path() : currentDirectory() / name, false};
    std::error_code error;
    if (sharedDirectory().empty() || std::filesystem::exists(own.path, error)) {
        return own;
    }
    DosPath behind{sharedDirectory() / name, true};
    return std::filesystem::exists(behind.path, error) ? behind : own;
}

}  // namespace pc

int fileReset(DosFile& file, const char* name, uint16_t recordSize) {
    if (pc::heldFiles) {
        if (const auto held = pc::heldFiles->find(name); held != pc::heldFiles->end()) {
            return openHeld(file, held->second, recordSize);
        }
    }
    const pc::DosPath found = pc::findFile(name);
    if (found.shared) {
        // Read-only, as a file with the DOS attribute: it cannot be opened for writing.
        return kDosAccessDenied;
    }
    const int result = openFile(file, found.path, recordSize, O_RDWR);
    // A file without write permission is read-only, as the DOS attribute would make it, even for
    // a user whom the host lets write anyway.
    struct stat info {};
    if (result == kDosOk && fstat(file.handle, &info) == 0 && (info.st_mode & S_IWUSR) == 0) {
        fileClose(file);
        return kDosAccessDenied;
    }
    return result;
}

int fileRewrite(DosFile& file, const char* name, uint16_t recordSize) {
    if (pc::heldFiles) {
        std::string& bytes = (*pc::heldFiles)[name];
        bytes.clear();
        return openHeld(file, bytes, recordSize);
    }
    // DOS refuses to create a file over a read-only one. A shared file does not count: the new
    // one is the current directory's own and goes in front of it.
    struct stat info {};
    const std::filesystem::path path = pc::currentDirectory() / name;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) {
        return kDosAccessDenied;
    }
    return openFile(file, path, recordSize, O_RDWR | O_CREAT | O_TRUNC);
}

namespace {

// Moves one whole record with read or write, resuming after a signal; failure when the host
// call ends short of it.
template <typename Bytes, typename Transfer>
int transferRecord(DosFile& file, Bytes* bytes, Transfer transfer, int failure) {
    if (file.handle < 0) {
        return kDosFileNotOpen;
    }
    std::size_t done = 0;
    while (done < file.recordSize) {
        const ssize_t n = transfer(file.handle, bytes + done, file.recordSize - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return failure;
        }
        done += static_cast<std::size_t>(n);
    }
    return kDosOk;
}

}  // namespace

int fileRead(DosFile& file, void* record) {
    if (file.held != nullptr) {
        if (file.held->size() - std::min(file.position, file.held->size()) < file.recordSize) {
            return kDosReadPastEnd;
        }
        std::copy_n(file.held->data() + file.position, file.recordSize, static_cast<char*>(record));
        file.position += file.recordSize;
        return kDosOk;
    }
    return transferRecord(file, static_cast<char*>(record), ::read, kDosReadPastEnd);
}

int fileWrite(DosFile& file, const void* record) {
    if (file.held != nullptr) {
        const auto* bytes = static_cast<const char*>(record);
        file.held->resize(std::max(file.held->size(), file.position + file.recordSize));
        std::copy_n(bytes, file.recordSize, file.held->data() + file.position);
        file.position += file.recordSize;
        return kDosOk;
    }
    return transferRecord(file, static_cast<const char*>(record), ::write, kDosWriteFault);
}

int fileClose(DosFile& file) {
    if (file.held != nullptr) {
        file.held = nullptr;
        return kDosOk;
    }
    if (file.handle < 0) {
        return kDosFileNotOpen;
    }
    const int result = close(file.handle) == 0 ? kDosOk : kDosWriteFault;
    file.handle = -1;
    return result;
}
