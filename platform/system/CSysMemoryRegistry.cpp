/*
 * Runs actions on data in memory under one mutex; the changed flag goes unread, as there is no
 * file to write.
 */
#include "platform/system/CSysMemoryRegistry.h"

std::string CSysMemoryRegistry::Text()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_data.Format();
}

void CSysMemoryRegistry::SetText(std::string_view text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_data.Parse(text);
}

LONG CSysMemoryRegistry::Transact(bool, const Action& action)
{
    std::lock_guard<std::mutex> lock(m_lock);
    bool changed = false;
    return action(m_data, changed);
}
