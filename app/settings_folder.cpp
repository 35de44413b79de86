#include "app/settings_folder.h"

#include "foundation/path.h"
#include "platform/user_folder.h"

bool rkMakeSettingsFolder(std::string& folder, std::string& error)
{
    std::string home = platform::userConfigHome(error);
    if (home.empty())
        return false;
    folder = home + "/corvane/Quivertide Benchmark";
    // The file layer reads a backslash as a separator: such a folder would not be the one used.
    if (folder.find('\\') != std::string::npos) {
        error = "the folder name " + folder + " holds a backslash";
        return false;
    }
    if (rkSettingsFilePath(folder).empty()) {
        error = "the folder name " + folder + " is too long";
        return false;
    }
    return platform::makeFolderTree(folder, error);
}

std::string rkSettingsFilePath(const std::string& folder)
{
    std::string path = folder + "/config.ini";
    return path.size() < kRkMaxPath ? path : std::string();
}
