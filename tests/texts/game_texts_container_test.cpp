// The game's text table loaded from the assets folder: a file that cannot be read or is of
// no use is one error line naming it, and the game goes on with every text missing.
#include "texts/game_texts_container.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/files.h"
#include "core/log.h"
#include "engine/resources.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vorlix::GameTextsContainer;
using vorlix::Texts::LanguageCode;

// The resource root is shared by the whole process, so the fixture points it at its own scratch
// folder and TearDown puts the real assets back while that folder object still exists. A test
// writes Texts.csv first and calls Load afterwards, because the file is read while the container
// is created.
class TextsContainer : public ::testing::Test {
  protected:
    void SetUp() override { vx::Resources::SetRoot(dir.path()); }
    void TearDown() override { vx::Resources::SetRoot(VORLIX_SOURCE_DIR "/assets"); }

    // The container's table as it is made when the container is created, and its log lines.
    std::pair<const GameTextsContainer*, std::vector<vx::LogLine>> Load() {
        // The capture must start before the container is added, or the lines logged during its
        // creation would be missed. The returned pair holds its own vector of lines, while the
        // container is used through a pointer and has to stay alive in the fixture's engine.
        vx::Log::Capture log;
        auto& c = engine.Create("textos").Add<GameTextsContainer>();
        return {&c, log.lines()};
    }

    vx::test::ScratchFolder dir{"container"};
    vx::Engine engine;
};

TEST_F(TextsContainer, AGoodFileGivesItsTable) {
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // Load reads it.
    std::ofstream(dir / "Texts.csv") << "Code,EN\nhola,Hello\n";
    const auto [c, lines] = Load();
    EXPECT_EQ(c->texts_.GetText(LanguageCode::EN, "hola"), "Hello");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "hola");  // the table's own line
}

TEST_F(TextsContainer, WhatCannotBeUsedIsOneErrorLineNamingTheFile) {
    const std::string file = (dir / "Texts.csv").string();
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string error;
    };
    const Case cases[] = {
        {"a binary file",
         [&] {
             // The literal is split after \x7f because the E that follows is a hex digit and would
             // join the escape. The first line holds no comma, so the header is one cell and names
             // no language.
             std::ofstream(file, std::ios::binary) << std::string(
                 "\x7f"
                 "ELF\x02\x01\n\x01\x02\n",
                 10);
         },
         "texts file " + file +
             ", line 1: the header names no language column (EN, ES, FR, PT, RU, DE, IT, ID)"},
        {"a header of the code column alone", [&] { std::ofstream(file) << "Code\nhola\n"; },
         "texts file " + file +
             ", line 1: the header names no language column (EN, ES, FR, PT, RU, DE, IT, ID)"},
        {"a file that breaks a rule", [&] { std::ofstream(file) << "Code,EN\na,1\n"; },
         "texts file " + file + ", line 2: the EN text of code \"a\" reads as a number (1)"},
        {"a folder", [&] { fs::create_directory(file); },
         "resource 'Texts' not read: " + file + ": it is a folder"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "resource 'Texts' not read: " + file + ": it is not a regular file"},
        {"a huge file",
         [&] {
             std::ofstream(file) << "Code,EN\n";
             // Grows the file to one byte over the limit without writing that much data; the
             // stream above is already closed.
             fs::resize_file(file, vx::file_limits::kTexts + 1);
         },
         "resource 'Texts' not read: " + file + ": it is larger than 16 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path may hold a folder or a FIFO from the case before, and creating either needs the
        // name to be free.
        fs::remove_all(file);
        // A well-formed decoy with the same base name: were it taken, the table would not be
        // empty.
        std::ofstream(dir / "Texts.txt") << "Code,EN\nhola,not this one\n";  // never taken
        c.make();
        const auto [container, lines] = Load();
        EXPECT_TRUE(container->texts_.texts_.empty());
        EXPECT_EQ(container->texts_.GetText(LanguageCode::EN, "hola"), "hola Key Not Found");
        std::vector<std::string> errors;
        // Files that were read may also log the table's plain line, so only error lines are
        // compared, and there must be exactly one.
        for (const auto& l : lines)
            if (l.level == vx::LogLevel::Error) errors.push_back(l.text);
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
}

}  // namespace
