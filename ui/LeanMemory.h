#pragma once
// Memory and threads the program does not need.

// Keeps glibc's malloc to two arenas, whatever the number of threads: the
// program allocates little off the main thread, and every further arena keeps
// its own free memory. Call first thing in main, before any thread starts.
void LimitMallocArenas();

// Qt's raster painter splits large fills across the global thread pool, which
// makes one thread per core (15 on a 15-core machine) to paint a chart of 900 ×
// 620 pixels once a second, and wakes them all for each fill. One worker does
// that work for a window this size; call after the application object is made.
void LimitWorkerThreads();

// After start-up (the splash gone, the main window drawn): gives the heap's
// free pages back to the system (malloc_trim), and lets go of the pages of the
// font files the start-up read through memory maps. FreeType reads a font by
// mapping its file, and the kernel reads ahead around every page touched; a CJK
// collection of 20 MB leaves several MB resident for the few dozen glyphs the
// window draws. Those pages are read only and stay in the page cache; marked
// for random access, the glyphs drawn later bring in only the pages they use.
void ReleaseStartupMemory();

class QWidget;
// The same once the widget has been drawn for the first time: a window that
// brings its own fonts (the live trend's chart draws its titles in bold) reads
// them through maps as start-up did.
void ReleaseMemoryAfterFirstPaint(QWidget* widget);
