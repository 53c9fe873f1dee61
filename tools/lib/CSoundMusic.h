// The game's two pieces of music, written as scores of notes and played by a few synthesised
// instruments into loops that end where they start.
#pragma once

#include "platform/Types.h"

#include <vector>

enum class EInstrument
{
    // Pitched
    Harp,
    Flute,
    Bell,
    Pad,
    SoftBass,
    Bass,
    Lead,
    Strum,
    Marimba,
    // Drums (no pitch)
    Kick,
    Snare,
    Hat,
};

struct SMusicNote
{
    EInstrument instrument;
    double beat;  // from the start of the loop
    double beats; // how long it is held
    int note;     // MIDI number; 0 for drums
    double velocity;
};

struct SMusicScore
{
    double bpm = 100;
    int beatsPerBar = 4;
    int bars = 16;
    double reverb = 0.2;   // level of the room
    double roomSize = 0.5; // 0..1
    std::vector<SMusicNote> notes;

    double Seconds() const { return bars * beatsPerBar * 60.0 / bpm; }
    static bool IsDrum(EInstrument instrument) { return instrument >= EInstrument::Kick; }
};

class CSoundMusic
{
public:
    // Calm, for the menus: three beats a bar at about 90 a minute.
    static SMusicScore MenuScore();
    // Livelier, for the game: four beats a bar at about 110 a minute.
    static SMusicScore GameScore();

    // The score played as a loop, its loudest sample at `peak` of full scale.
    static std::vector<int16_t> Render(const SMusicScore& score, double peak);
};
