/*
 * Exercises reading a file under a byte limit and writing one through a buffered output object, on
 * real paths: regular files, links, folders, fifos, devices and paths that lead nowhere. A refusal
 * comes back as a short reason, compared here word for word, so rewording a message breaks these
 * tests. A read returns its bytes, a missing flag and the reason together, while an output object
 * holds its error and reports failure from later calls too. The expectations lean on POSIX errors
 * and on /proc and /dev.
 */
#include "core/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "support/file_size_limit.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vx::ReadFileLimited;

TEST(ReadFileLimited, ReadsOnlyRegularFilesWithinTheLimitAndSaysWhyNot) {
    vx::test::ScratchFolder dir("files");
    std::ofstream(dir / "small.txt", std::ios::binary) << "abc\n\0z";
    std::ofstream(dir / "empty.txt");
    // Ten and eleven bytes sit on either side of the limit of 10 passed below: a file of exactly
    // the limit is read, one byte more is refused.
    std::ofstream(dir / "ten.txt") << "0123456789";
    std::ofstream(dir / "eleven.txt") << "0123456789a";
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: opening must not wait
    std::ofstream(dir / "sparse");
    fs::resize_file(dir / "sparse", 1 << 30);  // a gigabyte that takes no room
    fs::create_symlink(dir / "small.txt", dir / "link.txt");
    // An empty file gives an empty string and a refusal gives no value, so the optional itself
    // tells success from failure, not the length of its bytes.
    struct Case {
        fs::path path;
        std::optional<std::string> bytes;
        bool missing;
        const char* error;
    };
    // Of these, only nothing.txt counts as missing. The path that runs through small.txt fails
    // with "Not a directory", an error that leaves the flag false.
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
    // With room to spare the same file is read to its end: the reported size of 0 is not taken as
    // its length.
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
    // The file is there but unreadable, so a caller can tell this from an absent one.
    EXPECT_FALSE(r.missing);
    EXPECT_EQ(r.error, "it cannot be opened: Permission denied");
}

TEST(ReadFileLimited, LimitsAreStatedInMegabytes) {
    EXPECT_EQ(vx::SizeText(vx::file_limits::kTexts), "16 MB");
    EXPECT_EQ(vx::SizeText(vx::file_limits::kSettings), "1 MB");
    EXPECT_EQ(vx::SizeText(vx::file_limits::kFont), "64 MB");
    EXPECT_EQ(vx::SizeText(vx::file_limits::kArt), "8 MB");
    // A size below a megabyte is given in bytes, not rounded to 0 MB.
    EXPECT_EQ(vx::SizeText(1000), "1000 bytes");
}

// ---- OutputFile

