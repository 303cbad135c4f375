// Writes the program's icon as a PNG for installation:
// avistrel_icon_render <file.png> <size>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "app_icon.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file.png> <size>\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size <= 0 || !DrawAppIcon(size).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
