// The libFuzzer entry points of every target: the program is started once per process in a
// copy of the program folder, and each input runs with a script of Enter keys that answers the
// boxes it may show. A box or dialog that still waits when the script is used up ends the input
// (the program would wait for the user); a crash, a sanitizer report or a hang is a finding.
#include "fuzz/FuzzTarget.h"

#include "frame/HMenue.h"
#include "frame/ModuleState.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/host/Host.h"
#include "platform/host/HostFiles.h"
#include "platform/host/HostHeadless.h"
#include "state/ErrorCodes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace vumo::fuzz {

namespace fs = std::filesystem;

namespace {

struct ProgramEnded {
    int code;
};

[[noreturn]] void ThrowEnded(int code) {
    throw ProgramEnded{code};
}

fs::path Folder;

std::map<std::string, TTarget>& Targets() {
    static std::map<std::string, TTarget> targets;
    return targets;
}
const TTarget* Chosen = nullptr;

// The target that the program's file name (fuzz_<name>) or VUMO_FUZZ_TARGET names.
const TTarget& ChooseTarget(const char* program) {
    std::string name = fs::path(program).filename().string();
    if (const char* given = std::getenv("VUMO_FUZZ_TARGET")) name = given;
    if (name.rfind("fuzz_", 0) == 0) name = name.substr(5);
    const auto it = Targets().find(name);
    if (it == Targets().end()) {
        std::fprintf(stderr,
                     "no fuzz target \"%s\"; run it as fuzz_<name> or set "
                     "VUMO_FUZZ_TARGET to one of:\n",
                     name.c_str());
        for (const auto& [n, t] : Targets()) std::fprintf(stderr, "  %s\n", n.c_str());
        std::exit(2);
    }
    return it->second;
}

void RemoveFolder() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::permissions(Folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Folder, ec);
}

host::HeadlessBackend& InstallHost() {
    // A small screen: much of a run goes into drawing the view, which fuzzing does not need big.
    auto backend = std::make_unique<host::HeadlessBackend>(800, 600);
    host::HeadlessBackend& h = *backend;
    h.programFile = (Folder / "vumo").string();
    h.realSpawn = false;
    host::Install(std::move(backend));
    SetTerminateHandler(ThrowEnded);
    SetExitRoutine(nullptr);
    return h;
}

// Start-up as the program runs it, without its main loop.
void StartProgram() {
    host::HeadlessBackend& h = InstallHost();
    // Start-up waits a moment for a key: the script stays empty until then.
    try {
        ModuleStartUp();
        SetProgramFolder();
        AssignMenuTextFile((Program.ProgramFolder + "Vumo.TXT").view());
        InitProgram();
    } catch (const ProgramEnded&) {
    } catch (const host::ScriptExhausted&) {
    }
    h.ClearScript();
    // An unanswered box gives up soon: fuzzing must not spend its time polling.
    h.SetExhaustionLimits(200, 5000);
}

void SetUpProcess() {
    char pattern[] = "/tmp/vumo-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    Folder = pattern;
    // The installation without the executable.
    for (const auto& e : fs::directory_iterator(VUMO_PROGRAM_DIR)) {
        if (e.path().filename() == "vumo") continue;
        fs::copy(e.path(), Folder / e.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    }
    fs::current_path(Folder);
    std::atexit(RemoveFolder);
    // The targets test readers: waiting for the disk after each save would only slow them.
    host::SetDiskSync(false);
    StartProgram();
}

void WriteSeeds(const char* dir) {
    fs::create_directories(dir);
    for (const TSeed& s : Chosen->Seeds()) {
        std::ofstream out(fs::path(dir) / s.Name, std::ios::binary);
        out << s.Bytes;
    }
}

} // namespace

std::string SourceFile(std::string_view relative) {
    return std::string(VUMO_SOURCE_DIR "/") + std::string(relative);
}

std::string SourceFileBytes(std::string_view relative) {
    std::ifstream in(SourceFile(relative), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<TSeed> FixtureSeeds(std::string_view folder, std::initializer_list<const char*> names) {
    std::vector<TSeed> seeds;
    for (const char* name : names)
        seeds.push_back({name, SourceFileBytes(std::string(folder) + name)});
    return seeds;
}

void PutFile(std::string_view name, std::string_view bytes) {
    std::ofstream out(Folder / std::string(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PutFile(std::string_view name, const uint8_t* data, size_t size) {
    PutFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string GetFile(std::string_view name) {
    std::ifstream in(Folder / std::string(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const TButtonRect kPreviewBox{1, 100, 100, 300, 200};

void InPreviewBox(const std::function<void()>& draw) {
    SetViewPort(kPreviewBox.x1, kPreviewBox.y1, kPreviewBox.x2, kPreviewBox.y2);
    draw();
    ResetViewPort();
}

void RestartProgram() {
    ResetModuleState();
    StartProgram();
}

} // namespace vumo::fuzz

namespace vumo::fuzz {
namespace {
// The program works in its own folder: the corpus folders, the inputs to run and the place of
// the artifacts, given relative to the folder the fuzzer was started in, are made absolute first
// (the artifacts would otherwise go to the program folder, which is removed at the end).
void AbsolutePaths(int* argc, char*** argv) {
    static std::vector<std::string> strings;
    static std::vector<char*> args;
    const fs::path start = fs::current_path();
    bool prefix = false;
    auto absolute = [&](const std::string& p) {
        return p.empty() || p[0] == '/' ? p : (start / p).string();
    };
    for (int i = 0; i < *argc; ++i) {
        std::string a = (*argv)[i];
        for (const char* option : {"-artifact_prefix=", "-exact_artifact_path="}) {
            const std::string o = option;
            if (a.compare(0, o.size(), o) == 0) {
                a = o + absolute(a.substr(o.size()));
                prefix = true;
            }
        }
        if (i > 0 && !a.empty() && a[0] != '-') a = absolute(a);
        strings.push_back(a);
    }
    if (!prefix) strings.push_back("-artifact_prefix=" + start.string() + "/");
    for (std::string& a : strings) args.push_back(a.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(strings.size());
    *argv = args.data();
}
} // namespace
} // namespace vumo::fuzz

namespace vumo::fuzz {
TTargetRegistration::TTargetRegistration(const char* name, TTarget target) {
    Targets()[name] = target;
}
} // namespace vumo::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vumo::fuzz::Chosen = &vumo::fuzz::ChooseTarget((*argv)[0]);
    vumo::fuzz::AbsolutePaths(argc, argv);
    vumo::fuzz::SetUpProcess();
    if (const char* dir = std::getenv("VUMO_FUZZ_WRITE_SEEDS")) {
        vumo::fuzz::WriteSeeds(dir);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vumo;
    auto& h = host::Headless();
    h.ClearScript();
    for (int i = 0; i < 8; ++i) {
        host::KeyEvent enter;
        enter.vk = host::VkReturn;
        enter.scan = 28;
        h.ScriptKey(enter);
    }
    PendingErrorCode = Code(ErrorCode::None);
    try {
        fuzz::Chosen->RunInput(data, size);
    } catch (const fuzz::ProgramEnded& e) {
        // Bad input must never end the program (the user would lose the drawing in work).
        std::fprintf(stderr, "the program ended itself with code %d\n", e.code);
        std::abort();
    } catch (const host::ScriptExhausted&) {
    }
    // A target that restarts the program has installed a new host.
    host::Headless().ClearScript();
    return 0;
}

// fontconfig keeps its configuration and match caches for the life of the process (allocated on
// the first use of a face): they are not leaks of the program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// The suppressed fontconfig caches are not listed at every leak check.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
