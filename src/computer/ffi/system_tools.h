// Where the system's command-line tools and folders are.
//
// The helper runs `screencapture`, `sips`, `mdfind` and `open` as child processes; on a Mac
// they are /usr/sbin/screencapture, /usr/bin/sips, /usr/bin/mdfind and /usr/bin/open. This
// build runs the project's own stand-ins, which act on the simulated desktop: those of the
// folder KOV_SIM_TOOLS_DIR names, else of the installed private folder beside the helper's
// own (../lib/nivra-screen-helper/), else of the helper's own folder (a build tree); never
// the ones a search of PATH would find. Child processes reach the desktop through
// KOV_SIM_SOCKET, which the helper's environment always carries once the platform is up.
//
// Folders of the Mac's file system (such as "/Applications") are found under the desktop's
// root folder in this build. Safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace computer::ffi {

enum class SystemTool { screencapture, sips, mdfind, open };

// The path at which `tool` is run.
std::string system_tool_path(SystemTool tool);

// The real path of a folder or file given by its absolute path on a Mac ("/Applications",
// "/System/Applications/Utilities"). Paths inside the user's home folder are not mapped.
std::string system_path(std::string_view mac_path);

}  // namespace computer::ffi
