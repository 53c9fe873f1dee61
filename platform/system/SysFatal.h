// Delivery of a fatal error report (a text, e.g. an archive path) to the program's main window.
#pragma once

#include "platform/Types.h"

typedef void (*PFN_SYS_FATAL_SINK)(const WCHAR* text);

// Hands the text to the installed sink. With no sink installed (no main window) the report is dropped.
// Safe from any thread.
void SysPostFatalError(const WCHAR* text);

// Installs the receiver of reports; null drops them again.
void SysSetFatalSink(PFN_SYS_FATAL_SINK sink);
