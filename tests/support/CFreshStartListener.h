// Starts every test in the state a process of its own starts in, for what the game makes once per
// process: ctest runs each test alone, and a whole test program in one go must give the same results.
#pragma once

#include <gtest/gtest.h>

class CFreshStartListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo& info) override;
};
