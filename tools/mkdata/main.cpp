// mkdata <source folder> <program folder> [<print set-up folder>]: generates the shipped templates
// (Standard/, Vorlagen/) of the program folder from zelvaro/res/data.
#include "tools/mkdata/generate.h"

#include "korvax/korvax.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: mkdata <source folder> <program folder> [<print set-up folder>]\n");
        return 2;
    }
    try {
        zlv::mkdata::GenerateAll(argv[1], argv[2], argc == 4 ? argv[3] : "");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mkdata: %s\n", error.what());
        KORVAX_CloseAllDBs();
        return 1;
    }
    KORVAX_CloseAllDBs();
    return 0;
}
