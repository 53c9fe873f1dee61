/*
 * Defines the defaulted destructor; the base class takes the sound off its channels.
 */
#include "platform/hss/hssSound.h"

hssSound::~hssSound() = default;
