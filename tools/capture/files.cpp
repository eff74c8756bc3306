// The sound as WAV, written by hand: a 44-byte header and samples; the output folders and
// the partial names files are written under.
#include "tools/capture/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Writes sound and pictures so that an unfinished file can be told from a finished one. wavOpen
// puts down a header for zero frames, wavWrite appends samples and counts them, and wavClose goes
// back to fill in the real lengths and frees the writer, so the pointer is dead afterwards. A
// failed write stays recorded in the writer and makes the close report failure too. Pictures go to
// a name built by partialPath and are renamed once complete; removePartials recognises leftovers
// by the same owner mark, so the two must agree on its form.
struct WavWriter {
    FILE* file;
    int rate;
    uint32_t frames;
    bool ok;
};

namespace
{

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Low half first, as WAV stores its numbers: 44100 (0xAC44) becomes the bytes 44 AC 00 00.
void put32(uint8_t* p, uint32_t v)
{
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}

void header(uint8_t* h, int rate, uint32_t frames)
{
    // A frame is two 16-bit samples, 4 bytes. One second at 44100 gives 176400 data bytes, and the
    // RIFF length below is 176436, since it leaves out its own first 8 bytes of the 44.
    const uint32_t dataBytes = frames * 4;
    std::copy_n("RIFF", 4, h);
    put32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 2);
    put32(h + 24, uint32_t(rate));
    put32(h + 28, uint32_t(rate) * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    put32(h + 40, dataBytes);
}

} // namespace

WavWriter* wavOpen(const std::string& path, int rate)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return nullptr;
    auto* wav = new WavWriter{file, rate, 0, true};
    uint8_t h[44];
    header(h, rate, 0);
    wav->ok = std::fwrite(h, sizeof h, 1, file) == 1;
    return wav;
}

bool wavWrite(WavWriter* wav, const float* stereo, int frames)
{
    std::vector<uint8_t> bytes(size_t(frames) * 4);
    for (int i = 0; i < frames * 2; ++i) {
        // Clipping comes before the scaling, because a value past full scale would wrap to the
        // opposite sign in 16 bits. The result runs from -32767 to 32767.
        const float v = std::fmax(-1.0f, std::fmin(1.0f, stereo[i]));
        put16(&bytes[size_t(i) * 2], uint16_t(int16_t(std::lrint(v * 32767.0f))));
    }
    wav->ok = wav->ok && std::fwrite(bytes.data(), 1, bytes.size(), wav->file) == bytes.size();
    wav->frames += uint32_t(frames);
    return wav->ok;
}

bool wavClose(WavWriter* wav)
{
    uint8_t h[44];
    header(h, wav->rate, wav->frames);
    bool ok = wav->ok && std::fseek(wav->file, 0, SEEK_SET) == 0 && std::fwrite(h, sizeof h, 1, wav->file) == 1;
    // fclose stands first in the condition so that the file is closed even after an earlier
    // failure; it also flushes, so a late write error shows up here.
    ok = std::fclose(wav->file) == 0 && ok;
    delete wav;
    return ok;
}

bool makeDirectories(const std::string& path)
{
    // Each prefix that ends before a slash is made in turn, then the whole path: "a/b" makes "a"
    // and then "a/b". Starting at 1 skips the root's slash.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {
    };
    // EEXIST is also what a plain file of that name gives, so only this check proves a directory
    // is there.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string partialPath(const std::string& path, pid_t owner)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    const size_t dot = name.rfind('.');
    // Only the last dot splits the name, and a leading dot does not count: "a.tar.gz" for owner 7
    // becomes ".a.tar.7.part.gz".
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    return folder + "." + stem + "." + std::to_string(owner) + ".part" + extension;
}

bool commitFile(const std::string& partial, const std::string& path)
{
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

int removePartials(const std::string& folder, pid_t owner)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    // The dot before the number keeps owner 12 from matching files of owner 112.
    const std::string mark = "." + std::to_string(owner) + ".part";
    int removed = 0;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 1 && name[0] == '.' && name.find(mark) != std::string::npos &&
            unlink((folder + "/" + name).c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

bool writePngWhole(const std::string& path, pid_t owner, int width, int height, const uint8_t* rgb)
{
    const std::string partial = partialPath(path, owner);
    if (writePngFile(partial, width, height, rgb) && commitFile(partial, path))
        return true;
    // unlink may overwrite errno, and the caller needs the reason of the first failure.
    const int saved = errno;
    unlink(partial.c_str());
    errno = saved;
    return false;
}

int64_t freeBytes(const std::string& folder)
{
    struct statvfs st {
    };
    if (statvfs(folder.c_str(), &st) != 0)
        return -1;
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

std::string probeFolder(const std::string& folder, pid_t owner)
{
    struct stat st {
    };
    if (stat(folder.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return "not a folder";
    const std::string probe = partialPath(folder + "/probe", owner);
    // O_EXCL makes the probe fail rather than open a file that already exists, so the unlink below
    // removes only what was made here.
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    const bool wrote = write(fd, "x", 1) == 1;
    const int saved = errno;
    close(fd);
    unlink(probe.c_str());
    return wrote ? "" : std::strerror(saved);
}
