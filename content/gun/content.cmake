# The crossbow's corner of the game screen: the crossbow, the water and the bank, the belt board and its
# peg, the water wheel, the score counter and the aiming trace, drawn by mkart for each build; the trace's
# bubble sections and the three difficulties of the classic game. The crossbow's keys of "main_wnd" stand
# with the rest of that section in content/field.
fz_layout(0x130 gun)
fz_art(mkart ${FZ_AREA_DIR}/art-${FZ_BUILD}.txt)
fz_entries(${FZ_AREA_DIR}/pictures.txt)
