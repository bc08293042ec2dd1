// Whole-file reads of small configuration files: every byte kept up to the
// limit, one byte more refused, and whatever is not a regular file refused
// without blocking. The buffer follows the file's size, so these sizes sit
// around its first allocation and each doubling too.

#include "services/small_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "test_support/temp_folder.h"

namespace korvan::services {
namespace {

using test_support::TempFolder;

// Bytes that show a shifted or truncated copy: no two neighbours repeat.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST(SmallFileTest, KeepsEveryByteUpToTheLimitAndRefusesOneMore) {
    constexpr std::size_t limit = 4096;
    const struct {
        std::size_t size;
        SmallFileRead::Status status;
    } cases[] = {
        {0, SmallFileRead::Status::Ok},
        {1, SmallFileRead::Status::Ok},
        {300, SmallFileRead::Status::Ok},
        {limit - 1, SmallFileRead::Status::Ok},
        {limit, SmallFileRead::Status::Ok},
        {limit + 1, SmallFileRead::Status::TooLarge},
        {3 * limit, SmallFileRead::Status::TooLarge},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string bytes = patterned(c.size);
        const SmallFileRead read = readSmallFile(folder.write("korvan.ini", bytes), limit);
        EXPECT_EQ(read.status, c.status);
        if (c.status == SmallFileRead::Status::Ok) {
            EXPECT_EQ(read.bytes, bytes);
        }
    }
}

TEST(SmallFileTest, WhatIsNoRegularFileIsRefused) {
    TempFolder folder;
    EXPECT_EQ(readSmallFile(folder.file("missing.ini"), 4096).status,
              SmallFileRead::Status::Missing);
    EXPECT_EQ(readSmallFile(folder.path(), 4096).status, SmallFileRead::Status::Unreadable);
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readSmallFile(fifo, 4096).status, SmallFileRead::Status::Unreadable);
}

}  // namespace
}  // namespace korvan::services
