// Layout settings for a test: text in the readable settings form ("[section]" lines and "key=value"
// lines) compiled into a store, g_GuiSettings unless another is given. The store is emptied again
// when the object goes.
#pragma once

#include "core/settings/CIniStore.h"
#include "core/settings/SettingsStores.h"

#include <string>

class CTestSettings
{
public:
    explicit CTestSettings(const std::string& text = "", CIniStore* store = &g_GuiSettings);
    ~CTestSettings();
    CTestSettings(const CTestSettings&) = delete;
    CTestSettings& operator=(const CTestSettings&) = delete;

    // Compiles a further text into a new file of the store (a failure fails the test).
    void Add(const std::string& text);
    // The section of that name, or null.
    CIniSection* Section(const char* name) const;
    CIniStore& Store() const { return *m_pStore; }

private:
    CIniStore* m_pStore;
};
