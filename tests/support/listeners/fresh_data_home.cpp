// Linked into every test program: each test runs with XDG_DATA_HOME set to a
// fresh temporary folder of its own, removed after it. The game's save files
// (written when a game application is destroyed, a currency changes or the
// window closes) thus never reach the real user's data folder, and no test
// sees what another saved. A test that sets XDG_DATA_HOME itself overrides it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

class FreshDataHome : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        mOld = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        std::string pattern = (std::filesystem::temp_directory_path() / "zkdata-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        mFolder = pattern;
        setenv("XDG_DATA_HOME", mFolder.c_str(), 1);
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (mOld)
            setenv("XDG_DATA_HOME", mOld->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (!mFolder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(mFolder, ec);
            mFolder.clear();
        }
    }

private:
    std::optional<std::string> mOld;
    std::string mFolder;
};

const bool gRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshDataHome);
    return true;
}();

} // namespace
