// quivertide-content <content folder> <output data root>
#include <cstdio>

#include "tools/content_builder.h"

int main(int argc, char** argv)
{
    // Exit code 2 means the argument count is wrong and 1 means the build failed with its reason.
    // 0 means success, after the converted and copied counts are printed.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <content folder> <output data root>\n", argv[0]);
        return 2;
    }
    ContentBuildReport report = buildContent(argv[1], argv[2]);
    if (!report.error.empty()) {
        std::fprintf(stderr, "content build failed: %s\n", report.error.c_str());
        return 1;
    }
    std::printf("content: %zu converted, %zu copied into %s\n", report.converted, report.copied, argv[2]);
    return 0;
}
