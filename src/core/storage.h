#pragma once
// Writes to the data folder, told to whatever must carry them further. On a desktop the data
// folder is on the disk and nothing more is needed; in a browser page it lives in memory, and
// the page copies each written file to the browser's lasting storage when it is told.
//
// The browser's storage is shared by every tab of the page, and a tab cannot read it at the
// moment of a save (it answers later). So a page takes the preferences' saves over
// (SetPrefsKeeper): it reads what its storage holds, puts it into the file, lets
// Prefs::SaveToFile merge this tab's changes into it, and stores the result, all as one step
// that no other tab can come between.
#include <filesystem>
#include <functional>

namespace vx {

class Storage {
  public:
    // How a file was written: replaced whole, or lines appended at its end (another copy of
    // the game may have appended its own meanwhile, which stay).
    enum class Write { Whole, Appended };
    // A file of the data folder has just been written in full (a preferences save, an
    // analytics line). Called on the thread that wrote it.
    static void Written(const std::filesystem::path& file, Write how = Write::Whole);
    // What Written calls (none: nothing). Set it at start-up, before any write.
    static void SetOnWritten(std::function<void(const std::filesystem::path&, Write)> handler);

    // Where saves of the preferences go instead of straight to the file (none: the file is the
    // lasting copy). Set it at start-up, before any save.
    static void SetPrefsKeeper(std::function<void(const std::filesystem::path&)> keeper);
    static bool HasPrefsKeeper();
    // Hands a save of the preferences file `file` to the keeper.
    static void KeepPrefs(const std::filesystem::path& file);
};

}  // namespace vx
