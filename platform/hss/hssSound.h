// A sound effect: played on the speaker's sound channels.
#pragma once

#include "platform/hss/hssSample.h"

class hssSound : public hssSample
{
public:
    hssSound() = default;
    ~hssSound() override;
};
