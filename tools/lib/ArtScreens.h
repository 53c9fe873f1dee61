// Pictures of the menu and dialog screens, drawn for the content generator. Texts given in a recipe
// write '_' for a space (a recipe line splits at blanks).
//
//   part=backdrop size=WxH            the pond scene, blurred and darkened: the popups' shared background
//   part=intro size=WxH px=N title=T [note=T]
//                                     the pond scene with the game's name on a hanging sign and bubbles,
//                                     and a small line of text near the bottom
//   part=rope size=WxH                a rope hanging straight down
//   part=sign size=WxH title=T px=N [board=W] [lines=A|B|C linepx=N linetop=Y]
//                                     a sign whose top carries a board (W wide) with the title; optional
//                                     lines of text centred on the sign from linetop down
//   part=button size=WxH text=T px=N look=enter|released|pressed [shift=N] [frames=N] [label=T]
//               [carved=1] [pip=D]
//                                     a board with carved text (label: a text at its left instead of the
//                                     centred one); enter: growing in over the frames, colourless at first;
//                                     pressed: darker and shift pixels lower, two frames. carved: the text
//                                     alone, carved into the sign; pip: a page marker, a carved dot D pixels
//                                     across (both look the same pressed)
//   part=groove size=WxH [look=dark|light]
//                                     a dark hollow in the wood (under a volume bar); light: a pale
//                                     inlay in it (under a name field)
//   part=volume size=WxH look=level|back
//                                     a volume bar's level (light to bright) or its empty background
//   part=keyboard rowheight=H widths=A,B,C,D,E px=N
//                                     the name entry's keyboard, lower and upper case: its five rows
//                                     stacked from the top, each as wide as given, keys as the keyboard
//                                     spans them
//   part=help size=Wx0 px=N head=N in=FILE bubble=N
//                                     the help text of FILE ("# " headings, "@KIND " lines with a bubble,
//                                     paragraphs between blank lines) on dark wood; the height follows
#pragma once

#include "tools/lib/CArtImage.h"

#include <map>
#include <string>
#include <vector>

// The frames of the part the arguments name; in= files are read from dir. False with a message.
bool ArtScreenFrames(const std::map<std::string, std::string>& args, const std::string& dir,
                     std::vector<CArtImage>* frames, std::string* error);
