// The files and folders this process keeps in the temporary folder, so that none is left
// behind however the process ends short of SIGKILL.
//
// A folder is made and recorded in one step (`make_owned_directory`,
// `make_owned_temporary_directory`), so that an ending that comes at any moment finds every
// folder already made. `remove_owned_paths` removes what is recorded, for the normal end;
// `end_on_stop_signals` makes SIGTERM, SIGINT and SIGHUP remove it too before the process
// ends as the signal ends it. Folders left by a process that was killed outright are found
// by their name and the process id that their name or a mark inside them carries
// (`process_has_ended`). Safe on any thread.
#pragma once

#include <sys/types.h>

#include <string>

#include "common/error.h"

namespace common {

// mkdir(`path`, `mode`), recorded as this process's.
Status make_owned_directory(const std::string& path, mode_t mode);

// mkdtemp(`pattern`) ("…/name-XXXXXX"), recorded as this process's; the folder's path.
Result<std::string> make_owned_temporary_directory(std::string pattern);

// Removes `path` with everything in it and forgets it.
void remove_owned_directory(const std::string& path);

// Removes every recorded folder with everything in it, for the end of the process.
void remove_owned_paths();

// From now on SIGTERM, SIGINT and SIGHUP remove the recorded folders, then end the process
// as the signal would have (its exit status is the signal's). A signal this process ignores
// stays ignored. Call before any other thread starts: the signals are blocked in the calling
// thread and the threads it starts, and a thread of its own waits for them. Child processes
// should be started with the signal mask cleared (run_child does).
void end_on_stop_signals();

// Whether no process with id `pid` runs any more (false when it cannot be told).
bool process_has_ended(pid_t pid);

// Removes `path` with everything in it when it is a folder (not a symbolic link) of this
// user; removal goes on through entries that vanish meanwhile.
void remove_tree(const std::string& path);

}  // namespace common
