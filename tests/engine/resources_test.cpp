// Where the assets come from: the program's own folder (a build, or an installed prefix),
// never the folder the program was started in.
#include "engine/resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/clean_globals.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The folder a test runs in, given back at its end.
class InFolder {
  public:
    explicit InFolder(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(old_); }

  private:
    fs::path old_;
};

TEST(AssetsFolder, IsTheProgramsOwnNeverTheStartingFolders) {
    vx::test::ScratchFolder dir("assets");
    // A careless or hostile folder to start in, with assets of its own.
    fs::create_directories(dir / "start" / "assets");
    fs::create_directories(dir / "start" / "share" / "vorlix");
    struct Case {
        std::vector<std::string> folders;  // made under the case's own folder
        std::string program;
        std::string found;  // empty: none
    };
    const Case cases[] = {
        {{"assets"}, "vorlix", "assets"},
        {{"bin", "share/vorlix"}, "bin/vorlix", "share/vorlix"},
        {{"bin/assets", "share/vorlix"}, "bin/vorlix", "bin/assets"},
        {{"bin"}, "bin/vorlix", ""},
        {{"share"}, "bin/vorlix", ""},
    };
    InFolder in(dir / "start");
    int n = 0;
    for (const Case& c : cases) {
        const fs::path root = dir / ("case" + std::to_string(n++));
        SCOPED_TRACE(c.program + " in " + root.string());
        for (const std::string& f : c.folders) fs::create_directories(root / f);
        EXPECT_EQ(vx::Resources::FindRootOf(root / c.program),
                  c.found.empty() ? fs::path() : root / c.found);
    }
    // This test program has no assets of its own: none found, although the folder it is in
    // now has an assets folder.
    EXPECT_EQ(vx::Resources::FindRoot(), fs::path());
    EXPECT_EQ(vx::Resources::FindRootOf("vorlix"), fs::path());
}

// Without an assets folder nothing is looked up in the current folder either.
TEST(AssetsFolder, NoneMeansNoPathsAtAll) {
    vx::test::ScratchFolder dir("assets");
    std::ofstream(dir / "settings.ini") << "first_screen = Elsewhere\n";
    InFolder in(dir.path());
    vx::test::CleanGlobals clean;  // the assets folder comes back
    vx::Resources::SetRoot({});
    EXPECT_EQ(vx::Resources::PathOf("settings.ini"), fs::path());
}

}  // namespace
