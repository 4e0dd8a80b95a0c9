#pragma once
#include "rect.h"

#include <string>
#include <vector>

namespace ZK {
class XmlDataReader;
}

namespace AE {

// Parsed XML twins of sprite description resources ("ui_sprites" has the twin
// "ui_sxml"), kept so that the many sprite nodes naming one description parse
// it once. Each entry serves one user at a time: an acquisition that finds
// every matching entry held makes another entry with its own parsed copy. A
// lock guards the list itself; it is never held while a twin is read.
class SpriteXmlCache
{
public:
    // A reader on the twin's "root", held until release; never null. A twin
    // that does not exist gives a reader on which every openNode fails, and
    // the entry keeps it without asking the file system again.
    static ZK::XmlDataReader* acquire(const std::string& name, const std::string& package);
    // Gives back every entry holding `reader`.
    static void release(ZK::XmlDataReader* reader);
    // A table's frame rectangles as read from a held reader's twin, kept with
    // its entry so that the nodes naming one table read its frames once.
    struct FrameList
    {
        bool read = false;  // filled in by the first reader
        bool found = false; // the table had an Animation with Frames
        std::vector<ZK::Rect> rects;
    };
    // The slot for `table` in the entry holding `reader`; null for a reader
    // the cache does not hold. Only its holder touches it.
    static FrameList* frameList(ZK::XmlDataReader* reader, const std::string& table);
    // Deletes every entry that is not held.
    static void purge();

    // "name" up to its last "_sprites", then "_sxml"; "_sxml" appended when
    // the name has no "_sprites".
    static std::string twinId(const std::string& name);
    static int getEntryCount();
};

} // namespace AE
