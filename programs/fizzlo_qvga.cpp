// fizzlo_qvga: the game in its QVGA build.
#include "core/app/WinMain.h"

static const BuildConfig s_Build = {
    u"Velko Fizzlo 1.1",
    u"SOFTWARE\\Velkoworks\\Fizzlo SA",
    u"SOFTWARE\\Velkoworks\\Lumbrae",
    4000000,
    0x20,
    {240, 240, 240, 240, 0, 0},
    true,
    4,
};

int main(int argc, char** argv)
{
    return GameMain(s_Build, argc, argv);
}
