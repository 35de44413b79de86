#pragma once
// Stream request entries number their commands one way (StreamRequestCommand: 1 play, 2 stop,
// 3 pause, 4 random, 5 play fading in, 6 fade out and stop, 7..9 fades, 10 prepare, 11 resume);
// the stream queue of the sound system numbers its own another (SoundCommand: 1 run an entry,
// 2 stop, 3 pause, 4 resume, 5 set a parameter). This is the one place they meet.
#include "sound/sound_request_entry.h"
#include "sound/sound_voice.h"

struct StreamRequestAction {
    enum Kind : u8 {
        None,    // an unknown command: nothing happens
        Start,   // set up a stream voice (play, play fading in, prepare)
        Command, // a queue command on every matching stream voice: `queueCommand`
        Fade,    // a fade of every matching stream voice
        Random,  // pick an entry from the random table
    };
    Kind kind = None;
    u8 queueCommand = 0; // SoundCommand::STOP, PAUSE or RESUME
};

StreamRequestAction streamRequestAction(u32 requestCommand);
