// Pictures of the crossbow's corner of the screen, drawn for the content generator: the crossbow with
// its firing and loading frames, the water, the washes of the bank, the belt board and its peg, the
// water wheel, the score counter's box and digit strip, and the aiming trace's dot and landing mark.
//
//   part=crossbow size=N        8 frames N x N: the string released and shaking (0 to 3), then drawn back
//                               step by step to the nock behind the centre (4 to 7)
//   part=water size=WxH frames=N
//   part=backwash size=WxH      the bank behind the water: earth, grass and reeds
//   part=frontwash size=WxH     foam along the water's edge
//   part=board size=WxH y0=A y1=B  a plank whose top runs from (0, A) to (W, B), on posts
//   part=peg size=WxH
//   part=wheel size=N frames=N  a water wheel of eight paddles turning through one paddle's step
//   part=counter size=WxH slot=WxH slots=N gap=N  a board with N dark windows side by side, centred
//   part=digits size=WxH        the digits 0 to 9 from top to bottom, each W x H
//   part=dot size=N             a small light dot in the middle of an N x N frame
//   part=marker size=N          a dashed ring filling an N x N frame
#pragma once

#include "tools/lib/CArtImage.h"

#include <map>
#include <string>
#include <vector>

// The frames of the part the arguments name; false with a message.
bool ArtGunFrames(const std::map<std::string, std::string>& args, std::vector<CArtImage>* frames,
                  std::string* error);
