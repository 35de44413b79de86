// Entry point of the benchmark program.
#include "app/skeleton_main.h"
#include "foundation/fatal.h"
#include "platform/signals.h"

int main()
{
    platform::installTerminationHandlers();

    auto* main = rkCast<sSkeletonMain>(sSkeletonMain::sClassInfo.newInstance());
    if (!main || !main->isComplete())
        rkFatal("The engine could not reserve its memory.");

    while (!main->isExiting()) {
        if (platform::terminationRequested())
            main->requestExit();
        else
            main->move();
    }
    delete main;
    return 0;
}
