#include "hssMusic.h"

hssMusic::~hssMusic() = default;