TEST(OutputFile, OpensOnlyARegularFileOrANewOneAndSaysWhyNot) {
    vx::test::ScratchFolder dir("output");
    std::ofstream(dir / "old.txt") << "old\n";
    fs::create_symlink(dir / "old.txt", dir / "link.txt");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // nobody reads: no waiting either
    ASSERT_EQ(::mkfifo((dir / "read_fifo").c_str(), 0600), 0);
    // With a reader held open, even a non-blocking open for writing would succeed on this fifo, so
    // its refusal must come from the file's type. O_NONBLOCK lets this open return without waiting
    // for a writer.
    const int reader = ::open((dir / "read_fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_symlink(dir / "fifo", dir / "link_to_fifo");
    using Mode = vx::OutputFile::Mode;
    struct Case {
        fs::path path;
        Mode mode;
        const char* error;
        std::optional<std::string> after;  // the file's bytes after writing "new\n"
    };
    // The order matters, since three cases share old.txt: appending makes "old\nnew\n", appending
    // through the link adds a second "new\n" to the same file, and replacing then leaves a single
    // "new\n".
    const Case cases[] = {
        {dir / "made.txt", Mode::Replace, "", "new\n"},
        {dir / "old.txt", Mode::Append, "", "old\nnew\n"},
        {dir / "link.txt", Mode::Append, "", "old\nnew\nnew\n"},
        {dir / "old.txt", Mode::Replace, "", "new\n"},
        {dir / "folder", Mode::Replace, "it is a folder", std::nullopt},
        {dir / "fifo", Mode::Append, "it is not a regular file", std::nullopt},
        {dir / "read_fifo", Mode::Replace, "it is not a regular file", std::nullopt},
        {dir / "link_to_fifo", Mode::Replace, "it is not a regular file", std::nullopt},
        {"/dev/full", Mode::Append, "it is not a regular file", std::nullopt},
        {"/dev/null", Mode::Replace, "it is not a regular file", std::nullopt},
        {dir / "missing" / "x.txt", Mode::Replace, "its folder does not exist", std::nullopt},
        {dir / "old.txt" / "x.txt", Mode::Append, "a part of its path is not a folder",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Looking first changes nothing and says what opening would.
        const bool existed = fs::exists(c.path);
        const bool regular = fs::is_regular_file(c.path);
        // Only regular files are read for comparison: opening a fifo to read it could wait for a
        // writer.
        const std::string before = regular ? vx::test::ReadBytes(c.path) : "";
        EXPECT_EQ(vx::OutputFile::CheckWritable(c.path), c.error);
        EXPECT_EQ(fs::exists(c.path), existed);
        if (regular) {
            EXPECT_EQ(vx::test::ReadBytes(c.path), before);
        }

        vx::OutputFile f = vx::OutputFile::Open(c.path, c.mode);
        EXPECT_EQ(f.isOpen(), c.after.has_value());
        EXPECT_EQ(f.error(), c.error);
        // A refused object may still be written to and closed; both calls return false.
        EXPECT_EQ(f.Write("new\n"), c.after.has_value());
        EXPECT_EQ(f.Close(), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(vx::test::ReadBytes(c.path), *c.after);
        }
    }
    ::close(reader);
    // Replace and Append must leave what they refuse as it was, not swap it for a regular file.
    EXPECT_EQ(fs::status(dir / "fifo").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// A write past the file size limit fails as on a full disk: the first failure is kept, what
// follows is dropped, and closing says so.
TEST(OutputFile, AWriteThatFailsIsKeptAsItsError) {
    vx::test::ScratchFolder dir("output");
    vx::OutputFile f = vx::OutputFile::Open(dir / "out.txt", vx::OutputFile::Mode::Replace);
    ASSERT_TRUE(f.isOpen());
    constexpr rlim_t kLimit = 64 << 10;
    const std::string block(kLimit / 4, 'x');
    vx::test::FileSizeLimit limit(kLimit);
    ASSERT_TRUE(limit.set());
    bool wrote = true;
    int blocks = 0;
    // Flushing after each block makes the failure show at the block that caused it. Blocks are 16
    // KB, so four fill the 64 KB exactly; the count reaches 5 because the increment also runs
    // after the failing pass. The bound of 12 ends the loop if no write fails.
    for (; blocks < 12 && wrote; ++blocks) wrote = f.Write(block) && f.Flush();
    const bool flushedAfter = f.Flush();
    const bool wroteAfter = f.Write("more");
    const bool closed = f.Close();
    limit.Lift();
    EXPECT_FALSE(wrote);
    EXPECT_EQ(blocks, 5);  // four fit, the fifth goes past the limit
    EXPECT_FALSE(flushedAfter);
    EXPECT_FALSE(wroteAfter);
    EXPECT_FALSE(closed);
    EXPECT_EQ(f.error(), std::string("it could not be written: ") + std::strerror(EFBIG));
    // The four whole blocks stay in the file, and nothing of the fifth block or of "more" is
    // added.
    EXPECT_EQ(fs::file_size(dir / "out.txt"), kLimit);
}

// Lines are kept until a buffer's worth or a flush: a trace of many lines is not a write each.
TEST(OutputFile, WritesWhatWasBufferedWhenFlushedOrClosed) {
    vx::test::ScratchFolder dir("output");
    vx::OutputFile f = vx::OutputFile::Open(dir / "out.txt", vx::OutputFile::Mode::Replace);
    ASSERT_TRUE(f.Write("one\n"));
    EXPECT_EQ(fs::file_size(dir / "out.txt"), 0u);
    ASSERT_TRUE(f.Flush());
    EXPECT_EQ(vx::test::ReadBytes(dir / "out.txt"), "one\n");
    ASSERT_TRUE(f.Write("two\n"));
    // The move happens with "two\n" written but not flushed: the new owner's Close must bring it
    // to disk exactly once, and the old object no longer counts as open.
    vx::OutputFile moved = std::move(f);
    EXPECT_FALSE(f.isOpen());
    EXPECT_TRUE(moved.Close());
    EXPECT_EQ(vx::test::ReadBytes(dir / "out.txt"), "one\ntwo\n");
}

}  // namespace
