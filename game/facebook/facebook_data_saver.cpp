/*
 * Serializes the friend time records into one memory buffer and hands it to writeSaveFile in a
 * single call.
 */
#include "facebook/facebook_data_saver.h"

#include "animationeditor/vector_stream.h"
#include "save_file.h"

int FacebookDataSaver::getSaveSize() const
{
    // Three entries give 4 + 16 * 3 = 52 bytes.
    return 4 + 16 * static_cast<int>(mEntries.size());
}

void FacebookDataSaver::save()
{
    ++mSaveCount;
    std::vector<char> payload;
    payload.reserve(static_cast<size_t>(getSaveSize()));
    AE::VectorStream stream(payload);
    stream << static_cast<int32_t>(mEntries.size());
    for (const FriendRecord& entry : mEntries)
        stream << entry.id << entry.time;
    writeSaveFile("facebook_data.dat", payload.data(), static_cast<int>(payload.size()));
}
