#pragma once
// The names the shader files of one build use, by hash: two different names with one hash
// would make the engine mistake one parameter or technique for the other, so the second is
// refused. The built-in parameters and the techniques engine code asks for are known from the
// start.
#include <map>
#include <mutex>
#include <string>

#include "foundation/types.h"

class ShaderNameRegistry {
public:
    ShaderNameRegistry();

    // False with a message when another name already has this name's hash.
    bool claim(const std::string& name, std::string& error);

private:
    std::mutex mLock;
    std::map<u32, std::string> mNames; // lower-cased
};
