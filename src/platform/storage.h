#pragma once
// Writes to the data folder, told to whatever must carry them further. On a desktop the data
// folder is on the disk and nothing more is needed; in a browser page it lives in memory, and
// the page copies it to the browser's lasting storage each time it is told.
#include <functional>

namespace vx {

class Storage {
  public:
    // A file of the data folder has just been written in full (a preferences save, an
    // analytics line). Called on the thread that wrote it.
    static void Written();
    // What Written calls (none: nothing). Set it at start-up, before any write.
    static void SetOnWritten(std::function<void()> handler);
};

}  // namespace vx
