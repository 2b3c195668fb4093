// Reading a scene: the JSON description of a desktop (docs/scene-format.md).
//
// `load_scene` checks the whole scene before anything is made, so a bad scene is refused with
// one error that names the faulty place ("apps[1].windows[0].frame: expected [x, y, width,
// height] numbers"). On success the model holds the screens, permissions, languages, the
// application definitions with their bundle folders written under `root`, and the running
// applications launched as the scene says. A fresh root's bundles are written while the rest
// is checked, and taken away again when the scene is refused, so a refused scene leaves no
// file either way. Not thread-safe (a fresh root's writers are its own and end before it
// returns); used before the desktop serves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/json.h"
#include "sim/model.h"

namespace sim {

// When the copies of generated elements are made: all of them before the model is returned,
// or each template's when one of them is first looked up (`UnmadeCopies` in model.h), so
// that a desktop with long generated lists starts without making them.
enum class Copies { made, when_looked_up };

// The folder the bundles are written under: one given, which may hold files already, or one
// made for this desktop just now, empty and this process's alone, where they are written
// while the apps are launched (bundles_alongside.h).
enum class RootFolder { given, fresh };

struct SceneOptions {
    Copies copies = Copies::made;
    RootFolder root = RootFolder::given;
};

// Reads and builds the scene file at `path`; bundles are written under `root`.
common::Result<Model> load_scene(const std::string& path, const std::string& root,
                                 const SceneOptions& options = {});

// The text of the scene file at `path`: only a regular file of at most `kMaxSceneBytes` is
// read, so a device or a FIFO given as a scene is refused at once ("{path}: not a regular
// file").
inline constexpr std::uint64_t kMaxSceneBytes = 64ull << 20;
common::Result<std::string> read_scene_file(const std::string& path);

// Reads and builds a scene given as text; `name` stands for it in messages.
common::Result<Model> load_scene_text(std::string_view text, const std::string& name,
                                      const std::string& root, const SceneOptions& options = {});

// The default scene (sim/scenes/default.json), built into the programs so that they need no
// source tree to run.
std::string_view default_scene_text();
inline constexpr const char* kDefaultSceneName = "default scene";

// Builds a scene already parsed.
common::Result<Model> build_scene(const Json& scene, const std::string& root,
                                  const SceneOptions& options = {});

}  // namespace sim
