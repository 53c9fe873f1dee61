/*
 * Turns command lines into settings-file work: one function compiles text files into a binary
 * image, the other loads such a file and prints its text. Both parse the arguments into an
 * Options, set up a fresh store from it, and then hand that store and a file handle to CIniText.
 * The store is configured before it compiles or loads, so the scramble setting and key are in
 * place by then. Failures go to err under the tool's name, and the return value is the exit
 * status.
 */
#include "tools/lib/IniTools.h"

#include "platform/system/SysText.h"
#include "tools/lib/CIniText.h"
#include "tools/lib/ToolFiles.h"

#include <cstdint>

namespace
{
struct Options
{
    bool scramble = false;
    // Points into the caller's args instead of copying, so args must outlive the Options. Null
    // means that no --key was given.
    const std::string* key = nullptr;
    std::vector<std::string> files;
};

// False for an unknown option or fewer than minFiles or more than maxFiles files.
bool ParseOptions(const std::vector<std::string>& args, size_t minFiles, size_t maxFiles, Options* options)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i)
    {
        // A lone "-" and an empty argument count as file names; after "--" everything does.
        if (optionsEnded || args[i].size() < 2 || args[i][0] != '-')
            options->files.push_back(args[i]);
        else if (args[i] == "--")
            optionsEnded = true;
        else if (args[i] == "--scramble")
            options->scramble = true;
        else if (args[i] == "--key" && i + 1 < args.size())
            options->key = &args[++i];
        else
            return false;
    }
    return options->files.size() >= minFiles && options->files.size() <= maxFiles;
}

void Configure(const Options& options, CIniStore* store)
{
    store->SetScramble(options.scramble);
    if (options.key != nullptr)
        store->SetKey(options.key->c_str());
}
} // namespace

int RunInoc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    (void)out;
    Options options;
    if (!ParseOptions(args, 2, SIZE_MAX, &options))
    {
        err << "usage: inoc [--scramble] [--key TEXT] IN.txt [MORE.txt ...] OUT.ino\n";
        return 2;
    }
    const std::string& in = options.files[0];
    // At least two files were required, so the target is never the first input: a.txt b.txt
    // out.ino gives two texts and the target out.ino.
    const std::string& target = options.files.back();
    std::vector<std::string> texts(options.files.size() - 1);
    std::string error;
    for (size_t i = 0; i + 1 < options.files.size(); ++i)
    {
        if (!ToolReadFile(options.files[i], &texts[i], &error))
        {
            err << "inoc: " << error << "\n";
            return 1;
        }
    }
    std::string text = texts[0];
    // A single text goes to Compile as it was read.
    if (texts.size() > 1 && !CIniText::Merge(texts, &text, &error))
    {
        err << "inoc: " << error << "\n";
        return 1;
    }
    CIniStore store;
    Configure(options, &store);
    int32_t file = -1;
    if (!CIniText::Compile(text, &store, &file, &error))
    {
        err << "inoc: " << in << ": " << error << "\n";
        return 1;
    }
    std::vector<BYTE> image;
    // Cleared so that an empty error below means that Image failed, which gives no message of its
    // own.
    error.clear();
    bool written = CIniText::Image(store, file, &image) && ToolWriteFile(target, image, &error);
    if (!written)
    {
        err << "inoc: " << (error.empty() ? "cannot write " + target : error) << "\n";
        return 1;
    }
    return 0;
}

int RunInodump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options options;
    if (!ParseOptions(args, 1, 1, &options))
    {
        err << "usage: inodump [--scramble] [--key TEXT] IN.ino\n";
        return 2;
    }
    CIniStore store;
    Configure(options, &store);
    int32_t file = -1;
    std::string error;
    std::string text;
    if (!CIniText::LoadPath(&store, options.files[0], &file, &error) ||
        !CIniText::Dump(store, file, &text, &error))
    {
        err << "inodump: " << options.files[0] << ": " << error << "\n";
        return 1;
    }
    out << text;
    // Flushed before the test, because a failed write may show only when the buffer is emptied.
    out.flush();
    if (!out)
    {
        err << "inodump: cannot write the standard output\n";
        return 1;
    }
    return 0;
}
