#pragma once
// Turns the text form of a timeline into an "SDL" file (scene/scheduler_format.h).
//
// The text is the engine's XML object form of a SchedulerSource (tools/scheduler_source.h);
// values are taken by position, so each element keeps the order shown:
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <class name="Timeline" type="SchedulerSource" id="0">
//     <u32 name="mLength" value="300"/>
//     <bool name="mFloorFrame" value="false"/>
//     <array name="mMarker" type="u32" count="1"><u32 value="100"/></array>
//     <array name="mTrack" type="classref" count="2">
//       <classref type="SchedulerSourceTrack" id="1">
//         <string name="mKind" value="unit"/>
//         <string name="mName" value="Hero"/>
//         <string name="mClass" value="uModel"/>
//         <u32 name="mLine" value="3"/>
//       </classref>
//       <classref type="SchedulerSourceTrack" id="2">
//         <string name="mKind" value="float4"/>
//         <string name="mOwner" value="Hero"/>
//         <string name="mName" value="mPos"/>
//         <string name="mType" value="vector3"/>
//         <array name="mKey" type="classref" count="2">
//           <classref type="SchedulerSourceKey" id="3">
//             <u32 name="mFrame" value="0"/>
//             <string name="mMode" value="linear"/>
//             <string name="mValue" value="0 0 0 0"/>
//           </classref>
//           <classref type="SchedulerSourceKey" id="4">
//             <u32 name="mFrame" value="120"/>
//             <string name="mValue" value="10 0 -5 0"/>
//           </classref>
//         </array>
//       </classref>
//     </array>
//   </class>
//
// Tracks: "named" and "ignored" entries carry only a name. "unit" creates a unit of mClass on
// move line mLine; "object" finds the system of mClass the main system holds; "subobject" is the
// object held by member mName of the object of track mOwner. Member tracks name their owner,
// and track references their target, by the name of a unit or object track or the mLabel of a
// sub-object track; these must be unique.
// Member tracks ("integer" ... "matrix") drive member mName (element mIndex of an array) of
// their owner's object; mType is the member's property type name (defaults: "s32", "vector4",
// "f32", "bool", "classref", "resource", "string", "event", "matrix44").
//
// Keys, in frame order (frames below 2^24): mMode "step" (or empty), "ramp", "trigger",
// "linear", "spline" or a mode number 0-255; mValue by kind: an integer; 3 or 4 reals (a
// missing fourth is 0); a real; "true"/"false"/"1"/"0"; an object track's name or "null"; a
// resource as "<class> <path>" or "null"; a text (empty for none); an event value (empty is 0);
// 16 reals, row by row. Marker frames (mMarker) become the marker track.
//
// Track 0 of the file is the named entry "root" (a reference to track 0 means null); the
// markers, when there are any, are the keys of the named entry "Marker", the last track.
#include <string>
#include <vector>

#include "foundation/types.h"

class SchedulerSource;

bool buildScheduler(const std::string& text, std::vector<u8>& out, std::string& error);
bool writeScheduler(const SchedulerSource& source, std::vector<u8>& out, std::string& error);
