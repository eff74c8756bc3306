// Whole-file reading for the tune and the pictures. Every failure to open or read ends in
// the same fatal message naming the path; with FUCK_PLIX set the callers get nothing back.
#include "engine/music/files.h"

#include "engine/shell/fatal.h"

#include <cstdlib>
#include <sys/stat.h>

namespace
{

// The size of an open file, or -1 when it is no regular file (a directory opens too).
long measure(FILE* file)
{
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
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
    FILE* file = std::fopen(path, "rb");
    if (!file)
        plixFatalf("error opening file: %s", path);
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
