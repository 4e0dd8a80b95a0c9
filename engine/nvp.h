#pragma once
#include <string>
#include <utility>

namespace ZK {

// One member handed to an archive: the member's name and its address.
// Serialising classes build one per member, e.g. ar & ZK::nvp("mPosition", &mPosition).
template <class T>
class nvp : public std::pair<std::string, T*>
{
public:
    nvp(const std::string& name, T* value)
        : std::pair<std::string, T*>(name, value)
    {
    }
    virtual ~nvp() = default;

    const std::string& name() const { return this->first; }
    T* value() const { return this->second; }
};

} // namespace ZK
