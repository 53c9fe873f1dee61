#include "hssSound.h"

hssSound::~hssSound() = default;
