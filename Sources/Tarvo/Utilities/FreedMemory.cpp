#include "Tarvo/Utilities/FreedMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace FreedMemory {

void giveBack()
{
#ifdef __GLIBC__
    // Every arena, the pool threads' included; free pages inside a heap
    // are given back too, not only its top.
    malloc_trim(0);
#endif
}

} // namespace FreedMemory
