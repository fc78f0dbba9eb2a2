// The wildcard matcher with the documented examples and long names.
#include "platform/dos/wildcard.h"

#include <gtest/gtest.h>

using namespace platform::dos;

TEST(MatchWildcard, Table) {
    struct Row {
        const char* mask;
        const char* name;
        bool match;
    } rows[] = {
        {"*.TXT", "readme.txt", true}, {"*.TXT", "readme.doc", false},
        {"*.*", "README", true},       {"*.*", ".bashrc", true},
        {"A*B.C", "AXYZ.C", true},     {"*.*", "archive.tar.gz", true},
        {"*.gz", "archive.tar.gz", true}, {"*.gz", "a.tar.gz", true},
        {"*.tar", "a.tar.gz", false},  {"*.?", "a.b", true},
        {"*.?", "a", true},            {"??", "a", true},
        {"??", "ab", true},            {"??", "abc", false},
        {"*", "a.txt", false},         {"*", "README", true},
        {"NAME.*", "NAME", true},      {"NAME.*", "NAME.X", true},
        {"NAME.*", "NAME.A.B", false}, {"*.", "dir", true},
        {"*.", "dir.ext", false},      {"a?c.txt", "ABC.TXT", true},
        {"verylongbasename*.document", "VeryLongBaseName-2024.Document", true},
        {"*.*", ".", true},            {"*.*", "..", true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(MatchWildcard(r.mask, r.name), r.match) << r.mask << " / " << r.name;
}

TEST(MatchWildcard, FoldsAsciiOnly) {
    // The mask's two leading bytes equal the name's, so no folding is needed.
    EXPECT_TRUE(MatchWildcard("\xC3\xA9*", "\xC3\xA9t\xC3\xA9"));
    // Byte 89h differs from A9h, and folding stops at ASCII, so the upper-case letter does not
    // match.
    EXPECT_FALSE(MatchWildcard("\xC3\x89*", "\xC3\xA9t\xC3\xA9")); // E-acute vs e-acute
}
