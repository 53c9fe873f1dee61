// The game's random numbers. Every random choice of the game goes through GameRand(): by default the
// runtime's rand(), seeded once at start-up; a test installs a source of its own to script the choices.
// Visual effects drawn with the frame take theirs from a stream of their own (EffectsRand), so that the
// game's stream is drawn only by the game's updates and a seed replays the same game.
#pragma once

#include <cstdint>

class CRandomSource
{
public:
    CRandomSource() = default;
    virtual ~CRandomSource();
    CRandomSource(const CRandomSource&) = delete;
    CRandomSource& operator=(const CRandomSource&) = delete;

    // The next number, 0 or more (the default gives the runtime's rand()).
    virtual int32_t Next();

    // Installs the source for every later GameRand(); null goes back to the runtime's generator. The
    // source is not owned. Returns the source it replaces (null for the runtime's generator).
    static CRandomSource* Install(CRandomSource* source);
    static CRandomSource* Installed();
    // The same for the effects' stream; null goes back to its own generator.
    static CRandomSource* InstallEffects(CRandomSource* source);
};

// The next number of the installed source, or of the runtime's rand() when none is installed.
int32_t GameRand();
// The next number of the effects' stream: the installed effects source, or a generator of its own.
int32_t EffectsRand();
// Starts the effects' own generator from a seed.
void SeedEffectsRand(uint32_t seed);
