/*
 * Counts each save call in memory and writes no file.
 */
#include "facebook_data_saver.h"

void FacebookDataSaver::save()
{
    ++mSaveCount;
}
