/*
 * Gives each test its own temporary folder, named from a per-run random number and a per-process
 * counter. The folder is created fresh on construction and removed with its contents on
 * destruction. Helpers write and read whole files as binary bytes inside it.
 */
#pragma once
// For tests: a fresh folder under the system's temporary directory, removed with everything in
// it when the object goes.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TestTempFolder {
public:
    TestTempFolder()
    {
        static std::atomic<int> serial{0};
        // Drawn once per process, so folders from separate runs differ, while the serial keeps
        // folders within one run apart.
        static const unsigned run = std::random_device{}();
        mPath = std::filesystem::temp_directory_path() /
                ("qvt-test-" + std::to_string(run) + "-" + std::to_string(serial++));
        // Clears any leftover folder of the same name before creating it.
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TestTempFolder()
    {
        std::error_code ignored;
        // The error_code overload reports failure instead of throwing, since an exception leaving
        // a destructor would end the program.
        std::filesystem::remove_all(mPath, ignored);
    }
    TestTempFolder(const TestTempFolder&) = delete;
    TestTempFolder& operator=(const TestTempFolder&) = delete;

    // The native path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return (mPath / name).string(); }
    std::string path() const { return mPath.string(); }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories((mPath / name).parent_path());
        std::ofstream(mPath / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(mPath / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path mPath;
};
