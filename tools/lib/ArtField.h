// Pictures of the bubble field, drawn for the content generator: the bubbles of every kind with their
// looks (on the field, falling, bursting), the flash, stars and spark overlays, the pond behind the
// field, the trees, the branches of the ceiling, the rope, and the splash drops and waves.
//
//   part=bubble size=N kind=K look=L [frames=F] [carry=C]
//       K: red orange yellow green blue purple white grey (each with its own symbol), bonus (the colour C
//       in a gold rim with an arrow), bomb (with a fuse), chameleon (hues cycling over the frames);
//       L: field, down (darker, for falling), dead (the burst: swelling, a ring, drops)
//   part=flash size=N frames=F     a bright sweep across the bubble
//   part=stars size=N frames=F     sparkles twinkling over the bubble
//   part=spark size=N frames=F     the bomb's burning fuse
//   part=background size=WxH       dusk sky over a far treeline and the pond
//   part=tree size=WxH side=left|right
//   part=branches size=WxH         the ceiling: a long bough with leaves hanging from it
//   part=sidebranch size=WxH side=left|right
//   part=rope size=WxH
//   part=drop size=N frames=F      a water drop, its light moving over the frames
//   part=wave size=WxH             a short white arc
#pragma once

#include "tools/lib/CArtImage.h"

#include <map>
#include <string>
#include <vector>

// The frames of the part the arguments name; false with a message.
bool ArtFieldFrames(const std::map<std::string, std::string>& args, std::vector<CArtImage>* frames,
                    std::string* error);
