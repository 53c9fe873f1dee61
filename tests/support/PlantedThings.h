// Things other than a regular file or a link, planted where the game makes a file of its own (a
// temporary's name): a folder with a file in it, a pipe, a socket and, as root, a device (a node of the
// null device, never opened). A stamp of what is at a name (never followed) shows whether it was moved
// there untouched. A test that plants the pipe arms a CHangWatchdog while it exists.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct SPlantedKind
{
    const char* what; // "a folder", "a pipe", "a socket", "a device"
    const char* told; // what the game says it is: "it is a folder", ...
};

// The kinds that can be made here: the device only by root.
std::vector<SPlantedKind> PlantableKinds();
// Plants a thing of that kind at path (nothing may be there); fails the test when it cannot be made.
void PlantThing(const SPlantedKind& kind, const std::filesystem::path& path);
// The type and inode of what is at path itself, and for a folder the names and contents of its entries;
// "nothing" when nothing is there.
std::string ThingStamp(const std::filesystem::path& path);
// Checks that the thing stamped before at temporary is now at aside, untouched, that nothing is left at
// temporary, and that err holds the line that tells it ("TEMPORARY is in the way (TOLD); it is kept as
// ASIDE").
void ExpectPutAside(const std::filesystem::path& temporary, const std::filesystem::path& aside,
                    const std::string& stampBefore, const SPlantedKind& kind, const std::string& err);
