// Wooden signs and boards of the controls, drawn for the content generator: the message box's sign and
// the boards of its buttons, with carved text. The pictures are drawn through their alpha.
//
//   part=sign size=WxH                 planks in a dark frame, nails in the corners
//   part=board size=WxH text=TEXT px=N [font=FILE.ttf] [pressed=1] [shift=N]
//                                      a lit board with the text in cream on a dark shadow; pressed it
//                                      is darker and N pixels (default 1) lower in the same frame
#pragma once

#include "tools/lib/CArtImage.h"

#include <map>
#include <string>
#include <vector>

// The frames of the part the arguments name; false with a message.
bool ArtWoodFrames(const std::map<std::string, std::string>& args, std::vector<CArtImage>* frames,
                   std::string* error);
