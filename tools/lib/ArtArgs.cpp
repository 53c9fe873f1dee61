/*
 * Looks up one key in the argument map and turns its text into a range-checked int or an error
 * message.
 */
#include "tools/lib/ArtArgs.h"

#include <cstdlib>

bool ArtIntArg(const std::map<std::string, std::string>& args, const std::string& key, int def, int lo,
               int hi, int* value, std::string* error)
{
    auto it = args.find(key);
    if (it == args.end())
    {
        if (def < lo)
            return *error = key + "= is needed", false;
        *value = def;
        return true;
    }
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    // Empty text needs its own test, since strtol then leaves end at the terminating 0.
    if (it->second.empty() || *end != 0 || v < lo || v > hi)
        return *error = key + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi),
               false;
    *value = (int)v;
    return true;
}
