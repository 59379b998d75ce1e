/*
 * Checks the decisions taken from the program's arguments and the display variables, as plain
 * function calls with no window. Most of the code is two tables: each row holds an input and its
 * expected result, and one test body compares them, so a new case is a new row. The first table
 * goes through parseCommandLine; the second goes through qtDisplayOptions, whose result is handed
 * to choosePlatform together with the values of the variables. Between the tables, two tests pin
 * the advice settingsRemedy gives for a settings place and a problem.
 */
#include "app/command_line.h"

#include "app/qt_platform.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vistrel {
namespace {

using Action = CommandLine::Action;
using Settings = CommandLine::Settings;

// One row of the parser's table. The rows fill it by position: the leading string goes to the
// NamedCase base, the rest to the fields in the order declared. Swapping directory and inText,
// which have the same type, would still compile and silently change what each row checks.
struct LineCase : test::NamedCase {
    QStringList arguments; // after the program's name
    Action action;
    // Compared in every row, errors and help included. TwoPlaces names /a and --user-config, yet
    // expects CurrentDirectory and no directory: a choice read before the error must not leak into
    // the result.
    Settings settings;
    // Empty unless settings is Named. The path is expected as typed: "rel" stays relative and
    // "/srv/x y" keeps its blank.
    const char* directory;
    const char* inText; // a part of the text printed, empty for none
};

class ParseCommandLine : public testing::TestWithParam<LineCase> {};

TEST_P(ParseCommandLine, GivesTheActionThePlaceOfTheSettingsAndWhatToPrint) {
    const LineCase& c = GetParam();
    // The parser takes the whole list, the program's name first, so the name is put before the
    // row's arguments; without it the first real argument would stand in the name's place.
    const CommandLine line = parseCommandLine(QStringList{QStringLiteral("vistrel")} + c.arguments);
    EXPECT_EQ(line.action, c.action) << line.text.toStdString();
    EXPECT_EQ(line.settings, c.settings);
    EXPECT_EQ(line.settingsDirectory.toStdString(), c.directory);
    // An empty inText is contained in any string, so for the rows that start the program this line
    // checks nothing; the test for an empty text below does that work.
    EXPECT_TRUE(line.text.contains(QString::fromUtf8(c.inText))) << line.text.toStdString();
    if (c.action == Action::Start) {
        EXPECT_TRUE(line.text.isEmpty());
    }
}

// The prefix is empty and test::CaseName supplies the last part of each test's name, so the
// leading strings must be unique and hold only letters, digits and underscores. Two groups of rows
// are easy to misread. Help wins over a valid start on the same line. In "--settings-dir=--bogus
// -bogus" the first "--bogus" is a value, so the message must name "-bogus"; a search of the line
// for the option's bare name would pick the wrong one.
INSTANTIATE_TEST_SUITE_P(
    , ParseCommandLine,
    testing::Values(
        LineCase{"Nothing", {}, Action::Start, Settings::CurrentDirectory, "", ""},
        LineCase{"Help",
                 {"--help"},
                 Action::ShowHelp,
                 Settings::CurrentDirectory,
                 "",
                 "--settings-dir <DIR>"},
        LineCase{
            "HelpShort", {"-h"}, Action::ShowHelp, Settings::CurrentDirectory, "", "--user-config"},
        LineCase{"HelpWinsOverAStart",
                 {"--user-config", "--help"},
                 Action::ShowHelp,
                 Settings::CurrentDirectory,
                 "",
                 "Usage: "},
        LineCase{"Version",
                 {"--version"},
                 Action::ShowVersion,
                 Settings::CurrentDirectory,
                 "",
                 "Vistrel " VISTREL_VERSION_TEXT "\n"},
        LineCase{"SettingsDir",
                 {"--settings-dir", "/srv/x y"},
                 Action::Start,
                 Settings::Named,
                 "/srv/x y",
                 ""},
        LineCase{"SettingsDirWithEquals",
                 {"--settings-dir=rel"},
                 Action::Start,
                 Settings::Named,
                 "rel",
                 ""},
        LineCase{"UserConfig", {"--user-config"}, Action::Start, Settings::UserConfig, "", ""},
        // QApplication reads these from the same arguments.
        LineCase{"QtOptions",
                 {"-platform", "offscreen", "-style", "fusion", "-reverse"},
                 Action::Start,
                 Settings::CurrentDirectory,
                 "",
                 ""},
        // The unknown option is named as typed, so the user finds it on the line.
        LineCase{"UnknownOption",
                 {"--bogus"},
                 Action::UsageError,
                 Settings::CurrentDirectory,
                 "",
                 "vistrel: Unknown option '--bogus'.\n"},
        LineCase{"UnknownOptionOneDash",
                 {"--user-config", "-bogus"},
                 Action::UsageError,
                 Settings::CurrentDirectory,
                 "",
                 "vistrel: Unknown option '-bogus'.\n"},
        LineCase{"UnknownOptionWithValue",
                 {"--bogus=1"},
                 Action::UsageError,
                 Settings::CurrentDirectory,
                 "",
                 "vistrel: Unknown option '--bogus'.\n"},
        LineCase{"UnknownOptionAfterAValueThatLooksLikeIt",
                 {"--settings-dir=--bogus", "-bogus"},
                 Action::UsageError,
                 Settings::CurrentDirectory,
                 "",
                 "vistrel: Unknown option '-bogus'.\n"},
        LineCase{"UsageComesWithTheError",
                 {"--bogus"},
                 Action::UsageError,
                 Settings::CurrentDirectory,
                 "",
                 "--settings-dir <DIR>"},
        LineCase{"SettingsDirWithoutValue",
                 {"--settings-dir"},
                 Action::UsageError,
                 Settings::CurrentDirectory,
                 "",
                 "settings-dir"},
        LineCase{"EmptySettingsDir",
                 {"--settings-dir="},
                 Action::UsageError,
                 Settings::CurrentDirectory,
                 "",
                 "needs a directory"},
        LineCase{"TwoPlaces",
                 {"--settings-dir", "/a", "--user-config"},
                 Action::UsageError,
                 Settings::CurrentDirectory,
                 "",
                 "name one place"},
        LineCase{"TwoDirectories",
                 {"--settings-dir", "/a", "--settings-dir", "/b"},
                 Action::UsageError,
                 Settings::CurrentDirectory,
                 "",
                 "name one place"},
        LineCase{"StrayArgument",
                 {"monitor.dat"},
                 Action::UsageError,
                 Settings::CurrentDirectory,
                 "",
                 "unexpected argument 'monitor.dat'"}),
    test::CaseName{});

TEST(SettingsRemedy, SaysWhatToDoInTheTermsOfHowThePlaceWasChosen) {
    const auto access = SettingsProblem::Access;
    // Only this sentence is compared whole; the other two places are held to the phrase that
    // matters, so their wording can change around it.
    EXPECT_EQ(settingsRemedy(Settings::CurrentDirectory, access).toStdString(),
              "Start Vistrel from a directory you can write to, or name one with "
              "--settings-dir DIR.");
    EXPECT_TRUE(
        settingsRemedy(Settings::Named, access).contains(QStringLiteral("--settings-dir DIR")));
    EXPECT_TRUE(settingsRemedy(Settings::UserConfig, access).contains(QStringLiteral("writable")));
}

// Runs each problem against all three places, because the remedy for these problems must not
// depend on how the place was chosen.
TEST(SettingsRemedy, NamesTheRemedyOfWhatStandsInTheWay) {
    for (const Settings settings :
         {Settings::CurrentDirectory, Settings::Named, Settings::UserConfig}) {
        // A pipe or another user's link at the file's place: the directory is not at fault.
        const QString notAFile = settingsRemedy(settings, SettingsProblem::NotAFile);
        EXPECT_TRUE(notAFile.contains(QStringLiteral("out of the way")));
        // "write to" belongs to the advice for an access problem in the current directory ("a
        // directory you can write to"). Finding it here would send the user to change a directory
        // that is not the cause.
        EXPECT_FALSE(notAFile.contains(QStringLiteral("write to")));
        EXPECT_TRUE(settingsRemedy(settings, SettingsProblem::NoSpace)
                        .contains(QStringLiteral("Free some space")));
        // Other gives an empty string, not general advice, whichever place was chosen.
        EXPECT_TRUE(settingsRemedy(settings, SettingsProblem::Other).isEmpty());
    }
}

// One row of the platform table, filled by position like LineCase. A null pointer stands for a
// variable that is not set; the EmptyVariablesAreUnset row holds an empty string to the same
// outcome.
struct PlatformCase : test::NamedCase {
    std::vector<const char*> arguments; // after the program's name
    const char* qtPlatform;
    const char* display;
    const char* wayland;
    // Whether Qt's Wayland plugin is there. It decides only when Wayland is the sole display: with
    // wayland-0 alone, true gives "wayland" and false gives the error.
    bool plugin;
    const char* platform;      // what QT_QPA_PLATFORM becomes, empty: left alone
    const char* error;         // the start of the line printed, empty: none
    // The default lets rows that expect no change stop at error. A row with ":0" already in
    // DISPLAY expects nothing here; one with "-display :5" expects ":5".
    const char* xDisplay = ""; // what DISPLAY becomes, empty: left alone
};

class ChoosePlatform : public testing::TestWithParam<PlatformCase> {};

TEST_P(ChoosePlatform, LooksAtWhatQtWillUseAndNeverLeavesQtToAbort) {
    const PlatformCase& c = GetParam();
    // Holds the strings as main would get them, but with no null pointer after the last, so
    // qtDisplayOptions has to go by the count it is given.
    std::vector<const char*> argv{"vistrel"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // The order matters: the options are read from the arguments first, then weighed against the
    // variables. With "-platform xcb" and QT_QPA_PLATFORM at "offscreen", the option wins, xcb
    // needs an X display, and as none is set the result is the error.
    const PlatformChoice choice =
        choosePlatform(qtDisplayOptions(static_cast<int>(argv.size()), argv.data()), c.qtPlatform,
                       c.display, c.wayland, c.plugin);
    EXPECT_EQ(choice.platform, c.platform);
    EXPECT_EQ(choice.display, c.xDisplay);
    // Compares only the beginning, so a row need not repeat the whole message; substr stops at the
    // end if the message is shorter, and the comparison then fails as it should.
    EXPECT_EQ(choice.error.substr(0, std::string(c.error).size()), c.error) << choice.error;
    // Needed beside the comparison above, since an empty expected error is the beginning of any
    // message and would let an unexpected one pass.
    EXPECT_EQ(choice.error.empty(), std::string(c.error).empty()) << choice.error;
    EXPECT_EQ(choice.error.find('\n'), std::string::npos) << "one line";
}

// The beginning shared by the rows that end without a usable display; what follows it in the
// message is left open.
constexpr const char* kNoDisplay = "vistrel: no display to open the window on";

// With no choice by the user, an X display comes first even beside Wayland, and Wayland needs both
// its variable and its plugin. An empty platform with an empty error means the user's own choice
// is left as it is. A display inside the platform's value counts too: "xcb:display=:5" is kept
// whole and also yields ":5". An option at the end with its value absent, as in a bare "-display",
// is treated as not given.
INSTANTIATE_TEST_SUITE_P(
    , ChoosePlatform,
    testing::Values(
        PlatformCase{"XServer", {}, nullptr, ":0", nullptr, false, "xcb", ""},
        PlatformCase{"XWaylandBesideWayland", {}, nullptr, ":0", "wayland-0", true, "xcb", ""},
        PlatformCase{"WaylandAlone", {}, nullptr, nullptr, "wayland-0", true, "wayland", ""},
        PlatformCase{"WaylandWithoutItsPlugin", {}, "", "", "wayland-0", false, "", kNoDisplay},
        PlatformCase{"NoDisplay", {}, nullptr, nullptr, nullptr, true, "", kNoDisplay},
        PlatformCase{"EmptyVariablesAreUnset", {}, "", "", "", true, "", kNoDisplay},
        PlatformCase{"UsersChoiceStands", {}, "wayland", ":0", "wayland-0", true, "", ""},
        PlatformCase{"OffscreenNeedsNoDisplay", {}, "offscreen", nullptr, nullptr, false, "", ""},
        PlatformCase{
            "XcbChosenWithoutDisplay", {}, "xcb", nullptr, "wayland-0", true, "", kNoDisplay},
        // Qt's own options, without DISPLAY: what Qt will use is what counts.
        PlatformCase{
            "DisplayOption", {"-display", ":5"}, nullptr, nullptr, nullptr, false, "xcb", "", ":5"},
        PlatformCase{"DisplayOptionTwoDashes",
                     {"--display", ":5"},
                     nullptr,
                     nullptr,
                     nullptr,
                     false,
                     "xcb",
                     "",
                     ":5"},
        PlatformCase{"DisplayOptionWithEquals",
                     {"--display=:5"},
                     nullptr,
                     nullptr,
                     nullptr,
                     false,
                     "xcb",
                     "",
                     ":5"},
        PlatformCase{"XcbWithItsDisplay",
                     {"-platform", "xcb:display=:5"},
                     nullptr,
                     nullptr,
                     nullptr,
                     false,
                     "xcb:display=:5",
                     "",
                     ":5"},
        PlatformCase{"OffscreenOption",
                     {"-platform", "offscreen"},
                     nullptr,
                     nullptr,
                     nullptr,
                     false,
                     "offscreen",
                     ""},
        PlatformCase{"OffscreenOptionWithEquals",
                     {"--platform=offscreen"},
                     "xcb",
                     nullptr,
                     nullptr,
                     false,
                     "offscreen",
                     ""},
        PlatformCase{"OptionWinsOverTheVariable",
                     {"-platform", "xcb"},
                     "offscreen",
                     nullptr,
                     nullptr,
                     false,
                     "",
                     kNoDisplay},
        PlatformCase{"DisplayOptionWinsOverTheVariable",
                     {"-display", ":7"},
                     nullptr,
                     ":0",
                     nullptr,
                     false,
                     "xcb",
                     "",
                     ":7"},
        PlatformCase{"OptionWithoutValueIsNoChoice",
                     {"-display"},
                     nullptr,
                     nullptr,
                     nullptr,
                     false,
                     "",
                     kNoDisplay}),
    test::CaseName{});

} // namespace
} // namespace vistrel
