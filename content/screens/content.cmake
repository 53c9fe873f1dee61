# The screens' layouts and pictures: the popups' background, signs, ropes and buttons, the fonts of
# names, scores, the name field and the puzzle text, the keyboard, the volume bars, the intro and the
# help picture, drawn by mkart for each build. Picture ids 5000 to 6999.
fz_layout(0x150 screens)
fz_art(mkart ${FZ_AREA_DIR}/art-${FZ_BUILD}.txt)
fz_entries(${FZ_AREA_DIR}/pictures.txt)
