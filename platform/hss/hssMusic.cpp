/*
 * Defines the defaulted destructor; hssSample's destructor takes the music off its channels.
 */
#include "platform/hss/hssMusic.h"

hssMusic::~hssMusic() = default;
