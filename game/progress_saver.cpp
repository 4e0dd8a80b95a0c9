#include "progress_saver.h"

#include "game_properties.h"

bool ProgressSaver::save()
{
    ++mSaveCount;
    mergeRemoteProgress();
    return false;
}

void ProgressSaver::mergeRemoteProgress()
{
}
