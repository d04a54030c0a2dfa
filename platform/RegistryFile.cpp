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
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "platform/FileDescriptor.h"
#include "platform/ReplaceFile.h"
#include "base/AsciiCase.h"
#include "base/Exceptions.h"

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";
constexpr size_t kHexLineWidth = 76;  // regedit's wrapping of long hex lists
// Keys with fewer values are searched one by one; an index costs more.
constexpr size_t kIndexedValues = 16;

uint64_t lookupSteps = 0;

bool NameLess(std::string_view a, std::string_view b) {
  ++lookupSteps;
  return ascii::Compare(a, b) < 0;
}

bool NameEqual(std::string_view a, std::string_view b) {
  ++lookupSteps;
  return ascii::Equal(a, b);
}

// The first sub-key not sorting before Name.
auto LowerBound(std::vector<RegKey>& keys, std::string_view name) {
  return std::lower_bound(keys.begin(), keys.end(), name,
                          [](const RegKey& key, std::string_view n) { return NameLess(key.Name, n); });
}

}  // namespace

uint64_t RegistryLookupSteps() { return lookupSteps; }

RegKey* RegKey::FindSubKey(std::string_view name) {
  const auto it = LowerBound(SubKeys, name);
  return it != SubKeys.end() && NameEqual(it->Name, name) ? &*it : nullptr;
}

const RegKey* RegKey::FindSubKey(std::string_view name) const {
  return const_cast<RegKey*>(this)->FindSubKey(name);
}

RegKey& RegKey::AddSubKey(std::string_view name) {
  const auto at = LowerBound(SubKeys, name);
  if (at != SubKeys.end() && NameEqual(at->Name, name)) return *at;
  RegKey key;
  key.Name = std::string(name);
  return *SubKeys.insert(at, std::move(key));
}

bool RegKey::DeleteSubKey(std::string_view name) {
  const auto it = LowerBound(SubKeys, name);
  if (it == SubKeys.end() || !NameEqual(it->Name, name)) return false;
  SubKeys.erase(it);
  return true;
}

namespace {

// FNV-1a over the lower-case bytes: names that differ only in ASCII case
// hash alike.
uint32_t NameHash(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(ascii::ToLower(c))) * 16777619u;
  return hash;
}

// A table size, a power of two, that keeps Count entries at most half full.
size_t SlotsFor(size_t count) { return std::bit_ceil(std::max<size_t>(2 * count, 16)); }

}  // namespace

void RegKey::IndexValue(size_t i) const {
  std::vector<uint32_t>& slots = index_.Table->Slots;
  const size_t mask = slots.size() - 1;
  size_t at = NameHash(Values[i].Name) & mask;
  while (slots[at] != 0) at = (at + 1) & mask;
  slots[at] = static_cast<uint32_t>(i + 1);
  ++lookupSteps;
}

void RegKey::IndexValues() const {
  if (!index_.Table) index_.Table = std::make_unique<ValueTable>();
  index_.Table->Slots.assign(SlotsFor(Values.size()), 0);
  for (size_t i = 0; i < Values.size(); ++i) IndexValue(i);
  index_.Table->Covered = Values.size();
}

size_t RegKey::IndexOfValue(std::string_view name) const {
  if (Values.size() < kIndexedValues) {
    for (size_t i = 0; i < Values.size(); ++i)
      if (NameEqual(Values[i].Name, name)) return i;
    return Values.size();
  }
  // None yet, or Values changed directly (cleared, say) since it was made.
  if (!index_.Table || index_.Table->Covered != Values.size()) IndexValues();
  const std::vector<uint32_t>& slots = index_.Table->Slots;
  const size_t mask = slots.size() - 1;
  for (size_t at = NameHash(name) & mask; slots[at] != 0; at = (at + 1) & mask) {
    const size_t i = slots[at] - 1;
    if (i < Values.size() && NameEqual(Values[i].Name, name)) return i;
  }
  return Values.size();
}

const RegValue* RegKey::FindValue(std::string_view name) const {
  const size_t i = IndexOfValue(name);
  return i < Values.size() ? &Values[i] : nullptr;
}

