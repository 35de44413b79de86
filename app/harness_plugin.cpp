/*
 * Loads a harness plug-in library and talks to it through a copied function table. attach parses
 * "<library>[;<configuration>]", resolves the path, opens the library and calls its entry with the
 * configuration and both version numbers. It then copies the table it gets back. Every failure
 * goes through fail, which reports the message and releases everything. While attached, each
 * forwarding method calls its table entry only when that entry is non-null; release clears all
 * state and closes the library, and the destructor calls it.
 */
#include "app/harness_plugin.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::string trimmed(const std::string& text)
{
    // Only spaces and tabs are trimmed, and all-blank text gives empty. Example: "  lib.so \t"
    // gives "lib.so".
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string againstStartFolder(const std::string& path)
{
    // Empty paths and paths starting with "/" pass through. If the current folder cannot be read,
    // the relative path is kept as given.
    if (path.empty() || path.front() == '/')
        return path;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? path : (here / path).string();
}

} // namespace

bool HarnessPlugin::fail(const char* message)
{
    std::fprintf(stderr, "ERROR: %s\n", message);
    mLastError = message;
    release();
    return false;
}

bool HarnessPlugin::attach(const char* text)
{
    if (mAttached) {
        // Not a release: the plug-in already attached stays.
        std::fprintf(stderr, "ERROR: %s\n", kCalledTwice);
        mLastError = kCalledTwice;
        return false;
    }
    mLastError.clear();
    // A null text is treated as empty, which then fails as an empty library path.
    const std::string whole = text ? text : "";
    const size_t split = whole.find(';');
    mPath = againstStartFolder(trimmed(whole.substr(0, split)));
    // Example: "lib.so;fast=1" gives the path lib.so and the configuration "fast=1". Without a ';'
    // the configuration is empty. Only the path part is trimmed.
    mConfiguration = split == std::string::npos ? std::string() : whole.substr(split + 1);

    // The entry and table are cleared before loading, so a failed attempt leaves nothing from an
    // earlier one.
    mEntry = nullptr;
    mTable = {};
    std::string reason;
    if (mPath.empty() || !mLibrary.open(mPath, &reason)) {
        std::fprintf(stderr, "Sash Failed loading: '%s'\n", mPath.c_str());
        if (!reason.empty())
            std::fprintf(stderr, "%s\n", reason.c_str());
        return fail(kCannotLoad);
    }
    mEntry = reinterpret_cast<QtHarnessEntry>(mLibrary.symbol(QT_HARNESS_ENTRY_NAME));
    if (!mEntry) {
        std::fprintf(stderr, "ERROR: %s\n", kNoEntry);
        return fail(kCannotLoad);
    }

    // The entry reports a refused version through error. A null table with no error counts as
    // misconfiguration.
    s32 error = 0;
    const QtHarnessTable* table =
        mEntry(mConfiguration.c_str(), &error, QtHarnessVersion QT_HARNESS_INTERFACE_VERSION,
               QtHarnessVersion QT_HARNESS_TABLE_VERSION);
    if (error != 0)
        return fail(kVersionMismatch);
    if (!table)
        return fail(kMisconfigured);
    // A table shorter than ours leaves the rest null; a longer one is cut to ours.
    const size_t size = table->size < sizeof mTable ? size_t(table->size) : sizeof mTable;
    std::memcpy(&mTable, table, size);
    // The copied part must reach past next_command and that pointer must be set, because
    // nextCommand calls it without a null check.
    if (size < offsetof(QtHarnessTable, next_command) + sizeof mTable.next_command || !mTable.next_command)
        return fail(kMisconfigured);
    // The exit-status export is optional; without it exitStatus returns 0.
    mExitStatus = reinterpret_cast<QtHarnessExitStatus>(mLibrary.symbol(QT_HARNESS_EXIT_STATUS_NAME));
    mAttached = true;
    return true;
}

s32 HarnessPlugin::exitStatus()
{
    if (!mAttached || !mExitStatus)
        return 0;
    // An exit status is one byte: a failure the shell would read as 0 (256) or cut must stay one.
    const s32 status = mExitStatus();
    // Example: 3 stays 3, while 256 or -1 becomes 1.
    return status >= 0 && status <= 255 ? status : 1;
}

void HarnessPlugin::release()
{
    // Flags and pointers are cleared before the library closes, so no guarded call can reach code
    // that has been unloaded.
    mAttached = false;
    mEntry = nullptr;
    mExitStatus = nullptr;
    mTable = {};
    mLibrary.close();
}

s32 HarnessPlugin::nextCommand(const char** argument)
{
    *argument = nullptr;
    // The argument was set to null first, so a caller sees null on every path that gives no
    // argument.
    if (!mAttached)
        return QT_HARNESS_QUIT;
    return mTable.next_command(argument);
}

const QtHarnessSetting* HarnessPlugin::nextSetting()
{
    return mAttached && mTable.next_setting ? mTable.next_setting() : nullptr;
}

void HarnessPlugin::describeSetting(const QtHarnessDescription& description)
{
    if (mAttached && mTable.describe_setting)
        mTable.describe_setting(&description);
}

void HarnessPlugin::reportSetting(const char* key, s32 type, const void* value)
{
    if (mAttached && mTable.report_setting)
        mTable.report_setting(key, type, value);
}

void HarnessPlugin::reportBenchmark(const char* name)
{
    if (mAttached && mTable.report_benchmark)
        mTable.report_benchmark(name);
}

void HarnessPlugin::reportResult(const char* name, s32 type, const void* value)
{
    if (mAttached && mTable.report_result)
        mTable.report_result(name, type, value);
}

void HarnessPlugin::measurementBegan(s32 value)
{
    if (mAttached && mTable.measurement_began)
        mTable.measurement_began(value);
}

void HarnessPlugin::frame(f64 nominalTime)
{
    if (mAttached && mTable.frame)
        mTable.frame(nominalTime);
}

void HarnessPlugin::measurementEnded()
{
    if (mAttached && mTable.measurement_ended)
        mTable.measurement_ended();
}
