// The settings-file tools, callable in-process (the programs inoc and inodump are thin mains over them).
//
//   inoc [--scramble] [--key TEXT] IN.txt [MORE.txt ...] OUT.ino
//                                                   compiles the text form into a settings file; later
//                                                   texts are merged over the first (CIniText::Merge)
//   inodump [--scramble] [--key TEXT] IN.ino        prints the text form of a settings file
//
// --scramble uses the settings key (the built-in default unless --key gives another). Exit status 0 on
// success, 1 with a one-line message on stderr when a file is unreadable or damaged, 2 for bad usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

int RunInoc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunInodump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
