// The registry tree, its "REGEDIT4" text form and the settings file that holds
// it: read without a lock (a change replaces the file in one rename), changed
// under flock with a whole-file rewrite, so no reader ever sees a torn file.
#include "platform/RegistryFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/FileDescriptor.h"
#include "platform/ReplaceFile.h"
#include "support/AsciiCase.h"
#include "support/Exceptions.h"

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";
constexpr size_t kHexLineWidth = 76;  // regedit's wrapping of long hex lists

template <typename Item>
auto FindByName(std::vector<Item>& items, std::string_view name) {
  return std::find_if(items.begin(), items.end(),
                      [name](const Item& item) { return ascii::Equal(item.Name, name); });
}

}  // namespace

RegKey* RegKey::FindSubKey(std::string_view name) {
  const auto it = FindByName(SubKeys, name);
  return it == SubKeys.end() ? nullptr : &*it;
}

const RegKey* RegKey::FindSubKey(std::string_view name) const {
  return const_cast<RegKey*>(this)->FindSubKey(name);
}

RegKey& RegKey::AddSubKey(std::string_view name) {
  if (RegKey* existing = FindSubKey(name)) return *existing;
  const auto at = std::find_if(SubKeys.begin(), SubKeys.end(), [name](const RegKey& key) {
    return ascii::Compare(key.Name, name) > 0;
  });
  RegKey key;
  key.Name = std::string(name);
  return *SubKeys.insert(at, std::move(key));
}

bool RegKey::DeleteSubKey(std::string_view name) {
  const auto it = FindByName(SubKeys, name);
  if (it == SubKeys.end()) return false;
  SubKeys.erase(it);
  return true;
}

const RegValue* RegKey::FindValue(std::string_view name) const {
  auto& values = const_cast<std::vector<RegValue>&>(Values);
  const auto it = FindByName(values, name);
  return it == values.end() ? nullptr : &*it;
}

void RegKey::SetValue(std::string_view name, uint32_t type, std::string data) {
  const auto it = FindByName(Values, name);
  if (it != Values.end()) {
    it->Type = type;
    it->Data = std::move(data);
  } else {
    Values.push_back({std::string(name), type, std::move(data)});
  }
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool IsStorableName(std::string_view name) {
  return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// ---------------------------------------------------------------------------
// Reading the text form

namespace {

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = ascii::ToUpper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// A hexadecimal number of 1 to MaxDigits digits making up all of Text.
std::optional<uint32_t> ParseHex(std::string_view text, size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return value;
}

// A quoted text from the opening quote at S[0]; "\\" and "\"" are the only
// escapes. Returns the text and leaves S after the closing quote.
std::optional<std::string> ParseQuoted(std::string_view& s) {
  if (s.empty() || s[0] != '"') return std::nullopt;
  std::string text;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '"') {
      s.remove_prefix(i + 1);
      return text;
    }
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) ++i;
    text += s[i];
  }
  return std::nullopt;
}

