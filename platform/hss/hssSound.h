// A sound effect: played on the speaker's sound channels.
#pragma once

#include "hssSample.h"

class hssSound : public hssSample
{
public:
    hssSound() = default;
    ~hssSound() override;
};
