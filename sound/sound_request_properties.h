#pragma once
// The members the XML forms of both request tables publish for an entry's shared fields, under
// the names of the entry tables (mReqNo, mCategory, mCommand, mGlobal, mID_1 ...).
#include "foundation/property.h"
#include "sound/sound_request_entry.h"

void addSoundRequestEntryProperties(RkPropertyList& list, SoundRequestEntry& entry, RkObject* owner);
