// Whole-file reading for the tune and the pictures. Every failure to open or read ends in
// the same fatal message naming the path; with FUCK_PLIX set the callers get nothing back.
// Files are opened without blocking and must be regular files: a FIFO would otherwise wait
// for a writer for ever, and a device or directory has no size to read.
#include "engine/base/file_readers.h"

#include "engine/base/fatal.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// An open regular file, or null when it cannot be opened or is anything else.
FILE* openRegular(const char* path)
{
    if (!path)
        return nullptr;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait anyway; the flag goes so stdio sees a plain file.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    if (!file)
        close(fd);
    return file;
}

// The size of an open file, or -1 when it cannot be measured.
long measure(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

} // namespace

FILE* plixOpenFile(const char* path)
{
    FILE* file = openRegular(path);
    if (!file)
        plixFatalf("error opening file: %s", path ? path : "(no name)");
    return file;
}

long plixFileSize(const char* path)
{
    FILE* file = plixOpenFile(path);
    if (!file)
        return 0;
    const long size = measure(file);
    std::fclose(file);
    if (size < 0) {
        plixFatalf("error opening file: %s", path);
        return 0;
    }
    return size;
}

unsigned char* plixLoadFile(const char* path)
{
    FILE* file = plixOpenFile(path);
    if (!file)
        return nullptr;
    const long size = measure(file);
    unsigned char* data = size >= 0 ? static_cast<unsigned char*>(std::malloc(size_t(size) + 1)) : nullptr;
    const bool read = data && (size == 0 || std::fread(data, size_t(size), 1, file) == 1);
    std::fclose(file);
    if (!read) {
        std::free(data);
        plixFatalf("error opening file: %s", path);
        return nullptr;
    }
    return data;
}
