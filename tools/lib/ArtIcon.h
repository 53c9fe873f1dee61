// The programs' icons for the desktop's menus: three of the game's bubbles over the pond at dusk, in a
// rounded square. The VGA build shows red, blue and yellow bubbles, the QVGA build green, orange and
// purple ones, so that the two menu entries can be told apart.
#pragma once

#include "tools/lib/CArtImage.h"

#include <string>

// The icon of the build ("vga" or "qvga") at size x size pixels (16 to 1024). False with a message.
bool ArtIcon(const std::string& build, int size, CArtImage* icon, std::string* error);
