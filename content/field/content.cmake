# The bubble field's layouts and pictures: the bubble store, the decor of the game window, the effects
# and the splash particles, drawn by mkart for each build. Picture ids 2000 to 2999.
fz_layout(0x120 field)
fz_art(mkart ${FZ_AREA_DIR}/art-${FZ_BUILD}.txt)
fz_entries(${FZ_AREA_DIR}/pictures.txt)
