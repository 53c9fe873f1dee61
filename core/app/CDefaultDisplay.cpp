/*
 * Releases the built-in font before the kit display's own destructor runs.
 */
#include "core/app/CDefaultDisplay.h"

#include "core/graphics/CBitmapFont.h"

CDefaultDisplay::~CDefaultDisplay()
{
    ReleaseBuiltinFont();
}
