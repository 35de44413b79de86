#pragma once
// The music of the content tree is composed as text, a score ("<name>.score.txt"), which the
// builder renders with a General MIDI sound font (music_render.h). One statement a line, '#'
// starts a comment:
//
//   soundfont TimGM6mb.sf2          # a sound font of /usr/share/sounds/sf2 (this one by default)
//   tempo 96                        # quarter notes a minute (sections may set their own)
//   meter 4                         # quarter notes a bar
//   instrument flute program 73 volume 96 pan 60 reverb 70 chorus 10 gate 0.9
//   instrument kit drums volume 100 reverb 30           # the percussion channel
//   define theme = d5:4. e5:8 f5:4 a5:4 | g5:2. f5:8 e5:8   # a named phrase ...
//   define theme += f5:4 c5 a4 c5                            # ... continued
//   section calm bars 24 tempo 84 level -19 tail 4 kind sngw
//     flute: r:1 r:1 | @theme @theme+12*2                  # parts play side by side
//     mix flute volume 80 reverb 90                         # a part's mix in this section
//   end
//
// Instruments take a General MIDI program (0-127; "bank" for variations), or "drums"; each gets
// a channel of its own (at most 15 besides the drums). "volume", "pan", "reverb" and "chorus"
// are controller values 0-127, "gate" the share of a note's length it is held (0.9).
//
// Notes: a pitch and a length, "c#5:8". Pitches are a letter a-g, an optional '#' or 'b' and an
// octave (c4 is middle C), "n<key>" for a key number, or a drum name (kick, kick2, snare, rim,
// clap, hat, pedalhat, openhat, crash, crash2, ride, ridebell, splash, china, tom1 .. tom6,
// tambourine, cowbell, shaker, triangle, opentriangle, timpani is a program). Lengths are 1, 2,
// 4, 8, 16 or 32 (a whole note to a 32nd), '.' dots one, 't' makes it a triplet, and "+" adds
// lengths ("d4:1+2"); a note without a length takes the length before it. "[d4 f4 a4]:2" is a
// chord, "r:4" a rest, "v90" sets the loudness of the notes that follow (1-127, 80 at first),
// "%50" holds the notes that follow for half their length (the instrument's gate at first), '|'
// checks that a bar ends there. "@name" plays a phrase, "@name+5" transposed by semitones (drum
// names stay), "@name*4" four times. "piano/left:" is a second line of notes for the instrument
// piano, played beside "piano:".
//
// A section is one sound file in the folder of the score: "<section name>.sngw" (kind sngw,
// looping over its bars, the default) or "<section name>.sew" (kind sew, mono, once). A part
// longer than its section is an error; a shorter one rests. "level" is the loudness the section
// is brought to (dB of full scale, RMS; -18), "tail" the seconds its sound rings after the last
// bar (4), "quality" its Ogg Vorbis quality (0.4).
#include <string>
#include <vector>

#include "foundation/types.h"

struct MusicInstrument {
    std::string name;
    u32 channel = 0;
    u32 program = 0;
    u32 bank = 0;
    bool drums = false;
    u32 volume = 100, pan = 64, reverb = 40, chorus = 0;
    f32 gate = 0.9f;
};

struct MusicNote {
    u64 tick = 0;     // from the section's start; a quarter note is kTicksPerQuarter
    u64 length = 0;   // ticks held
    u32 channel = 0;
    u32 key = 60;
    u32 velocity = 80;
};

// A controller value a section sets on a channel at its start.
struct MusicController {
    u32 channel = 0;
    u32 controller = 0;
    u32 value = 0;
};

struct MusicSection {
    std::string name;
    enum Kind { Loop, Once } kind = Loop;
    u32 bars = 0;
    f64 tempo = 120.0;
    u32 meter = 4;
    f32 level = -18.0f; // dB RMS
    f32 tail = 4.0f;    // seconds
    f32 quality = 0.4f;
    std::vector<MusicController> mix;
    std::vector<MusicNote> notes; // in order of their start

    u64 lengthTicks() const;
};

struct MusicScore {
    static constexpr u64 kTicksPerQuarter = 96;
    std::string soundFont = "TimGM6mb.sf2";
    std::vector<MusicInstrument> instruments;
    std::vector<MusicSection> sections;
};

// False with the line and the reason for anything the text does not say exactly.
bool parseMusicScore(const std::string& text, MusicScore& out, std::string& error);
