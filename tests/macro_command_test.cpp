// The "macro NAME" command formed for the command-line word MACRO and the
// file dialog: names are taken whole or refused, never cut into another
// file's name, and a formed command runs exactly the named file.
#include "macros/macro_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/interpreter.h"
#include "macros/rexx_host.h"
#include "model/display_settings.h"
#include "platform/headless_window.h"
#include "platform/window_system.h"

namespace {

TEST(FormMacroCommand, TakesNamesWholeOrRefusesThem) {
    const std::string n190(190, 'n'), n191(191, 'n'), n194(194, 'n'), n195(195, 'n');
    struct Case {
        std::string name;
        MacroNameSource source;
        int32_t result;
        std::string command;
    } cases[] = {
        {"tour", MacroNameSource::CommandLineWord, kMacroNameOk, "macro tour.trv"},
        {"my.macro", MacroNameSource::CommandLineWord, kMacroNameOk, "macro my.macro"},
        {"/home/u/tour.trv", MacroNameSource::FileDialog, kMacroNameOk, "macro /home/u/tour.trv"},
        // The file dialog's full name gets no extension.
        {"/home/u/tour", MacroNameSource::FileDialog, kMacroNameOk, "macro /home/u/tour"},
        // The longest names fill the 200-character command buffer.
        {n190, MacroNameSource::CommandLineWord, kMacroNameOk, "macro " + n190 + ".trv"},
        {n194, MacroNameSource::FileDialog, kMacroNameOk, "macro " + n194},
        {n191, MacroNameSource::CommandLineWord, kMacroNameTooLong, ""},
        {n195, MacroNameSource::FileDialog, kMacroNameTooLong, ""},
        // MACRO would take "/a" as the file and "b.trv" as its arguments.
        {"/a b.trv", MacroNameSource::FileDialog, kMacroNameHasBlank, ""},
        {"", MacroNameSource::CommandLineWord, kMacroNameEmpty, ""},
    };
    for (const Case &c : cases) {
        std::string command = "stale", message = "stale";
        EXPECT_EQ(FormMacroCommand(c.name, c.source, command, message), c.result) << c.name;
        EXPECT_EQ(command, c.command) << c.name;
        EXPECT_LE(command.size(), kMaxCommandLength) << c.name;
        EXPECT_EQ(message.empty(), c.result == kMacroNameOk) << c.name;
    }
    std::string command, message;
    FormMacroCommand(n195, MacroNameSource::FileDialog, command, message);
    EXPECT_EQ(message, "Sorry, the macro file name is longer than 194 characters: '" + n195 + "'");
}

// The longest name the file dialog may give, as a real file: the formed
// command runs that file.
TEST(FormMacroCommand, LongestDialogNameRunsThatFile) {
    WsSetImplementation(HeadlessWindowSystem());
    InstallMacroHost();
    displaySettings.ERRORBOX = 0;
    const std::string dir = testing::TempDir() + "terrova-mc-" + std::to_string(getpid()) + "/";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << std::strerror(errno);
    const std::string file = dir + std::string(kMaxMacroDialogName - dir.size() - 4, 'm') + ".trv";
    ASSERT_EQ(file.size(), kMaxMacroDialogName);
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("return 42\n", f);
    std::fclose(f);
    std::string command, message;
    ASSERT_EQ(FormMacroCommand(file, MacroNameSource::FileDialog, command, message), kMacroNameOk)
        << message;
    EXPECT_EQ(RunCommand(command), 42);
    std::remove(file.c_str());
    rmdir(dir.c_str());
    displaySettings.ERRORBOX = 1;
    WsSetImplementation(nullptr);
}

} // namespace
