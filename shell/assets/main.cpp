// wenlo-assets DIR: writes the desktop's settings files and pictures into DIR, the directory
// the shell runs from.
#include "shell/assets/asset_set.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wenlo-assets DIRECTORY\n");
        return 2;
    }
    std::string error;
    if (!wenlo::WriteDesktopAssets(argv[1], error)) {
        std::fprintf(stderr, "wenlo-assets: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
