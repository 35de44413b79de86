/*
 * Runs one job per recorder index, inline on the caller or queued on the main system's job
 * threads.
 */
#include "render/render_jobs.h"

#include "foundation/main_system.h"

void renderForEachRecorder(u32 count, void (*job)(void* arg, intptr_t index), void* arg, bool parallel, bool dynamic)
{
    sMain* main = sMain::sInstance;
    // No main system, parallel off, or fewer than two jobs: indices run in order here.
    if (!main || !parallel || count < 2) {
        for (u32 i = 0; i < count; ++i)
            job(arg, intptr_t(i));
        return;
    }
    for (u32 i = 0; i < count; ++i)
        main->addJob(job, arg, intptr_t(i));
    bool staticScheduling = main->mStaticJobScheduling;
    // The scheduling flag is restored after dispatch.
    main->mStaticJobScheduling = !dynamic;
    main->dispatchJobs(2);
    main->mStaticJobScheduling = staticScheduling;
}
