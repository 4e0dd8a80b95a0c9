/*
 * Hands out parsed XML readers, one holder at a time, and keeps them for later users of the same
 * name and package. Each entry's own mutex marks it as held from acquire to release, while the
 * list mutex guards only the search and changes of the list. Frame lists hang on the entry, so
 * they last until purge deletes it.
 */
#include "animationeditor/sprite_xml_cache.h"

#include "alloc_operators.h"
#include "log_system.h"
#include "mutex.h"
#include "string_utils.h"
#include "xml_data_reader.h"

#include <map>
#include <mutex>
#include <vector>

namespace AE {

namespace {

// Owns its reader and an engine mutex that is set up and destroyed by hand, hence no copies.
struct Entry
{
    Entry() { mMutex.initialize(0); }
    ~Entry()
    {
        delete mReader;
        mMutex.destroy();
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    std::string mName;
    std::string mPackage;
    ZK::XmlDataReader* mReader = nullptr;
    ZK::Mutex mMutex;
    bool mBusy = false;
    std::map<std::string, SpriteXmlCache::FrameList, std::less<>> mFrameLists;
};

std::mutex& listMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Lives as long as the program; entries left at the end are not deleted.
std::vector<Entry*>& entries()
{
    static auto* list = new std::vector<Entry*>;
    return *list;
}

} // namespace

std::string SpriteXmlCache::twinId(const std::string& name)
{
    // The last match counts and what follows it is dropped: "ui_sprites_big" gives "ui_sxml", as
    // "ui_sprites" does.
    const size_t at = name.rfind("_sprites");
    if (at == std::string::npos)
        return name + "_sxml";
    return name.substr(0, at) + "_sxml";
}

ZK::XmlDataReader* SpriteXmlCache::acquire(const std::string& name, const std::string& package)
{
    size_t before = 0;
    {
        std::lock_guard<std::mutex> lock(listMutex());
        for (Entry* entry : entries()) {
            if (entry->mName != name || entry->mPackage != package)
                continue;
            // The engine's mutex calls return true on failure.
            if (entry->mMutex.tryLock())
                continue;
            entry->mBusy = true;
            // Puts a reader that an earlier user moved back on the root.
            entry->mReader->openRoot();
            return entry->mReader;
        }
        before = entries().size();
    }
    auto* entry = ZK_NEW Entry;
    entry->mName = name;
    entry->mPackage = package;
    entry->mReader = ZK_NEW ZK::XmlDataReader;
    // A missing twin leaves the reader without a document: the callers then
    // read the Lua description.
    entry->mReader->load(twinId(name), package);
    // Locked before the entry enters the list, so no other thread can take it first.
    entry->mMutex.tryLock();
    entry->mBusy = true;
    ZK::logMessage(ZK::formatString(">>> XML Cache %s: %s (%i)", package.c_str(), name.c_str(), static_cast<int>(before)),
                   1);
    // The list was unlocked while the twin was parsed, so two threads missing the same name each
    // add an entry.
    std::lock_guard<std::mutex> lock(listMutex());
    entries().push_back(entry);
    return entry->mReader;
}

void SpriteXmlCache::release(ZK::XmlDataReader* reader)
{
    std::lock_guard<std::mutex> lock(listMutex());
    for (Entry* entry : entries()) {
        if (entry->mReader != reader || !entry->mBusy)
            continue;
        // The entry stays in the list with its parsed document, ready for the next acquire.
        entry->mBusy = false;
        entry->mMutex.unlock();
    }
}

SpriteXmlCache::FrameList* SpriteXmlCache::frameList(ZK::XmlDataReader* reader, const std::string& table)
{
    Entry* holder = nullptr;
    {
        std::lock_guard<std::mutex> lock(listMutex());
        for (Entry* entry : entries()) {
            if (entry->mReader == reader && entry->mBusy) {
                holder = entry;
                break;
            }
        }
    }
    // The holder's own lock keeps every other user off the entry's lists.
    if (holder == nullptr)
        return nullptr;
    // Creates an empty slot with read false on first use. Map elements do not move, so the pointer
    // survives later insertions.
    return &holder->mFrameLists[table];
}

void SpriteXmlCache::purge()
{
    std::lock_guard<std::mutex> lock(listMutex());
    std::vector<Entry*>& list = entries();
    for (auto it = list.begin(); it != list.end();) {
        Entry* entry = *it;
        // True means somebody holds the entry, so it is kept.
        if (entry->mMutex.tryLock()) {
            ++it;
            continue;
        }
        // Unlocked again because the destructor destroys the mutex.
        entry->mMutex.unlock();
        delete entry;
        it = list.erase(it);
    }
}

int SpriteXmlCache::getEntryCount()
{
    std::lock_guard<std::mutex> lock(listMutex());
    return static_cast<int>(entries().size());
}

} // namespace AE
