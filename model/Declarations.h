// The declaration records: one small object per declaration the parser
// recognises, with its name, token checksum, line range and, by kind, its
// text and member lists. Each record writes itself to a byte stream and
// reads itself back.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "parser/DeclarationSink.h"

// A list of declaration records; the list owns them.
template <class T>
using TAid = std::vector<std::unique_ptr<T>>;

class TRecordStream;

class TidName {
 public:
  std::string Name;
  TTokenChecksum Crc = 0;
  int32_t StartLine = 0;
  int32_t EndLine = 0;

  TidName() = default;
  TidName(std::string name, int32_t startLine, int32_t endLine, TTokenChecksum crc);
  virtual ~TidName() = default;

  // Whether records of equal name are further told apart by checksum; no
  // record class does, so equal names always mean the same declaration.
  virtual bool DistinguishByCrc() const { return false; }
  void LoadFromStream(std::istream& stream);
  void SaveToStream(std::ostream& stream) const;
  // Reads or writes the stored fields in stream order; each record class
  // names its fields here once, for both directions.
  virtual void Transfer(TRecordStream& io);

  // ASCII case-insensitive order of names (and checksums where a class
  // distinguishes by them): negative, zero or positive.
  int32_t CompareWith(std::string_view name, TTokenChecksum crc) const;
  static int32_t Compare(const TidName& a, const TidName& b);

  // An empty record of class T filled from the stream.
  template <class T>
  static std::unique_ptr<T> CreateFromStream(std::istream& stream) {
    auto record = std::make_unique<T>();
    record->LoadFromStream(stream);
    return record;
  }
};

// A variable, a constant or a resource string.
class TidVar : public TidName {
 public:
  using TidName::TidName;
  std::string Text;             // the type text, normalised; empty for an untyped constant
  TTokenChecksum ValueCrc = 0;  // checksum of the (initial) value, 0 when there is none
  void Transfer(TRecordStream& io) override;
};

// A routine or a method, with the record of its body when it has one.
class TidProc : public TidName {
 public:
  using TidName::TidName;
  std::string Text;               // the heading, normalised
  std::unique_ptr<TidName> Impl;  // named "implementation"; checksum of the body
  bool DistinguishByCrc() const override { return false; }
  void Transfer(TRecordStream& io) override;
};

// A field of a class or object type; Crc is the checksum of its type.
class TidField : public TidName {
 public:
  using TidName::TidName;
  int32_t FieldCrc = 0;  // carried by the stream format; a parse leaves it 0
  std::string Text;      // the type text, normalised
  void Transfer(TRecordStream& io) override;
};

class TidProp : public TidName {
 public:
  using TidName::TidName;
  std::string Text;  // the property text, normalised
  void Transfer(TRecordStream& io) override;
};

// A type declaration that is not a class, object or interface type.
class TidType : public TidName {
 public:
  using TidName::TidName;
  std::string Text;  // the definition after the equals sign, normalised
  void Transfer(TRecordStream& io) override;
};

// A class, object, interface or dispinterface type; its own Crc stays 0.
class TidClass : public TidName, public TRecordedClass {
 public:
  using TidName::TidName;
  std::string Kind;       // "class", "object", "interface" or "dispinterface"
  std::string Ancestors;  // the heritage text, empty when none
  TAid<TidField> Fields;
  TAid<TidProp> Properties;
  TAid<TidProc> Methods;
  void Transfer(TRecordStream& io) override;
};

// Writes the count, then each record in list order.
template <class T>
void SaveIdList(const TAid<T>& list, std::ostream& stream);

// Reads the count, then that many records of class T, made one at a time so
// that a damaged count ends at the stream's end instead of exhausting memory.
template <class T>
void LoadIdList(TAid<T>& list, std::istream& stream);

// One direction of the stream format: a record's Transfer hands each stored
// field to it, in order, and it reads the field or writes it.
class TRecordStream {
 public:
  explicit TRecordStream(std::istream& in) : in_(&in) {}
  explicit TRecordStream(std::ostream& out) : out_(&out) {}
  bool Reading() const { return in_ != nullptr; }
  void Integer(int32_t& value);
  void Checksum(TTokenChecksum& value);
  void String(std::string& value);
  // A record that may be missing: a flag, then the record when present.
  void OptionalRecord(std::unique_ptr<TidName>& record);
  template <class T>
  void List(TAid<T>& list) {
    if (in_)
      LoadIdList(list, *in_);
    else
      SaveIdList(list, *out_);
  }

 private:
  std::istream* in_ = nullptr;
  std::ostream* out_ = nullptr;
};