// "01,02,ff": one or two hex digits per byte; an empty list is no bytes.
std::optional<std::string> ParseHexBytes(std::string_view list) {
  std::string bytes;
  list = TrimLeft(TrimRight(list));
  if (list.empty()) return bytes;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    const std::string_view item = TrimLeft(
        TrimRight(list.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    const auto byte = ParseHex(item, 2);
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
    if (comma == std::string_view::npos) return bytes;
    start = comma + 1;
  }
}

class TextParser {
 public:
  explicit TextParser(std::string_view text) : text_(text) { result_.Root.AddSubKey(kCurrentUser); }

  RegistryText Run() {
    if (text_.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::move(result_);
    const std::string_view first = TrimRight(NextLine());
    if (first != kHeader) {
      Damage();
      ParseLine(first);  // perhaps only the header was lost
    }
    while (pos_ < text_.size()) ParseLine(TrimRight(NextLine()));
    return std::move(result_);
  }

 private:
  std::string_view NextLine() {
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    const std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return line;
  }

  void Damage() { result_.Damaged = true; }

  void ParseLine(std::string_view line) {
    if (line.empty() || line[0] == ';') return;
    if (line[0] == '[') return ParseSection(line);
    if (line[0] != '"' && line[0] != '@') return Damage();
    if (!ParseValue(line)) Damage();
  }

  // "[HKEY_CURRENT_USER\Software\Quarnel]"
  void ParseSection(std::string_view line) {
    current_ = nullptr;  // values of a section that cannot be read are skipped
    if (line.back() != ']' || line.size() < 3 || line[1] == '-') return Damage();
    const std::string_view path = line.substr(1, line.size() - 2);
    const std::vector<std::string> parts = SplitKeyPath(path);
    size_t total = parts.size() - 1;  // separators
    for (const auto& part : parts) total += part.size();
    if (total != path.size() || !IsStorableName(path) || parts.size() > kMaxKeyDepth)
      return Damage();
    RegKey* key = &result_.Root;
    for (const auto& part : parts) key = &key->AddSubKey(part);
    current_ = key;
  }

  // '"Name"=value' or '@=value'
  bool ParseValue(std::string_view line) {
    std::string name;
    if (line[0] == '@') {
      line.remove_prefix(1);
    } else {
      auto quoted = ParseQuoted(line);
      if (!quoted) return false;
      name = std::move(*quoted);
    }
    if (line.empty() || line[0] != '=' || current_ == nullptr) return false;
    line.remove_prefix(1);
    if (!line.empty() && line[0] == '"') {
      auto text = ParseQuoted(line);
      if (!text || !line.empty()) return false;
      current_->SetValue(name, REG_SZ, *text + '\0');
      return true;
    }
    if (line.starts_with("dword:")) {
      const auto value = ParseHex(line.substr(6), 8);
      if (!value) return false;
      std::string data(4, '\0');
      for (int i = 0; i < 4; ++i) data[i] = static_cast<char>(*value >> (8 * i));
      current_->SetValue(name, REG_DWORD, std::move(data));
      return true;
    }
    return ParseHexValue(name, line);
  }

  // "hex:01,02" (binary) or "hex(N):01,02" (type N), continued on the next
  // line after a trailing backslash.
  bool ParseHexValue(const std::string& name, std::string_view line) {
    uint32_t type = REG_BINARY;
    if (line.starts_with("hex(")) {
      const size_t close = line.find(')');
      if (close == std::string_view::npos) return false;
      const auto n = ParseHex(line.substr(4, close - 4), 8);
      if (!n) return false;
      type = *n;
      line.remove_prefix(close + 1);
    } else if (line.starts_with("hex")) {
      line.remove_prefix(3);
    } else {
      return false;
    }
    if (line.empty() || line[0] != ':') return false;
    line.remove_prefix(1);
    std::string list(line);
    while (!list.empty() && list.back() == '\\' && pos_ < text_.size()) {
      list.pop_back();
      list += TrimLeft(TrimRight(NextLine()));
    }
    auto bytes = ParseHexBytes(list);
    if (!bytes) return false;
    current_->SetValue(name, type, std::move(*bytes));
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  RegistryText result_;
  RegKey* current_ = nullptr;
};

}  // namespace

RegistryText ParseRegistryText(std::string_view text) { return TextParser(text).Run(); }

// ---------------------------------------------------------------------------
// Writing the text form

namespace {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// A string value is written as text when the text form gives back the same
// bytes: one zero byte at the end and no line break.
bool IsPlainText(const RegValue& value) {
  const std::string_view data = value.Data;
  return value.Type == REG_SZ && !data.empty() && data.back() == '\0' &&
         IsStorableName(data.substr(0, data.size() - 1));
}

void FormatValue(const RegValue& value, std::string& out) {
  const size_t lineStart = out.size();
  out += value.Name.empty() ? std::string("@") : Quoted(value.Name);
  out += '=';
  char number[32];
  if (IsPlainText(value)) {
    out += Quoted(std::string_view(value.Data).substr(0, value.Data.size() - 1));
  } else if (value.Type == REG_DWORD && value.Data.size() == 4) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(value.Data[i]);
    std::snprintf(number, sizeof number, "dword:%08x", n);
    out += number;
  } else {
    if (value.Type == REG_BINARY) {
      out += "hex:";
    } else {
      std::snprintf(number, sizeof number, "hex(%x):", value.Type);
      out += number;
    }
    size_t lineLength = out.size() - lineStart;
    for (size_t i = 0; i < value.Data.size(); ++i) {
      std::snprintf(number, sizeof number, "%02x", static_cast<unsigned char>(value.Data[i]));
      out += number;
      lineLength += 2;
      if (i + 1 == value.Data.size()) break;
      out += ',';
      ++lineLength;
      if (lineLength >= kHexLineWidth) {
        out += "\\\n  ";
        lineLength = 2;
      }
    }
  }
  out += '\n';
}

void FormatKey(const RegKey& key, const std::string& path, std::string& out) {
  out += '[' + path + "]\n";
  for (const RegValue& value : key.Values) FormatValue(value, out);
  out += '\n';
  for (const RegKey& sub : key.SubKeys) FormatKey(sub, path + '\\' + sub.Name, out);
}

}  // namespace

std::string FormatRegistryText(const RegKey& root) {
  std::string out = std::string(kHeader) + "\n\n";
  for (const RegKey& hive : root.SubKeys) FormatKey(hive, hive.Name, out);
  return out;
}

// ---------------------------------------------------------------------------
// The settings file

std::string DefaultRegistryFileName() {
  const char* explicitName = std::getenv("QUARNEL_REGISTRY");
  if (explicitName && *explicitName) return explicitName;
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* user = ::getpwuid(::geteuid());
      home = user && user->pw_dir ? user->pw_dir : "";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/quarnel/registry.reg";
}

namespace {

[[noreturn]] void RaiseFileError(const std::string& what, const std::string& fileName) {
  throw ERegistryException(what + " " + fileName + ": " + std::strerror(errno));
}

void MakeFolders(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return;
  const std::string parent = FolderOf(folder);
  if (parent != folder) MakeFolders(parent);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    RaiseFileError("Cannot create folder", folder);
}

// Held while a change reads, edits and replaces the file.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const std::string& lockName)
      : file_(::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (file_.get() < 0) RaiseFileError("Cannot open lock file", lockName);
    while (::flock(file_.get(), LOCK_EX) != 0)
      if (errno != EINTR) RaiseFileError("Cannot lock", lockName);
  }

 private:
  FileDescriptor file_;  // closing it releases the lock
};

// The settings file, replaced in one rename; its errors are the settings
// store's.
void ReplaceFile(const std::string& fileName, std::string_view content) {
  try {
    ReplaceFileContent(fileName, content, TNewFileAccess::Private);
  } catch (const EInOutError& e) {
    throw ERegistryException(e.what());
  }
}

std::optional<std::string> ReadWhole(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

RegKey EmptyTree() {
  RegKey root;
  root.AddSubKey(kCurrentUser);
  return root;
}

}  // namespace

RegistryStore::RegistryStore(std::string fileName)
    : fileName_(std::move(fileName)), cached_(EmptyTree()) {}

RegistryStore::FileIdentity RegistryStore::IdentityOf(const struct stat& st) {
  return FileIdentity{st.st_dev, st.st_ino, st.st_size,
                      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

RegistryStore::LoadResult RegistryStore::Refresh() {
  const auto forget = [this](LoadResult result) {
    cached_ = EmptyTree();
    identity_ = FileIdentity{};
    damaged_ = false;
    damagedText_.clear();
    return result;
  };
  struct stat st {};
  if (::stat(fileName_.c_str(), &st) != 0)
    return forget(errno == ENOENT ? LoadResult::Missing : LoadResult::Failed);
  if (IdentityOf(st) == identity_) return LoadResult::Ok;

  FileDescriptor file(::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return forget(LoadResult::Failed);
  auto text = ReadWhole(file.get());
  if (!text) return forget(LoadResult::Failed);
  RegistryText parsed = ParseRegistryText(*text);
  cached_ = std::move(parsed.Root);
  damaged_ = parsed.Damaged;
  damagedText_ = damaged_ ? std::move(*text) : std::string();
  identity_ = IdentityOf(st);
  return LoadResult::Ok;
}

const RegKey& RegistryStore::Tree() {
  if (working_) return *working_;
  Refresh();
  return cached_;
}

void RegistryStore::Change(const std::function<void(RegKey& root)>& edit) {
  if (working_) return edit(*working_);

  MakeFolders(FolderOf(fileName_));
  ExclusiveLock lock(fileName_ + ".lock");
  // A file that exists but cannot be read must not be replaced by a tree
  // that lacks its content.
  if (Refresh() == LoadResult::Failed) RaiseFileError("Cannot read", fileName_);
  RegKey working = cached_;
  working_ = &working;
  try {
    edit(working);
  } catch (...) {
    working_ = nullptr;
    throw;
  }
  working_ = nullptr;
  Save(working);
  cached_ = std::move(working);
}

void RegistryStore::Save(const RegKey& root) {
  if (damaged_) ReplaceFile(fileName_ + ".bak", damagedText_);
  ReplaceFile(fileName_, FormatRegistryText(root));
  damaged_ = false;
  damagedText_.clear();
  // Still under the lock, so the file is the one just written.
  struct stat st {};
  identity_ = ::stat(fileName_.c_str(), &st) == 0 ? IdentityOf(st) : FileIdentity{};
}
