/*
 * Writes each stage's text, wrapped by glShaderText, into a fresh temporary folder as a .vert or
 * .frag file, then runs glslangValidator over all of them with -l so they are linked as one
 * program. On failure it returns the tool's output with the scratch paths replaced by "shader".
 * When reflection is asked for, it adds -q and collects the names listed under the uniform and
 * pipeline-input reflection headings. ScratchFolder owns the folder for one call and deletes it
 * when glslValidate returns, which is after the process has finished.
 */
#include "tools/glsl_validator.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/process.h"
#include "render/gl/gl_shader_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kValidator = "glslangValidator";

// A folder of its own for one run, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // serial keeps folder names apart within one process, and run, drawn once per process,
        // keeps them apart between processes, giving "qvt-glsl-<run>-0", then "-1", and so on.
        static std::atomic<u32> serial{0};
        static const u32 run = std::random_device{}();
        mPath = fs::temp_directory_path() / ("qvt-glsl-" + std::to_string(run) + "-" + std::to_string(serial++));
        // The error_code overload reports failure through mError instead of throwing; ok() reads
        // it.
        fs::create_directories(mPath, mError);
    }
    ~ScratchFolder()
    {
        // Removal errors are swallowed so that the destructor cannot throw.
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    bool ok() const { return !mError; }
    const fs::path& path() const { return mPath; }

private:
    fs::path mPath;
    std::error_code mError;
};

// The names of one reflection section ("Uniform reflection:" ... up to a blank line).
void readSection(const std::string& output, const std::string& title, std::set<std::string>& out)
{
    // Lines before the title are skipped, and the title itself is not added. The section ends at
    // the first empty line or at the end of the output, and out is left untouched if the title
    // never appears.
    std::istringstream in(output);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            inside = line == title;
            continue;
        }
        if (line.empty())
            break;
        std::string name = line.substr(0, line.find(':'));
        // Keeps the text before the first ':', then before the first '['. For example, "lights[0]:
        // ..." adds "lights".
        out.insert(name.substr(0, name.find('[')));
    }
}

} // namespace

bool glslValidate(const std::vector<GlslStageText>& stages, GlslReflection* reflection, std::string& error)
{
    if (!platform::programExists(kValidator)) {
        error = "glslangValidator is not installed (scripts/install-deps.sh installs glslang-tools)";
        return false;
    }
    ScratchFolder folder;
    if (!folder.ok()) {
        error = "cannot make a scratch folder in " + fs::temp_directory_path().string();
        return false;
    }
    std::vector<std::string> arguments{kValidator, "-l"};
    // -q makes the tool print the reflection sections that readSection parses.
    if (reflection)
        arguments.push_back("-q");
    for (size_t i = 0; i < stages.size(); ++i) {
        const bool vertex = stages[i].stage == RdShaderStage::Vertex;
        // The extension tells the tool the stage, and every stage other than Vertex is written as
        // a fragment shader. Files are numbered in the order of stages.
        const fs::path file = folder.path() / ("shader" + std::to_string(i) + (vertex ? ".vert" : ".frag"));
        // The temporary stream is flushed and closed at the end of this statement, before the
        // process runs.
        std::ofstream(file, std::ios::binary) << glShaderText(stages[i].stage, stages[i].text);
        arguments.push_back(file.string());
    }
    platform::ProcessResult run = platform::runProcess(arguments);
    if (!run.started || run.exitCode != 0) {
        error = run.started ? run.output : "glslangValidator could not be run: " + run.output;
        // The scratch names mean nothing to the reader.
        for (size_t i = 0; i < stages.size(); ++i) {
            // The path is built without an extension, so "<folder>/shader0.vert" in a message
            // becomes "shader.vert".
            const std::string file = (folder.path() / ("shader" + std::to_string(i))).string();
            for (size_t at; (at = error.find(file)) != std::string::npos;)
                error.replace(at, file.size(), "shader");
        }
        return false;
    }
    if (reflection) {
        readSection(run.output, "Uniform reflection:", reflection->uniforms);
        readSection(run.output, "Pipeline input reflection:", reflection->inputs);
    }
    return true;
}
