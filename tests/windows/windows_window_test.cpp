// SPDX-License-Identifier: Zlib
// What only the Windows build has, under Wine (wine_desktop.h): every render driver the Windows SDL
// lists, its arguments, its failure lines and the console they reach, its PE header and SDL2main's
// entry, the installed folder in a fresh prefix, and its close time against the bare-SDL baseline.
// These are native programs; what they ask of the Windows SDL itself they ask of the bare-SDL
// probe's Windows build (tests/support/sdl_probe.c), run under the same Wine.

// GoogleTest and Wine's desktop (with Xlib) first, whose macros would break the headers after.
#include "tests/windows/windows_desktops.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "tests/support/child.h"
#include "tests/support/real_program.h"
#include "tests/support/sdl_in_use.h"
#include "tests/support/text.h"

namespace {

constexpr double kWineStartSeconds = 3;  // seconds until a program under Wine polls in its loop

// The render drivers the Windows SDL lists, each asked for by name (with none named the program
// runs in Windows/EachDesktop.SdlTakesItsDriverThereAndTheWindowShowsTheFrame/Wine). The list is
// the probe's, taken when the tests were configured (tests/windows/CMakeLists.txt).
std::vector<Driver> WindowsRenderDrivers() {
    std::vector<Driver> drivers;
    std::istringstream names(WINDOWS_RENDER_DRIVERS);
    for (std::string name; std::getline(names, name, ',');) {
        drivers.push_back({name, {"SDL_RENDER_DRIVER=" + name}, false});
    }
    return drivers;
}

class EveryWindowsRenderDriver : public WineWindow, public testing::WithParamInterface<Driver> {};

TEST_P(EveryWindowsRenderDriver, ShowsTheLinePixelExactAndClosesWithStatusZero) {
    const auto program = Launch(GetParam().env);
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown);
    Report(GetParam().name + " launch-to-frame", SecondsSince(started));
    EndAndExpectCleanExit(*program, seen.window, End::kUserClose, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Drivers, EveryWindowsRenderDriver,
                         testing::ValuesIn(WindowsRenderDrivers()),
                         [](const testing::TestParamInfo<Driver>& param) {
                             return param.param.name;
                         });

TEST_F(WineWindow, ArgumentsWithNonAsciiCharactersChangeNothing) {
    const auto program =
        Launch({}, {"\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "a b", "", "--help"});
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown);
    EndAndExpectCleanExit(*program, seen.window, End::kUserClose, "non-ASCII arguments");
}

struct WindowsFailure {
    const char* name;
    std::vector<std::string> env;  // what makes SDL fail
    const char* step;              // the program's step that fails, the facade operation named
};

void PrintTo(const WindowsFailure& c, std::ostream* out) { *out << c.name; }

class RealSdlFailureOnWindows : public WineWindow,
                                public testing::WithParamInterface<WindowsFailure> {};

// The text is what the Windows SDL itself says in the same environment, asked of the probe; the
// line ends in CR LF, as the C runtime on Windows writes it.
TEST_P(RealSdlFailureOnWindows, PrintsTheFacadeLineWithSdlsOwnTextAndExitsOne) {
    const WindowsFailure& c = GetParam();
    const SdlProbe sdl = ProbeWindowsSdl(ProgramEnv(c.env));
    ASSERT_TRUE(sdl.answered) << sdl.text;
    ASSERT_EQ(sdl.step, std::string("CSDL::") + c.step)
        << "SDL fails at another step here: " << sdl.text;
    ASSERT_NE(sdl.text, "");

    const auto program = Launch(c.env);
    ASSERT_TRUE(program->WaitExit(kExitTimeout));
    EXPECT_EQ(program->status, 1);
    EXPECT_EQ(program->Out(), "Error in " + sdl.step + " : " + sdl.text + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealSdlFailureOnWindows,
    testing::Values(WindowsFailure{"UnknownVideoDriver", {"SDL_VIDEODRIVER=nonexistent"}, "Init"},
                    WindowsFailure{"LinuxVideoDriver", {"SDL_VIDEODRIVER=x11"}, "Init"}),
    [](const testing::TestParamInfo<WindowsFailure>& param) {
        return std::string(param.param.name);
    });

// The subsystem field of an executable's PE optional header: 3 is a console program
// (IMAGE_SUBSYSTEM_WINDOWS_CUI), which Windows gives the console it was started from, and whose
// start cmd.exe waits for; 2 a GUI program (IMAGE_SUBSYSTEM_WINDOWS_GUI), which gets no console, so
// that its error line reaches no one. 0 where the file is no PE executable.
unsigned PeSubsystem(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u16 = [&](size_t at) {
        return at + 2 > bytes.size()
                   ? 0u
                   : static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
                         static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    if (bytes.size() < 0x40 || bytes.compare(0, 2, "MZ") != 0) return 0;
    const size_t pe = u16(0x3c) | static_cast<size_t>(u16(0x3e)) << 16;  // e_lfanew
    if (bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return 0;
    const size_t optional = pe + 4 + 20;  // after the signature and the COFF file header
    return u16(optional + 68);            // the same offset in PE32 and PE32+
}

TEST(WindowsExecutable, IsAConsoleProgramByItsPeHeader) {
    EXPECT_EQ(PeSubsystem(WINDOWS_PROGRAM), 3u)
        << WINDOWS_PROGRAM << " is not a console program (3 IMAGE_SUBSYSTEM_WINDOWS_CUI; 2 is a GUI"
        << " program, which gets no console to print its error line on; 0 no PE executable)";
}

// What a terminal shows of the bytes Wine's console writes to it: its cursor's hiding and showing
// and its erasing to the end of the line drop out, a move of the cursor N columns on is N spaces,
// and carriage returns go.
std::string AsShown(const std::string& terminal) {
    std::string shown;
    for (size_t i = 0; i < terminal.size(); ++i) {
        if (terminal[i] == '\r') continue;
        if (terminal[i] != '\x1b' || i + 1 >= terminal.size() || terminal[i + 1] != '[') {
            shown += terminal[i];
            continue;
        }
        size_t end = i + 2;
        while (end < terminal.size() && !std::isalpha(static_cast<unsigned char>(terminal[end])))
            ++end;
        const std::string parameters = terminal.substr(i + 2, end - i - 2);
        if (end < terminal.size() && terminal[end] == 'C') {
            shown.append(parameters.empty() ? 1 : std::stoul(parameters), ' ');
        }
        i = end;
    }
    return shown;
}

// The error line as a user sees it who starts the program from cmd.exe in a console: cmd runs in a
// terminal of its own (a pseudo-terminal, through script(1)), where Wine gives it a console and
// draws that console on the terminal, so the line reaches the terminal through the console, with
// the console's own cursor movements among its characters, not through an inherited pipe. cmd
// waits for the program and hands on its status. Under Wine a GUI program started this way prints
// there too (Wine gives it the terminal's console, which Windows does not), so it is the subsystem
// field above that tells the two apart.
TEST_F(WineWindow, ErrorLineReachesTheConsoleOfCmdItWasStartedFrom) {
    const std::vector<std::string> env = ProgramEnv({"SDL_VIDEODRIVER=nonexistent"});
    const SdlProbe sdl = ProbeWindowsSdl(env);
    ASSERT_TRUE(sdl.answered) << sdl.text;
    ASSERT_EQ(sdl.step, "CSDL::Init") << "SDL fails at another step here: " << sdl.text;

    std::string windowsPath = "Z:" WINDOWS_PROGRAM;
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    Process console({"script", "--quiet", "--return", "--command",
                     std::string("'" WINE "' cmd /c '") + windowsPath + "'", "/dev/null"},
                    env);
    ASSERT_TRUE(console.WaitExit(kExitTimeout)) << "cmd /c did not end";
    EXPECT_EQ(console.status, 1) << console.Out();
    EXPECT_NE(console.Out().find("\x1b["), std::string::npos)
        << "not drawn by a console (no cursor control among the bytes): " << console.Out();
    EXPECT_EQ(AsShown(console.Out()), "Error in CSDL::Init : " + sdl.text + "\n") << console.Out();
}

// On Linux SDL's dummy video driver has no accelerated renderer, and the program ends with
// "Error in CSDL::CreateRenderer". The Windows SDL makes one there, so the program shows its frame
// to no one and polls on: that is what is checked here.
TEST_F(WineWindow, DummyVideoDriverRunsOnWithNoWindowUnlikeOnLinux) {
    const SdlProbe sdl = ProbeWindowsSdl(ProgramEnv({"SDL_VIDEODRIVER=dummy"}));
    ASSERT_TRUE(sdl.answered) << sdl.text;
    ASSERT_EQ(sdl.step, "") << "the Windows SDL fails here too, at " << sdl.step << ": "
                            << sdl.text;
    std::cout << "[ windows ] under the dummy video driver the Windows SDL makes an accelerated "
              << sdl.renderer << " renderer, where on Linux it has none: the program runs on"
              << std::endl;

    const auto program = Launch({"SDL_VIDEODRIVER=dummy"});
    // Wine's start, with a session of its own, and the program's set-up take about 1.5 s here; the
    // second after these is the event loop's.
    ASSERT_FALSE(program->WaitExit(kWineStartSeconds))
        << "ended with " << program->status << ": " << program->Out();
    ExpectKeepsACoreBusy(program->pid, "in the second after Wine's start");
    ASSERT_TRUE(program->Running()) << "ended with " << program->status << ": " << program->Out();
    EXPECT_FALSE(desktop->Find(*program).found) << "a window showed under the dummy driver";
    EXPECT_EQ(program->Out(), "");
}

// Reads the size of the image of a Windows executable from its PE header.
std::uint64_t ImageSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::uint32_t header = 0;
    std::uint32_t size = 0;
    in.seekg(0x3C);
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    in.seekg(header + 24 + 56);  // past the signature and file header, SizeOfImage
    in.read(reinterpret_cast<char*>(&size), sizeof size);
    return in ? size : 0;
}

// The hex number that follows key in text after position from, or 0.
std::uint64_t HexAfter(const std::string& text, const std::string& key, std::size_t from = 0) {
    const auto at = text.find(key, from);
    return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + key.size(), nullptr, 16);
}

// SDL2main is the process entry on Windows: it takes the command line as UTF-16, splits it with
// CommandLineToArgvW, turns the arguments into UTF-8 and calls the program's main. The C runtime's
// own entry splits it with no such call. Wine's relay channel shows the call and where it came
// from: from the program's own image, with the non-ASCII argument intact.
TEST_F(WineWindow, MainIsEnteredThroughSdl2mainWhichSplitsTheWideCommandLine) {
    FreshPrefix prefix;
    std::vector<std::string> env = prefix.Env();
    Process reg(UnderWine("reg", {"add", "HKCU\\Software\\Wine\\Debug", "/v", "RelayInclude", "/t",
                                  "REG_SZ", "/d", "CommandLineToArgvW", "/f"}),
                WineEnv(env));
    ASSERT_TRUE(reg.WaitExit(kWineStartTimeout) && reg.status == 0) << reg.Out() << reg.Err();
    EndWineSession(prefix.dir);  // made without this test's display

    env.push_back("WINEDEBUG=+relay,+loaddll");
    const auto program = Launch(env, {"\xC3\xA9"});
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown);
    EndAndExpectCleanExit(*program, seen.window, End::kUserClose, "relay");
    EndWineSession(prefix.dir);

    const std::string log = program->Err();
    const std::uint64_t base = HexAfter(log, "bresenham-line.exe\" at ");
    ASSERT_NE(base, 0u) << "Wine did not say where it loaded the program";
    const auto call = log.find("Call shcore.CommandLineToArgvW(");
    ASSERT_NE(call, std::string::npos) << "nothing split the wide command line";
    const std::string line = log.substr(call, log.find('\n', call) - call);
    EXPECT_NE(line.find("\\00e9"), std::string::npos) << line;  // U+00E9, é
    const std::uint64_t caller = HexAfter(log, " ret=", call);
    EXPECT_GE(caller, base) << line;
    EXPECT_LT(caller, base + ImageSize(WINDOWS_PROGRAM))
        << "called from outside the program: " << line;
}

// The folder a Windows user gets: the program finds all it loads beside itself or in Windows.
TEST_F(WineWindow, InstalledFolderRunsInABrandNewPrefixWithNoOtherDllPath) {
    FreshPrefix prefix;
    std::vector<std::string> env = prefix.Env();
    env.push_back("WINEDEBUG=-all,err+module");  // names a DLL that is not found
    const auto program = Launch(env);
    const SeenFrame seen = WaitForFrame(*program);
    ASSERT_TRUE(seen.shown) << program->Err();
    EndAndExpectCleanExit(*program, seen.window, End::kUserClose, "brand-new prefix");
    EndWineSession(prefix.dir);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// SIGTERM is no ending of a Windows program's under Wine: Wine does not hand it on, and the
// process ends by the signal at once, as the bare-SDL program does, before either could end on its
// own (which takes about two seconds here). So Wine's row of the scenarios every desktop shares
// leaves SIGTERM out (wine_desktop.cpp); should Wine hand it on, this fails, and the row takes it.
TEST_F(WineWindow, SigtermEndsItByTheSignalAtOnceAsItEndsTheBareSdlProgram) {
    for (const char* exe : {WINDOWS_PROGRAM, WINDOWS_BASELINE}) {
        const auto run = Start(desktop->Command({exe}), {});
        const SeenFrame seen = WaitForFrame(*run);
        ASSERT_TRUE(seen.shown) << exe;
        run->Signal(SIGTERM);
        ASSERT_TRUE(run->WaitExit(kCloseTimeout))
            << exe << " still running " << kCloseTimeout << " s after SIGTERM";
        EXPECT_EQ(run->status, 128 + SIGTERM)
            << exe << " was not ended by the signal: " << run->Err();
    }
}

// Under Wine about two seconds pass between the close request and the end of the process; the
// bare-SDL program, making the same SDL calls with nothing of the program's own, takes as long.
// So the program's close time is bounded by that program's, run the same way, paired runs.
TEST_F(WineWindow, CloseTakesNoLongerThanTheBareSdlProgram) {
    constexpr int kRounds = 3;
    std::vector<double> program;
    std::vector<double> bare;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* exe : {WINDOWS_PROGRAM, WINDOWS_BASELINE}) {
            const auto run = Start(desktop->Command({exe}), {});
            const SeenFrame seen = WaitForFrame(*run);
            ASSERT_TRUE(seen.shown) << exe;
            const auto requested = Clock::now();
            ASSERT_TRUE(desktop->Close(*run, seen.window));
            ASSERT_TRUE(run->WaitExit(kExitTimeout)) << exe << " still running after the close";
            const double seconds = SecondsSince(requested);
            EXPECT_EQ(run->status, 0) << exe;
            (exe == std::string(WINDOWS_PROGRAM) ? program : bare).push_back(seconds);
        }
    }
    Report("program close-to-exit, median", Median(program));
    Report("bare-SDL close-to-exit, median", Median(bare));
    // A tenth more, and 0.1 s, for the noise of a busy machine.
    EXPECT_LE(Median(program), 1.1 * Median(bare) + 0.1);
}

}  // namespace
