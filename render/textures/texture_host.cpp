/*
 * Holds the installed host in one atomic pointer; install stores with release ordering and current
 * loads with acquire.
 */
#include "render/textures/texture_host.h"

#include <atomic>

namespace {
std::atomic<TextureHost*> gHost{nullptr};
}

TextureHost* TextureHost::current() { return gHost.load(std::memory_order_acquire); }

void TextureHost::install(TextureHost* host) { gHost.store(host, std::memory_order_release); }
