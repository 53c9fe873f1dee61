# Layout sections that belong to no single area.
fz_layout(0x100 base)
