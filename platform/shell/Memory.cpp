#include "platform/shell/Memory.h"

#include <malloc.h>

namespace cs::shell {

void keepFreedMemoryForReuse()
{
    // Blocks up to 32 MB (the largest the library accepts) from the heap, not from mappings of
    // their own; the heap's top is given back only beyond 64 MB, so memory stays flat after a
    // large job without being paid for again on every page.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

} // namespace cs::shell
