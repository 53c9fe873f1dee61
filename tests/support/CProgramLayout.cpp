/*
 * Builds an install prefix in a test folder and runs programs from it as child processes. The
 * constructor makes the folders and fills bin. Run then assembles the environment and arguments,
 * starts the child with its stderr on a pipe, drains the pipe, and only then waits and turns the
 * wait status into one number.
 */
#include "tests/support/CProgramLayout.h"

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

CProgramLayout::CProgramLayout(const std::vector<std::string>& programs)
{
    const char* binary = std::getenv("FZ_BINARY_DIR");
    fs::create_directories(Bin());
    fs::create_directories(Share());
    for (const std::string& program : programs)
        fs::copy_file(fs::path(binary ? binary : ".") / "programs" / program, Bin() / program);
}

int CProgramLayout::Run(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, std::string* err) const
{
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        if (!entry.starts_with("FIZZLO_") && !entry.starts_with("HOME=") &&
            !entry.starts_with("XDG_DATA_HOME="))
            environment.push_back(entry);
    }
    // Added after the filter, so a HOME given here does not compete with an inherited one.
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> envp;
    // These pointers go into the strings of environment, so that vector must not change from here
    // until the spawn.
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = (Bin() / program).string();
    std::vector<std::string> arguments = args;
    std::vector<char*> argv = {path.data()};
    for (std::string& arg : arguments)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; only the copy made on descriptor 2
    // survives there.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // Read to the end first, so that a child with much to say never waits on a full pipe.
    std::string text;
    char buffer[4096];
    // read returns 0 only once every write end is closed, which is why the parent closes its own
    // before this loop.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;)
    {
        if (n > 0)
            text.append(buffer, (size_t)n);
        else if (errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    if (err)
        *err = text;
    if (failed != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) != pid)
    {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
