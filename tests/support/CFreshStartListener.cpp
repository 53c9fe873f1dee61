#include "tests/support/CFreshStartListener.h"

#include "core/graphics/CBitmapFont.h"

void CFreshStartListener::OnTestStart(const ::testing::TestInfo&)
{
    // The built-in font is made once and, released, stays away for good: an earlier test's run of an
    // application would leave it made or gone.
    ForgetBuiltinFont();
}
