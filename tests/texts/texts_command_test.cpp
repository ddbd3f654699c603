#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/command.h"
#include "core/files.h"
#include "support/quoted.h"
#include "support/scratch_folder.h"
#include "texts/texts_json.h"

namespace {

struct Result {
    int code;
    std::string out;
    std::string err;
};

// Runs the registered "texts" command as the program would, capturing its output.
Result RunTexts(const std::vector<std::string>& args) {
    vx::cli::Handler run = nullptr;
    for (const auto& c : vx::cli::Commands())
        if (std::string(c.name) == "texts") run = c.run;
    EXPECT_NE(run, nullptr);
    if (!run) return {-1, "", ""};
    std::ostringstream out, err;
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    const int code = run(args, vx::cli::Options{});
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    return {code, out.str(), err.str()};
}

using vx::prueba::Quoted;

// A path as a refusal quotes it: its first 40 characters (these paths are ASCII).
std::string Refused(const std::string& path) {
    return Quoted(path.substr(0, 40), path.size() > 40);
}

std::string WriteTemp(const std::string& content) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto path = vx::test::ScratchPath("texts") / (std::string(test->name()) + ".csv");
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

TEST(TextsDump, PrintsTheTableAsStoredInFileOrder) {
    const std::string path = WriteTemp(
        "Code,ES,EN\r\n"
        "b,\"Hola, tú\",Hi<br>there\r\n"
        "a,,say \"hi\"\tnow\r\n"
        "c,\x01z,caf\xC3\xA9 \xFF\r\n");
    const Result r = RunTexts({"dump", path});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "{\"ES\": {\"b\": \"Hola, t\xC3\xBA\", \"a\": \"\", \"c\": \"\\u0001z\"}, "
              "\"EN\": {\"b\": \"Hi<br>there\", \"a\": \"say \\\"hi\\\"\\tnow\", "
              "\"c\": \"caf\xC3\xA9 \\ufffd\"}}\n");
}

TEST(TextsDump, ABrokenFileGivesOneLineAndExitCodeOne) {
    const std::string path = WriteTemp("Code,EN\na,A\n\na,B\n");
    const Result r = RunTexts({"dump", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "texts file " + Quoted(path) +
                         ", line 4: the code \"a\" appears twice (first on line 2)\n");
}

TEST(TextsDump, RefusesWrongUseAndMissingFiles) {
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, "expected dump FILE"},
        {{"dump"}, "dump needs a file name"},
        {{"show", "x.csv"}, "unknown subcommand 'show'"},
        {{"dump", "x.csv", "y.csv"}, "unexpected argument 'y.csv'"},
        {{"dump", "--all", "x.csv"}, "unknown option '--all'"},
    };
    for (const auto& c : cases) {
        const Result r = RunTexts(c.args);
        EXPECT_EQ(r.code, 2) << c.line;
        EXPECT_EQ(r.err, "vorlix texts: " + c.line + "\nusage: vorlix texts dump FILE\n");
    }
    const Result missing = RunTexts({"dump", "/nonexistent/vorlix/Texts.csv"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

// The path is the command line's: refused, it is quoted as any refused argument is (at most
// 40 characters, control bytes escaped); the path of a file that was read is shown whole,
// still escaped.
TEST(TextsDump, QuotesItsPathAsTheCommandLineQuotesArguments) {
    std::string accents;
    for (int i = 0; i < 60 * 1024; ++i) accents += "\xC3\xA9";
    const Result big = RunTexts({"dump", accents});
    EXPECT_EQ(big.code, 1);
    EXPECT_EQ(
        big.err.rfind("vorlix texts: cannot read " + Quoted(accents.substr(0, 80), true) + ": ", 0),
        0u)
        << big.err.substr(0, 200);
    EXPECT_LT(big.err.size(), 200u);

    vx::test::ScratchFolder dir("escapes");
    const std::string named = (dir / "a\x1b]0;x\x07.csv").string();
    std::ofstream(named, std::ios::binary) << "Code,EN\na,A\na,B\n";
    const std::string shown = Quoted((dir / "a\\x1b]0;x\\x07.csv").string());
    EXPECT_EQ(RunTexts({"dump", named}).err,
              "texts file " + shown + ", line 3: the code \"a\" appears twice (first on line 2)\n");
    EXPECT_EQ(RunTexts({"dump", named + "-"}).err.rfind("vorlix texts: cannot read '", 0), 0u);
    EXPECT_EQ(RunTexts({"dump", named + "-"}).err.find('\x1b'), std::string::npos);
}

// Anything but a regular texts file of at most 16 MB is one line and exit code 1: no
// exception, no endless read, no wait on a FIFO.
TEST(TextsDump, WhatIsNoReadableFileIsOneLineAndExitCodeOne) {
    vx::test::ScratchFolder dir("dump");
    std::filesystem::create_directory(dir / "folder.csv");
    ASSERT_EQ(::mkfifo((dir / "fifo.csv").c_str(), 0600), 0);
    std::ofstream(dir / "huge.csv") << "Code,EN\n";
    std::filesystem::resize_file(dir / "huge.csv", vx::file_limits::kTexts + 1);
    const std::pair<std::string, std::string> cases[] = {
        {(dir / "folder.csv").string(), "it is a folder"},
        {(dir / "fifo.csv").string(), "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {(dir / "huge.csv").string(), "it is larger than 16 MB"},
        {(dir / "missing.csv").string(), "there is no such file"},
    };
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        const Result r = RunTexts({"dump", path});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "vorlix texts: cannot read " + Refused(path) + ": " + why + "\n");
    }
}

// A header of one cell builds a table without a language: of no use, so an error.
TEST(TextsDump, AFileWithoutALanguageColumnIsAnError) {
    for (const std::string& content :
         {std::string("Code\na\nb\n"), std::string("\x7f"
                                                   "ELF\x02\x01\n\x01\x02",
                                                   9)}) {
        const std::string path = WriteTemp(content);
        const Result r = RunTexts({"dump", path});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "texts file " + Quoted(path) +
                             ", line 1: the header names no language column (EN, ES, FR, PT, "
                             "RU, DE, IT, ID)\n");
    }
}

// A quote left open on the first data line leaves it one cell, so no language would be
// found: the fault is told where it is.
TEST(TextsDump, AQuoteLeftOpenIsToldAtItsLine) {
    const std::string path = WriteTemp("Code,EN,ES\r\nhello,\"Hi, you,Hola\r\n");
    const Result r = RunTexts({"dump", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(
        r.err.rfind("texts file " + Quoted(path) + ", line 2: a double quote is never closed (", 0),
        0u)
        << r.err;
}

TEST(TextsDump, DumpsTheShippedFile) {
    const Result r = RunTexts({"dump", VORLIX_SOURCE_DIR "/assets/Texts.csv"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"EN\": {\"tu_turno\": \"Your turn\", ", 0), 0u) << r.out.substr(0, 80);
}

}  // namespace
