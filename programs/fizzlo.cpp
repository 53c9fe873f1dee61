// fizzlo: the game in its VGA build.
#include "core/app/WinMain.h"

static const BuildConfig s_Build = {
    u"Velko Fizzlo VGA 1.1",
    u"SOFTWARE\\Velkoworks\\Fizzlo VGA SA",
    u"SOFTWARE\\Velkoworks\\Lumbrae VGA",
    8000000,
    0x8020,
    {240, 320, 240, 320, 0, 0},
    false,
    5,
};

int main(int argc, char** argv)
{
    return GameMain(s_Build, argc, argv);
}
