/*
 * Gives registry tests a folder and environment of their own, child processes to compete with, and
 * bytes to compare stored values against. The folder object swaps FIZZLO_REGISTRY for its
 * lifetime, so children forked meanwhile inherit the test's path. Children are ended by exit
 * status or by SIGKILL, and waiting for one also reaps it, so each id is waited for to its end
 * only once.
 */
#include "tests/support/RegistryTestEnv.h"

#include "platform/system/CSysFileRegistry.h"
#include "platform/system/CSysMemoryRegistry.h"
#include "platform/system/CSysRegistryData.h"
#include "platform/system/SysProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

CTempRegistryDir::CTempRegistryDir(const char* tag)
{
    // mkdtemp writes the real name over the X's, so pattern holds the folder's path afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("fz_") + tag + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        abort();
    m_dir = pattern;
    const char* old = getenv("FIZZLO_REGISTRY");
    // Unset and empty are kept apart, so that the destructor restores exactly what was there.
    m_hadRegistry = old != nullptr;
    if (old)
        m_oldRegistry = old;
    setenv("FIZZLO_REGISTRY", RegistryPath().c_str(), 1);
}

CTempRegistryDir::~CTempRegistryDir()
{
    if (m_hadRegistry)
        setenv("FIZZLO_REGISTRY", m_oldRegistry.c_str(), 1);
    else
        unsetenv("FIZZLO_REGISTRY");
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

std::string CTempRegistryDir::ReadRegistryText() const
{
    std::ifstream in(RegistryPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t ForkChild(const std::function<int()>& body)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    return pid;
}

int WaitChild(pid_t pid)
{
    return SysWaitProcess(pid);
}

int WaitChildFor(pid_t pid, int seconds)
{
    // Each round sleeps 20 ms, so 2 seconds make 100 polls; with 0 seconds the child is not polled
    // at all.
    for (int i = 0; i < seconds * 50; ++i)
    {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status)     ? WEXITSTATUS(status)
                   : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : -1;
        if (r < 0 && errno != EINTR)
            return -1;
        usleep(20000);
    }
    return -2;
}

pid_t StartHolder(const std::function<bool()>& setup)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        char ok = setup() ? 1 : 0;
        if (write(fds[1], &ok, 1) != 1 || !ok)
            _exit(1);
        // pause returns after a handled signal, hence the loop.
        for (;;)
            pause();
    }
    close(fds[1]);
    char ok = 0;
    ssize_t n;
    // If the child dies during setup its end of the pipe closes and read gives 0, which counts as
    // failure below.
    do
    {
        n = read(fds[0], &ok, 1);
    } while (n < 0 && errno == EINTR);
    close(fds[0]);
    if (pid < 0)
        return -1;
    if (n != 1 || !ok)
    {
        KillChild(pid);
        return -1;
    }
    return pid;
}

void KillChild(pid_t pid)
{
    // kill with 0 or -1 would signal the whole process group or every process it may reach.
    if (pid > 0)
    {
        kill(pid, SIGKILL);
        WaitChild(pid);
    }
}

std::unique_ptr<CSysRegistryStore> MakeRegistryStore(bool file, const std::string& path)
{
    if (file)
        return std::make_unique<CSysFileRegistry>(path);
    return std::make_unique<CSysMemoryRegistry>();
}

std::vector<BYTE> RegSzBytes(const std::u16string& text)
{
    // Low byte first: u"A" becomes 41 00 00 00, the last two being the terminator.
    std::vector<BYTE> out;
    for (char16_t c : text)
    {
        out.push_back((BYTE)c);
        out.push_back((BYTE)(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

std::vector<BYTE> RegistryTextValue(const std::string& text, const std::string& key, const std::string& name)
{
    CSysRegistryData data;
    data.Parse(text);
    SSysRegKey* k = data.FindKey(key);
    SSysRegValue* v = k ? CSysRegistryData::FindValue(*k, name) : nullptr;
    return v ? v->data : std::vector<BYTE>();
}
