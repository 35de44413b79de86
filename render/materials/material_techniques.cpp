/*
 * Keeps the one process-wide technique table pointer, which stays null until something installs
 * it. install publishes with release ordering and current reads with acquire ordering, so a reader
 * that sees the pointer also sees the table's construction. Installing null removes the table. The
 * pointer does not own the table, so the installer must keep it alive while it is installed.
 */
#include "render/materials/material_techniques.h"

#include <atomic>

namespace {
std::atomic<MaterialTechniques*> gTechniques{nullptr};
}

MaterialTechniques* MaterialTechniques::current() { return gTechniques.load(std::memory_order_acquire); }

void MaterialTechniques::install(MaterialTechniques* techniques)
{
    gTechniques.store(techniques, std::memory_order_release);
}
