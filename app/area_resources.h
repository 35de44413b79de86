#pragma once
// How the flow's areas take their resources. Background requests are polled until finished;
// a resource whose file is missing is answered at once as finished without a resource, so an
// area never waits for, or stops on, what is not there: it goes on without it.
#include "resource/resource_system.h"

// A background request (loaded on the loader thread); null when neither the resource nor its
// file exists.
cResource* areaRequest(const RkClassInfo* type, const char* path);
template <class T> T* areaRequest(const char* path) { return static_cast<T*>(areaRequest(&T::sClassInfo, path)); }

// Finished when loaded, failed, or never requested.
inline bool areaRequestFinished(const cResource* resource) { return !resource || resource->isFinished(); }

// A loaded resource (from an archive already read, or its own file), or null.
template <class T> T* areaTake(const char* path)
{
    sResource* resources = sResource::sInstance;
    return resources ? resources->getIfPresent<T>(path) : nullptr;
}

// Lets go of the reference and forgets it.
template <class T> void areaRelease(T*& resource)
{
    if (resource && sResource::sInstance)
        sResource::sInstance->release(resource);
    resource = nullptr;
}
