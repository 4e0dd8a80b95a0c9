#pragma once
#include "singleton.h"

#include <list>

namespace pugi {
class xml_document;
}

namespace ZK {

// Keeps parsed XML documents for the engine's lifetime; it owns them and
// deletes them when it goes.
class XmlCachedFilesManager : public Singleton<XmlCachedFilesManager>
{
public:
    XmlCachedFilesManager() = default;
    ~XmlCachedFilesManager() override;

    const std::list<pugi::xml_document*>& getDocuments() const { return mDocuments; }

private:
    std::list<pugi::xml_document*> mDocuments;
};

} // namespace ZK
