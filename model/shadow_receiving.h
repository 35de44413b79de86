#pragma once
// How models take part in shadow maps (model/shadow_unit.h), called from their drawing:
//   casting    in a colour scene (kind 1), a model whose mShadowCastGroup shares a bit with a
//              shadow's mShadowGroup draws itself once more into each of that shadow's casting
//              sub-scenes (kind 8, seen from the light), and into its blocker sub-scenes
//              (kind 128) when it has blocker maps;
//   receiving  before its material drawing, a model whose mShadowRecvGroup shares a bit with a
//              shadow's group sets that shadow's maps and parameters (the first such shadow in
//              the order made); any other model switches the shadow off (LwShadowType false).
// What the parameters mean to the shaders: content/shader/material/shadow.glsl.
#include "foundation/types.h"

class cTrans;

using ShadowCastDraw = void (*)(void* arg);

void rkShadowCast(cTrans& trans, u32 castGroup, ShadowCastDraw draw, void* arg);
void rkShadowReceive(cTrans& trans, u32 recvGroup);
// The receivers' sample offsets: 16 points spread evenly over the unit disc (x, y; z, w 0).
const f32 (&rkShadowSampleTable())[16][4];
