/*
 * Implements the path helpers, date arithmetic and the system-backed clock, file-time and
 * folder-listing ports declared in frontend/FileSystem.h, using std::filesystem and POSIX stat and
 * localtime_r. The path helpers work on strings alone and treat both '/' and '\' as separators. A
 * file's age goes from stat's modification time through LocalDate to a CivilDate; DaysFromCivil
 * then turns it and today's date into day numbers, and GetDayCount returns the absolute
 * difference. Members that change files show a box built from FailureText on failure, and `Op() ||
 * Fail()` returns true only when the operation worked.
 */
#include "frontend/FileSystem.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

#include "frontend/Ports.h"

namespace frontend {

// Counts years from March so the leap day falls last in the year. For 1970-01-01: y=1969, era=4,
// yoe=369, mp=10, doy=306, doe=135080, and 4*146097+135080-719468 gives 0.
std::int64_t DaysFromCivil(const CivilDate& d) {
  std::int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  // Subtracting 399 makes the division round down for negative years, so a year before 0 lands in
  // the right 400-year era.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (d.month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

namespace {

std::optional<CivilDate> LocalDate(std::time_t t) {
  std::tm tm{};
  // A failed conversion gives nothing rather than a zeroed date.
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return CivilDate{tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday)};
}

// Folds ASCII letters only; UTF-8 and other bytes are compared as they are.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSep(char c) { return c == '/' || c == '\\'; }

// Byte offsets where the last n code points of a UTF-8 text start.
std::vector<std::size_t> CodePointStarts(const std::string& s) {
  std::vector<std::size_t> starts;
  // Skips continuation bytes (10xxxxxx), so each entry is the lead byte of a code point.
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

}  // namespace

CivilDate SystemClock::Today() {
  // If the local date cannot be made, the result is the default 1970-01-01.
  return LocalDate(std::time(nullptr)).value_or(CivilDate{});
}

std::optional<CivilDate> LocalFileTimes::ModifiedDate(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return LocalDate(st.st_mtime);
}

// Compares folded bytes first, then puts the shorter name first, then compares raw bytes. Example:
// "B" and "a" give b > a, so "a" sorts first; "A" and "a" tie when folded and fall to raw order,
// so "A" comes first.
bool NameLess(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::optional<std::vector<std::string>> FsDirectoryListing::List(const std::string& folder) {
  namespace fs = std::filesystem;
  if (folder.empty()) return std::nullopt;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; it != end; it.increment(ec)) {
    // Any iteration error drops the whole listing rather than returning part of it.
    if (ec) return std::nullopt;
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code tec;
    // An entry whose type cannot be read is skipped, not treated as a failure.
    if (!it->is_regular_file(tec) || tec) continue;
    names.push_back(std::move(name));
  }
  if (ec) return std::nullopt;
  std::sort(names.begin(), names.end(), NameLess);
  return names;
}

std::string clsFileSystem::GetFileExtension(const std::string& fileName) {
  if (fileName.empty()) return "Unknown";
  const std::vector<std::size_t> starts = CodePointStarts(fileName);
  const std::size_t count = starts.size();
  // Checks characters 2 to 5 from the end, so a dot that is the last character is never found.
  // Example: "a.qwd" has five code points; n=4 reaches the '.', and the result is "qwd". In ".x",
  // n=2 reaches index 0 and gives "x".
  for (std::size_t n = 2; n <= 5; ++n) {
    // The n-th character from the end; the first one in a shorter name.
    const std::size_t at = count >= n ? starts[count - n] : 0;
    // `at` always points to a lead byte, so only a real '.' matches, never part of a multibyte
    // character.
    if (fileName[at] == '.') {
      const std::size_t from = count >= n - 1 ? starts[count - (n - 1)] : 0;
      return fileName.substr(from);
    }
  }
  return "Unknown";
}

std::string clsFileSystem::GetFileName(const std::string& path) {
  // A leading separator counts too: "/a.qwd" is a file in the root folder.
  for (std::size_t i = path.size(); i-- > 0;)
    if (IsSep(path[i])) return path.substr(i + 1);
  throw std::invalid_argument("path without a folder");
}

std::string clsFileSystem::GetPath(const std::string& path) {
  for (std::size_t i = path.size(); i-- > 0;)
    if (IsSep(path[i])) return path.substr(0, i + 1);
  return "\\";
}

std::string clsFileSystem::GetFileBaseName(const std::string& path, bool includePath) {
  std::size_t nameStart = 0;
  for (std::size_t i = path.size(); i-- > 0;)
    if (IsSep(path[i]) || path[i] == ':') {
      nameStart = i + 1;
      break;
    }
  std::string name = path.substr(nameStart);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return includePath ? path.substr(0, nameStart) + name : name;
}

std::string clsFileSystem::JoinPath(const std::string& folder, const std::string& name) {
  // An empty folder gives "/name".
  if (!folder.empty() && IsSep(folder.back())) return folder + name;
  return folder + "/" + name;
}

std::int64_t clsFileSystem::GetDayCount(const CivilDate& a, const CivilDate& b) {
  // The order of the arguments does not matter: the result is never negative.
  const std::int64_t d = DaysFromCivil(a) - DaysFromCivil(b);
  return d < 0 ? -d : d;
}

std::optional<std::int64_t> clsFileSystem::CompFileTime(const std::string& file, FileTimes& times, Clock& clock) {
  const auto modified = times.ModifiedDate(file);
  // Today is not read when the modification date cannot be.
  if (!modified) return std::nullopt;
  return GetDayCount(*modified, clock.Today());
}

bool clsFileSystem::FileExist(const std::string& file) {
  std::error_code ec;
  // An error from exists counts as absent.
  return !file.empty() && std::filesystem::exists(file, ec);
}

namespace {

void Box(engine::MessageService& boxes, const char* text) {
  boxes.Show(text, kProjectTitle, engine::MsgIcon::None, engine::MsgButtons::Ok);
}

// Always returns false, so `op || Fail(...)` shows the box only when op failed and returns op's
// result.
bool Fail(engine::MessageService& boxes, FsOperation op) {
  Box(boxes, FailureText(op));
  return false;
}

bool Delete(const std::string& file) {
  std::error_code ec;
  // Directories are refused. A missing file makes remove return false, so the caller's box is
  // shown.
  if (std::filesystem::is_directory(file, ec)) return false;
  return std::filesystem::remove(file, ec) && !ec;
}

bool Copy(const std::string& source, const std::string& destination) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec)) return false;
  // copy_options::none makes an existing destination an error.
  return std::filesystem::copy_file(source, destination, std::filesystem::copy_options::none, ec) && !ec;
}

