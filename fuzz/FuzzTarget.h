// What a fuzz target defines: the run of one input and its seeds. The harness (FuzzMain.cpp)
// starts the program once per process in a fresh copy of the program folder (headless, boxes
// answered with Enter), then hands each input to the target's RunInput.
#pragma once

#include "platform/HButtons.h"
#include <cstddef>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vumo::fuzz {

struct TSeed {
    std::string Name;
    std::string Bytes;
};

// A target defines, in a namespace of its own (vumo::fuzz::<name>):
//   void RunInput(const uint8_t* data, size_t size);  // feeds one input to its reader(s)
//   std::vector<TSeed> Seeds();  // small valid inputs, made with the program's own writers or
//                                // taken from the installation (make_seeds.sh writes them)
// and registers them with VUMO_FUZZ_TARGET(<name>). All targets are one program; it runs the
// target that its file name (fuzz_<name>, a link to it) or VUMO_FUZZ_TARGET names.
struct TTarget {
    void (*RunInput)(const uint8_t* data, size_t size);
    std::vector<TSeed> (*Seeds)();
};
struct TTargetRegistration {
    TTargetRegistration(const char* name, TTarget target);
};
#define VUMO_FUZZ_TARGET(name)                                                                     \
    namespace {                                                                                    \
    const ::vumo::fuzz::TTargetRegistration kRegistration{#name, {RunInput, Seeds}};               \
    }

// ---- Helpers for targets ----------------------------------------------------------------------
// A file of the source tree (a path relative to its root), for seeds taken from test fixtures.
std::string SourceFile(std::string_view relative);
// The bytes of a file of the source tree (empty when missing).
std::string SourceFileBytes(std::string_view relative);
// Test fixtures of one source folder ("tests/relief/fixtures/"), each a seed under its name.
std::vector<TSeed> FixtureSeeds(std::string_view folder, std::initializer_list<const char*> names);
// Writes bytes to a file of the program folder (a plain name).
void PutFile(std::string_view name, std::string_view bytes);
void PutFile(std::string_view name, const uint8_t* data, size_t size);
// The bytes of a file of the program folder (empty when missing).
std::string GetFile(std::string_view name);
// Starts the program again from its start values in the same folder (start-up as a new process
// runs it), for targets whose reader runs at start-up.
void RestartProgram();
// A preview box of 200 x 100 pixels, and a preview drawn into it with its view port set as the
// file dialog sets it.
extern const TButtonRect kPreviewBox;
void InPreviewBox(const std::function<void()>& draw);
// The bytes of a vector of records.
template <class T> std::string RecordBytes(const std::vector<T>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

} // namespace vumo::fuzz
