#pragma once

// A run of the checker is short and spends much of its time in the kernel,
// filling the memory a large project needs 4 KB page by 4 KB page. Backing
// the heap with huge pages where the system allows it cuts those page faults
// to about a third. Call first thing in main; does nothing where it cannot.
void gUseHugePagesForHeap();
