#pragma once
// Generated motions for the characters: cycles that loop seamlessly (idle with breathing, walk,
// run, turn on the spot, wave; a bow that plays once) and dance moves that repeat on a tempo.
// Every one keeps its feet on the ground where they stand: the poses give ankle targets on the
// path and the baker solves the legs (tools/motion_bake.h).
//
//   idle     frames (120)              breathing twice a loop, weight shifting, a glance around
//   walk     speed (1.25 m/s), frames (34: two steps)
//   run      speed (3 m/s), frames (22)
//   turn     angle (90 degrees a loop; negative turns right), frames (40: two steps)
//   wave     frames (60: three waves of the right hand)
//   bow      frames (60: down, hold, up; plays once)
//   dance moves, each over `beats` beats (4) at `tempo` beats a minute (120):
//     bounce     knees dip on every beat, arms pump in turn
//     steptouch  a step to the right and a close, then back to the left
//     sway       hips sway over two beats, arms swaying overhead
//     twist      hips twist on every beat, feet planted, arms against them
//     march      knees lift in turn on every beat, arms punch
//     spin       one whole turn in a step a beat, arms out
// The dance's frame count is the beats' length rounded to whole frames; a player that must stay
// on the beat over many loops sets the slot's speed to frames / (beats x 1800 / tempo).
#include <string>

#include "tools/motion_bake.h"

struct CycleSettings {
    f32 speed = 0;   // 0: the cycle's own
    u32 frames = 0;  // 0: the cycle's own
    f32 angle = 90;  // degrees
    f32 tempo = 120; // beats a minute
    u32 beats = 4;
};

// Every generator's name, as the motion sources use them.
const std::vector<std::string>& motionCycleNames();
// False (with the reason) for an unknown name or settings it cannot take.
bool makeMotionCycle(const std::string& name, const CycleSettings& settings, const MotionRig& rig, MotionCycle& out,
                     std::string& error);
