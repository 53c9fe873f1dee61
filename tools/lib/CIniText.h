// Readable text form of a settings file, for layouts in the source tree and for looking into saved files.
//
//   ; a comment (lines starting with ';' and blank lines are skipped)
//   [section name]
//   key=value
//
// An entry line is split at its first '='; key and value are kept exactly as written, blanks included.
// The text is UTF-8; names, keys and values are stored in the settings code page (Windows-1251), and
// text that the code page cannot hold is refused. Dumping gives the same form back: a text without
// comments and blank lines comes back unchanged.
#pragma once

#include "core/settings/CIniStore.h"

#include <string>
#include <vector>

class CIniText
{
public:
    // Compiles text into a new file of the store (made with the store's scramble flag). False with a
    // one-line message naming the line when the text is not well formed.
    static bool Compile(const std::string& text, CIniStore* store, int32_t* file, std::string* error);
    // One text from several: a section named again in a later text continues the earlier one, and a key
    // set again there replaces its value where it first stood. Comments and blank lines are dropped.
    // False with a message naming the text and line when a text is not well formed.
    static bool Merge(const std::vector<std::string>& texts, std::string* merged, std::string* error);
    // The text form of one file of a store. A loaded file must have been read whole: an image whose
    // records could not all be read gives false with a message.
    static bool Dump(const CIniStore& store, int32_t file, std::string* text, std::string* error);

    // Loads an image (copied) or a file into the store, with a message for each failure.
    static bool LoadImage(CIniStore* store, const std::vector<BYTE>& image, int32_t* file,
                          std::string* error);
    static bool LoadPath(CIniStore* store, const std::string& path, int32_t* file, std::string* error);
    // The image of one file as the tools write it: scrambled when the store scrambles, and with the
    // header's tick words zeroed, so that the same settings always give the same bytes. False when out
    // of memory.
    static bool Image(const CIniStore& store, int32_t file, std::vector<BYTE>* image);

    // Settings code page <-> UTF-8. ToCodePage gives false when a character has no code.
    static std::string FromCodePage(const char* text);
    static bool ToCodePage(const std::string& utf8, std::string* out);
};