constexpr auto kWriteBits = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                            std::filesystem::perms::others_write;

bool ChangeWriteBits(const std::string& file, std::filesystem::perms bits, std::filesystem::perm_options how) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return false;
  std::filesystem::permissions(file, bits, how, ec);
  return !ec;
}

}  // namespace

void clsFileSystem::Save(const std::string& file, engine::MessageService& boxes) {
  // Asks nothing unless FileReal is true; No leaves the file as it is.
  if (!FileReal(file)) return;
  if (boxes.Show("Overwrite File?", kProjectTitle, engine::MsgIcon::None, engine::MsgButtons::YesNo) ==
      engine::MsgAnswer::Yes)
    DeleteFile(file, boxes);
}

bool clsFileSystem::FileReal(const std::string& file) {
  namespace fs = std::filesystem;
  if (file.empty()) return false;
  std::error_code ec;
  const fs::path path(file);
  // Follows a symlink to see whether it names a regular file. The scan below then needs that exact
  // name in the folder, so on a case-insensitive system a name in another case fails there.
  if (!fs::is_regular_file(path, ec) || ec) return false;
  // The folder's own entry of that name: the name as given, not one that
  // only leads to it.
  fs::directory_iterator it(path.has_parent_path() ? path.parent_path() : fs::path("."), ec), end;
  // An iteration error ends the scan, and the result is false.
  for (; !ec && it != end; it.increment(ec))
    if (it->path().filename() == path.filename()) return true;
  return false;
}

