// Runs of the real fizzlo and fizzlo_qvga for end-to-end tests: each in a folder of its own with a
// registry that lists the build's archives, driven by an input script through the headless display in
// lock-step (one game update a drawn frame) with a fixed seed, and the places of the buttons a script
// taps, read from the build's own archives.
#pragma once

#include "platform/Types.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

class CSprite;

std::string BinaryPath(const std::string& relative);

// What a tap needs to know of one build's screens: the middle of buttons, and the picture a released
// button shows there.
struct SPlace
{
    int x = 0, y = 0;
    COLORREF pixel = 0; // the released picture's pixel at the middle
};

struct SBuildPlaces
{
    int width = 0, height = 0;
    std::map<std::string, SPlace> buttons; // by layout section, and "close" for the close window's
    SPlace confirmOk;                      // the OK of the in-game menu's question
};

// The buttons ScreensEndToEndTest taps.
extern const std::vector<std::string> kFlowButtons;

// Reads the places of the buttons of these layout sections from the build's own archives, in this
// process.
SBuildPlaces ReadPlaces(const std::string& program, int width, int height,
                        const std::vector<std::string>& sections = kFlowButtons);

// Waits until no keeper (fsguard) runs whose FIZZLO_REGISTRY is one of the registries: a game starts its
// keeper, which ends a moment after the game (it looks once a second) and may write beside the registry
// until then. False when one still runs after five minutes, which no keeper whose game has ended takes.
bool WaitForKeepers(const std::vector<std::string>& registries);

// One run of a game program in a folder of its own: its registry lists the build's archives. The run
// ends once the keepers its games started have ended, before its folder can go.
class CProgramRun
{
public:
    CProgramRun(const std::string& program, const std::filesystem::path& folder);
    ~CProgramRun();

    std::string Registry() const { return m_Registry.string(); }
    // Moves the registry into another folder, where the next runs use it.
    void MoveRegistry(const std::filesystem::path& folder);
    std::filesystem::path File(const std::string& name) const { return m_Folder / name; }
    // The seed of the game's random numbers in the next runs.
    void SetSeed(DWORD seed) { m_nSeed = seed; }
    // The free memory the next runs see, in bytes.
    void SetFreeMemory(DWORD bytes) { m_nFreeMemory = bytes; }

    // Runs the program on the input script (lines "FRAME EVENT ..."); its exit status.
    int Play(const std::vector<std::string>& script, int frames);
    // Starts the same run without waiting, its stderr going to File("stderr.txt"); the pid.
    pid_t Start(const std::vector<std::string>& script, int frames);
    // The exit status of a started run (128 + the signal that ended it).
    static int Wait(pid_t pid);
    std::string Stderr() const;
    // The folder of the game's state files (FIZZLO_PROGRAM_DIR); the run's own folder by default.
    void SetStateFolder(const std::filesystem::path& folder) { m_StateFolder = folder; }
    // Runs a copy of the program alone in a folder of its own, so that it starts no keeper.
    void RunAlone();
    // Runs a copy of the program in bin as the build folder has it: the registry beside it (the build's
    // archives listed in it, other values kept), and the program's files kept where it keeps them there
    // (neither FIZZLO_REGISTRY nor FIZZLO_PROGRAM_DIR is set). No keeper is started.
    void RunInBuildFolder(const std::filesystem::path& bin);

    // The dumped frame, as the game's own picture loader reads it.
    bool Frame(int frame, CSprite* pSprite) const;

    // The section names of the saved game (scrambled), in order.
    std::vector<std::string> SavedSections() const;
    // The ids of the buttons that a menu's state file, written when the menu closed, names shown.
    std::set<int32_t> ShownButtons(const std::string& menuName) const;

private:
    int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& overrides);
    // Lists the build's archives in the registry.
    void SeedRegistry();
    // Starts the program (stderr into errFile unless it is empty): its pid, or -1.
    pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& overrides,
                 const std::string& errFile);
    // Writes the input script; the arguments that run the program on it.
    std::vector<std::string> WriteScript(const std::vector<std::string>& script) const;
    std::vector<std::string> PlayEnvironment(int frames) const;

    std::string m_Program;
    std::string m_Executable;
    std::filesystem::path m_Folder;
    std::filesystem::path m_StateFolder;
    std::filesystem::path m_Registry;
    std::vector<std::string> m_Registries; // every registry the runs were given
    DWORD m_nSeed = 1;
    bool m_bBuildFolder = false;
    DWORD m_nFreeMemory = 100000000; // a busy machine's free memory must not stop a run
};

std::vector<std::string> Tap(int frame, const SPlace& place);
void Append(std::vector<std::string>& script, const std::vector<std::string>& lines);
// Appends the taps, from frame 45 on the main menu, into a new classic game on the hard level (the level
// button goes easy, medium, hard) and the shots straight on from the crossbow's pivot until the bubbles
// reach the rope; the frame by which the name entry shows. The places need the main menu's and the new
// game menu's buttons.
int PlayToALoss(std::vector<std::string>& script, const SBuildPlaces& places, const SPlace& crossbow);

// A frame is a screen: many colours, and the released picture of the screen's button where it stands.
void ExpectScreen(const CProgramRun& run, int frame, const SBuildPlaces& places, const char* button);

struct SBuildRun
{
    const char* program;
    int width, height;
};
