/*
 * Deletes the held documents; pugixml.hpp is needed because delete requires the complete type.
 */
#include "xml_cached_files.h"

#include <pugixml.hpp>

namespace ZK {

XmlCachedFilesManager::~XmlCachedFilesManager()
{
    for (pugi::xml_document* document : mDocuments)
        delete document;
    mDocuments.clear();
}

} // namespace ZK
