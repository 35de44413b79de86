#pragma once
// The per-user folder of the settings file and the single-instance lock:
// $XDG_CONFIG_HOME (default ~/.config) + "/corvane/Quivertide Benchmark".
#include <string>

// Makes the folder when missing. False, with `error` saying why, when it cannot be had; the
// program then stops rather than keep its settings anywhere else.
bool rkMakeSettingsFolder(std::string& folder, std::string& error);

// "config.ini" in `folder`; empty when the path would not fit an engine path.
std::string rkSettingsFilePath(const std::string& folder);