void RegKey::SetValue(std::string_view name, uint32_t type, std::string data) {
  const size_t i = IndexOfValue(name);
  if (i < Values.size()) {
    Values[i].Type = type;
    Values[i].Data = std::move(data);
    return;
  }
  Values.push_back({std::string(name), type, std::move(data)});
  // Small keys have no table; a large one keeps its table up to date.
  ValueTable* table = index_.Table.get();
  if (!table || table->Covered + 1 != Values.size()) return;
  if (2 * Values.size() > table->Slots.size()) return IndexValues();
  IndexValue(i);
  table->Covered = Values.size();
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

// The tree while it is read, built in place: each key's sub-keys are
// appended in the order the file makes them and found again through one
// hash table of (parent, name) for the whole tree, then sorted once at the
// end. So sections in any order are read in near-linear time, and besides
// the tree only the table (about 32 bytes a key) is held. The keys of the
// last section are kept as a chain, from which the next one starts.
class TreeBuilder {
 public:
  // How many of the leading names of Path (the hive first) are keys
  // already; their chain is kept for Create.
  size_t Existing(const std::vector<std::string_view>& path) {
    size_t depth = 0;
    while (depth < path.size() && depth + 1 < chain_.size() && NameEqual(chain_[depth + 1].Key->Name, path[depth]))
      ++depth;
    chain_.resize(depth + 1);
    for (; depth < path.size(); ++depth) {
      const Link child = FindChild(chain_.back(), path[depth]);
      if (!child.Key) break;
      chain_.push_back(child);
    }
    return depth;
  }

  // The key at Path, made with the names after those Existing(Path) found.
  RegKey& Create(const std::vector<std::string_view>& path) {
    for (size_t depth = chain_.size() - 1; depth < path.size(); ++depth)
      chain_.push_back(AddChild(chain_.back(), path[depth]));
    return *chain_.back().Key;
  }

  RegKey Finish() {
    slots_ = {};
    chain_.clear();
    SortSubKeys(root_);
    return std::move(root_);
  }

 private:
  struct Link {
    RegKey* Key;
    uint32_t Id;  // the root's is 0
  };
  struct Slot {
    uint32_t Parent;
    uint32_t Key;  // 0: free
    uint32_t Index;  // in the parent's SubKeys
    uint32_t Hash;
  };

  static uint32_t KeyHash(uint32_t parent, std::string_view name) {
    uint32_t hash = NameHash(name) ^ parent * 0x9E3779B1u;
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    return hash ^ hash >> 13;
  }

  Link FindChild(const Link& parent, std::string_view name) {
    const uint32_t hash = KeyHash(parent.Id, name);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask; slots_[at].Key != 0; at = (at + 1) & mask) {
      ++lookupSteps;
      const Slot& slot = slots_[at];
      if (slot.Parent != parent.Id || slot.Hash != hash) continue;
      RegKey& key = parent.Key->SubKeys[slot.Index];
      if (NameEqual(key.Name, name)) return {&key, slot.Key};
    }
    return {nullptr, 0};
  }

  // Appending moves the parent's other sub-keys, none of which is in the
  // chain: it ends at the parent.
  Link AddChild(const Link& parent, std::string_view name) {
    std::vector<RegKey>& siblings = parent.Key->SubKeys;
    siblings.emplace_back().Name = std::string(name);
    const Link child{&siblings.back(), ++keys_};
    if (2 * size_t{keys_} > slots_.size()) Rehash(2 * slots_.size());
    Insert({parent.Id, child.Id, static_cast<uint32_t>(siblings.size() - 1), KeyHash(parent.Id, name)});
    return child;
  }

  void Insert(const Slot& slot) {
    ++lookupSteps;
    const size_t mask = slots_.size() - 1;
    size_t at = slot.Hash & mask;
    while (slots_[at].Key != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }

  void Rehash(size_t size) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    for (const Slot& slot : old)
      if (slot.Key != 0) Insert(slot);
  }

  static void SortSubKeys(RegKey& key) {
    const auto less = [](const RegKey& a, const RegKey& b) { return NameLess(a.Name, b.Name); };
    // A file this program wrote lists them in order already.
    if (!std::is_sorted(key.SubKeys.begin(), key.SubKeys.end(), less))
      std::sort(key.SubKeys.begin(), key.SubKeys.end(), less);
    for (RegKey& sub : key.SubKeys) SortSubKeys(sub);
  }

  RegKey root_;
  std::vector<Link> chain_{{&root_, 0}};
  std::vector<Slot> slots_ = std::vector<Slot>(SlotsFor(0));
  uint32_t keys_ = 0;
};

