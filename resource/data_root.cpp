/*
 * Picks the data folder: the current directory if it holds a nativePC or resource folder, else
 * `<executable>/data` if that does, else the current directory anyway.
 */
#include "resource/data_root.h"

#include "platform/file_system.h"

namespace {
bool holdsDataTree(const std::string& folder)
{
    return !folder.empty() &&
           (platform::isDirectory(folder + "/nativePC") || platform::isDirectory(folder + "/resource"));
}
} // namespace

std::string rkChooseDataRoot(const std::string& currentDirectory, const std::string& executableDirectory)
{
    if (holdsDataTree(currentDirectory))
        return currentDirectory;
    // An empty executable directory would turn this into "/data" at the file system root, so that
    // case is skipped.
    std::string beside = executableDirectory + "/data";
    if (!executableDirectory.empty() && holdsDataTree(beside))
        return beside;
    return currentDirectory;
}

std::string rkFindDataRoot()
{
    return rkChooseDataRoot(platform::currentDirectory(), platform::executableDirectory());
}
