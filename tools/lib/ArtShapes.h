// Simple shaded shapes for the default content.
#pragma once

#include "tools/lib/CArtImage.h"

// A round bubble filling a square: the colour lit from the upper left, a darker rim, a small gloss.
// A shine above 0 brightens it (frames of a flash).
CArtImage ArtBubble(int size, ArtColor color, double shine = 0);
// A rounded button with a light top edge; pressed ones are darker and lit from below.
CArtImage ArtButton(int width, int height, ArtColor color, bool pressed);
// A rounded panel with a border of its own colour; the fill may be see-through.
CArtImage ArtPanel(int width, int height, ArtColor fill, ArtColor border, int radius);

// Whether (x, y) lies in the rectangle from (l, t) to (r, b) with corners rounded to the radius.
bool ArtInRoundedRect(double x, double y, double l, double t, double r, double b, double radius);

// A colour lightened (amount > 0) or darkened (< 0), amount in -1..1.
ArtColor ArtShade(ArtColor c, double amount);
// The way from a to b at t (0..1), alpha included.
ArtColor ArtMix(ArtColor a, ArtColor b, double t);
// The colour with another alpha (kept to 0..255).
ArtColor ArtWithAlpha(ArtColor c, double alpha);
// A small fixed hash of n, 0..1: details scattered with it fall the same way in every build.
double ArtHash(int n);
