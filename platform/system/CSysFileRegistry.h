// A registry store in a text file (the form of CSysRegistryData.h), shared between processes.
//
// Every operation reads the file anew under a lock on "<path>.lock" (shared for reading, exclusive for
// writing) and a mutex of this object, so a write of another process is seen at once. A write goes to
// "<path>.tmp", is synced to disk and renamed over the file, so a reader (and a crash) always finds a
// whole file. A missing file is an empty registry; lines that do not parse are skipped.
#pragma once

#include "platform/system/CSysRegistryStore.h"

class CSysFileRegistry : public CSysRegistryStore
{
public:
    // An empty path follows SysRegistryPath() at every operation.
    explicit CSysFileRegistry(std::string path = std::string());

    std::string Path() const;

protected:
    LONG Transact(bool write, const Action& action) override;
    LONG Sync() override;

private:
    std::string m_path;
    std::mutex m_lock;
};
