// Things other than a regular file or a link, planted where the game makes a file of its own (a
// temporary's name, or the name of one of its files): a folder with a file in it, a pipe, a socket and,
// as root, a device (a node of the null device) and a block device (a node of no device, which cannot
// be opened). A stamp of what is at a name (never followed) shows whether it was moved there untouched.
// A test that plants the pipe arms a CHangWatchdog while it exists (CPlantedAtName arms its own).
#pragma once

#include "tests/support/CHangWatchdog.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SPlantedKind
{
    const char* what;       // "a folder", "a pipe", "a socket", "a device", "a block device"
    const char* told;       // what the game says it is: "it is a folder", ...
    const char* notRegular; // what it says of a file of its own that is one: "it is a folder, not a
                            // regular file"
    const char* linkTold;   // and of a link at a file's name that leads to one: "it is a link to a folder"
};

// The kinds that can be made here: the devices only by root.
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

// One of the kinds planted at the name of one of the game's own files: the thing itself, or a link to
// one planted in another folder, which the game must never open, rename or change. Every open of the
// thing from its planting on is noted (not of a folder: looking into one opens it).
class CPlantedAtName
{
public:
    CPlantedAtName(const SPlantedKind& kind, bool viaLink, const std::filesystem::path& name,
                   const std::filesystem::path& elsewhere);
    ~CPlantedAtName();
    CPlantedAtName(const CPlantedAtName&) = delete;
    CPlantedAtName& operator=(const CPlantedAtName&) = delete;

    // "a pipe", "a link to a pipe".
    std::string What() const;
    const SPlantedKind& Kind() const { return m_Kind; }
    // What the game says of it as it puts it aside: "it is a pipe", "it is a link to a pipe".
    std::string Told() const;
    // Whether anything opened the thing since it was planted.
    bool Opened() const;
    // Checks that it is now at aside (the link as a link, still pointing at the thing), the thing
    // untouched and never opened, and that err holds the line that tells it ("NAME is in the way
    // (TOLD); it is kept as ASIDE").
    void ExpectPutAside(const std::filesystem::path& aside, const std::string& err) const;
    // Checks that it is still at its name, the thing untouched and never opened.
    void ExpectLeft() const;

private:
    SPlantedKind m_Kind;
    bool m_bViaLink;
    std::filesystem::path m_Name;
    std::filesystem::path m_Thing; // the name itself, or where the link points
    std::string m_strStamp;
    int m_nWatch = -1;
    mutable bool m_bOpened = false;
    std::unique_ptr<CHangWatchdog> m_pWatchdog;
};
