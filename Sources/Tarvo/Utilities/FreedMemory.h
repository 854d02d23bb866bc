#pragma once

// The C library keeps memory the program has freed for its own next
// allocations, in the heap of the thread that freed it. After a large part
// of the program has gone (a window closed and its pictures dropped), most
// of that would stay resident unused for as long as the process runs.
namespace FreedMemory {

// Hands the free pages of every heap back to the system. A few
// milliseconds on the calling thread; does nothing where the C library
// offers no way to do it.
void giveBack();

} // namespace FreedMemory
