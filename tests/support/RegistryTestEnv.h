// Helpers for tests of the registry, the window directory and the full-screen keeper.
#pragma once

#include "platform/system/CSysRegistryStore.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// A fresh temporary folder, removed again at the end. While it lives FIZZLO_REGISTRY names
// "registry.txt" in it, so the registry file and the window directory of the test lie there.
class CTempRegistryDir
{
public:
    explicit CTempRegistryDir(const char* tag);
    ~CTempRegistryDir();
    CTempRegistryDir(const CTempRegistryDir&) = delete;
    CTempRegistryDir& operator=(const CTempRegistryDir&) = delete;

    const std::string& Dir() const { return m_dir; }
    std::string RegistryPath() const { return m_dir + "/registry.txt"; }
    // The registry file's text ("" when it does not exist).
    std::string ReadRegistryText() const;

private:
    std::string m_dir;
    std::string m_oldRegistry;
    bool m_hadRegistry;
};

// Runs body in a child process (fork) that ends with body's result as its exit status.
pid_t ForkChild(const std::function<int()>& body);
// Waits for a child: its exit status, or 128 + the signal that ended it, or -1 (SysWaitProcess).
int WaitChild(pid_t pid);
// The same, giving up after the deadline with -2 (the child is left running).
int WaitChildFor(pid_t pid, int seconds);
// Forks a child that runs setup and, when it returns true, stays alive until it is killed.
// Returns the child's id once setup has finished, or -1 when setup failed.
pid_t StartHolder(const std::function<bool()>& setup);
// Kills a child with SIGKILL and waits for it.
void KillChild(pid_t pid);

// A registry file store at path (file) or an in-memory store, for tests that run on both.
std::unique_ptr<CSysRegistryStore> MakeRegistryStore(bool file, const std::string& path);
// The bytes of a REG_SZ value: UTF-16LE with the terminator.
std::vector<BYTE> RegSzBytes(const std::u16string& text);
// The bytes of a value in a registry's text form (key: its full path); empty when it is missing.
std::vector<BYTE> RegistryTextValue(const std::string& text, const std::string& key, const std::string& name);
