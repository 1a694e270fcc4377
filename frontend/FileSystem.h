#pragma once
// Mendora's file-name and file-age helpers, and the clock, file-time and
// folder-listing ports they are read through. No Qt: tests run headless.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Host.h"

namespace frontend {

struct CivilDate {
  int year = 1970;
  unsigned month = 1;
  unsigned day = 1;
  bool operator==(const CivilDate&) const = default;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(const CivilDate& d);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilDate Today() = 0;  // local calendar date
};

class FileTimes {
 public:
  virtual ~FileTimes() = default;
  // Local calendar date of the last modification; nothing when unreadable.
  virtual std::optional<CivilDate> ModifiedDate(const std::string& path) = 0;
};

class DirectoryListing {
 public:
  virtual ~DirectoryListing() = default;
  // Names of the regular files of a folder, dot-files left out, in
  // case-insensitive order (ties by code point); nothing when unreadable.
  virtual std::optional<std::vector<std::string>> List(const std::string& folder) = 0;
};

class SystemClock : public Clock {
 public:
  CivilDate Today() override;
};

class LocalFileTimes : public FileTimes {
 public:
  std::optional<CivilDate> ModifiedDate(const std::string& path) override;
};

class FsDirectoryListing : public DirectoryListing {
 public:
  std::optional<std::vector<std::string>> List(const std::string& folder) override;
};

// Case-insensitive order, ties broken by code point.
bool NameLess(const std::string& a, const std::string& b);

class clsFileSystem {
 public:
  // The text after a dot among the last five characters, nearest the end
  // first; "Unknown" when there is none.
  static std::string GetFileExtension(const std::string& fileName);
  // The part after the last '/' or '\'; throws std::invalid_argument when
  // there is no separator.
  static std::string GetFileName(const std::string& path);
  // Up to and including the last separator; "\" when there is none.
  static std::string GetPath(const std::string& path);
  // The name without its last extension; with includePath the folder stays.
  static std::string GetFileBaseName(const std::string& path, bool includePath);
  // Folder and name, with '/' between unless the folder ends in a separator.
  static std::string JoinPath(const std::string& folder, const std::string& name);
  static std::int64_t GetDayCount(const CivilDate& a, const CivilDate& b);
  // Days between the file's modification date and today; nothing when the
  // date cannot be read.
  static std::optional<std::int64_t> CompFileTime(const std::string& file, FileTimes& times, Clock& clock);

  // The general toolkit, which the program itself does not call. A failure
  // shows its OK-only box with the project title on `boxes` (see
  // FailureText); the members that change something also return whether
  // it was done.
  static bool FileExist(const std::string& file);
  // Asks "Overwrite File?" when the file is there; Yes deletes it.
  static void Save(const std::string& file, engine::MessageService& boxes);
  // True when the name is that of a file in its folder; false on any error.
  static bool FileReal(const std::string& file);
  // The length in kilobytes, or from a megabyte on in megabytes, rounded
  // up; nothing when the size cannot be read.
  struct ScaledSize {
    std::uint64_t amount = 0;
    std::uint64_t scale = 1024;  // or 1048576
    bool operator==(const ScaledSize&) const = default;
  };
  static std::optional<ScaledSize> GetFileSize(const std::string& file);
  // The attribute value as text, or the name of a single attribute. Only
  // what the system has is seen: a directory and read-only (no write bit);
  // nothing when the file cannot be read.
  static std::optional<std::string> GetAttrib(const std::string& file);
  // Read-only clears every write bit, normal gives the owner's back; the
  // system has no hidden or system attribute: those change nothing and
  // say so in a box.
  static bool SetHidden(const std::string& file, engine::MessageService& boxes);
  static bool SetReadOnly(const std::string& file);
  static bool SetSystem(const std::string& file, engine::MessageService& boxes);
  static bool SetNormal(const std::string& file);
  // Last modified, date and time in the user's format; "" when unreadable.
  static std::string GetFileDate(const std::string& file);
  static bool DeleteFile(const std::string& file, engine::MessageService& boxes);
  // Never over an existing destination.
  static bool CopyFile(const std::string& source, const std::string& destination, engine::MessageService& boxes);
  // Copy, then delete the source; a failed copy deletes nothing.
  static bool MoveFile(const std::string& source, const std::string& destination, engine::MessageService& boxes);
  static bool MakeDIR(const std::string& folder, engine::MessageService& boxes);
  static bool RemoveDIR(const std::string& folder, engine::MessageService& boxes);  // empty folders only
  // Every file is closed by its owner here: none stays open for this.
  static void CloseAllFiles() {}
};

enum class FsOperation { Delete, Copy, Move, MakeDir, RemoveDir };
const char* FailureText(FsOperation op);
// The box of a setter whose attribute the system does not have.
inline constexpr const char* kAttributeNotHere = "This file attribute is not available here.";

// Attribute values and their names, as GetAttrib names a single one.
struct AttributeName {
  unsigned value;
  const char* name;
};
inline constexpr AttributeName kAttributeNames[] = {
    {64, "Alias"}, {32, "Archive"}, {16, "Directory"}, {2, "Hidden"},
    {0, "Normal"}, {1, "ReadOnly"}, {4, "System"},     {8, "Volume"},
};

}  // namespace frontend