class TextParser {
 public:
  explicit TextParser(std::string_view text)
      : text_(text), writeBudget_(2 * text.size() + kMaxKeyPathLength) {
    const std::vector<std::string_view> currentUser{kCurrentUser};
    tree_.Existing(currentUser);
    tree_.Create(currentUser);
  }

  RegistryText Run() {
    if (text_.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      const std::string_view first = TrimRight(NextLine());
      if (first != kHeader) {
        Damage();
        ParseLine(first);  // perhaps only the header was lost
      }
      while (pos_ < text_.size()) ParseLine(TrimRight(NextLine()));
    }
    result_.Root = tree_.Finish();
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
    if (path.size() > kMaxKeyPathLength) return Damage();
    // The names, the hive first; an empty one is damage here.
    names_.clear();
    for (size_t start = 0;;) {
      const size_t end = std::min(path.find('\\', start), path.size());
      names_.push_back(path.substr(start, end - start));
      if (end == path.size()) break;
      start = end + 1;
    }
    const std::string_view hive = names_.front();
    if (hive.empty() || hive.size() > kMaxKeyNameLength ||
        !IsStorableKeyPath(hive, std::span(names_).subspan(1)))
      return Damage();
    if (!ChargeNewKeys(tree_.Existing(names_))) return Damage();
    current_ = &tree_.Create(names_);
  }

