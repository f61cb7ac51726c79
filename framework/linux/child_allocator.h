#pragma once
// The C library allocator setting of the web view's helper processes (web,
// network), which inherit this process's environment.
//
// glibc moves its threshold for serving a large block from its own mapping up
// to the size of every such block that is freed. A painted frame of a fading
// or moving element takes a scratch buffer of a few MiB; after the first one
// is freed, the next ones come from the main heap and stay there once freed,
// as free but resident pages behind live blocks. A fixed threshold (glibc's
// own initial 128 KiB) gives each such buffer back as soon as it is freed.
#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::linux {

inline constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
inline constexpr const char* kMmapThresholdTunable = "glibc.malloc.mmap_threshold";
// The older variable for the same threshold, which glibc still reads; the
// tunable would override it.
inline constexpr const char* kMmapThresholdVariable = "MALLOC_MMAP_THRESHOLD_";

// `tunables` (a GLIBC_TUNABLES value) with the fixed threshold added, unless
// it already sets one of its own.
std::string with_fixed_mmap_threshold(std::string_view tunables);

// Sets the variable for the processes started from now on (unless the user
// set the threshold by the older variable); the value it had before is kept
// for the programs the application opens for the user.
void fix_child_allocator();

// A launch context that gives an opened program the environment as it was
// before fix_child_allocator(), so the setting never reaches a browser.
GAppLaunchContext* outside_launch_context();

// `environment` ("NAME=value" entries, as environ holds them now) with the
// variable as it was before fix_child_allocator().
std::vector<std::string> as_the_user_set_it(std::vector<std::string> environment);

}  // namespace fw::linux
