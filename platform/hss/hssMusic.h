// A piece of music: played on the speaker's music channels.
#pragma once

#include "platform/hss/hssSample.h"

class hssMusic : public hssSample
{
public:
    hssMusic() = default;
    ~hssMusic() override;
};
