# The game window's own pictures and layout: the board that opens the in-game menu, drawn by mkart for
# each build. Picture ids 4000 to 4999. The window's keys of "main_wnd" stand with the rest of that
# section in content/field.
fz_layout(0x140 game)
fz_art(mkart ${FZ_AREA_DIR}/art-${FZ_BUILD}.txt)
fz_entries(${FZ_AREA_DIR}/pictures.txt)
