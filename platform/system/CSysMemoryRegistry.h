// A registry store held in memory, for tests.
#pragma once

#include "platform/system/CSysRegistryStore.h"

class CSysMemoryRegistry : public CSysRegistryStore
{
public:
    // The contents in the text form of CSysRegistryData.
    std::string Text();
    void SetText(std::string_view text);

protected:
    LONG Transact(bool write, const Action& action) override;
    LONG Sync() override { return SYSREG_OK; }

private:
    std::mutex m_lock;
    CSysRegistryData m_data;
};
