// Reading the KEY=VALUE arguments of an art generator's command.
#pragma once

#include <map>
#include <string>

// The whole number under key, from lo to hi; def when the key is missing, unless def lies below lo,
// when the key is needed. False with "KEY= is needed" or "KEY must be a number from LO to HI".
bool ArtIntArg(const std::map<std::string, std::string>& args, const std::string& key, int def, int lo,
               int hi, int* value, std::string* error);
