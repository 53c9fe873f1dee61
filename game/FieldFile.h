// The field in settings files: its sections in a saved game, and the starting grid of a puzzle level
// from the layout settings.
#pragma once

#include "game/CBubbleField.h"
#include "platform/Types.h"

class CIniStore;

// Largest grid a saved game or a layout may ask for.
constexpr int32_t FIELD_FILE_MAX_COLS = 64;
constexpr int32_t FIELD_FILE_MAX_ROWS = 512;

// Adds "bubble_field", the row and cell sections and "bubble_field_dead_bubbles" to the file: 0.
HRESULT SaveField(const CBubbleField& field, CIniStore* store, int32_t file);
// Rebuilds the field from a saved game's sections, laid out in the rectangle with the named store:
// ERR_FAILED when a section is missing, a size, the first row or a kind is out of range, or the layout
// fails; else 0.
HRESULT LoadField(CBubbleField& field, const CIniStore* store, const RECT& rect, const char* storeName);
// The starting grid of the level from the layout settings: ERR_FAILED as for LoadField; else 0.
HRESULT LoadFieldLevel(CBubbleField& field, const char* level, const RECT& rect, const char* storeName);
