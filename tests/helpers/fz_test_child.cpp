// A child program for process tests. It writes its arguments (one per line) and the targets of its
// open descriptors (after a line "--fds--") to the file named by FZ_CHILD_OUT, then exits with the
// code in FZ_CHILD_EXIT (0 when unset), or raises the signal in FZ_CHILD_SIGNAL.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (const char* out = std::getenv("FZ_CHILD_OUT"))
    {
        std::FILE* f = std::fopen(out, "w");
        if (f)
        {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            std::fprintf(f, "--fds--\n");
            if (DIR* dir = opendir("/proc/self/fd"))
            {
                while (dirent* e = readdir(dir))
                {
                    char target[4096];
                    std::string link = std::string("/proc/self/fd/") + e->d_name;
                    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
                    if (n > 0)
                        std::fprintf(f, "%.*s\n", (int)n, target);
                }
                closedir(dir);
            }
            std::fclose(f);
        }
    }
    if (const char* sig = std::getenv("FZ_CHILD_SIGNAL"))
        raise(std::atoi(sig));
    const char* code = std::getenv("FZ_CHILD_EXIT");
    return code ? std::atoi(code) : 0;
}
