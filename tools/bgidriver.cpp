// Build-time writer of a graphics driver file: bgidriver OUT FAMILY (for example IBM8514).
#include <cstdio>
#include <fstream>

#include "platform/bgi_driver_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bgidriver OUT FAMILY\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << pc::driverFileContent(argv[2]);
    if (!out) {
        std::fprintf(stderr, "bgidriver: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
