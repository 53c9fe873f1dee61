// Whole-file input and output for the tools, with messages that name the path and the reason.
#pragma once

#include <string>
#include <vector>

// Reads a whole file (a pipe too). False with "cannot read PATH: REASON" in error when it is missing,
// a folder, not permitted or cannot be read to its end.
bool ToolReadFile(const std::string& path, std::string* data, std::string* error);

// The file that writing to path replaces: path itself, or the end of its chain of symbolic links.
// False with "cannot write PATH: REASON" when that exists and is not a regular file (a device, a
// folder, a pipe) or the chain cannot be followed.
bool ToolOutputTarget(const std::string& path, std::string* target, std::string* error);

// Writes a whole file: checks path as ToolOutputTarget does, writes a temporary file beside the
// target, syncs it and renames it over the target, so a failed write leaves the old file as it was.
// False with "cannot write PATH: REASON" in error.
bool ToolWriteFile(const std::string& path, const void* data, size_t size, std::string* error);
bool ToolWriteFile(const std::string& path, const std::vector<unsigned char>& data, std::string* error);

// Flushes the standard output. False, after "TOOL: cannot write the standard output: REASON" on the
// standard error, when what was written did not all reach it (a full disk, a closed pipe).
bool ToolFlushStdout(const char* tool);
