#pragma once
// The program's version, as --version, the harness and the result files give it.
inline constexpr const char* kProgramVersion = "0.9.0";
