#pragma once
// Where a user's settings live: the XDG configuration home.
#include <string>

namespace platform {

// $XDG_CONFIG_HOME when it holds an absolute path, else $HOME/.config (the password database's
// home when HOME is not absolute). Empty, with `error` saying why, when neither gives one.
std::string userConfigHome(std::string& error);

// Makes every missing folder on `path` (an absolute native path), each readable by the user
// only. False, with `error` naming the folder and the reason, when `path` is not a folder
// afterwards.
bool makeFolderTree(const std::string& path, std::string& error);

} // namespace platform
