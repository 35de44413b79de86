#pragma once
// Whole object graphs as XML text, driven by the objects' property lists: the main system's
// scene and configuration files and every text-described resource use this form.
#include <string>

#include "foundation/object.h"

class RkStream;

// Mode 0: scene and resource texts; 1: configuration entries; 2: the third set.
enum class RkObjectFileMode : int { Scene = 0, Config = 1, Third = 2 };

// Writes `root` and every object it reaches under an element "class" named `banner`. False,
// with nothing written, when the stream cannot be written; false too when writing failed.
bool rkWriteObjectFile(RkStream& out, const char* banner, RkObject* root, RkObjectFileMode mode,
                       std::string* error = nullptr);

// Reads a text written by rkWriteObjectFile. With a root, fills it (the text must name its
// class or an ancestor); without, creates the object the text names. Returns that object, or
// null with `error` saying why. On failure the pointers the read had set are put back and the
// objects it made are deleted. An array of embedded objects that holds an object read already
// (listed a second time, or its owner read again through a reference) is never resized: the count
// it holds refills it in place, another count fails the read.
RkObject* rkReadObjectFile(RkStream& in, RkObject* root, RkObjectFileMode mode, std::string* error = nullptr);

// The limits of one file.
constexpr u32 kRkObjectFileMaxObjects = 65536;
constexpr u32 kRkObjectFileMaxDepth = 64;
