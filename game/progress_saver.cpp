#include "progress_saver.h"

#include "game_properties.h"

bool ProgressSaver::save()
{
    mergeRemoteProgress();
    return GameProperties::hasInstance() && GameProperties::getInstance()->save();
}

void ProgressSaver::mergeRemoteProgress()
{
}
