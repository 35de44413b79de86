#pragma once
// Turns a character description into a model the writer takes: the skeleton's joints, one
// material per layer of the shape (skin, lips, eyes, hair, each piece of clothing), and the
// meshed surface in three LOD levels. The surface is meshed finely, then simplified with
// meshoptimizer to the triangle budget of each level; material borders stay locked so the
// layers meet without cracks at every level. Every vertex takes up to four joints, weighted by
// its distance to their bones among the joints of its body part, summing to 1.
#include <string>

#include "tools/character_source.h"
#include "tools/model_writer.h"

// Triangles each LOD level aims at (near, middle, far). The near level keeps a face smooth seen
// from half a metre: fewer, and the simplifier flattens its curves into facets.
constexpr u32 kCharacterLodTriangles[3] = {60000, 8000, 2500};

// False (with the reason) when the description gives a surface that cannot be meshed.
bool buildCharacterModel(const CharacterDescription& d, ModelSource& out, std::string& error);

// The builder's converter: "<name>.chr.txt" into the bytes of "<name>.mod".
bool buildCharacterFile(const std::string& source, std::vector<u8>& out, std::string& error);
