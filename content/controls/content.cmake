# The controls' layouts and pictures: the message box's sign, its text font and the boards of its
# buttons, drawn by mkart for each build. Picture ids 1000 to 1099 belong to the message box.
fz_layout(0x110 controls)
fz_art(mkart ${FZ_AREA_DIR}/art-${FZ_BUILD}.txt)
fz_entries(${FZ_AREA_DIR}/pictures.txt)