  // Every key a section creates is written with its whole path, so a file of
  // a few deep sections could be rewritten many times larger; the keys read
  // may take at most about twice the text when written.
  bool ChargeNewKeys(size_t existing) {
    size_t pathLength = 0;
    size_t cost = 0;
    for (size_t depth = 0; depth < names_.size(); ++depth) {
      pathLength += (depth == 0 ? 0 : 1) + names_[depth].size();
      if (depth >= existing) cost += pathLength + 4;  // "[", "]" and two line ends
    }
    if (cost > writeBudget_) return false;
    writeBudget_ -= cost;
    return true;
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
  size_t writeBudget_;
  TreeBuilder tree_;
  std::vector<std::string_view> names_;  // of the section being read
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

std::string FormatRegistryText(const RegKey& root, size_t sizeHint) {
  std::string out;
  // A little more than before, for what a change adds.
  out.reserve(sizeHint + sizeHint / 64 + 4096);
  out.append(kHeader).append("\n\n");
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
      : file_(::open(lockName.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600)) {
    if (file_.get() < 0) RaiseFileError("Cannot open lock file", lockName);
    while (::flock(file_.get(), LOCK_EX) != 0)
      if (errno != EINTR) RaiseFileError("Cannot lock", lockName);
  }

 private:
  FileDescriptor file_;  // closing it releases the lock
};

// A file its owner has made read-only (no write permission for anyone, or
// none for this process) is left as it is. The mode bits are looked at
// themselves, because access() grants everything to root.
bool IsReadOnly(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return false;
  return (st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) != 0;
}

// The damaged file is kept under the first free name of "registry.reg.bak",
// "registry.reg.bak.1", ...: a backup already there is never overwritten,
// and the backup gets its name only once it is a complete copy.
void KeepBackup(const std::string& fileName) {
  constexpr int kMaxBackups = 1000;
  std::vector<std::string> names;
  for (int n = 0; n < kMaxBackups; ++n) names.push_back(fileName + ".bak" + (n == 0 ? "" : "." + std::to_string(n)));
  try {
    if (CopyToFirstFreeName(fileName, names).Name) return;
  } catch (const EInOutError& e) {
    throw ERegistryException(std::string("Cannot keep the damaged settings file: ") + e.what());
  }
  errno = EEXIST;
  RaiseFileError("No free backup name beside", fileName);
}

// The settings file, replaced in one rename; its errors are the settings
// store's.
void ReplaceFile(const std::string& fileName, std::string_view content) {
  try {
    ReplaceFileContent(fileName, content, TNewFileAccess::Private);
  } catch (const EInOutError& e) {
    throw ERegistryException(e.what());
  }
}

// The file the settings file's name finally stands for; a loop of links is
// the settings store's error like any other.
std::string Resolved(const std::string& fileName) {
  try {
    return ResolvedFileName(fileName);
  } catch (const EInOutError& e) {
    throw ERegistryException(e.what());
  }
}

// What a file that is not a regular one is, as the reason it is not read.
std::string WhyNotRegular(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(st.st_mode)) return "Is a pipe, not a regular file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "Is a device, not a regular file";
  if (S_ISSOCK(st.st_mode)) return "Is a socket, not a regular file";
  return "Not a regular file";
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
  const auto forget = [this](LoadResult result, std::string reason) {
    cached_ = EmptyTree();
    identity_ = FileIdentity{};
    damaged_ = false;
    failure_ = std::move(reason);
    return result;
  };
  struct stat st {};
  if (::stat(fileName_.c_str(), &st) != 0)
    return forget(errno == ENOENT ? LoadResult::Missing : LoadResult::Failed, std::strerror(errno));
  if (IdentityOf(st) == identity_) return LoadResult::Ok;
  // Only a regular file is read: opening a FIFO or a device could block or
  // act. The open itself never blocks, in case the file changed in between.
  if (!S_ISREG(st.st_mode)) return forget(LoadResult::Failed, WhyNotRegular(st));
  FileDescriptor file(::open(fileName_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0) return forget(LoadResult::Failed, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return forget(LoadResult::Failed, WhyNotRegular(st));
  auto text = ReadToEnd(file.get(), static_cast<size_t>(st.st_size));
  if (!text) return forget(LoadResult::Failed, std::strerror(errno));
  // The old tree goes first, so that a large file is not held twice.
  cached_ = RegKey();
  RegistryText parsed = ParseRegistryText(*text);
  cached_ = std::move(parsed.Root);
  damaged_ = parsed.Damaged;
  identity_ = IdentityOf(st);
  return LoadResult::Ok;
}

const RegKey& RegistryStore::Tree() {
  if (!changing_) Refresh();
  return cached_;
}

void RegistryStore::Change(const std::function<void(RegKey& root)>& edit) {
  if (changing_) return edit(cached_);

  MakeFolders(FolderOf(fileName_));
  // Looked at before the lock too, whose file may be as read-only as this.
  const auto refuseReadOnly = [&] {
    if (IsReadOnly(fileName_)) throw ERegistryException("The settings file " + fileName_ + " is read-only");
  };
  // A file that exists but cannot be read must not be replaced by a tree
  // that lacks its content. Looked at before the lock too, so that no lock
  // file is made beside a folder, a pipe or a device, and before the name
  // is resolved, so that a loop of links is refused as unreadable.
  const auto refuseUnreadable = [&] {
    if (Refresh() == LoadResult::Failed) throw ERegistryException("Cannot read " + fileName_ + ": " + failure_);
  };
  refuseReadOnly();
  refuseUnreadable();
  const std::string target = Resolved(fileName_);
  ExclusiveLock lock(target + ".lock");
  refuseUnreadable();
  refuseReadOnly();
  // The tree is changed where it is, not in a copy: a large file is held
  // once. When anything fails, the file is as it was and is read again.
  changing_ = true;
  try {
    edit(cached_);
    changing_ = false;
    Save(target);
  } catch (...) {
    changing_ = false;
    identity_ = FileIdentity{};
    throw;
  }
}

void RegistryStore::Save(const std::string& target) {
  // Under the lock, the file is the damaged one that was read.
  if (damaged_) KeepBackup(target);
  ReplaceFile(target, FormatRegistryText(cached_, static_cast<size_t>(std::max<off_t>(identity_.Size, 0))));
  damaged_ = false;
  // Still under the lock, so the file is the one just written.
  struct stat st {};
  identity_ = ::stat(fileName_.c_str(), &st) == 0 ? IdentityOf(st) : FileIdentity{};
}
