#pragma once

namespace corvane::core {

// Keeps the process's memory, which holds passwords, keys and the sign-in token, out of core
// files and away from other programs of the same user that would attach to read it. Called
// first thing in main, before any secret is loaded; false when the system refused a part.
bool disableCoreDumps();

// Whether this process can neither write a core file nor be dumped.
bool coreDumpsDisabled();

} // namespace corvane::core
