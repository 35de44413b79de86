#pragma once
// Where the program's data lives: the folder it was started in when that holds the data tree,
// otherwise the tree installed beside the executable, so it can be started from anywhere.
#include <string>

std::string rkFindDataRoot();
// The same decision for given folders, for tests.
std::string rkChooseDataRoot(const std::string& currentDirectory, const std::string& executableDirectory);
