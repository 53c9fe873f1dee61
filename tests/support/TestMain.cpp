// The main() of every test program: the headless environment first (values already set win), then
// the tests, each starting as in a process of its own.
#include "tests/support/CFreshStartListener.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("FIZZLO_VIDEO", "null", 0);
    ::setenv("FIZZLO_AUDIO", "null", 0);
    ::setenv("FZ_SOURCE_DIR", FZ_TEST_SOURCE_DIR, 0);
    ::setenv("FZ_BINARY_DIR", FZ_TEST_BINARY_DIR, 0);
    ::setenv("FZ_TEST_CHILD", FZ_TEST_CHILD_PATH, 0);
    ::setenv("FZ_TEST_PLUGIN", FZ_TEST_PLUGIN_PATH, 0);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CFreshStartListener);
    return RUN_ALL_TESTS();
}
