// Whole-record reads and writes over the worker sockets and the encoder pipes.
#include "tools/capture/protocol.h"

#include <unistd.h>

#include <cerrno>

// One write may take only some of the bytes, so the loop goes on from where it stopped.
bool writeWhole(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool readWhole(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of file; data may then hold part of a record.
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}
