// The game's random numbers. Every random choice of the game goes through GameRand(): by default the
// runtime's rand(), seeded once at start-up; a test installs a source of its own to script the choices.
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
};

// The next number of the installed source, or of the runtime's rand() when none is installed.
int32_t GameRand();
