/*
 * Checks how the command line becomes the list of arguments passed on: the program path is
 * dropped, and the rest keep their order.
 */
#include "host/app_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AppArgumentsTest, argumentsAfterTheProgramPath_areKeptInOrderAsUtf8)
{
    // An argument that is not valid UTF-8 becomes an empty string as a whole, even after a valid
    // start such as "euro ". It is not left out, so later arguments keep their positions.
    const struct {
        const char* name;
        std::vector<const char*> command;
        std::vector<std::string> expected;
    } cases[] = {
        {"none", {"quelbrook"}, {}},
        {"plain and with a blank", {"quelbrook", "plain", "with a blank"}, {"plain", "with a blank"}},
        {"not UTF-8 in the middle", {"quelbrook", "one", "\xff\xfe", "three"}, {"one", "", "three"}},
        {"UTF-8 beyond ASCII", {"quelbrook", "Sicherung \xc3\xa4 \xf0\x9f\x94\x91"}, {"Sicherung \xc3\xa4 \xf0\x9f\x94\x91"}},
        {"overlong slash", {"quelbrook", "\xc0\xaf"}, {""}},
        {"encoded surrogate", {"quelbrook", "\xed\xa0\x80"}, {""}},
        {"cut-off sequence", {"quelbrook", "euro \xe2\x82"}, {""}},
        {"empty argument", {"quelbrook", ""}, {""}},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const char* argument : c.command)
            argv.push_back(const_cast<char*>(argument));
        // argv ends in a null pointer that the count passed below does not include.
        argv.push_back(nullptr);
        EXPECT_EQ(host::appArgumentsFrom(int(c.command.size()), argv.data()), c.expected) << c.name;
    }
}

} // namespace
