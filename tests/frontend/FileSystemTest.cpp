/*
 * Checks the static helpers of clsFileSystem. Path and extension parsing and day counts are
 * checked through tables; file dates, directory listing, copies, moves, deletes, folders, sizes
 * and attributes are checked against real files in a temporary folder named after the process id.
 * Operations that can fail report through a MessageService, and RecordedBoxes stands in for it: it
 * answers from a script and lets each step collect and check only its own boxes. The Toolkit
 * fixture owns the folder and restores the owner's rights before removing it, since the tests
 * change write bits.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frontend/FileSystem.h"
#include "frontend/Ports.h"

namespace frontend {
namespace {

// The extension is whatever follows the last dot in the whole string, with its case kept, so
// "C:\\a.b\\cd" yields "b\\cd". No dot, an empty string or a long suffix such as the six letters
// of "backup" give "Unknown", while four-letter suffixes like "text" and "qwdx" pass. The rows
// with escaped multibyte bytes check such names too, and the longest of them gives Unknown.
TEST(GetFileExtension, Table) {
  struct Row {
    const char* name;
    const char* ext;
  } rows[] = {
      {"C:\\Docs\\letter.qwd", "qwd"},   {"C:\\Docs\\LETTER.QWD", "QWD"},  {"C:\\Docs\\a.b", "b"},
      {"C:\\Docs\\notes.text", "text"},  {"C:\\Docs\\report.backup", "Unknown"},
      {"C:\\Docs\\nodot", "Unknown"},    {"C:\\a.b\\cd", "b\\cd"},          {"/home/u/x.qwd", "qwd"},
      {"/home/u/x.qwdx", "qwdx"},        {"/home/u/x.qw", "qw"},           {"", "Unknown"},
      {".q", "q"},                       {"q", "Unknown"},                 {"/d/doc.qw\xC3\xA9", "qw\xC3\xA9"},
      {"/d/\xC3\xA9t\xC3\xA9.qwd", "qwd"}, {"/d/x.\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "Unknown"},
  };
  for (const auto& r : rows) EXPECT_EQ(clsFileSystem::GetFileExtension(r.name), r.ext) << r.name;
}

TEST(PathHelpers, Tables) {
  struct Name {
    const char* path;
    const char* name;
  } names[] = {{"C:\\Docs\\letter.qwd", "letter.qwd"}, {"C:\\", ""}, {"/home/a/b.qwd", "b.qwd"},
               {"/x.qwd", "x.qwd"}, {"C:\\mixed/sep\\z.qwd", "z.qwd"}, {"/a/b/", ""}};
  // Either separator counts and the last one found wins, so a path ending in a separator gives an
  // empty name.
  for (const auto& n : names) EXPECT_EQ(clsFileSystem::GetFileName(n.path), n.name) << n.path;
  // A name with no separator at all is rejected with invalid_argument rather than returned whole.
  EXPECT_THROW(clsFileSystem::GetFileName("plain.qwd"), std::invalid_argument);

  struct Pair {
    const char* in;
    const char* out;
  } paths[] = {{"C:\\Docs\\a.qwd", "C:\\Docs\\"}, {"/a/b", "/a/"}, {"name", "\\"}, {"/", "/"}};
  // GetPath keeps everything up to and including the last separator. With no separator it returns
  // a lone backslash, and "/" stays "/".
  for (const auto& p : paths) EXPECT_EQ(clsFileSystem::GetPath(p.in), p.out) << p.in;

  struct Base {
    const char* in;
    bool withPath;
    const char* out;
  } bases[] = {{"/a/b.c.qwd", false, "b.c"}, {"/a/b.c.qwd", true, "/a/b.c"}, {"C:name.qwd", false, "name"},
               {"C:\\d\\x.qwd", true, "C:\\d\\x"},  {"/a/b", false, "b"}, {"plain", true, "plain"}};
  // Only the last extension is cut, so "b.c.qwd" gives "b.c". The drive colon in "C:name.qwd" also
  // ends the folder part, and a bare "plain" comes back as it is.
  for (const auto& b : bases) EXPECT_EQ(clsFileSystem::GetFileBaseName(b.in, b.withPath), b.out) << b.in;

  struct Join {
    const char* folder;
    const char* out;
  } joins[] = {{"/a", "/a/n.qwd"}, {"/a/", "/a/n.qwd"}, {"C:\\", "C:\\n.qwd"}, {"/", "/n.qwd"}};
  // A separator is added only when the folder does not already end in one, so "/a" and "/a/" both
  // give "/a/n.qwd".
  for (const auto& j : joins) EXPECT_EQ(clsFileSystem::JoinPath(j.folder, "n.qwd"), j.out) << j.folder;
}

TEST(GetDayCount, CalendarDaysBothWays) {
  struct Row {
    CivilDate a, b;
    std::int64_t days;
  } rows[] = {
      {{2026, 12, 10}, {2026, 12, 10}, 0},
      {{2026, 11, 30}, {2026, 12, 1}, 1},    // last day of the previous month
      {{2026, 12, 11}, {2026, 12, 10}, 1},   // tomorrow: never negative
      {{2024, 2, 28}, {2024, 3, 1}, 2},      // leap year
      {{2023, 2, 28}, {2023, 3, 1}, 1},
      {{2025, 12, 31}, {2026, 1, 1}, 1},
      {{1900, 1, 1}, {2026, 12, 10}, 46364},  // beyond a 16-bit count
  };
  // The count is in whole calendar days and ignores which date comes first, so a date one day
  // ahead also counts 1. The last row's 46364 is above 32767, so it checks that the count is not
  // held in a 16-bit signed type.
  for (const auto& r : rows) EXPECT_EQ(clsFileSystem::GetDayCount(r.a, r.b), r.days) << r.a.year << "-" << r.a.month;
}

class FixedClock : public Clock {
 public:
  explicit FixedClock(CivilDate d) : d_(d) {}
  CivilDate Today() override { return d_; }
  CivilDate d_;
};

// Builds the local time from its parts with tm_isdst set to -1, so mktime decides daylight saving
// itself, then sets both the access and modification times to it. The ASSERT inside this void
// helper ends only the helper, not the calling test.
void SetLocalMTime(const std::string& path, int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  struct timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(CompFileTime, ReadsTheLocalModificationDate) {
  const auto dir = std::filesystem::temp_directory_path() / ("mendora-ct-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "late.qwd").string();
  std::ofstream(file) << "x";
  LocalFileTimes times;

  // Minutes before midnight still count as a whole day, because the age is taken from the local
  // calendar date and not from elapsed hours.
  SetLocalMTime(file, 2026, 12, 9, 23, 50);  // late yesterday evening
  FixedClock morning({2026, 12, 10});
  EXPECT_EQ(clsFileSystem::CompFileTime(file, times, morning), 1);

  SetLocalMTime(file, 2026, 12, 10, 0, 5);
  EXPECT_EQ(clsFileSystem::CompFileTime(file, times, morning), 0);

  SetLocalMTime(file, 2026, 12, 11, 12, 0);  // dated in the future
  // A future date also counts as one day, since the day count ignores direction.
  EXPECT_EQ(clsFileSystem::CompFileTime(file, times, morning), 1);

  // A file whose date cannot be read gives nullopt, not an age.
  EXPECT_EQ(clsFileSystem::CompFileTime((dir / "gone.qwd").string(), times, morning), std::nullopt);
  std::filesystem::remove_all(dir);
}

TEST(FsDirectoryListing, RegularFilesOnlyNoDotFilesCaseInsensitiveOrder) {
  const auto dir = std::filesystem::temp_directory_path() / ("mendora-ls-" + std::to_string(::getpid()));
  // The folder named sub.qwd and the symlink to it both end in .qwd, so only a check of the entry
  // type can keep them out.
  std::filesystem::create_directories(dir / "sub.qwd");
  for (const char* n : {"b.qwd", "A.qwd", "a.qwd", "C.txt", ".hidden.qwd"}) std::ofstream((dir / n).string()) << "x";
  std::filesystem::create_symlink(dir / "sub.qwd", dir / "link.qwd");
  FsDirectoryListing listing;
  const auto names = listing.List(dir.string());
  ASSERT_TRUE(names);
  // Only regular files without a leading dot are listed. There is no extension filter, so C.txt
  // appears. Names are sorted so that case alone does not separate them, with A.qwd ahead of
  // a.qwd.
  EXPECT_EQ(*names, (std::vector<std::string>{"A.qwd", "a.qwd", "b.qwd", "C.txt"}));
  // A missing folder and an empty path both give nullopt rather than an empty list.
  EXPECT_EQ(listing.List((dir / "missing").string()), std::nullopt);
  EXPECT_EQ(listing.List(""), std::nullopt);
  std::filesystem::remove_all(dir);
}

// The boxes the toolkit shows, answered from a script (Yes when it runs out).
class RecordedBoxes : public engine::MessageService {
 public:
  struct Box {
    std::string text, caption;
    engine::MsgButtons buttons;
  };
  // Records each box and returns the next scripted answer, removing it from the script. Once the
  // script is used up, it answers Ok for an OK-only box and Yes for any other.
  engine::MsgAnswer Show(const std::string& text, const std::string& caption, engine::MsgIcon,
                         engine::MsgButtons buttons) override {
    shown.push_back({text, caption, buttons});
    if (answers.empty()) return buttons == engine::MsgButtons::Ok ? engine::MsgAnswer::Ok : engine::MsgAnswer::Yes;
    const engine::MsgAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  // The texts shown since the last call; each an OK-only box with the project title.
  std::vector<std::string> TakeOkBoxes() {
    std::vector<std::string> texts;
    for (const Box& b : shown) {
      // A failed check here names the box text, so a wrong caption or button set points at the
      // operation that showed it.
      EXPECT_EQ(b.caption, kProjectTitle) << b.text;
      EXPECT_EQ(b.buttons, engine::MsgButtons::Ok) << b.text;
      texts.push_back(b.text);
    }
    shown.clear();
    return texts;
  }
  std::vector<Box> shown;
  std::vector<engine::MsgAnswer> answers;
};

class Toolkit : public ::testing::Test {
 protected:
  // The folder name carries the process id, so parallel test processes do not share it.
  Toolkit() { std::filesystem::create_directories(dir); }
  ~Toolkit() override {
    std::error_code ec;
    // The error-code forms keep the destructor from throwing. Giving the owner all rights on the
    // folder first lets remove_all delete its entries even if a test left the folder without write
    // permission.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir, ec);
  }
  // Writes the given number of 'x' characters, so a file's size identifies which file it was.
  std::string Make(const std::string& name, std::size_t bytes = 1) {
    const std::string path = (dir / name).string();
    std::ofstream(path) << std::string(bytes, 'x');
    return path;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mendora-tk-" + std::to_string(::getpid()));
  RecordedBoxes boxes;
};

using Texts = std::vector<std::string>;

// Each operation that fails shows its own box once and returns; one that
// works shows none.
TEST_F(Toolkit, FailuresShowTheirBoxWithTheProjectTitle) {
  const std::string a = Make("a.qwd"), b = (dir / "b.qwd").string(), sub = (dir / "sub").string();
  const std::string missing = (dir / "missing.qwd").string(), nowhere = (dir / "no" / "c.qwd").string();
  struct Row {
    const char* what;
    std::function<bool()> run;
    bool done;
    Texts boxes;
  };
  // Rows run in order and build on each other. The first copy creates b, so the second fails
  // because copying does not overwrite. b is then deleted once, and the repeat fails. sub is made,
  // made again in vain, refused by DeleteFile because it is a folder, refused by RemoveDIR while
  // it holds c, and removed once c is gone.
  const std::vector<Row> rows = {
      {"copy", [&] { return clsFileSystem::CopyFile(a, b, boxes); }, true, {}},
      {"copy over a file", [&] { return clsFileSystem::CopyFile(a, b, boxes); }, false, {"Error copying File"}},
      {"copy of nothing", [&] { return clsFileSystem::CopyFile(missing, nowhere, boxes); }, false, {"Error copying File"}},
      {"delete", [&] { return clsFileSystem::DeleteFile(b, boxes); }, true, {}},
      {"delete of nothing", [&] { return clsFileSystem::DeleteFile(b, boxes); }, false, {"Error deleting File"}},
      {"make a folder", [&] { return clsFileSystem::MakeDIR(sub, boxes); }, true, {}},
      {"make it again", [&] { return clsFileSystem::MakeDIR(sub, boxes); }, false, {"Error creating Directory"}},
      {"delete a folder", [&] { return clsFileSystem::DeleteFile(sub, boxes); }, false, {"Error deleting File"}},
      {"remove a full folder", [&] { Make("sub/c"); return clsFileSystem::RemoveDIR(sub, boxes); }, false,
       {"Error removing Directory"}},
      {"remove an emptied folder", [&] { std::filesystem::remove(dir / "sub" / "c");
                                         return clsFileSystem::RemoveDIR(sub, boxes); }, true, {}},
      {"remove a file as a folder", [&] { return clsFileSystem::RemoveDIR(a, boxes); }, false,
       {"Error removing Directory"}},
  };
  // TakeOkBoxes both checks and clears, so each row sees only the boxes its own operation showed,
  // and only the OK-only kind with the project title.
  for (const Row& r : rows) {
    EXPECT_EQ(r.run(), r.done) << r.what;
    EXPECT_EQ(boxes.TakeOkBoxes(), r.boxes) << r.what;
  }
  EXPECT_STREQ(FailureText(FsOperation::Move), "Error moving File");
}

// A move copies and then deletes; a failed copy deletes nothing.
TEST_F(Toolkit, AMoveThatCannotCopyKeepsItsSource) {
  // Sizes 10 and 20 tell the files apart, so unchanged sizes afterwards show that the failed move
  // neither overwrote b nor deleted a.
  const std::string a = Make("a.qwd", 10), b = Make("b.qwd", 20), c = (dir / "c.qwd").string();
  EXPECT_FALSE(clsFileSystem::MoveFile(a, b, boxes));
  EXPECT_EQ(boxes.TakeOkBoxes(), Texts{"Error moving File"});
  EXPECT_EQ(std::filesystem::file_size(a), 10u);
  EXPECT_EQ(std::filesystem::file_size(b), 20u);
  // A target folder that does not exist fails the copy, and the source is still kept.
  EXPECT_FALSE(clsFileSystem::MoveFile(a, (dir / "no" / "c.qwd").string(), boxes));
  EXPECT_EQ(boxes.TakeOkBoxes(), Texts{"Error moving File"});
  EXPECT_TRUE(clsFileSystem::FileExist(a));

  // Only a move to a free name works, leaving a gone and c holding its 10 bytes.
  EXPECT_TRUE(clsFileSystem::MoveFile(a, c, boxes));
  EXPECT_TRUE(boxes.TakeOkBoxes().empty());
  EXPECT_FALSE(clsFileSystem::FileExist(a));
  EXPECT_EQ(std::filesystem::file_size(c), 10u);
}

// Save asks before it deletes a file that is there, and only then.
TEST_F(Toolkit, SaveAsksToOverwriteAFileThatIsThere) {
  const std::string a = Make("a.qwd");
  // The scripted No leaves the file in place; the question comes as a YesNo box with the project
  // title, before anything is deleted.
  boxes.answers = {engine::MsgAnswer::No};
  clsFileSystem::Save(a, boxes);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Overwrite File?");
  EXPECT_EQ(boxes.shown[0].caption, kProjectTitle);
  EXPECT_EQ(boxes.shown[0].buttons, engine::MsgButtons::YesNo);
  EXPECT_TRUE(clsFileSystem::FileExist(a));
  boxes.shown.clear();

  boxes.answers = {engine::MsgAnswer::Yes};
  // With Yes, Save deletes the existing file and leaves nothing at that path.
  clsFileSystem::Save(a, boxes);
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_FALSE(clsFileSystem::FileExist(a));
  boxes.shown.clear();

  clsFileSystem::Save(a, boxes);  // gone: nothing to ask
  clsFileSystem::Save(dir.string(), boxes);  // a folder is no file
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Toolkit, FileRealExistAndSize) {
  // 1500 bytes is above 1024, so the size rounds up to 2 units of 1024. A file one byte over
  // 1048576 switches to units of 1048576 and rounds up to 2. Exactly 1024 bytes is 1 unit, and an
  // empty file is 0 units.
  const std::string a = Make("a.qwd", 1500), big = Make("big.qwd", 1048576 + 1);
  struct Row {
    std::string path;
    bool exist, real;
    std::optional<clsFileSystem::ScaledSize> size;
  };
  // FileExist is true for the folder, but FileReal only for regular files. The folder, a missing
  // file, a wildcard name (not expanded) and an empty path have no size.
  const Row rows[] = {
      {a, true, true, clsFileSystem::ScaledSize{2, 1024}},
      {big, true, true, clsFileSystem::ScaledSize{2, 1048576}},
      {Make("k.qwd", 1024), true, true, clsFileSystem::ScaledSize{1, 1024}},
      {Make("empty.qwd", 0), true, true, clsFileSystem::ScaledSize{0, 1024}},
      {dir.string(), true, false, std::nullopt},
      {(dir / "missing.qwd").string(), false, false, std::nullopt},
      {(dir / "*.qwd").string(), false, false, std::nullopt},
      {"", false, false, std::nullopt},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(clsFileSystem::FileExist(r.path), r.exist) << r.path;
    EXPECT_EQ(clsFileSystem::FileReal(r.path), r.real) << r.path;
    EXPECT_EQ(clsFileSystem::GetFileSize(r.path), r.size) << r.path;
  }
}

// What the system has: a directory, read-only as no write bit, normal; the
// attributes it lacks change nothing and say so.
TEST_F(Toolkit, AttributesAreTheSystemsOwn) {
  const std::string a = Make("a.qwd"), sub = (dir / "sub").string();
  std::filesystem::create_directory(sub);
  // A single attribute comes back by name, and a missing path as nullopt.
  EXPECT_EQ(clsFileSystem::GetAttrib(a), "Normal");
  EXPECT_EQ(clsFileSystem::GetAttrib(sub), "Directory");
  EXPECT_EQ(clsFileSystem::GetAttrib((dir / "missing").string()), std::nullopt);

  EXPECT_TRUE(clsFileSystem::SetReadOnly(a));
  EXPECT_EQ(clsFileSystem::GetAttrib(a), "ReadOnly");
  // Read-only means all three write bits are cleared, not only the owner's.
  EXPECT_EQ(std::filesystem::status(a).permissions() &
                (std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                 std::filesystem::perms::others_write),
            std::filesystem::perms::none);
  EXPECT_TRUE(clsFileSystem::SetReadOnly(sub));
  // Directory 16 plus ReadOnly 1 gives 17, written as a number because no single name fits.
  EXPECT_EQ(clsFileSystem::GetAttrib(sub), "17");  // two attributes: the value
  EXPECT_TRUE(clsFileSystem::SetNormal(sub));
  EXPECT_TRUE(clsFileSystem::SetNormal(a));
  EXPECT_EQ(clsFileSystem::GetAttrib(a), "Normal");
  // A missing file fails quietly here, unlike the unsupported attributes below, which each show a
  // box.
  EXPECT_FALSE(clsFileSystem::SetReadOnly((dir / "missing").string()));
  EXPECT_TRUE(boxes.shown.empty());

  const auto before = std::filesystem::status(a).permissions();
  // Hidden and System have no counterpart in these permissions, so each call returns false, shows
  // kAttributeNotHere once and leaves the bits as they were.
  EXPECT_FALSE(clsFileSystem::SetHidden(a, boxes));
  EXPECT_FALSE(clsFileSystem::SetSystem(a, boxes));
  EXPECT_EQ(boxes.TakeOkBoxes(), (Texts{kAttributeNotHere, kAttributeNotHere}));
  EXPECT_EQ(std::filesystem::status(a).permissions(), before);

  struct Name {
    unsigned value;
    const char* name;
  } names[] = {{64, "Alias"}, {32, "Archive"}, {16, "Directory"}, {2, "Hidden"},
               {0, "Normal"}, {1, "ReadOnly"}, {4, "System"},     {8, "Volume"}};
  // The table must hold these eight entries in this order, sorted by name, each with its fixed
  // value.
  ASSERT_EQ(std::size(kAttributeNames), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(kAttributeNames[i].value, names[i].value);
    EXPECT_STREQ(kAttributeNames[i].name, names[i].name);
  }
}

TEST_F(Toolkit, TheFileDateIsTheModificationsDateAndTime) {
  const std::string a = Make("a.qwd");
  SetLocalMTime(a, 2026, 3, 4, 15, 6);
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 4;
  tm.tm_hour = 15;
  tm.tm_min = 6;
  tm.tm_isdst = -1;
  std::mktime(&tm);
  char expected[128];
  // The expected text is the locale's date and time for the same local moment, after mktime has
  // normalised the parts as SetLocalMTime does.
  std::strftime(expected, sizeof expected, "%x %X", &tm);
  EXPECT_EQ(clsFileSystem::GetFileDate(a), expected);
  // A missing file gives an empty text rather than an error.
  EXPECT_EQ(clsFileSystem::GetFileDate((dir / "missing").string()), "");
  clsFileSystem::CloseAllFiles();  // nothing is left open for it
}

}  // namespace
}  // namespace frontend
