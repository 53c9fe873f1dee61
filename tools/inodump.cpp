// Prints the text form of a settings file (see tools/lib/IniTools.h).
#include "tools/lib/IniTools.h"

#include <iostream>

int main(int argc, char** argv)
{
    return RunInodump(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
