/*
 * Forwards reports to one process-wide sink.
 */
#include "platform/system/SysFatal.h"

#include <atomic>

namespace
{
std::atomic<PFN_SYS_FATAL_SINK> g_pfnSink{nullptr};
}

void SysPostFatalError(const WCHAR* text)
{
    // Loaded once, so the pointer tested is the pointer called.
    PFN_SYS_FATAL_SINK sink = g_pfnSink.load();
    if (sink)
        sink(text);
}

void SysSetFatalSink(PFN_SYS_FATAL_SINK sink)
{
    g_pfnSink.store(sink);
}
