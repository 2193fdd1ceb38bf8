/*
 * Checks the wide-character file calls on real files in the scratch directory: creating, reading,
 * truncating, deleting and renaming. Small helpers build paths, open handles and move whole
 * contents, and the tests judge each call by its result, by GetLastError and by what the files
 * hold afterwards. The tests delete the files they make.
 */
#include <string>

#include "PlatformTestSupport.h"

namespace telo::test {
namespace {

OleString ScratchPath(const OleString& name) {
  // The path is widened one char at a time without decoding, so the scratch directory's name has
  // to be plain ASCII.
  const std::string dir = TELO_SCRATCH_DIR "/";
  return OleString(dir.begin(), dir.end()) + name;
}

UniqueHandle Open(const OleString& path, DWORD access, DWORD disposition) {
  // A failed open comes back as an invalid handle, which callers test with valid(). Sharing leaves
  // out deletion, so under Win32 rules a file has to be closed before it is renamed or deleted.
  return UniqueHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string ReadAll(HANDLE file) {
  // One read of at most 64 bytes: enough for these tests, but longer contents would be cut. An
  // empty file gives an empty string.
  char buffer[64] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
  return std::string(buffer, got);
}

// Names that differ only in characters no single-byte code page holds: a conversion that
// lost them would make both one file.
TEST(WideFile, NamesOutsideAnyCodePageAreFilesOfTheirOwn) {
  const OleString names[] = {ScratchPath(OLESTR("\u0444\u0430\u0439\u043b-\u7532.bin")),
                             ScratchPath(OLESTR("\u0444\u0430\u0439\u043b-\u4e59.bin"))};
  const std::string contents[] = {"first", "second one"};
  for (int i = 0; i < 2; ++i) {
    UniqueHandle out = Open(names[i], GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_TRUE(out.valid()) << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(out.get(), contents[i].data(), static_cast<DWORD>(contents[i].size()), &written, nullptr));
  }
  // Reading starts only after both files are written. Had the names fallen together, the first
  // would now read "second one" instead of "first".
  for (int i = 0; i < 2; ++i) {
    UniqueHandle in = Open(names[i], GENERIC_READ, OPEN_EXISTING);
    ASSERT_TRUE(in.valid()) << GetLastError();
    EXPECT_EQ(ReadAll(in.get()), contents[i]);
  }

  // CREATE_ALWAYS truncates; DeleteFileW removes what CreateFileW made.
  UniqueHandle again = Open(names[0], GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_TRUE(again.valid());
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(again.get(), &size));
  EXPECT_EQ(size.QuadPart, 0);
  // Closes the handle so that the deletion below is not refused.
  again.reset();
  for (const OleString& name : names) {
    EXPECT_TRUE(DeleteFileW(name.c_str()));
    EXPECT_FALSE(Open(name, GENERIC_READ, OPEN_EXISTING).valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
}

void WriteWhole(const OleString& path, const std::string& contents) {
  UniqueHandle out = Open(path, GENERIC_WRITE, CREATE_ALWAYS);
  // A failed ASSERT leaves only this helper, not the calling test, which goes on to its own
  // checks.
  ASSERT_TRUE(out.valid()) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(out.get(), contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr));
  EXPECT_TRUE(FlushFileBuffers(out.get()));
}

std::string ReadWhole(const OleString& path) {
  UniqueHandle in = Open(path, GENERIC_READ, OPEN_EXISTING);
  // The marker tells a missing file from an empty one, which reads as "".
  return in.valid() ? ReadAll(in.get()) : std::string("<none>");
}

// What replacing a file through a renamed copy relies on: the copy takes the name whole,
// replacing the file only when asked; a missing source changes nothing.
TEST(WideFile, MoveFileExReplacesOnlyWhenAsked) {
  const OleString from = ScratchPath(OLESTR("move-from.bin")), to = ScratchPath(OLESTR("move-to.bin"));
  // Clears leftovers of an interrupted run; the results are ignored because the files are normally
  // absent.
  DeleteFileW(from.c_str());
  DeleteFileW(to.c_str());
  WriteWhole(from, "new");
  WriteWhole(to, "old");

  EXPECT_FALSE(MoveFileExW(from.c_str(), to.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadWhole(to), "old");
  EXPECT_EQ(ReadWhole(from), "new");

  EXPECT_TRUE(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) << GetLastError();
  EXPECT_EQ(ReadWhole(to), "new");
  EXPECT_EQ(ReadWhole(from), "<none>");

  // The source went away with the move before. The replace flag must not cost the target its
  // contents when there is nothing to put there.
  EXPECT_FALSE(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(ReadWhole(to), "new");

  // No flag is needed, since the earlier move freed this name. One file is then left to delete.
  EXPECT_TRUE(MoveFileExW(to.c_str(), from.c_str(), 0)) << GetLastError();
  EXPECT_EQ(ReadWhole(from), "new");
  EXPECT_TRUE(DeleteFileW(from.c_str()));
  EXPECT_FALSE(FlushFileBuffers(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace telo::test
