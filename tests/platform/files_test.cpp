#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vx::ReadFileLimited;

TEST(ReadFileLimited, ReadsOnlyRegularFilesWithinTheLimitAndSaysWhyNot) {
    vx::test::ScratchFolder dir("files");
    std::ofstream(dir / "small.txt", std::ios::binary) << "abc\n\0z";
    std::ofstream(dir / "empty.txt");
    std::ofstream(dir / "ten.txt") << "0123456789";
    std::ofstream(dir / "eleven.txt") << "0123456789a";
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: opening must not wait
    std::ofstream(dir / "sparse");
    fs::resize_file(dir / "sparse", 1 << 30);  // a gigabyte that takes no room
    fs::create_symlink(dir / "small.txt", dir / "link.txt");
    struct Case {
        fs::path path;
        std::optional<std::string> bytes;
        bool missing;
        const char* error;
    };
    const Case cases[] = {
        {dir / "small.txt", std::string("abc\n", 4), false, ""},
        {dir / "link.txt", std::string("abc\n", 4), false, ""},
        {dir / "empty.txt", std::string(), false, ""},
        {dir / "ten.txt", std::string("0123456789"), false, ""},
        {dir / "eleven.txt", std::nullopt, false, "it is larger than 10 bytes"},
        {dir / "sparse", std::nullopt, false, "it is larger than 10 bytes"},
        {dir / "folder", std::nullopt, false, "it is a folder"},
        {dir / "fifo", std::nullopt, false, "it is not a regular file"},
        {"/dev/zero", std::nullopt, false, "it is not a regular file"},
        {dir / "nothing.txt", std::nullopt, true, "there is no such file"},
        {dir / "small.txt" / "below", std::nullopt, false, "it cannot be opened: Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const vx::FileContent r = ReadFileLimited(c.path, 10);
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.missing, c.missing);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(ReadFileLimited, AFileThatGrowsPastTheLimitWhileReadIsRefused) {
    // Files under /proc report a size of 0 and hold more: the limit holds while reading.
    const vx::FileContent small = ReadFileLimited("/proc/self/status", 8);
    EXPECT_FALSE(small.bytes);
    EXPECT_EQ(small.error, "it is larger than 8 bytes");
    const vx::FileContent whole = ReadFileLimited("/proc/self/status", 1 << 20);
    ASSERT_TRUE(whole.bytes);
    EXPECT_NE(whole.bytes->find("Name:"), std::string::npos);
}

TEST(ReadFileLimited, AFileWithoutReadPermissionIsOneReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    vx::test::ScratchFolder dir("files");
    std::ofstream(dir / "secret") << "x";
    fs::permissions(dir / "secret", fs::perms::none);
    const vx::FileContent r = ReadFileLimited(dir / "secret", 10);
    EXPECT_FALSE(r.bytes);
    EXPECT_FALSE(r.missing);
    EXPECT_EQ(r.error, "it cannot be opened: Permission denied");
}

TEST(ReadFileLimited, LimitsAreStatedInMegabytes) {
    EXPECT_EQ(vx::SizeText(vx::file_limits::kTexts), "16 MB");
    EXPECT_EQ(vx::SizeText(vx::file_limits::kSettings), "1 MB");
    EXPECT_EQ(vx::SizeText(vx::file_limits::kFont), "64 MB");
    EXPECT_EQ(vx::SizeText(vx::file_limits::kArt), "8 MB");
    EXPECT_EQ(vx::SizeText(1000), "1000 bytes");
}

}  // namespace
