// A message box is as wide as its longest line: the text's long lines are
// broken so that the box fits the screen, at a space or after a '/' of a
// path, whichever keeps more on the line, else at the limit, never inside
// a UTF-8 character.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageBoxTextTest, LongLinesAreBrokenWithinTheLimit)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::size_t columns;
        std::string wrapped;
    } cases[] = {
        {"a short text stays", "Short text.", 20, "Short text."},
        {"its own line breaks stay", "one\ntwo\n\nthree", 5, "one\ntwo\n\nthree"},
        {"at the last space, which goes", "alpha beta gamma delta", 11, "alpha beta\ngamma delta"},
        {"a space right at the limit", "alpha beta", 5, "alpha\nbeta"},
        {"after a path's last slash", "Working folder: /home/player/games/ombrastel/media/", 30,
         "Working folder: /home/player/\ngames/ombrastel/media/"},
        {"a slash beyond a space", "in /a/b/cdefgh", 8, "in /a/b/\ncdefgh"},
        {"no space nor slash: at the limit", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"counted in characters, not bytes", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 2,
         "\xc3\xa9\xc3\xa9\n\xc3\xa9\xc3\xa9\n\xc3\xa9"},
        {"every line of a longer text", "aa bb\ncc dd ee", 5, "aa bb\ncc dd\nee"},
        {"no limit", "abc def", 0, "abc def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZK::Platform::wrapMessageBoxText(c.text, c.columns), c.wrapped);
    }
}

TEST(MessageBoxTextTest, NoLineIsLongerThanTheLimit)
{
    std::string path = "Error: the content folder '";
    for (int i = 0; i < 40; ++i)
        path += "/folder" + std::to_string(i);
    path += "/media/' does not exist.";
    for (std::size_t columns : {10u, 37u, 80u, 115u}) {
        SCOPED_TRACE(columns);
        const std::string wrapped = ZK::Platform::wrapMessageBoxText(path, columns);
        std::size_t start = 0;
        while (start <= wrapped.size()) {
            std::size_t end = wrapped.find('\n', start);
            if (end == std::string::npos)
                end = wrapped.size();
            EXPECT_LE(end - start, columns);
            start = end + 1;
        }
        // Nothing is lost but the spaces a break replaced.
        std::string kept;
        for (char ch : wrapped)
            if (ch != '\n' && ch != ' ')
                kept += ch;
        std::string want;
        for (char ch : path)
            if (ch != ' ')
                want += ch;
        EXPECT_EQ(kept, want);
    }
}

} // namespace
