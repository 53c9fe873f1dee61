/*
 * Fills a settings store from text for one test and empties it afterwards.
 */
#include "tests/support/CTestSettings.h"

#include "tools/lib/CIniText.h"

#include <gtest/gtest.h>

CTestSettings::CTestSettings(const std::string& text, CIniStore* store) : m_pStore(store)
{
    // Whatever the store held before is dropped for good; the destructor does not bring it back.
    m_pStore->Clear();
    if (!text.empty())
        Add(text);
}

CTestSettings::~CTestSettings()
{
    m_pStore->Clear();
}

void CTestSettings::Add(const std::string& text)
{
    int32_t file = -1;
    std::string error;
    EXPECT_TRUE(CIniText::Compile(text, m_pStore, &file, &error)) << error;
}

CIniSection* CTestSettings::Section(const char* name) const
{
    return m_pStore->FindSection(name);
}
