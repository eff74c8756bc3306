// The file readers refuse anything but a regular file at once: a FIFO with no writer, a
// device and a directory all give the open error instead of waiting or reading garbage.
#include "engine/base/fatal.h"
#include "engine/base/file_readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// One folder per run; death-test children run the binary again and inherit its name.
std::string scratchDirectory()
{
    static std::string dir = [] {
        if (const char* inherited = std::getenv("PLIX_FILES_TEST_DIR"))
            return std::string(inherited);
        char name[] = "/tmp/plix-files-XXXXXX";
        std::string made = mkdtemp(name) ? name : "/tmp";
        setenv("PLIX_FILES_TEST_DIR", made.c_str(), 1);
        return made;
    }();
    return dir;
}

// Every reader on one path, in a child that SIGALRM ends if any of them blocks.
void readAll(const char* path)
{
    alarm(5);
    std::free(plixLoadFile(path));
    plixFileSize(path);
    if (FILE* file = plixOpenFile(path))
        std::fclose(file);
    std::exit(0);
}

} // namespace

TEST(FileReaders, RefuseWhatIsNotARegularFileWithoutWaiting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("FUCK_PLIX");
    const std::string fifo = scratchDirectory() + "/vika3.ogg";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = scratchDirectory() + "/folder.jpg";
    mkdir(folder.c_str(), 0700);
    const std::string paths[] = {fifo, folder, "/dev/zero", "/dev/null", scratchDirectory() + "/missing.ogg"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // An open that waited would be ended by the alarm, which is not exit code 1.
        EXPECT_EXIT(readAll(path.c_str()), testing::ExitedWithCode(1),
                    "VOXA: Ombravel: error: error opening file: " + path);
    }

    // With the developer variable each reader reports it and hands back nothing.
    setenv("FUCK_PLIX", "1", 1);
    alarm(10);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const int shown = lastMessage.count;
        EXPECT_EQ(plixLoadFile(path.c_str()), nullptr);
        EXPECT_EQ(plixFileSize(path.c_str()), 0);
        EXPECT_EQ(plixOpenFile(path.c_str()), nullptr);
        EXPECT_EQ(lastMessage.count, shown + 3);
        EXPECT_EQ(lastMessage.text, "error opening file: " + path);
    }
    alarm(0);
    unsetenv("FUCK_PLIX");
    unlink(fifo.c_str());
    rmdir(folder.c_str());
    rmdir(scratchDirectory().c_str());
}