std::optional<clsFileSystem::ScaledSize> clsFileSystem::GetFileSize(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  // Example: 1500 bytes gives (1500+1023)/1024 = 2 KB; exactly 1048576 bytes gives 1 MB; 0 bytes
  // gives 0.
  const std::uint64_t scale = size >= 1048576 ? 1048576 : 1024;
  return ScaledSize{(size + scale - 1) / scale, scale};
}

std::optional<std::string> clsFileSystem::GetAttrib(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (file.empty()) return std::nullopt;
  const fs::file_status st = fs::status(file, ec);
  if (ec || !fs::exists(st)) return std::nullopt;
  unsigned value = 0;
  if (fs::is_directory(st)) value |= 16;
  // Read-only means no write bit for owner, group or others.
  if ((st.permissions() & kWriteBits) == fs::perms::none) value |= 1;
  for (const AttributeName& a : kAttributeNames)
    if (a.value == value) return std::string(a.name);
  // Values with no single name come back as a number; a read-only directory gives "17".
  return std::to_string(value);
}

bool clsFileSystem::SetHidden(const std::string&, engine::MessageService& boxes) {
  Box(boxes, kAttributeNotHere);
  return false;
}

bool clsFileSystem::SetReadOnly(const std::string& file) {
  return ChangeWriteBits(file, kWriteBits, std::filesystem::perm_options::remove);
}

bool clsFileSystem::SetSystem(const std::string&, engine::MessageService& boxes) {
  Box(boxes, kAttributeNotHere);
  return false;
}

bool clsFileSystem::SetNormal(const std::string& file) {
  // Adds only the owner's write bit; group and others stay as they were.
  return ChangeWriteBits(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

std::string clsFileSystem::GetFileDate(const std::string& file) {
  struct stat st {};
  if (file.empty() || ::stat(file.c_str(), &st) != 0) return "";
  std::tm tm{};
  if (!localtime_r(&st.st_mtime, &tm)) return "";
  char text[128];
  // strftime returns 0 when the text does not fit, and the result is then "".
  const std::size_t n = std::strftime(text, sizeof text, "%x %X", &tm);
  return std::string(text, n);
}

bool clsFileSystem::DeleteFile(const std::string& file, engine::MessageService& boxes) {
  return Delete(file) || Fail(boxes, FsOperation::Delete);
}

bool clsFileSystem::CopyFile(const std::string& source, const std::string& destination,
                             engine::MessageService& boxes) {
  return Copy(source, destination) || Fail(boxes, FsOperation::Copy);
}

bool clsFileSystem::MoveFile(const std::string& source, const std::string& destination,
                             engine::MessageService& boxes) {
  if (!Copy(source, destination)) return Fail(boxes, FsOperation::Move);
  // If deleting the source fails, the copy stays at the destination while the box still reports a
  // failed move.
  return Delete(source) || Fail(boxes, FsOperation::Move);
}

bool clsFileSystem::MakeDIR(const std::string& folder, engine::MessageService& boxes) {
  std::error_code ec;
  // An existing folder makes create_directory return false, so the box is shown.
  return (std::filesystem::create_directory(folder, ec) && !ec) || Fail(boxes, FsOperation::MakeDir);
}

bool clsFileSystem::RemoveDIR(const std::string& folder, engine::MessageService& boxes) {
  std::error_code ec;
  // A path that is not a directory is refused before remove is tried.
  const bool removed = std::filesystem::is_directory(folder, ec) && std::filesystem::remove(folder, ec) && !ec;
  return removed || Fail(boxes, FsOperation::RemoveDir);
}

const char* FailureText(FsOperation op) {
  switch (op) {
    case FsOperation::Delete: return "Error deleting File";
    case FsOperation::Copy: return "Error copying File";
    case FsOperation::Move: return "Error moving File";
    case FsOperation::MakeDir: return "Error creating Directory";
    case FsOperation::RemoveDir: return "Error removing Directory";
  }
  // Reached only by a value outside the enum's listed values.
  return "";
}

}  // namespace frontend
