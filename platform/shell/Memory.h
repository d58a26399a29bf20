#pragma once

namespace cs::shell {

// Sets how the C library keeps memory freed by the program, once, before anything is allocated.
// A print writes each page through a compression buffer of several megabytes that is taken and
// given back page after page; by default the library returns such memory to the system each
// time and every page then pays for the system's fresh, zeroed pages again (a print of 3,000
// pages spent a third of its time so). Large blocks come from the program's own heap instead,
// and up to 64 MB freed at its top is kept for the next one.
void keepFreedMemoryForReuse();

} // namespace cs::shell
