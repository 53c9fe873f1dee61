# The puzzle levels of the three sets, written as rows of letters with their ammunition (easy.txt,
# medium.txt, hard.txt) and expanded by mkpuzzle into the layout sections of every level. The same
# levels serve both builds.
if(TARGET mkpuzzle)
  fz_settings(0x170 puzzles_easy mkpuzzle ${FZ_AREA_DIR}/easy.txt)
  fz_settings(0x171 puzzles_medium mkpuzzle ${FZ_AREA_DIR}/medium.txt)
  fz_settings(0x172 puzzles_hard mkpuzzle ${FZ_AREA_DIR}/hard.txt)
endif()
