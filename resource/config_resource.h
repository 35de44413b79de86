#pragma once
// A table of default texts by section, key and variant ("CFG" files in the native folder).
#include <string>
#include <vector>

#include "resource/resource.h"

class rConfig : public cResource {
    RK_CLASS(rConfig)

public:
    rConfig() { mAttr = ATTR_NATIVE; }
    const char* getExtension() const override { return "cfg"; }
    bool load(RkStream& stream) override;
    void unload() override;

    // The text for a key: the first column, replaced by the text of every later column whose
    // label occurs in `variant` (the last match wins). Null when there is none.
    const char* find(const char* section, const char* key, const char* variant = nullptr) const;
    size_t sectionCount() const { return mSections.size(); }
    // Why the last load failed, for messages and tests.
    const std::string& lastError() const { return mError; }

private:
    struct Section {
        const char* name;
        std::vector<const char*> labels;
        std::vector<std::vector<const char*>> rows; // key, then one text per column
    };
    bool parse(const std::vector<u8>& bytes);
    bool fail(std::string why);

    std::vector<u8> mBytes;
    std::vector<Section> mSections;
    std::string mError;
};
