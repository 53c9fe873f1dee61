/*
 * Runs a test's function in a forked child and brings back its stderr through a pipe and its
 * result through the exit status. The effective user id decides both whom the child becomes and
 * whether a folder changes owner. Folders are opened to the player before the child starts, since
 * it can no longer change root's files.
 */
#include "tests/support/PlayerProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A user id without rights of its own (the user database's "nobody").
constexpr uid_t kPlayer = 65534;
} // namespace

uid_t PlayerUid()
{
    return ::geteuid() == 0 ? kPlayer : ::geteuid();
}

bool CanPlantAnotherUsersThings()
{
    return ::geteuid() == 0;
}

void OpenToPlayer(const std::filesystem::path& folder)
{
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    if (::geteuid() == 0)
    {
        EXPECT_EQ(::lchown(folder.c_str(), kPlayer, kPlayer), 0) << folder;
    }
}

int RunAsPlayer(const std::function<int()>& body, std::string* err)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    // Text still buffered here would be copied by the fork and could reach err as well.
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(fds[0]);
        if (::dup2(fds[1], STDERR_FILENO) < 0)
            ::_exit(kPlayerNotMade);
        ::close(fds[1]);
        // The user id goes last: setgroups and setresgid need the rights it gives up.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kPlayer, kPlayer, kPlayer) != 0 ||
             ::setresuid(kPlayer, kPlayer, kPlayer) != 0))
            ::_exit(kPlayerNotMade);
        const int result = body();
        std::fflush(stderr);
        ::_exit(result);
    }
    ::close(fds[1]);
    // Read to the end before waiting, or a child that fills the pipe would block for ever.
    err->clear();
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;)
    {
        if (n > 0)
            err->append(buffer, (size_t)n);
        else if (errno != EINTR)
            break;
    }
    ::close(fds[0]);
    if (pid < 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
            return -1;
    }
    // A child killed by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}
