// assetgen: makes every file of data/ (the tune and the pictures) and the setup dialog's
// banner. Files are written into a private folder first and then renamed into place, so
// two builds generating at once never leave a half-written file behind.
//
//   assetgen DATA_DIR BANNER_PATH [tune|pictures|banner ...]
#include "tools/assetgen/assetgen.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

bool publish(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    fs::rename(from, to, error);
    if (error) {
        std::fprintf(stderr, "assetgen: cannot move %s to %s: %s\n", from.c_str(), to.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool wanted(int argc, char** argv, const char* what)
{
    if (argc <= 3)
        return true;
    for (int i = 3; i < argc; ++i)
        if (std::strcmp(argv[i], what) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: assetgen DATA_DIR BANNER_PATH [tune|pictures|banner ...]\n");
        return 2;
    }
    const fs::path dataDir = argv[1];
    const fs::path bannerPath = argv[2];
    const fs::path work = dataDir.parent_path() / (".assetgen." + std::to_string(getpid()));
    std::error_code error;
    fs::create_directories(work, error);
    if (error) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", work.c_str(), error.message().c_str());
        return 1;
    }

    bool ok = true;
    if (ok && wanted(argc, argv, "tune"))
        ok = writeTune((work / "vika3.ogg").string()) && publish(work / "vika3.ogg", dataDir / "vika3.ogg");
    if (ok && wanted(argc, argv, "pictures")) {
        const fs::path pictures = work / "pictures";
        fs::create_directories(pictures, error);
        ok = writePictures(pictures.string());
        for (const auto& entry : fs::directory_iterator(pictures, error))
            ok = ok && publish(entry.path(), dataDir / entry.path().filename());
    }
    if (ok && wanted(argc, argv, "banner"))
        ok = writeBanner((work / "banner.bmp").string()) && publish(work / "banner.bmp", bannerPath);

    fs::remove_all(work, error);
    return ok ? 0 : 1;
}
